#!/usr/bin/env bash
# Screenshots of the form for the documentation: each of the eight tabs, one
# with an Other field in use, and one with the pointer on a marked tab label,
# taken on a virtual X screen.
#   scripts/screenshots.sh [BUILD_DIR]    (default: build/)
# Writes docs/screenshots/tab1.png ... tab8.png, other_field.png and tab_markers.png.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/docs/screenshots"

if [[ ${1:-} != --on-screen ]]; then
  build_dir="${1:-$root/build}"
  bash "$root/scripts/build.sh" "$build_dir"
  mkdir -p "$out"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "${BASH_SOURCE[0]}" --on-screen "$build_dir/instrument_GUI/tavimor"
fi

program="$2"
"$program" &
form=$!
trap 'kill $form 2>/dev/null || true' EXIT

window=""
for _ in $(seq 100); do
  window=$(xdotool search --name "KORVEL Instrument XML template" 2>/dev/null | head -n1 || true)
  [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || { echo "screenshots: the form did not open" >&2; exit 1; }
sleep 1
xdotool windowfocus --sync "$window"

shot() {
  sleep 0.4
  import -window "$window" -strip "$out/$1.png"
  # A palette of 256 colours keeps the files small and the flat colours exact.
  convert "$out/$1.png" -strip PNG8:"$out/$1.png"
}

# Ctrl+Tab moves the tab widget to its next page.
for tab in 1 2 3 4 5 6 7 8; do
  shot "tab$tab"
  xdotool key ctrl+Tab
done

# Back to "3 Technical description" (8 -> 1 -> 2 -> 3), click the gray
# Other field of the source and type into it once it has switched the list.
xdotool key ctrl+Tab ctrl+Tab
sleep 0.4
xdotool mousemove --window "$window" 640 320 click 1
sleep 0.5
xdotool type --delay 30 "Xe-Hg arc lamp, 500 W"
xdotool mousemove --window "$window" 900 600
shot other_field

# The pointer on the marked label "2 Location": the status bar says what is missing there.
xdotool mousemove --window "$window" 200 104
shot tab_markers
echo "screenshots: wrote $out/{tab1..tab8,other_field,tab_markers}.png"
