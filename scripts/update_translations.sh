#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Refreshes the translation sources from the form layout (templates/mw.ui),
# the form's code and the core's tables of checks, fields, list entries and package problems,
# whose texts the form shows: texts new there are added, texts gone are
# dropped, the translations already made are kept. No location lines are written, so the files change only when
# a text does.
#
#   scripts/update_translations.sh            every translations/*.ts (tavimor.ts when there is none)
#   scripts/update_translations.sh FILE.ts... these files only
#   LUPDATE=/path/to/lupdate scripts/...      another lupdate than Qt 5's
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

lupdate=${LUPDATE:-}
if [ -z "$lupdate" ]; then
    for candidate in /usr/lib/qt5/bin/lupdate lupdate-qt5 lupdate; do
        if command -v "$candidate" >/dev/null 2>&1; then lupdate=$candidate; break; fi
    done
fi
if [ -z "$lupdate" ]; then
    echo "lupdate not found: install Debian's qttools5-dev-tools" >&2
    exit 1
fi

if [ $# -gt 0 ]; then
    ts_files=()
    for file in "$@"; do ts_files+=("$(cd "$(dirname "$file")" && pwd)/$(basename "$file")"); done
else
    shopt -s nullglob
    ts_files=("$root"/translations/*.ts)
    [ ${#ts_files[@]} -gt 0 ] || ts_files=("$root/translations/tavimor.ts")
fi

cd "$root"
"$lupdate" -silent -locations none -no-obsolete -source-language en instrument_GUI templates instrument_core/checks.h instrument_core/record.h instrument_core/value_lists.h instrument_core/import_package.h instrument_core/import_package.cpp instrument_core/role_colors.h -ts "${ts_files[@]}"
