#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Tavimor developers
#
# Runs one Windows program of the build under Wine, as CTest's emulator for the Windows
# build (scripts/windows/toolchain.cmake). Usage: wine_run.sh PROGRAM.exe [ARGS...]
#   TAVIMOR_WINE_PREFIXES  folder of the Wine prefixes (<cache>/wine); "console" is made
#                          here on first use, never with a display (e2e_installed.sh makes
#                          its own, with one)
#   TAVIMOR_WINDOWS_PREFIX the cross-built libraries (their DLLs and Qt's plugins); by
#                          default those the program's build was configured with
# QT_* variables reach the program (Wine passes them only as WINEQT_*). A QtTest program
# runs in a prefix of its own, linked from the console one's template in milliseconds, so that
# tests running side by side never share settings or recovery drafts (Qt keeps them under
# %APPDATA%, which no variable moves); its report goes through a file (QtTest writes
# nothing into a pipe under Wine) and is printed afterwards. What cannot run under Wine is
# listed, with the reason, in wine_skips.txt.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/locations.sh"
prefixes="${TAVIMOR_WINE_PREFIXES:-$cache/wine}"
wine=/usr/lib/wine/wine64
program="$1"; shift
# The libraries are those the program was built with: its build's CMake cache names them.
deps="${TAVIMOR_WINDOWS_PREFIX:-}"
if [[ -z $deps ]]; then
  dir="$(cd "$(dirname "$program")" && pwd)"
  while [[ $dir != / && ! -f $dir/CMakeCache.txt ]]; do dir="$(dirname "$dir")"; done
  deps=$(sed -n 's/^TAVIMOR_WINDOWS_PREFIX:[A-Z]*=//p' "$dir/CMakeCache.txt" 2>/dev/null || true)
fi
[[ -n $deps ]] || { echo "wine_run.sh: no TAVIMOR_WINDOWS_PREFIX for $program" >&2; exit 2; }

export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko: the prefix would ask to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's special variables (PATH, TEMP, QT_*) pass only with the WINE prefix.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
export WINEPATH="$(winpath "$deps/bin");$(winpath "$deps/qt/bin");$(winpath /usr/x86_64-w64-mingw32/lib);$(winpath /usr/lib/gcc/x86_64-w64-mingw32/12-posix)"
export WINEQT_PLUGIN_PATH="$(winpath "$deps/qt/plugins")"
# Qt's offscreen platform on Windows reads fonts from a folder, not from the system: the
# fonts the Linux tests see (fonts-dejavu-core).
export WINEQT_QPA_FONTDIR="$(winpath /usr/share/fonts/truetype/dejavu)"
while IFS='=' read -r name value; do
  [[ $name == QT_* ]] && export "WINE$name=$value"
done < <(env)

# Tests that build Unix paths meet them on drive C: once they change into C:\...\Temp, so
# the top folders of the checkout and /tmp are linked into drive_c (link_top_folders).
# Makes the console prefix once, never with a display (under a lock, as tests start side
# by side), and beside it the template the QtTest prefixes are linked from: a copy taken
# while no Wine server runs it, and never run itself, so that no clone reads a registry
# file while a server writes it.
ready=.tavimor-ready-2
make_prefix() {  # folder
  local prefix="$1"
  [[ -f $prefix/$ready ]] && return 0
  mkdir -p "$(dirname "$prefix")"
  exec 9>"$prefix.lock"
  flock 9
  if [[ ! -f $prefix/$ready ]]; then
    [[ -d $prefix ]] && WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$prefix" "$prefix.template"
    env -u DISPLAY WINEPREFIX="$prefix" "$wine" wineboot -i >/dev/null 2>&1
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w
    cp -al "$prefix" "$prefix.template"
    own_registry "$prefix.template"
    touch "$prefix/$ready"
  fi
  exec 9>&-
}
# A linked prefix gets registry files of its own: Wine rewrites them, which would reach
# every prefix sharing them.
own_registry() {  # prefix
  local reg
  for reg in "$1"/*.reg; do cp --remove-destination "$reg" "$reg.own" && mv "$reg.own" "$reg"; done
}
# The links are checked on every run: one prefix serves checkouts in different places.
link_top_folders() {  # prefix
  local top="${root#/}" link
  top="/${top%%/*}"
  for link in "$top" /tmp; do
    [[ -e $1/drive_c$link ]] || ln -sfn "$link" "$1/drive_c$link" 2>/dev/null || true
  done
}
console="$prefixes/console"
make_prefix "$console"
link_top_folders "$console"

if x86_64-w64-mingw32-objdump -p "$program" 2>/dev/null | grep 'DLL Name: Qt5Test.dll' >/dev/null; then
  own=$(mktemp -d "${TMPDIR:-/tmp}/tavimor-wine-XXXXXX")
  trap 'WINEPREFIX="$own/prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$own"' EXIT
  cp -al "$console.template" "$own/prefix"
  own_registry "$own/prefix"
  link_top_folders "$own/prefix"
  report="$own/report.txt"
  status=0
  # Without arguments, every function and row but those wine_skips.txt names.
  base=$(basename "$program" .exe)
  mapfile -t skipped < <(grep -v '^#' "$here/wine_skips.txt" | awk -F'|' -v p="$base" '$1 == p {print $2}')
  if ((${#skipped[@]})) && (($# == 0)); then
    WINEPREFIX="$own/prefix" "$wine" "$program" -datatags >"$own/rows.txt" 2>/dev/null </dev/null
    selected=()
    while IFS= read -r line; do
      line=${line%$'\r'}
      rest=${line#* }
      function=${rest%% *}
      selection=$function
      [[ $rest == *" "* ]] && selection="$function:${rest#* }"
      skip=""
      for entry in "${skipped[@]}"; do
        [[ $entry == "$function" || $entry == "$selection" ]] && skip=1
      done
      if [[ -n $skip ]]; then echo "SKIP   : $base::$selection (cannot run under Wine: wine_skips.txt)"; continue; fi
      selected+=("$selection")
    done <"$own/rows.txt"
    ((${#selected[@]})) || { echo "wine_run.sh: no rows listed by $base -datatags" >&2; exit 1; }
    set -- "${selected[@]}"
  fi
  WINEPREFIX="$own/prefix" "$wine" "$program" "$@" -o "$(winpath "$report"),txt" </dev/null || status=$?
  [[ -f $report ]] && cat "$report"
  exit "$status"
fi
WINEPREFIX="$console" exec "$wine" "$program" "$@"
