#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The form as Orca speaks it: starts the form and Orca on an X display and a
# D-Bus session of their own, walks a few fields by keyboard and reads what
# Orca said from its debug log ("SPEECH OUTPUT: ..."). Speech goes nowhere:
# speech-dispatcher plays through libao's null driver, set in a private home.
# Checks that a field is spoken by its name ("Current laboratory acronym
# text", "Type combo box"), that a check entry is spoken with its kind, and
# that nothing spoken holds markup or an invisible character.
#   e2e_orca.sh TAVIMOR
# Exit code 0 when all holds, 77 (skipped) when Orca is not installed.
set -euo pipefail
app=$(realpath "${1:?usage: e2e_orca.sh TAVIMOR}")
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
command -v orca >/dev/null || { echo "e2e_orca: Orca is not installed; skipped"; exit 77; }

if [[ -z ${TAVIMOR_ORCA_SESSION:-} ]]; then
  # Orca runs once per user, whatever the display or session: it looks for
  # other processes named orca of the same user and refuses to start (or,
  # told to replace them, kills them). Runs of this test from other builds
  # wait for each other on a lock, and a user's own Orca is left alone.
  exec 9>"${TMPDIR:-/tmp}/tavimor-e2e-orca.$(id -u).lock"
  flock -w 300 9 || { echo "e2e_orca: another run held the lock for 5 minutes" >&2; exit 1; }
  # The last run's Orca may still be on its way out.
  for _ in $(seq 50); do pgrep -u "$(id -u)" -x orca >/dev/null || break; sleep 0.2; done
  if pgrep -u "$(id -u)" -x orca >/dev/null; then
    echo "e2e_orca: Orca is already running for this user; skipped"
    exit 77
  fi
  exec bash "$root/scripts/private_display.sh" 1280x1024 env TAVIMOR_ORCA_SESSION=1 bash "$0" "$app"
fi
unset QT_QPA_PLATFORM

work=$(mktemp -d "${TMPDIR:-/tmp}/tavimor-orca.XXXXXX")
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_RUNTIME_DIR="$work/runtime" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$HOME" "$XDG_CONFIG_HOME/speech-dispatcher"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# Orca waits for speech forever unless speech-dispatcher can play it somewhere.
printf 'default_driver=null\n' >"$HOME/.libao"
printf 'AudioOutputMethod "libao"\n' >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
log="$work/orca.log"
form="" reader=""
finish() {
  local status=$?
  [[ -z $reader ]] || kill "$reader" 2>/dev/null || true
  [[ -z $form ]] || kill "$form" 2>/dev/null || true
  wait 2>/dev/null || true
  if ((status == 0)); then rm -rf "$work"; else echo "e2e_orca: failed; Orca's log is in $log" >&2; fi
  exit "$status"
}
trap finish EXIT
timeout 20 dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null

# Waits (bounded) until Orca has said exactly $1.
said() {
  local deadline=$((SECONDS + ${2:-20}))
  until grep -aqF "SPEECH OUTPUT: '$1'" "$log" 2>/dev/null; do
    ((SECONDS < deadline)) || { echo "e2e_orca: Orca did not say '$1'" >&2; return 1; }
    sleep 0.1
  done
}

cd "$work"
"$app" &
form=$!
source "$root/scripts/form_window.sh"
window=$(form_window e2e_orca)
# Orca writes its debug file through a buffer, flushed now and then; to a
# terminal it writes each line at once: the log is a terminal's transcript.
script -qfec "orca --debug-file=/dev/tty" "$log" >/dev/null 2>&1 </dev/null &
reader=$!
said "Screen reader on." 30
xdotool windowfocus --sync "$window"
said "KORVEL Instrument XML template v0.83 frame."

# 2 Location, then its first field: named with its group, without the marker.
xdotool key ctrl+Tab
said "2 Location page tab."
xdotool key Tab
said "Current laboratory acronym text."
said "mandatory."
# Back to 1 Description: a list is named by its label, without "**".
xdotool key ctrl+shift+Tab
said "1 Description page tab list."
xdotool key Tab Tab
said "Type combo box."
# The checks list: an entry is heard with its kind.
xdotool key F8 Down
said "stops Generate: 1 Description: Instrument type is mandatory! Please, fill this field."

faults=$(grep -a "SPEECH OUTPUT" "$log" | grep -aiE "<html|<p>|\*\*|$(printf '\u200b')" || true)
[[ -z $faults ]] || { echo "e2e_orca: spoken with markup or invisible characters:" >&2; echo "$faults" >&2; exit 1; }
echo "e2e_orca: Orca speaks the fields by their names and the check entries with their kinds"
