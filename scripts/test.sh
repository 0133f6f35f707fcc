#!/usr/bin/env bash
# Builds everything and runs every test; ends with CTest's summary.
#   scripts/test.sh             normal build in build/, and the Debian package checked in build-deb/
#   scripts/test.sh --sanitize  AddressSanitizer + UBSan build in build-asan/
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build"
extra=()
if [[ ${1:-} == --sanitize ]]; then
  build_dir="$root/build-asan"
  extra=(-DTAVIMOR_SANITIZE=address,undefined -DTAVIMOR_BUILD_BENCH=OFF)
fi
bash "$root/scripts/build.sh" "$build_dir" "${extra[@]}"
# The package check runs before CTest, so that CTest's summary stays the last line.
if [[ ${1:-} != --sanitize ]]; then
  bash "$root/scripts/check_package.sh"
fi
cd "$build_dir"
ctest --output-on-failure -j "$(nproc)"
