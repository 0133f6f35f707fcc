#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything and runs every test; ends with CTest's summary, or with the totals of
# the Linux and Windows tests ("total: N passed, N failed").
#   scripts/test.sh             normal build in build/, the Debian package checked in build-deb/,
#                               then the Windows build and its tests under Wine
#                               (scripts/windows/test.sh; TAVIMOR_WINDOWS_TESTS=0 leaves it out)
#   scripts/test.sh --sanitize  AddressSanitizer + UBSan build in build-asan/
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build"
extra=()
if [[ ${1:-} == --sanitize ]]; then
  build_dir="$root/build-asan"
  extra=(-DTAVIMOR_SANITIZE=address,undefined -DTAVIMOR_BUILD_BENCH=OFF)
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
fi
bash "$root/scripts/build.sh" "$build_dir" "${extra[@]}"
# The package check runs before CTest, so that CTest's summary stays the last line.
if [[ ${1:-} != --sanitize ]]; then
  bash "$root/scripts/check_package.sh"
fi
cd "$build_dir"
if [[ ${1:-} == --sanitize || ${TAVIMOR_WINDOWS_TESTS:-1} == 0 ]]; then
  exec ctest --output-on-failure -j "$(nproc)"
fi
linux_log=$(mktemp)
trap 'rm -f "$linux_log"' EXIT
linux_status=0
ctest --output-on-failure -j "$(nproc)" | tee "$linux_log" || linux_status=$?
summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$linux_log" | tail -n1)
linux_passed=0
linux_failed=1
if [[ $summary =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
  linux_failed=${BASH_REMATCH[1]}
  linux_passed=$((BASH_REMATCH[2] - BASH_REMATCH[1]))
fi
((linux_failed == 0 && linux_status != 0)) && linux_failed=1
windows_log=$(mktemp)
trap 'rm -f "$linux_log" "$windows_log"' EXIT
windows_status=0
LINUX_TAVIMOR_CLI="$build_dir/cli/tavimor-cli" bash "$root/scripts/windows/test.sh" | tee "$windows_log" ||
  windows_status=$?
windows_passed=0
windows_failed=1
if [[ $(tail -n1 "$windows_log") =~ ([0-9]+)\ passed,\ ([0-9]+)\ failed ]]; then
  windows_passed=${BASH_REMATCH[1]}
  windows_failed=${BASH_REMATCH[2]}
fi
((windows_failed == 0 && windows_status != 0)) && windows_failed=1
echo "linux: $linux_passed passed, $linux_failed failed"
echo "total: $((linux_passed + windows_passed)) passed, $((linux_failed + windows_failed)) failed"
((linux_failed == 0 && windows_failed == 0))
