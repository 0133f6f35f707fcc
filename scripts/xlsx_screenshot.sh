#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The spreadsheet template as LibreOffice Calc shows it, for the
# documentation: its first row of the records sheet (the header in the
# roles' colours, the worked example) above the sheet that explains the
# columns, printed by Calc to PDF and cut to PNG.
# Installs what it needs of scripts/picture-packages.txt first.
#   scripts/xlsx_screenshot.sh [BUILD_DIR]    (default: build/)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh" "$root/scripts/picture-packages.txt"
build="${1:-$root/build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/cli/tavimor-cli" template --format xlsx -o "$work/instruments.xlsx"
# The printed pages: the first ten columns of the records, the first rows
# of the explanations, each on one landscape page.
/usr/bin/python3 - "$work" <<'PY'
import sys
import openpyxl
work = sys.argv[1]
book = openpyxl.load_workbook(f"{work}/instruments.xlsx")
for name, area in (("Instruments", "A1:J2"), ("Columns", "A1:F20")):
    sheet = book[name]
    sheet.print_area = area
    sheet.page_setup.orientation = "landscape"
    sheet.sheet_properties.pageSetUpPr.fitToPage = True
    sheet.page_setup.fitToWidth = 1
    sheet.page_setup.fitToHeight = 1
book.save(f"{work}/shown.xlsx")
PY
HOME="$work/home" soffice --headless "-env:UserInstallation=file://$work/profile" --convert-to pdf \
    "$work/shown.xlsx" --outdir "$work" >/dev/null
pdftoppm -r 170 -png "$work/shown.pdf" "$work/page"
/usr/bin/python3 - "$work" "$root/docs/screenshots/xlsx_template.png" <<'PY'
import glob
import sys
from PIL import Image, ImageChops
def cropped(path):
    image = Image.open(path).convert("RGB")
    box = ImageChops.difference(image, Image.new("RGB", image.size, (255, 255, 255))).getbbox()
    return image.crop((max(box[0] - 10, 0), max(box[1] - 10, 0), box[2] + 10, box[3] + 10))
pages = [cropped(p) for p in sorted(glob.glob(f"{sys.argv[1]}/page-*.png"))]
out = Image.new("RGB", (max(p.width for p in pages), sum(p.height + 30 for p in pages)), (255, 255, 255))
top = 0
for page in pages:
    out.paste(page, (0, top))
    top += page.height + 30
out.save(sys.argv[2], optimize=True)
PY
echo "$root/docs/screenshots/xlsx_template.png"
