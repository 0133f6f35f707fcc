# SPDX-License-Identifier: MIT
# Sourced by the scripts that drive the form on a display of their own.

# Waits (10 s at most) for the form's main window to show and prints its id;
# without one, says so in the name of the caller $1 and fails.
form_window() {
  local window=""
  for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "KORVEL Instrument XML template" 2>/dev/null | head -n1 || true)
    [[ -n $window ]] && { echo "$window"; return 0; }
    sleep 0.1
  done
  echo "$1: the form did not open" >&2
  return 1
}
