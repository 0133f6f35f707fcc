#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Tavimor and starts the desktop form. Without a display it says so
# and points to the command-line tool, which needs none.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh" "$root/build"
if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "run: no display (DISPLAY and WAYLAND_DISPLAY are empty), so the form cannot open; without one use: build/cli/tavimor-cli fill examples/worked_example.json" >&2
  exit 1
fi
exec "$root/build/instrument_GUI/tavimor"
