#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command on an X display and a D-Bus session of its own, never the
# user's desktop:  private_display.sh WIDTHxHEIGHT COMMAND [ARGS...]
# Xvfb picks a free display itself (-displayfd), so runs side by side never
# take the same one, and -noreset keeps a key map set by a client that has
# already left. The command's exit code is the script's.
set -euo pipefail
screen="${1:?usage: private_display.sh WIDTHxHEIGHT COMMAND [ARGS...]}"
shift
coproc xvfb { exec Xvfb -displayfd 1 -screen 0 "${screen}x24" -noreset -nolisten tcp 2>/dev/null; }
xvfb_pid=$xvfb_PID
read -t 20 -r display <&"${xvfb[0]}" || { echo "private_display: Xvfb did not start within 20 s" >&2; exit 1; }
status=0
DISPLAY=":$display" dbus-run-session -- "$@" || status=$?
kill "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true
exit "$status"
