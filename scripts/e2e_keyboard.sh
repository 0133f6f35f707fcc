#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# End to end, as a user at the keyboard, in its own Xvfb display:
# 1. fills a record with keys alone (text typed into a gray Other field
#    reached by Tab included; on the way, F1 in the name field shows its
#    help, read back; text typed into the comments is taken back by Ctrl+Z
#    and read back empty), presses Generate, answers the questions, types
#    a path in the save dialog, and compares the file with what tavimor-cli
#    writes for the same record;
# 2. opens that document with Ctrl+O (the form asks to save first: the
#    document holds the author and the acronym as their identifiers write
#    them, so the typed input goes to a draft), changes the instrument's
#    name, generates again by Ctrl+G and checks that only the name and the
#    identifiers built from it changed;
# 3. opens the checks list and the preview with F8 and F9 and reads them
#    back; quits with Ctrl+Q (no question: the form was just saved);
# 4. starts `tavimor DOCUMENT`, checks that the preview shows it, saves it as
#    a draft with Ctrl+Shift+S and checks that tavimor-cli fills the draft
#    into the same document.
#   e2e_keyboard.sh TAVIMOR TAVIMOR_CLI
# Exit code 0 when every comparison holds; the work directory (with a
# screenshot of the failing moment) is kept and named on failure.
set -euo pipefail

app=$(realpath "${1:?usage: e2e_keyboard.sh TAVIMOR TAVIMOR_CLI}")
cli=$(realpath "${2:?usage: e2e_keyboard.sh TAVIMOR TAVIMOR_CLI}")

# Always run in a private display, never on the user's desktop. Xvfb picks a
# free display itself (-displayfd), so runs side by side never share one, and
# -noreset keeps the key map below when the last client leaves: without it
# the server resets between the key mapping and the form's start, the form
# starts with the default map, and xdotool remaps keys while the form types.
if [[ -z ${TAVIMOR_E2E_DISPLAY:-} ]]; then
  # A private session bus carries the accessibility bridge through which the
  # typed fields are read back.
  exec bash "$(dirname "${BASH_SOURCE[0]}")/private_display.sh" 1280x1024 \
    env TAVIMOR_E2E_DISPLAY=1 bash "$0" "$app" "$cli"
fi
unset QT_QPA_PLATFORM
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
read_focus=("/usr/bin/python3" "$here/tests/e2e/focused_field.py")

