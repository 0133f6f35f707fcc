#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Tavimor developers
"""Prints, as JSON, what an independent reader (openpyxl) finds in a workbook:
its sheets, the first sheet's header cells (value, fill, comment) and every
data cell's type and number format, the column formats, the drop-downs and
checks with the entries they offer. Whether a check stops wrong input is read
from the sheet's own XML, where openpyxl fills in a default."""
import json
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

import openpyxl

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"


def main(path):
    book = openpyxl.load_workbook(path)
    first = book.worksheets[0]
    facts = {
        "sheets": [sheet.title for sheet in book.worksheets],
        "states": [sheet.sheet_state for sheet in book.worksheets],
        "frozen": first.freeze_panes,
        "header": [],
        "cells": [],
        "column_formats": [],
        "column_widths": [],
        "checks": [],
    }
    for cell in first[1]:
        facts["header"].append({
            "value": cell.value,
            "fill": cell.fill.fgColor.rgb if cell.fill.fill_type == "solid" else None,
            "comment": cell.comment.text if cell.comment else None,
        })
    for row in first.iter_rows(min_row=2):
        facts["cells"].append([{"type": c.data_type, "format": c.number_format, "value": c.value} for c in row])
    for column in range(1, first.max_column + 1):
        letter = openpyxl.utils.get_column_letter(column)
        facts["column_formats"].append(first.column_dimensions[letter].number_format)
        facts["column_widths"].append(first.column_dimensions[letter].width)
    with zipfile.ZipFile(path) as archive:
        sheet_xml = ET.fromstring(archive.read("xl/worksheets/sheet1.xml"))
    stops = {v.get("sqref"): v.get("showErrorMessage") == "1" for v in sheet_xml.iter(MAIN + "dataValidation")}
    for check in first.data_validations.dataValidation:
        entries = []
        found = re.fullmatch(r"(\w+)!\$([A-Z]+)\$(\d+):\$([A-Z]+)\$(\d+)", check.formula1 or "")
        if check.type == "list" and found:
            sheet = book[found.group(1)]
            for (cell,) in sheet[f"{found.group(2)}{found.group(3)}:{found.group(4)}{found.group(5)}"]:
                entries.append(cell.value)
        facts["checks"].append({
            "type": check.type,
            "range": str(check.sqref),
            "formula": check.formula1,
            "stops": stops.get(str(check.sqref), False),
            "blank_allowed": bool(check.allow_blank),
            "entries": entries,
        })
    json.dump(facts, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
