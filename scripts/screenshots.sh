#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Screenshots of the form for the documentation, taken on virtual X screens:
# - on 1280 x 1024: each of the eight tabs, an Other field in use, an open
#   list and the open File menu (tab1.png ... tab8.png, other_field.png,
#   open_list.png, file_menu.png), the pointer on a marked tab label
#   (tab_markers.png), a hand-edited document opened with what the form
#   cannot hold listed (open_findings.png), the contents of an import
#   package before it is saved (import_package.png), the help F1 shows on
#   the name field (field_help.png), and the tab bar under qt5ct's dark
#   colour scheme (tabs_qt5ct_dark.png);
# - on 1366 x 768, a draft with stops, questions and a note: the checks list
#   beside the form (checks_panel.png), then the preview beside it, with the
#   keyboard in a field whose element it highlights (preview_panel.png);
# - on small screens, with a task bar of 40 pixels along the bottom edge
#   (the screen's work area, as a desktop announces it, drawn in gray):
#   1366 x 768 (small_1366x768.png) and 1920 x 1080 at 150 % (small_1920x1080_150.png);
# - at 150 % and 200 % (hidpi_150.png, hidpi_200.png), the first tab;
# - offscreen, from the form's tests: the form under a dark Fusion palette
#   (dark_palette.png), the recovery question (recovery_question.png) and
#   the bar saying that another program changed the draft (file_changed_bar.png),
#   the checks list with notes (checks_notes.png) and with values the
#   database may refuse (checks_warnings.png).
#   scripts/screenshots.sh [BUILD_DIR]    (default: build/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/docs/screenshots"

if [[ ${1:-} != --on-screen ]]; then
  build_dir="${1:-$root/build}"
  bash "$root/scripts/build.sh" "$build_dir"
  mkdir -p "$out"
  program="$build_dir/instrument_GUI/tavimor"
  # run SCREEN SCALE MODE [NAME]
  run() {
    # Each form starts with settings and data folders of its own, so no
    # recovery draft or recent file of an earlier run (or of the user) shows.
    local home status=0
    home="$(mktemp -d)"
    # -noreset: the work area set on the root window outlives the client that sets it.
    xvfb-run -a -s "-screen 0 $1x24 -noreset" env QT_SCALE_FACTOR="$2" XDG_CONFIG_HOME="$home/config" \
      XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
      bash "${BASH_SOURCE[0]}" --on-screen "$program" "${@:3}" || status=$?
    rm -rf "$home"
    return "$status"
  }
  run 1280x1024 1 tabs
  # worked_example.xml with an element of its own and a microscopy imaging that is no entry of its list.
  edited="$(mktemp -d)/hand_edited.xml"
  sed -e 's|<microscopy_imaging>NULL</microscopy_imaging>|<microscopy_imaging>confocal</microscopy_imaging>|' \
      -e 's|<name>Vertex 70v</name>|<name>Vertex 70v</name>\n    <serial_number>A-1234</serial_number>|' \
      "$root/examples/worked_example.xml" >"$edited"
  run 1280x1024 1 findings "$edited"
  rm -r "$(dirname "$edited")"
  # A draft with three documentations and their PDFs beside it.
  drafts="$(mktemp -d)"
  "$build_dir/cli/tavimor-cli" template | python3 -c '
import json, sys
record = json.load(sys.stdin)
record.update({"microscopy_imaging": "macroscopic", "source_wavelength": "MIR", "detector_1": "DTGS",
               "spectral_analyzer_3": "no", "spectral_analyzer_4": "no", "detector_2": "no", "detector_3": "no"})
for n, (name, file) in enumerate([("User manual", "vertex70v_manual.pdf"), ("Specifications", "vertex70v_specs.pdf"),
                                  ("Calibration report", "calibration_2026.pdf")], 1):
    record["documentation_name_%d" % n], record["documentation_file_%d" % n] = name, file
