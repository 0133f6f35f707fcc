#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Tavimor developers
#
# Packs a Windows build: the install folder (cmake --install: programs, DLLs, Qt's plugins,
# examples) with the licences of everything in it, as the portable zip, and the NSIS
# installer of the same files.
# Usage: package.sh BUILD_DIR
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/locations.sh"
build="$(cd "$1" && pwd)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name="tavimor-$version-win64"
stage="$build/package/$name"
rm -rf "$build/package"
cmake --install "$build" --prefix "$stage" --strip >/dev/null
for needed in tavimor.exe tavimor-cli.exe platforms/qwindows.dll Qt5Widgets.dll libxml2-2.dll; do
  [[ -f $stage/$needed ]] || { echo "package: $needed missing from $stage" >&2; exit 1; }
done

# Licences: Tavimor's own, and the copyright file of each library built into the programs
# or shipped beside them, as Debian's source package (or, for the MinGW runtime and zlib,
# its binary package) states it.
licences="$stage/licences"
mkdir -p "$licences"
cp "$root/LICENSE" "$licences/Tavimor.txt"
for pkg in libxml2 icu qtbase-opensource-src libcsv simdjson nlohmann-json3 cli11 libzip libxlsxwriter; do
  tarball=$(ls "$cache/src/${pkg}"_*.debian.tar.xz | sort -V | tail -n1)
  tar -xOJf "$tarball" debian/copyright >"$licences/$pkg.txt"
done
for pkg in gcc-mingw-w64-base mingw-w64-common libz-mingw-w64; do
  cp "/usr/share/doc/$pkg/copyright" "$licences/$pkg.txt"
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
