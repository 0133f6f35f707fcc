#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The form as a screen reader meets it: starts the form in its own Xvfb
# display and its own D-Bus session with the accessibility bridge on, and
# reads every field of every page through AT-SPI (tests/e2e/atspi_names.py).
#   e2e_screen_reader.sh TAVIMOR
set -euo pipefail
app=$(realpath "${1:?usage: e2e_screen_reader.sh TAVIMOR}")
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [[ -z ${TAVIMOR_A11Y_SESSION:-} ]]; then
  exec bash "$root/scripts/private_display.sh" 1280x1024 env TAVIMOR_A11Y_SESSION=1 bash "$0" "$app"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tavimor-a11y.XXXXXX")
# Settings and recovery drafts of this run stay in its folder.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
cd "$work"
"$app" &
form=$!
trap 'kill $form 2>/dev/null || true; wait $form 2>/dev/null || true; rm -rf "$work"' EXIT
/usr/bin/python3 "$root/tests/e2e/atspi_names.py"
