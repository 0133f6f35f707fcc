#!/usr/bin/env bash
# End to end, as a user at the keyboard: starts the form in its own Xvfb
# display, fills a record with keys alone, presses Generate, answers the
# questions, types a path in the save dialog, and compares the written file
# with what tavimor-cli writes for the same record. Then opens that document
# with Ctrl+O, changes the instrument's name, generates again and checks that
# only the name and the identifiers built from it changed; quits with Ctrl+Q
# (no question: the form was just saved), starts `tavimor DOCUMENT`, saves it
# as a draft with Ctrl+Shift+S and checks that tavimor-cli fills the draft
# into the same document.
#   e2e_keyboard.sh TAVIMOR TAVIMOR_CLI
# Exit code 0 when every comparison holds; the work directory (with a
# screenshot of the failing moment) is kept and named on failure.
set -euo pipefail

app=$(realpath "${1:?usage: e2e_keyboard.sh TAVIMOR TAVIMOR_CLI}")
cli=$(realpath "${2:?usage: e2e_keyboard.sh TAVIMOR TAVIMOR_CLI}")

# Always run in a private display, never on the user's desktop.
if [[ -z ${TAVIMOR_E2E_DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env TAVIMOR_E2E_DISPLAY=1 TAVIMOR_E2E_SHOTS="${TAVIMOR_E2E_SHOTS:-}" bash "$0" "$app" "$cli"
fi

# The accented letters typed below get keys of their own before the form
# starts. Without them xdotool remaps a key for each such letter while typing,
# and under load the form can read the key before it sees the new mapping,
# losing the letter.
xmodmap -e "keycode 93 = egrave Egrave" -e "keycode 97 = udiaeresis Udiaeresis"

work=$(mktemp -d "${TMPDIR:-/tmp}/tavimor-e2e.XXXXXX")
out_dir="$work/out"  # empty, so the save dialog's completer offers nothing
mkdir "$out_dir"
app_pid=""
step="start"

# Saves a picture of the screen when asked to (TAVIMOR_E2E_SHOTS=1) or on failure.
shot() {
  command -v import >/dev/null && import -window root "$work/$1.png" 2>/dev/null || true
}

finish() {
  local status=$?
  ((status == 0)) || shot failure
  if [[ -n $app_pid ]]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  if ((status == 0)) && [[ -z ${TAVIMOR_E2E_SHOTS:-} ]]; then
    rm -rf "$work"
  elif ((status != 0)); then
    echo "e2e_keyboard: failed at step '$step'; see $work" >&2
  fi
  exit "$status"
}
trap finish EXIT

# Waits (bounded) for a visible window with exactly this title, gives it the
# keyboard and prints its id.
wait_window() {
  local id
  id=$(timeout 20 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1) || {
    echo "e2e_keyboard: no window '$1'" >&2
    return 1
  }
  xdotool windowfocus --sync "$id"
  echo "$id"
}

# Waits (bounded) until the window is gone or hidden.
wait_closed() {
  local tries=0
  while xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | grep -qx "$1"; do
    ((++tries > 200)) && { echo "e2e_keyboard: window '$2' stays open" >&2; return 1; }
    sleep 0.1
  done
}

keys() { xdotool key --delay 40 "$@"; sleep 0.15; }
typed() { xdotool type --delay 25 -- "$1"; sleep 0.15; }
# Picks a list entry by typing its beginning (the list's own type-ahead);
# the beginning has no blank, since Space opens a list's popup.
choose() {
  [[ $1 != *" "* ]] || { echo "e2e_keyboard: '$1' holds a blank" >&2; return 1; }
  typed "$1"
  sleep 0.5
}
# Enters a step; with TAVIMOR_E2E_SHOTS set, pictures the screen first.
enter() {
  if [[ -n ${TAVIMOR_E2E_SHOTS:-} ]]; then
    shots=$((shots + 1))
    shot "$(printf '%02d' "$shots")-${step// /_}"
  fi
  step="$1"
}
shots=0

enter "open the window"
cd "$work"
"$app" &
app_pid=$!
main=$(wait_window "KORVEL Instrument XML template v0.83")
sleep 0.5

# The window opens with the keyboard on the tab bar. Each page is entered
# from the tab bar (Right, then Tab) and left by Tab through the Generate
# button, or by Shift+Tab, back to it. Tab leaves text boxes as any field.
enter "page 1 Description"
keys Tab
typed "Keyboard Spectromètre 70v "
keys Tab End                       # type: "Other..."
keys Tab                           # its Other field comes right after the list
typed "  my own type "
keys Tab
choose "Raman"
keys Tab
typed "Keyboard Raman"
keys Tab Tab Tab                   # comments, Generate button, tab bar
keys Right

enter "page 2 Location"
keys Tab
typed " KB-LAB "
keys Tab
typed "since 2020"
keys Tab Tab Tab Tab               # previous laboratories 1 and 2, acronym and comment
keys Tab Tab                       # Generate button, tab bar
keys Right

enter "page 3 Technical description"
keys Tab
choose "microscopy"
keys Tab Tab Tab                   # optical accessory and its Other field, source
choose "He-Ne"
keys shift+Tab shift+Tab shift+Tab shift+Tab Right

enter "page 4 Analyzers"
keys Tab
choose "CaF2"
keys shift+Tab Right Right         # page 5 Detectors stays empty

enter "page 6 Docs"
keys Tab
typed "Manual"
keys Tab
typed "manual.pdf"
keys shift+Tab shift+Tab Right

enter "page 7 Publications"
keys Tab
typed "Müller"
keys Tab ctrl+a
typed "1999"
keys shift+Tab shift+Tab Right

enter "page 8 Links"
keys Tab
typed "Site"
keys Tab
typed "https://example.org/x?a=1&b=2"
keys Tab Tab Tab Tab Tab           # link 2, link 3, then the Generate button

# Presses Generate (the keyboard is on it), answers the questions and saves at $1.
# Empty source wavelength, empty source power with a Raman technique, no
# detector: three questions, each answered Yes with the default button.
generate() {
  enter "press Generate$2"
  keys space
  for question in wavelength power detectors; do
    enter "question about $question$2"
    box=$(wait_window "Message")
    keys Return
    wait_closed "$box" "Message"
  done

  enter "save dialog$2"
  dialog=$(wait_window "Save File")
  keys ctrl+a
  typed "$1"
  keys Return
  wait_closed "$dialog" "Save File"

  enter "saved message$2"
  info=$(wait_window "Info")
  keys Return
  wait_closed "$info" "Info"
}
target="$out_dir/keyboard.xml"
generate "$target" ""

enter "compare with tavimor-cli"
cat >"$work/record.json" <<'JSON'
{
  "name": "Keyboard Spectromètre 70v",
  "instrument_type": "  my own type ",
  "technique": "Raman scattering",
  "technique_name": "Keyboard Raman",
  "lab_current_acronym": "KB-LAB",
  "lab_current_comment": "since 2020",
  "microscopy_imaging": "microscopy",
  "source": "He-Ne laser",
  "spectral_analyzer_1": "CaF2 beamsplitter",
  "documentation_name_1": "Manual",
  "documentation_file_1": "manual.pdf",
  "pub_name_1": "Müller",
  "pub_year_1": 1999,
  "pub_year_2": 1789,
  "pub_year_3": 1789,
  "link_name_1": "Site",
  "link_url_1": "https://example.org/x?a=1&b=2"
}
JSON
"$cli" fill "$work/record.json" -o "$work/expected.xml"
[[ -f $target ]] || { echo "e2e_keyboard: nothing written at $target" >&2; exit 1; }
if ! cmp -s "$work/expected.xml" "$target"; then
  diff "$work/expected.xml" "$target" >&2 || true
  exit 1
fi
echo "e2e_keyboard: the form wrote the same document as tavimor-cli"

# Waits (bounded) for the form's process to end, as it does when its window closes.
wait_exit() {
  local tries=0
  while kill -0 "$app_pid" 2>/dev/null; do
    ((++tries > 200)) && { echo "e2e_keyboard: the form did not quit" >&2; return 1; }
    sleep 0.1
  done
  wait "$app_pid" || true
  app_pid=""
}

enter "open the document with Ctrl+O"
xdotool windowfocus --sync "$main"
keys ctrl+o
dialog=$(wait_window "Open File")
keys ctrl+a
typed "$target"
keys Return
wait_closed "$dialog" "Open File"

# The keyboard is back on the Generate button, and the form shows page 1.
enter "change the name"
keys Tab Tab                       # tab bar, name
keys ctrl+a
typed "Keyboard Spectromètre 80v"
keys Tab Tab Tab Tab Tab Tab       # type, its Other field, technique, technique name, comments, Generate

changed="$out_dir/keyboard-80v.xml"
generate "$changed" ", again"

enter "compare the changed document"
sed 's/Spectromètre 70v/Spectromètre 80v/' "$work/record.json" >"$work/record-80v.json"
"$cli" fill "$work/record-80v.json" -o "$work/expected-80v.xml"
[[ -f $changed ]] || { echo "e2e_keyboard: nothing written at $changed" >&2; exit 1; }
if ! cmp -s "$work/expected-80v.xml" "$changed"; then
  diff "$work/expected-80v.xml" "$changed" >&2 || true
  exit 1
fi
# Only the name and the instrument's identifier differ from the first document.
differing=$(diff "$target" "$changed" | grep '^[<>]' || true)
[[ $(grep -c . <<<"$differing") == 4 ]] && ! grep -v -e 'Spectromètre [78]0v' -e 'SPECTROMETRE_[78]0V' <<<"$differing" || {
  echo "e2e_keyboard: the documents differ in more than the name and its identifier:" >&2
  echo "$differing" >&2
  exit 1
}
echo "e2e_keyboard: the reopened document changed only in the name and its identifier"

enter "quit with Ctrl+Q"
xdotool windowfocus --sync "$main"
keys ctrl+q
wait_exit

enter "start with the document as argument"
"$app" "$changed" &
app_pid=$!
main=$(wait_window "KORVEL Instrument XML template v0.83")
sleep 0.5
keys ctrl+shift+s
dialog=$(wait_window "Save Draft")
draft="$out_dir/keyboard-80v"        # the form adds .json
keys ctrl+a
typed "$draft"
keys Return
wait_closed "$dialog" "Save Draft"
xdotool windowfocus --sync "$main"
keys ctrl+q
wait_exit

enter "fill the draft with tavimor-cli"
[[ -f $draft.json ]] || { echo "e2e_keyboard: no draft at $draft.json" >&2; exit 1; }
"$cli" fill "$draft.json" -o "$work/from-draft.xml"
if ! cmp -s "$changed" "$work/from-draft.xml"; then
  diff "$changed" "$work/from-draft.xml" >&2 || true
  exit 1
fi
echo "e2e_keyboard: the draft of the document given as argument fills into the same document"