json.dump(record, sys.stdout)' >"$drafts/vertex70v.tavimor.json"
  for pdf in vertex70v_manual:2400 vertex70v_specs:860 calibration_2026:310; do
    { printf '%%PDF-1.7\n'; head -c "${pdf#*:}000" /dev/urandom; } >"$drafts/${pdf%:*}.pdf"
  done
  run 1280x1024 1 package "$drafts/vertex70v.tavimor.json"
  rm -r "$drafts"
  run 1280x1024 1 field_help
  # A draft that Generate would stop at (a documentation without its file, a
  # link without its name, no laboratory), ask about, and let through with a
  # note (a publication year without its author).
  drafts="$(mktemp -d)"
  "$build_dir/cli/tavimor-cli" template | python3 -c '
import json, sys
record = {key: "" for key in json.load(sys.stdin)}
record.update({"name": "LabRAM HR", "instrument_type": "Raman spectrometer", "technique": "Raman scattering",
               "technique_name": "LabRAM HR Raman micro-spectroscopy", "documentation_name_1": "User manual",
               "link_name_1": "Instrument page", "link_url_1": "ftp://example.org/labram",
               "link_url_2": "https://example.org/labram/specs", "pub_year_2": 2001})
json.dump(record, sys.stdout)' >"$drafts/checks.json"
  run 1366x768 1 panels "$drafts/checks.json"
  rm -r "$drafts"
  run 1280x1024 1 qt5ct_dark
  run 1366x768 1 small small_1366x768
  run 1920x1080 1.5 small small_1920x1080_150
  run 1920x1440 1.5 hidpi hidpi_150
  run 2560x1920 2 hidpi hidpi_200
  # Under a dark Fusion palette, and the recovery question, from the form's
  # tests, which set those up (offscreen).
  (cd "$build_dir" && cmake --build . --target test_form_reach test_recovery test_file_watch test_checks_panel >/dev/null)
  TAVIMOR_SHOTS_DIR="$out" QT_QPA_PLATFORM=offscreen "$build_dir/tests/gui/test_form_reach" "contrast:dark, text" >/dev/null
  TAVIMOR_SHOTS_DIR="$out" QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$(mktemp -d)" \
    "$build_dir/tests/gui/test_recovery" "recover_after_kill:Recover" >/dev/null
  TAVIMOR_SHOTS_DIR="$out" QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$(mktemp -d)" \
    "$build_dir/tests/gui/test_file_watch" "two_forms_on_one_draft:A then B: replace" >/dev/null
  TAVIMOR_SHOTS_DIR="$out" QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$(mktemp -d)" \
    "$build_dir/tests/gui/test_checks_panel" "entries_are_what_generate_says" >/dev/null
  for shot in dark_palette recovery_question file_changed_bar checks_notes checks_warnings; do convert "$out/$shot.png" -strip PNG8:"$out/$shot.png"; done
  echo "screenshots: wrote $out/{tab1..tab8,other_field,open_list,file_menu,tab_markers,open_findings,import_package,field_help,checks_panel,preview_panel,tabs_qt5ct_dark,small_1366x768,small_1920x1080_150,hidpi_150,hidpi_200,dark_palette,recovery_question,file_changed_bar,checks_notes,checks_warnings}.png"
  exit 0
fi

