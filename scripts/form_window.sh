# SPDX-License-Identifier: MIT
# Sourced by the scripts that drive the form on a display of their own.

# Prints the id of the first visible window whose title matches $1, waiting up to $2 seconds
# (60); status 1 when none came. A search walks every window of the display, and a window
# destroyed during the walk (a dialog closing, a tooltip) ends it with an X error and no
# result, as `search --sync` then does too: such a walk is taken again.
find_window() {
  local id="" deadline=$((SECONDS + ${2:-60}))
  while [[ -z $id ]] && ((SECONDS < deadline)); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [[ -n $id ]] || sleep 0.1
  done
  [[ -n $id ]] && echo "$id"
}

# Waits (10 s at most) for the form's main window to show and prints its id;
# without one, says so in the name of the caller $1 and fails.
form_window() {
  find_window "KORVEL Instrument XML template" 10 && return 0
  echo "$1: the form did not open" >&2
  return 1
}
