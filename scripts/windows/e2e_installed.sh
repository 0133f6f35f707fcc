#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Tavimor developers
#
# The installer end to end under Wine, on a private Xvfb display and in a fresh Wine prefix
# first started with that display: installs silently (/S, for the current user), checks the
# Start menu entry and the Apps & features entry, runs the installed tavimor-cli.exe on the
# worked example, starts the installed tavimor.exe with a draft whose name is not ASCII,
# generates by keyboard (Ctrl+G, Return to each question, the path typed into the save
# dialog) and compares the saved file with examples/worked_example.xml byte for byte; then
# uninstalls silently and checks that the programs and their entries are gone. The portable
# zip beside the installer is unpacked into another folder and its tavimor-cli.exe run.
#   e2e_installed.sh SETUP.exe
# With TAVIMOR_SHOTS_DIR set, the installer's install-mode page and the form's window are
# pictured there as windows_installer.png and windows_form.png.
# Ends with "N passed, N failed".
set -euo pipefail
setup=$(realpath "${1:?usage: e2e_installed.sh SETUP.exe}")
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
if [[ -z ${TAVIMOR_E2E_DISPLAY:-} ]]; then
  exec bash "$root/scripts/private_display.sh" 1280x1024 env TAVIMOR_E2E_DISPLAY=1 bash "$0" "$setup"
fi
wine=/usr/lib/wine/wine64
work=$(mktemp -d "${TMPDIR:-/tmp}/tavimor-installed.XXXXXX")
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
app_pid=""
passed=0
failed=0
finish() {
  local status=$?
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null || true
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  if ((status == 0 && failed == 0)); then rm -rf "$work"; else
    import -window root "$work/failure.png" 2>/dev/null || true
    echo "e2e_installed: see $work" >&2
  fi
  echo "e2e_installed: $passed passed, $failed failed"
  ((status == 0 && failed == 0)) || exit 1
}
trap finish EXIT
check() {  # title, then a command that holds
  local title=$1; shift
  if "$@"; then passed=$((passed + 1)); echo "ok     $title"; else failed=$((failed + 1)); echo "FAILED $title"; fi
}
winpath() { printf 'Z:%s' "${1//\//\\}"; }

# A prefix started with the display from its very first run (one first started without a
# display never shows windows later).
"$wine" wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -w
# find_window PATTERN SECONDS: the display scripts' window search.
source "$root/scripts/form_window.sh"

if [[ -n ${TAVIMOR_SHOTS_DIR:-} ]]; then
  # The installer's page where the user chooses for whom to install, pictured and left.
  mkdir -p "$TAVIMOR_SHOTS_DIR"
  "$wine" "$setup" >/dev/null 2>&1 &
  setup_pid=$!
  if page=$(find_window 'Setup$' 60); then
    xdotool windowfocus --sync "$page" 2>/dev/null || true
    sleep 1
    xdotool key Return
    sleep 2
    import -window root -crop "$(xdotool getwindowgeometry --shell "$page" | awk -F= '/WIDTH/{w=$2}/HEIGHT/{h=$2}/^X/{x=$2}/^Y/{y=$2}END{print w"x"h"+"x"+"y}')" \
      "$TAVIMOR_SHOTS_DIR/windows_installer.png" 2>/dev/null || true
  fi
  kill "$setup_pid" 2>/dev/null || true
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  /usr/lib/wine/wineserver -w 2>/dev/null || true
fi
"$wine" "$setup" /S >/dev/null 2>&1
profile="$WINEPREFIX/drive_c/users/$(whoami)"
installed="$profile/AppData/Local/Programs/Tavimor"
check "installed per user without questions" test -f "$installed/tavimor.exe" -a -f "$installed/tavimor-cli.exe" \
  -a -f "$installed/platforms/qwindows.dll" -a -f "$installed/uninstall.exe"