program="$2"
mode="$3"
screen_size=$(xdpyinfo | awk '/dimensions:/ {print $2}')
screen_width=${screen_size%x*}
screen_height=${screen_size#*x}
task_bar=40
if [[ $mode == small ]]; then
  # What a desktop with a bottom task bar announces; Qt reads it as the available area.
  xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "0, 0, $screen_width, $((screen_height - task_bar))"
fi

if [[ $mode == qt5ct_dark ]]; then
  # qt5ct as a desktop sets it up, with one of the dark schemes it ships.
  mkdir -p "$XDG_CONFIG_HOME/qt5ct"
  printf '[Appearance]\nstyle=Fusion\ncustom_palette=true\ncolor_scheme_path=%s\n' \
    /usr/share/qt5ct/colors/darker.conf >"$XDG_CONFIG_HOME/qt5ct/qt5ct.conf"
  export QT_QPA_PLATFORMTHEME=qt5ct
fi

if [[ $mode == findings || $mode == package || $mode == panels ]]; then
  "$program" "$4" &
else
  "$program" &
fi
form=$!
trap 'kill $form 2>/dev/null || true' EXIT

source "$root/scripts/form_window.sh"
window=$(form_window screenshots)
sleep 1
xdotool windowfocus --sync "$window"

# A palette of 256 colours keeps the files small and the flat colours exact.
shrink() { convert "$1" -strip PNG8:"$1"; }
shot() {
  sleep 0.4
  import -window "$window" -strip "$out/$1.png"
  shrink "$out/$1.png"
}
# The whole screen, with the task bar's strip drawn in gray.
screen_shot() {
  sleep 0.4
  import -window root -strip "$out/$1.png"
  convert "$out/$1.png" -fill 'rgb(60,60,60)' \
    -draw "rectangle 0,$((screen_height - task_bar)) $screen_width,$screen_height" \
    -fill white -font DejaVu-Sans -pointsize 16 -annotate "+12+$((screen_height - 14))" "task bar" "$out/$1.png"
  shrink "$out/$1.png"
}

# The screen trimmed to the form and the windows over it (a menu, a box) on the black background.
trimmed_shot() {
  sleep 0.4
  import -window root -strip "$out/$1.png"
  convert "$out/$1.png" -trim +repage "$out/$1.png"
  shrink "$out/$1.png"
}

if [[ $mode == findings ]]; then
  timeout 20 xdotool search --sync --onlyvisible --name "^Warning\$" >/dev/null
  trimmed_shot open_findings
  exit 0
fi

if [[ $mode == package ]]; then
  # File > Export import package; Generate's questions, if any, answered Yes.
  xdotool key ctrl+e
  for _ in $(seq 20); do
    xdotool search --onlyvisible --name "^Export import package\$" >/dev/null 2>&1 && break
    xdotool search --onlyvisible --name "^Message\$" >/dev/null 2>&1 && xdotool key Return
    sleep 0.3
  done
  timeout 20 xdotool search --sync --onlyvisible --name "^Export import package\$" >/dev/null
  trimmed_shot import_package
  exit 0
fi

if [[ $mode == panels ]]; then
  # The checks list, shown from the start beside the form.
  shot checks_panel
  # F9 shows the preview too, the keyboard staying in the form; in "8 Links"
  # it goes into link 1's URL, whose element the preview highlights.
  xdotool key F9
  for _ in 1 2 3 4 5 6 7; do xdotool key ctrl+Tab; done
  sleep 0.3
  xdotool key Tab Tab
  shot preview_panel
  exit 0
fi

if [[ $mode == field_help ]]; then
  # From the tab bar into the name field, then F1.
  xdotool key Tab
  sleep 0.3
  xdotool key F1
  timeout 20 xdotool search --sync --onlyvisible --name "^Help: Name\$" >/dev/null
  trimmed_shot field_help
  exit 0
fi

if [[ $mode == qt5ct_dark ]]; then
  # The top of the window: header and the eight tab labels.
  sleep 0.4
  import -window "$window" -crop 1000x150+0+0 -strip "$out/tabs_qt5ct_dark.png"
  convert "$out/tabs_qt5ct_dark.png" +repage "$out/tabs_qt5ct_dark.png"
  shrink "$out/tabs_qt5ct_dark.png"
  exit 0
fi

if [[ $mode == hidpi ]]; then
  # The first tab, scaled with the screen.
  shot "$4"
  exit 0
fi

if [[ $mode == small ]]; then
  # 1 Description, with the keyboard in the last text box: the page has scrolled.
  xdotool key Tab Tab Tab Tab Tab Tab
  screen_shot "$4"
  exit 0
fi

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

# "4 Analyzers": open the first list and move its highlight to "Mylar 20µm beamsplitter".
xdotool key ctrl+Tab
sleep 0.4
xdotool mousemove --window "$window" 190 200 click 1
sleep 0.5
xdotool key Down Down Down Down Down
# The open list is a window of its own: the picture is taken of the screen.
trimmed_shot open_list
xdotool key Escape
# The pointer on the marked label "2 Location": the status bar says what is missing there.
xdotool mousemove --window "$window" 200 104
shot tab_markers

# The File menu, open, with the keyboard on "Open...": its status tip shows below.
xdotool key alt+f Down
trimmed_shot file_menu
xdotool key Escape Escape
