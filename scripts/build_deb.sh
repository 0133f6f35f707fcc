#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from a Release build without tests or benchmarks, and prints
# the path of the .deb as its last line.   Usage: scripts/build_deb.sh [BUILD_DIR]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-$root/build-deb}"
bash "$root/scripts/setup.sh"
# The compiler and linker flags Debian builds its packages with, every hardening
# feature included; given on each run, since CMake reads CXXFLAGS only once.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" \
  -DTAVIMOR_BUILD_TESTS=OFF -DTAVIMOR_BUILD_BENCH=OFF -DTAVIMOR_BUILD_FUZZ=OFF -DTAVIMOR_SANITIZE= >/dev/null
cmake --build "$build_dir"
# An older package of another version must not be taken for this one.
rm -f "$build_dir"/tavimor_*.deb
if ! log="$(cd "$build_dir" && cpack -G DEB 2>&1)"; then
  echo "$log" >&2
  exit 1
fi
debs=("$build_dir"/tavimor_*.deb)
if [[ ${#debs[@]} -ne 1 || ! -f ${debs[0]} ]]; then
  echo "build_deb: expected one tavimor_*.deb in $build_dir, found: ${debs[*]}" >&2
  exit 1
fi
echo "${debs[0]}"