check "Start menu entry" test -f "$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tavimor.lnk"
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavimor'
entry=$("$wine" reg query "$uninstall_key" 2>/dev/null | tr -d '\r')
version=$(sed -n 's/^project(tavimor VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
check "Apps & features entry (name, version, publisher)" \
  grep -q "DisplayVersion.*$version" <<<"$entry"
check "Apps & features publisher" grep -q "Publisher.*The Tavimor developers" <<<"$entry"

cp "$root/examples/worked_example.json" "$work/Прибор.json"
(cd "$work" && "$wine" "$installed/tavimor-cli.exe" fill "$(winpath "$work/Прибор.json")" >"$work/cli.xml" 2>"$work/cli.err") || true
check "installed tavimor-cli.exe fills the worked example" cmp -s "$work/cli.xml" "$root/examples/worked_example.xml"

# The portable zip beside the installer, unpacked into a folder of another name, runs there.
portable="$work/USB stick é"
mkdir -p "$portable"
(cd "$portable" && unzip -q "${setup%-setup.exe}.zip")
(cd "$work" && "$wine" "$portable/$(basename "${setup%-setup.exe}")/tavimor-cli.exe" fill "$(winpath "$work/Прибор.json")" \
   >"$work/portable.xml" 2>"$work/portable.err") || true
check "the portable folder's tavimor-cli.exe fills the worked example" \
  cmp -s "$work/portable.xml" "$root/examples/worked_example.xml"

# Waits (bounded) for a visible window whose title matches, gives it the keyboard, prints its id.
wait_window() {
  local id
  id=$(find_window "$1" "${2:-60}") || return 1
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  echo "$id"
}
"$wine" "$installed/tavimor.exe" "$(winpath "$work/Прибор.json")" >/dev/null 2>&1 &
app_pid=$!
main=$(wait_window "^KORVEL Instrument XML template" 90) || { check "the installed form opens" false; exit 1; }
check "the installed form opens" true
sleep 2
if [[ -n ${TAVIMOR_SHOTS_DIR:-} ]]; then
  mkdir -p "$TAVIMOR_SHOTS_DIR"
  import -window root -crop "$(xdotool getwindowgeometry --shell "$main" | awk -F= '/WIDTH/{w=$2}/HEIGHT/{h=$2}/^X/{x=$2}/^Y/{y=$2}END{print w"x"h"+"x"+"y}')" \
    "$TAVIMOR_SHOTS_DIR/windows_form.png" 2>/dev/null || true
fi

# Generate by keyboard: every question answered with its default button, the path typed.
target="$work/saved.xml"
xdotool windowfocus --sync "$main" 2>/dev/null || true
xdotool key --delay 60 ctrl+g
saved=""
for _ in $(seq 1 20); do
  id=$(find_window '^(Save File|Info|Message|Error!)$' 30) || break
  title=$(xdotool getwindowname "$id")
  xdotool windowfocus --sync "$id" 2>/dev/null || true
  sleep 0.5
  case $title in
    "Save File")
      # The file name field holds the suggestion, selected or not: replace it all.
      xdotool key --delay 40 End shift+Home BackSpace
      xdotool type --delay 30 -- "$(winpath "$target")"
      xdotool key --delay 60 Return
      saved=1 ;;
    Info)
      xdotool key --delay 60 Return
      break ;;
    *) xdotool key --delay 60 Return ;;
  esac
  for _ in $(seq 1 50); do xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -qx "$id" || break; sleep 0.1; done
done
check "the form was saved through its save dialog" test -n "$saved"
for _ in $(seq 1 50); do [[ -s $target ]] && break; sleep 0.2; done
check "the form saved exactly examples/worked_example.xml" cmp -s "$target" "$root/examples/worked_example.xml"
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""

# The uninstaller runs from a copy of itself; the folder goes once it is done.
"$wine" "$installed/uninstall.exe" /S >/dev/null 2>&1 || true
for _ in $(seq 1 100); do [[ -e $installed/tavimor.exe ]] || break; sleep 0.2; done
/usr/lib/wine/wineserver -w
check "uninstalled: programs gone" test ! -e "$installed"
check "uninstalled: Start menu entry gone" test ! -e "$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tavimor.lnk"
check "uninstalled: Apps & features entry gone" bash -c "! '$wine' reg query '$uninstall_key' >/dev/null 2>&1"
