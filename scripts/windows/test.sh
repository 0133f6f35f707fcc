#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Tavimor developers
#
# The Windows part of the test command: builds the Windows release (build.sh), then under
# Wine runs the core, CLI and form suites (CTest in the Windows build), compares
# tavimor-cli.exe with the Linux tavimor-cli (compare_cli.sh; LINUX_TAVIMOR_CLI, by default
# build/cli/tavimor-cli) and installs the installer into a fresh prefix for the keyboard
# run of the installed form (e2e_installed.sh). Ends with "windows: N passed, N failed".
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/locations.sh"
linux_cli="${LINUX_TAVIMOR_CLI:-$root/build/cli/tavimor-cli}"
started=$SECONDS
passed=0
failed=0
log() { printf '[windows %(%H:%M:%S)T] %s\n' -1 "$*"; }

if ! bash "$here/build.sh"; then
  echo "windows: 0 passed, 1 failed"
  exit 1
fi
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")

# The prefix clones and work folders of this run go to a folder of its own.
run_dir=$(mktemp -d "${TMPDIR:-/tmp}/tavimor-windows-tests.XXXXXX")
export TMPDIR="$run_dir"
export TAVIMOR_WINE_PREFIXES="$cache/wine"
console="$TAVIMOR_WINE_PREFIXES/console"
# One Wine server, with Wine's own services, stays up for the console prefix while the
# suites run. The services start with the first program a new server runs and keep that
# program's output open: started by a run whose output goes nowhere, they never hold a
# test's pipe (CTest would wait for them), and no test meets a server on its way out.
"$here/wine_run.sh" "$build/cli/tavimor-cli.exe" --version >/dev/null 2>&1
WINEPREFIX="$console" /usr/lib/wine/wineserver -w
WINEPREFIX="$console" /usr/lib/wine/wineserver -p
"$here/wine_run.sh" "$build/cli/tavimor-cli.exe" --version >/dev/null 2>&1
cleanup() {
  WINEPREFIX="$console" /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$run_dir"
}
trap cleanup EXIT

# Adds a part's "N passed, N failed" (or CTest's summary) to the totals.
count() {  # part, then the file holding its output, then its exit code
  local line part_passed part_failed
  line=$(grep -E '([0-9]+ passed, [0-9]+ failed|tests passed, [0-9]+ tests failed out of [0-9]+)' "$2" | tail -n1)
  if [[ $line =~ ([0-9]+)\ passed,\ ([0-9]+)\ failed ]]; then
    part_passed=${BASH_REMATCH[1]} part_failed=${BASH_REMATCH[2]}
  elif [[ $line =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    part_failed=${BASH_REMATCH[1]} part_passed=$((BASH_REMATCH[2] - BASH_REMATCH[1]))
  else
    part_passed=0 part_failed=1
  fi
  ((part_failed == 0 && $3 != 0)) && part_failed=1
  passed=$((passed + part_passed))
  failed=$((failed + part_failed))
  log "$1: $part_passed passed, $part_failed failed"
}

log "core, CLI and form suites under Wine"
(cd "$build" && ctest -j "${TAVIMOR_WINDOWS_TEST_JOBS:-6}" --timeout 300 --output-on-failure) >"$run_dir/ctest.log" 2>&1
status=$?
((status == 0)) || cat "$run_dir/ctest.log"
count "suites" "$run_dir/ctest.log" $status

log "tavimor-cli.exe against the Linux tavimor-cli"
bash "$here/compare_cli.sh" "$linux_cli" "$build/cli/tavimor-cli.exe" 2>&1 | tee "$run_dir/compare.log"
count "comparison" "$run_dir/compare.log" "${PIPESTATUS[0]}"

log "installer, installed programs and the form by keyboard"
bash "$here/e2e_installed.sh" "$build/tavimor-$version-win64-setup.exe" 2>&1 | grep -v '^dbus-daemon' | tee "$run_dir/e2e.log"
count "installed" "$run_dir/e2e.log" "${PIPESTATUS[0]}"

log "Windows part done in $((SECONDS - started)) s"
echo "windows: $passed passed, $failed failed"
((failed == 0))
