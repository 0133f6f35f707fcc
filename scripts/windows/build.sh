#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Tavimor developers
#
# Builds the Windows release on Debian: build-windows/tavimor-<version>-win64-setup.exe and
# build-windows/tavimor-<version>-win64.zip.
#   TAVIMOR_WINDOWS_CACHE  where the cross-built libraries are kept (~/.cache/tavimor-windows)
#   TAVIMOR_WINDOWS_BUILD  the build folder (build-windows in the checkout)
#   TAVIMOR_WINDOWS_JOBS   parallel jobs (8)
# The libraries are built from Debian's own source packages once for each set of their
# versions and of the scripts that build them, and kept in the cache.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/locations.sh"
jobs="${TAVIMOR_WINDOWS_JOBS:-8}"
export TAVIMOR_WINDOWS_JOBS="$jobs"
log() { printf '[windows %(%H:%M:%S)T] %s\n' -1 "$*"; }
started=$SECONDS

# What is missing of the Debian packages is installed (the Windows part of the list too).
bash "$root/scripts/setup.sh"

# Debian's source packages, through a deb-src list of the cache's own: nothing in /etc changes.
sources=(libxml2 icu qtbase-opensource-src libcsv simdjson nlohmann-json3 cli11 googletest libzip
         libxlsxwriter)
apt_dir="$cache/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$cache/src"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
          -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir" -o APT::Sandbox::User=root)
# The suites of the machine's own list, as deb-src lines.
if [[ ! -s $apt_dir/sources.list ]]; then
  for suite in bookworm bookworm-updates; do
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main"
  done >"$apt_dir/sources.list"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main" \
    >>"$apt_dir/sources.list"
fi
# The index is read again once a day, so that security updates reach the next build.
if [[ -z $(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mmin -1440 -print -quit) ]]; then
  log "reading Debian's source index"
  apt-get "${apt_opts[@]}" update -qq
fi
versions=""
for pkg in "${sources[@]}"; do
  version=$(apt-cache "${apt_opts[@]}" showsrc "$pkg" | sed -n 's/^Version: //p' | sort -V | tail -n1)
  [[ -n $version ]] || { echo "windows: no Debian source package $pkg" >&2; exit 1; }
  versions+="$pkg=$version"$'\n'
  if ! ls "$cache/src/${pkg}_${version#*:}.dsc" >/dev/null 2>&1; then
    log "fetching $pkg $version"
    (cd "$cache/src" && apt-get "${apt_opts[@]}" source --download-only -qq "$pkg=$version" >/dev/null)
  fi
done

# The libraries' folder is named by the versions and by the scripts that build them.
key=$( { printf '%s' "$versions"; cat "$here/deps.sh" "$here/toolchain.cmake"; } | sha256sum | cut -c1-16)
prefix="$cache/deps-$key"
if [[ ! -f $prefix/.complete ]]; then
  log "cross-building the libraries into $prefix (once for these versions)"
  deps_started=$SECONDS
  bash "$here/deps.sh" "$cache/src" "$prefix"
  printf '%s' "$versions" >"$prefix/versions.txt"
  touch "$prefix/.complete"
  log "libraries built in $((SECONDS - deps_started)) s"
  # Libraries of earlier versions are not needed any more.
  find "$cache" -maxdepth 1 -name 'deps-*' ! -name "deps-$key" -exec rm -rf {} +
fi

log "building Tavimor in $build"
# A build configured with other libraries holds their paths in its cache: start it afresh.
if [[ -f $build/CMakeCache.txt ]] && ! grep -qx "TAVIMOR_WINDOWS_PREFIX:[A-Z]*=$prefix" "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/toolchain.cmake" -DTAVIMOR_WINDOWS_PREFIX="$prefix" \
  -DTAVIMOR_BUILD_BENCH=OFF -Dtavimor_windows_dll_dirs="$prefix/bin;$prefix/qt/bin;/usr/x86_64-w64-mingw32/lib;/usr/lib/gcc/x86_64-w64-mingw32/12-posix" ${CMAKE_CXX_COMPILER_LAUNCHER:+-DCMAKE_CXX_COMPILER_LAUNCHER=$CMAKE_CXX_COMPILER_LAUNCHER} >/dev/null
cmake --build "$build" -j "$jobs"

log "packaging"
bash "$here/package.sh" "$build"
log "Windows release built in $((SECONDS - started)) s"
