#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Renders the application icon assets/icons/tavimor.svg into the PNG sizes that are
# installed and compiled into the program, and writes the Qt resource file listing them
# and the Windows icon file.
# Run it after changing the SVG and commit the results, so a build needs no SVG converter.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
icons="$root/assets/icons"
sizes=(16 32 48 64 128 256)
bash "$root/scripts/setup.sh"
{
  echo '<!DOCTYPE RCC>'
  echo '<!-- Written by scripts/make_icons.sh: the window icon in every size drawn for it. -->'
  echo '<RCC version="1.0">'
  echo '  <qresource prefix="/icons">'
  for size in "${sizes[@]}"; do
    rsvg-convert --width "$size" --height "$size" "$icons/tavimor.svg" -o "$icons/tavimor-$size.png"
    echo "    <file>tavimor-$size.png</file>"
  done
  echo '  </qresource>'
  echo '</RCC>'
} > "$icons/tavimor.qrc"
# The Windows icon (programs, Start menu, installer): every size in one .ico file.
pngs=()
for size in "${sizes[@]}"; do pngs+=("$icons/tavimor-$size.png"); done
convert "${pngs[@]}" "$icons/tavimor.ico"
ls -l "$icons"