# The accented letters typed below get keys of their own before the form
# starts, so xdotool never remaps a key while the form reads them. Checked,
# since a lost mapping loses letters only now and then.
xmodmap -e "keycode 93 = egrave Egrave" -e "keycode 97 = udiaeresis Udiaeresis"
key_map=$(xmodmap -pke)
for mapped in "93 = egrave" "97 = udiaeresis"; do
  grep -q "^keycode  *$mapped " <<<"$key_map" || { echo "e2e_keyboard: key $mapped is not mapped" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tavimor-e2e.XXXXXX")
out_dir="$work/out"  # empty, so the save dialog's completer offers nothing
mkdir "$out_dir"
# The form's settings and recovery files go to the work directory, never the user's.
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$HOME"
# Every Qt program of this session speaks to the accessibility bridge; the
# bridge's bus is started now, before the form looks for it.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
timeout 20 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null ||
  { echo "e2e_keyboard: the accessibility bus did not start within 20 s" >&2; exit 1; }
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

# Prints the ids of the visible windows titled exactly $1, none when there
# are none. xdotool walks every window of the display, and a window destroyed
# during the walk (a dialog that just closed, its completer popup, a tooltip)
# ends the walk with an X error (BadWindow) and nothing printed, as if no
# window matched. Such a walk says nothing either way and is taken again,
# logged; after 50 failed walks in a row the X error is shown, status 1.
visible_windows() {
  local found tries
  for ((tries = 0; tries < 50; ++tries)); do
    found=$(xdotool search --onlyvisible --name "^$1\$" 2>"$work/xdotool.err") || true
    if [[ ! -s $work/xdotool.err ]]; then
      [[ -z $found ]] || echo "$found"
      return 0
    fi
    echo "e2e_keyboard: the search for '$1' ended in an X error; searching again" >&2
    sleep 0.05
  done
  cat "$work/xdotool.err" >&2
  return 1
}

# Waits (bounded) for a visible window with exactly this title, gives it the
# keyboard and prints its id.
wait_window() {
  local ids deadline=$((SECONDS + 20))
  while ids=$(visible_windows "$1") && [[ -z $ids ]]; do
    ((SECONDS < deadline)) || { echo "e2e_keyboard: no window '$1' within 20 s" >&2; return 1; }
    sleep 0.1
  done
  [[ -n $ids ]] || { echo "e2e_keyboard: the windows could not be searched for '$1'" >&2; return 1; }
  timeout 20 xdotool windowfocus --sync "${ids%%$'\n'*}" ||
    { echo "e2e_keyboard: window '$1' did not take the keyboard within 20 s" >&2; return 1; }
  echo "${ids%%$'\n'*}"
}

# Waits (bounded) for a file to be written: a dialog closes before its file is.
wait_file() {
  local tries=0
  until [[ -f $1 ]]; do
    ((++tries > 200)) && { echo "e2e_keyboard: no file $1 within 20 s" >&2; return 1; }
    sleep 0.1
  done
}

# Waits (bounded) until the window $1 titled $2 is gone or hidden; a search
# cut short by an X error never counts as gone.
wait_closed() {
  local ids deadline=$((SECONDS + 20))
  while :; do
    ids=$(visible_windows "$2") || { echo "e2e_keyboard: the windows could not be searched for '$2'" >&2; return 1; }
    grep -qx "$1" <<<"$ids" || return 0
    ((SECONDS < deadline)) || { echo "e2e_keyboard: window '$2' still open after 20 s" >&2; return 1; }
    sleep 0.1
  done
}

# Waits (bounded) until the field with the keyboard focus has the role $2
# ("text", "combo box") and holds $3; the failure names the field ($1) and
# what the focused field holds instead.
holds() {
  "${read_focus[@]}" expect tavimor "$2" "$3" "${4:-10}" || {
    echo "e2e_keyboard: $1 does not hold '$3'" >&2
    return 1
  }
}

# Keys reach the form in the order sent; each typed field is read back
# through the accessibility bridge before the next step, so no step rests on
# a pause.
keys() { xdotool key --delay 40 "$@"; }
# Types $2 into the text field $1 (empty, or with its text selected; a year
# box when $3 is "spin button") and reads it back. A field that does not hold what was typed is retyped at most
# twice, each retype logged; then the step fails naming the field.
typed() {
  local field=$1 text=$2 role=${3:-text} try
  xdotool type --delay 25 -- "$text"
  for try in 1 2; do
    holds "$field" "$role" "$text" && return 0
    echo "e2e_keyboard: retyping $field (try $try of 2)" >&2
    xdotool key ctrl+a
    xdotool type --delay 25 -- "$text"
  done
  holds "$field" "$role" "$text"
}
# Picks the entry $3 of the list $1 by typing its beginning $2 (the list's
# own type-ahead) and reads the list back; the beginning has no blank, since
# Space opens a list's popup. A retry waits for the type-ahead to forget the
# first letters (QApplication::keyboardInputInterval, 400 ms).
choose() {
  local field=$1 prefix=$2 entry=$3 try
  [[ $prefix != *" "* ]] || { echo "e2e_keyboard: '$prefix' holds a blank" >&2; return 1; }
  xdotool type --delay 25 -- "$prefix"
  for try in 1 2; do
    holds "$field" "combo box" "$entry" && return 0
    echo "e2e_keyboard: choosing again in $field (try $try of 2)" >&2
    sleep 0.5
    xdotool type --delay 25 -- "$prefix"
  done
  holds "$field" "combo box" "$entry"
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
"${read_focus[@]}" wait-app tavimor 20 || { echo "e2e_keyboard: the form is not on the accessibility bus" >&2; exit 1; }

# The window opens with the keyboard on the tab bar. Each page is entered
# from the tab bar (Right, then Tab) and left by Tab through the Generate
# button, or by Shift+Tab, back to it. Tab leaves text boxes as any field.
enter "page 1 Description"
keys Tab
typed name "Keyboard Spectromètre 70v "

# F1 in the field shows its help in a box named after it, read as a screen
# reader reads it; Escape closes it, with the keyboard back in the field.
enter "help on the name field"
keys F1
help_box=$(wait_window "Help: Name")
help_text=$(printf '%s\n\n%s\n\n%s\n\n%s' "Name" "Specific name and model of the instrument" \
  "In the document: **ABS MANDATORY** Specific name and model of the instrument" "Example: full Brucker Vertex 70v")
for ((try = 0; try < 100; ++try)); do
  "${read_focus[@]}" showing tavimor label "$help_text" && break
  ((try < 99)) || { echo "e2e_keyboard: the help box does not read '$help_text'" >&2; exit 1; }
  sleep 0.1
done
keys Escape
wait_closed "$help_box" "Help: Name"
xdotool windowfocus --sync "$main"
holds name text "Keyboard Spectromètre 70v "
echo "e2e_keyboard: F1 in the name field shows its help; Escape leaves the keyboard there"
enter "page 1 Description, on"
keys Tab End                       # type: "Other..."
holds instrument_type "combo box" "Other..."
keys Tab                           # its Other field comes right after the list
typed instrument_type_other "  my own type "
keys Tab
choose technique "Raman" "Raman scattering"
keys Tab
typed technique_name "Keyboard Raman"
keys Tab                           # comments
# Ctrl+Z takes back what was just typed there.
typed comments "oops"
keys ctrl+z
holds comments text ""
keys Tab Tab                       # Generate button, tab bar
keys Right

enter "page 2 Location"
keys Tab
typed lab_current_acronym " KB-LAB "
keys Tab
typed lab_current_comment "since 2020"
keys Tab Tab Tab Tab               # previous laboratories 1 and 2, acronym and comment
keys Tab Tab                       # Generate button, tab bar
keys Right

enter "page 3 Technical description"
keys Tab
choose microscopy_imaging "microscopy" "microscopy"
keys Tab Tab                       # optical accessory, then its gray Other field
# Typing into the gray Other field switches its list to "Other..." and keeps the text.
typed optical_accessory_other "my own cell"
keys shift+Tab                     # back to its list, which shows "Other..." now
holds optical_accessory "combo box" "Other..."
keys Tab Tab                       # the Other field, then source
choose source "He-Ne" "He-Ne laser"
keys shift+Tab shift+Tab shift+Tab shift+Tab Right

enter "page 4 Analyzers"
keys Tab
choose spectral_analyzer_1 "CaF2" "CaF2 beamsplitter"
keys shift+Tab Right Right         # page 5 Detectors stays empty

enter "page 6 Docs"
keys Tab
typed documentation_name_1 "Manual"
keys Tab
typed documentation_file_1 "manual.pdf"
keys shift+Tab shift+Tab Right

enter "page 7 Publications"
keys Tab
typed pub_name_1 "Müller"
keys Tab
holds pub_year_1 "spin button" "1789"
keys ctrl+a
typed pub_year_1 "1999" "spin button"
keys shift+Tab shift+Tab Right

enter "page 8 Links"
keys Tab
typed link_name_1 "Site"
keys Tab
typed link_url_1 "https://example.org/x?a=1&b=2"
keys Tab Tab Tab Tab Tab           # link 2, link 3, then the Generate button
holds "the Generate button" "push button" "Generate the XML file with this information"

# Presses Generate with the key $3 (Space on the focused button by default),
# answers the questions and saves at $1.
# Empty source wavelength, empty source power with a Raman technique, no
# detector: three questions, each answered Yes with the default button.
generate() {
  enter "press Generate$2"
  keys "${3:-space}"
  for question in wavelength power detectors; do
    enter "question about $question$2"
    box=$(wait_window "Message")
    keys Return
    wait_closed "$box" "Message"
  done

  enter "save dialog$2"
  dialog=$(wait_window "Save File")
  keys ctrl+a
  typed "the save dialog's file name" "$1"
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
  "optical_accessory": "my own cell",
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
typed "the open dialog's file name" "$target"
keys Return
wait_closed "$dialog" "Open File"

# The document holds the author and the acronym as its identifiers write
# them (Muller, KB_LAB), not as typed: Generate left the form modified, so
# opening asks first. Save, the default, keeps the typed input as a draft.
enter "save the typed input before opening"
box=$(wait_window "Message")
keys Return
wait_closed "$box" "Message"
dialog=$(wait_window "Save Draft")
typed_draft="$out_dir/keyboard-typed"   # the form adds .tavimor.json
keys ctrl+a
typed "the draft dialog's file name" "$typed_draft"
keys Return
wait_closed "$dialog" "Save Draft"
wait_file "$typed_draft.tavimor.json"
for kept in '"pub_name_1": "Müller"' '"lab_current_acronym": " KB-LAB "'; do
  grep -qF -- "$kept" "$typed_draft.tavimor.json" || { echo "e2e_keyboard: the draft lacks $kept" >&2; exit 1; }
done
echo "e2e_keyboard: Generate left the form modified; its typed input was saved as a draft"

# The keyboard is back on the Generate button, and the form shows page 1.
enter "change the name"
xdotool windowfocus --sync "$main"
holds "the Generate button" "push button" "Generate the XML file with this information"
keys Tab Tab                       # tab bar, name
holds name text "Keyboard Spectromètre 70v"
keys ctrl+a
typed name "Keyboard Spectromètre 80v"

# Generate by its shortcut, with the keyboard still in the name field.
changed="$out_dir/keyboard-80v.xml"
generate "$changed" ", again by Ctrl+G" ctrl+g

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

# Both side panels, opened by their keys where they are not shown yet: the
# checks list names the three questions Generate asked, each heard as a
# question (its kind first), and the preview
# shows the very bytes just saved, both read as a screen reader reads them.
enter "open the side panels"
xdotool windowfocus --sync "$main"
"${read_focus[@]}" showing tavimor list "Checks" || keys F8
"${read_focus[@]}" showing tavimor text "Preview of the document" || keys F9
cat >"$work/checks.txt" <<'TXT'
asks before Generate: 3 Technical description: Are you sure to leave source wavelength empty?
asks before Generate: 3 Technical description: Are you sure to leave source power empty?
asks before Generate: 5 Detectors: Are you sure to leave no information about detectors?
TXT
"${read_focus[@]}" expect-named tavimor list "Checks" "$work/checks.txt" 10
"${read_focus[@]}" expect-named tavimor text "Preview of the document" "$changed" 10
echo "e2e_keyboard: the checks list names the questions asked, the preview shows the saved document"

enter "quit with Ctrl+Q"
xdotool windowfocus --sync "$main"
keys ctrl+q
wait_exit

enter "start with the document as argument"
"$app" "$changed" &
app_pid=$!
main=$(wait_window "KORVEL Instrument XML template v0.83")
"${read_focus[@]}" wait-app tavimor 20 || { echo "e2e_keyboard: the form is not on the accessibility bus" >&2; exit 1; }
# The panels start as they were left: the preview shows the document opened.
"${read_focus[@]}" expect-named tavimor text "Preview of the document" "$changed" 10
keys ctrl+shift+s
dialog=$(wait_window "Save Draft")
draft="$out_dir/keyboard-80v"        # the form adds .tavimor.json
keys ctrl+a
typed "the draft dialog's file name" "$draft"
keys Return
wait_closed "$dialog" "Save Draft"
xdotool windowfocus --sync "$main"
keys ctrl+q
wait_exit

enter "fill the draft with tavimor-cli"
[[ -f $draft.tavimor.json ]] || { echo "e2e_keyboard: no draft at $draft.tavimor.json" >&2; exit 1; }
"$cli" fill "$draft.tavimor.json" -o "$work/from-draft.xml"
if ! cmp -s "$changed" "$work/from-draft.xml"; then
  diff "$changed" "$work/from-draft.xml" >&2 || true
  exit 1
fi
echo "e2e_keyboard: the draft of the document given as argument fills into the same document"
