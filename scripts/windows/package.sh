#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Tavimor developers
#
# Packs a Windows build: the install folder (cmake --install: programs, DLLs, Qt's plugins,
# examples) as the portable zip, and the NSIS installer of the same files.
# Usage: package.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "$1" && pwd)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="tavimor-$version-win64"
stage="$build/package/$name"
rm -rf "$build/package"
cmake --install "$build" --prefix "$stage" --strip >/dev/null
for needed in tavimor.exe tavimor-cli.exe platforms/qwindows.dll Qt5Widgets.dll libxml2-2.dll; do
  [[ -f $stage/$needed ]] || { echo "package: $needed missing from $stage" >&2; exit 1; }
done

# The uninstaller removes exactly these files and then the folders they were in.
{
  (cd "$stage" && find . -type f | sort) | while read -r file; do
    file="${file#./}"; printf 'Delete "$INSTDIR\\%s"\n' "${file//\//\\}"
  done
  (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r dir; do
    dir="${dir#./}"; printf 'RMDir "$INSTDIR\\%s"\n' "${dir//\//\\}"
  done
} >"$stage.files.nsh"

rm -f "$build/$name.zip" "$build/$name-setup.exe"
(cd "$build/package" && zip -qr9 "$build/$name.zip" "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$build/$name-setup.exe" \
  "$root/packaging/windows/tavimor.nsi" >/dev/null
ls -l "$build/$name-setup.exe" "$build/$name.zip" | awk '{print "package: " $5 " bytes  " $9}'
