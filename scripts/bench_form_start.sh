#!/usr/bin/env bash
# Start-up time of the form: from exec to its window mapped on an X server,
# against a minimal Qt Widgets program showing an empty QMainWindow. Both run
# interleaved under a private Xvfb, pinned to one CPU. The last line is the
# ratio of the form's median to the empty window's, as a user starts them.
#   scripts/bench_form_start.sh [ROUNDS (20)] [CPU (1)]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="$root/build"
rounds="${1:-20}"
cpu="${2:-1}"
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" --target tavimor bench_window_start empty_main_window >/dev/null
echo "pinned to CPU $cpu; $rounds interleaved rounds"
# Qt wants a private runtime folder; a fresh one keeps its warning out.
XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
# The same environment for both: the real X server, no platform override.
# First as a user starts them; then with Qt's OpenGL set-up off for both
# (the form turns it off for itself), which leaves the form's own work.
run_pair() {
  env -u QT_QPA_PLATFORM "$@" xvfb-run -a -s "-screen 0 1920x1080x24" \
    taskset -c "$cpu" "$build_dir/bench/bench_window_start" "$rounds" \
    "$build_dir/instrument_GUI/tavimor" "$build_dir/bench/empty_main_window"
}
echo "-- both without OpenGL set-up (the form's own cost):"
run_pair QT_XCB_GL_INTEGRATION=none
echo "-- as a user starts them:"
run_pair
