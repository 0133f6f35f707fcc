// SPDX-License-Identifier: MIT
// Records from a spreadsheet workbook (.xlsx), read as a CSV is read.
//
// The first sheet of the workbook holds the records: its first row that is
// not empty names the columns by record key, in any order, each at most
// once; every later row that is not empty is one record. libzip opens the
// archive and libxml2 reads its parts, hardened as the document reader is:
// no network, no DTD, no entity, a bounded depth, each part at most the
// 64 MiB record bound.
//
// A cell's text is taken as the spreadsheet holds it: shared strings, inline
// strings and rich text runs (their runs joined). A formula's cached value
// is taken, with a warning that a formula stood there. A number is taken by
// the digits it shows where it is a whole number of at most 15 digits shown
// in the General, "0" or Text format; any other number (3.00E+05, 1.5, a
// date serial), a true/false value and an error value are refused with the
// cell named, since the spreadsheet has changed what was typed.
//
// A workbook with macros, an encrypted one (an OLE file, not a zip) and a
// sheet past the record bound are refused as a whole.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "instrument_core/record_json.h"

namespace tavimor {

// One row of the sheet: a record, or why the row gives none (the line and
// column of `parsed` then name the cell at fault).
struct xlsx_row {
    std::size_t row = 0;  // the sheet's row number, from 1
    record_parse_result parsed;
    // What was taken but deserves a look: "cell C4: a formula ...".
    std::vector<std::string> warnings;
};

// The records of a workbook's first sheet, or why the workbook gives none
// (the status invalid).
struct xlsx_read_result : outcome {
    std::string sheet;  // the first sheet's name, once known
    std::vector<xlsx_row> rows;  // when read at once
};

// True when the bytes start as a zip archive or an OLE file does: a workbook,
// whatever its name.
bool looks_like_workbook(std::string_view bytes);

// True for names ending in ".xlsx" or ".xlsm", in any case.
bool is_xlsx_input(std::string_view name);

// Reads the records of the workbook's first sheet, all at once; a workbook
// refused gives no rows.
xlsx_read_result read_xlsx_records(std::string_view bytes);

// Takes each row as it is read, with the name of its sheet; it may take the
// row over.
using xlsx_row_taker = std::function<void(const std::string& sheet, xlsx_row& row)>;

// Reads the first sheet row by row, handing each to `take` as it is read,
// so that memory holds one row; an error that ends the reading (a sheet
// that turns out broken past its first rows) comes after the rows before
// it, as the result's error. The result holds no rows.
xlsx_read_result read_xlsx_records(std::string_view bytes, const xlsx_row_taker& take);

}  // namespace tavimor
