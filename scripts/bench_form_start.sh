#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up time of the form: from exec to its window mapped on an X server,
# against a minimal Qt Widgets program showing an empty QMainWindow. Both run
# interleaved under a private Xvfb, pinned to one CPU. Then the form left
# with both side panels shown against the form left with both hidden (each
# with a settings folder of its own). The last lines give the ratio of the
# form's median to the empty window's, as a user starts them, and the ratio
# of the form with its panels to the form without.
#   scripts/bench_form_start.sh [ROUNDS (20)] [CPU (1)]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build"
rounds="${1:-20}"
cpu="${2:-1}"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target tavimor bench_window_start empty_main_window panel_layout >/dev/null
echo "pinned to CPU $cpu; $rounds interleaved rounds"
# Qt wants a private runtime folder; a fresh one keeps its warning out.
XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR
work="$(mktemp -d)"
trap 'rm -rf "$XDG_RUNTIME_DIR" "$work"' EXIT
# The form with its panels left shown, and left hidden: a settings folder
# each, prepared as a user leaves them, and a starter that points the form at it.
for layout in shown hidden; do
  mkdir -p "$work/$layout"
  XDG_CONFIG_HOME="$work/$layout" QT_QPA_PLATFORM=offscreen "$build_dir/bench/panel_layout" "$layout"
  printf '#!/bin/sh\nXDG_CONFIG_HOME="%s" exec "%s"\n' "$work/$layout" "$build_dir/instrument_GUI/tavimor" \
    >"$work/tavimor-panels-$layout"
  chmod +x "$work/tavimor-panels-$layout"
done
# The same environment for both: the real X server, no platform override.
# First as a user starts them; then with Qt's OpenGL set-up off for both
# (the form turns it off for itself), which leaves the form's own work.
run_pair() {
  local program=$1 baseline=$2
  shift 2
  env -u QT_QPA_PLATFORM "$@" xvfb-run -a -s "-screen 0 1920x1080x24" \
    taskset -c "$cpu" "$build_dir/bench/bench_window_start" "$rounds" "$program" "$baseline"
}
form="$build_dir/instrument_GUI/tavimor"
empty="$build_dir/bench/empty_main_window"
echo "-- both without OpenGL set-up (the form's own cost):"
run_pair "$form" "$empty" QT_XCB_GL_INTEGRATION=none
echo "-- as a user starts them:"
run_pair "$form" "$empty"
echo "-- the form with both side panels shown against the form with both hidden, without OpenGL set-up:"
run_pair "$work/tavimor-panels-shown" "$work/tavimor-panels-hidden" QT_XCB_GL_INTEGRATION=none
echo "-- the same as a user starts them (goal: at most 1.2):"
run_pair "$work/tavimor-panels-shown" "$work/tavimor-panels-hidden"
