// SPDX-License-Identifier: MIT
// The workbooks Tavimor writes: the template a spreadsheet user fills in, and
// inventories of documents read back.
//
// Both have a first sheet "Instruments" whose first row holds the 41 record
// keys in record order and whose every later row is one record. Every cell
// of a record's column is formatted as text ("@") and every value is written
// as a text cell, so that a spreadsheet converts nothing: "007" stays "007",
// "=1+1" stays the text "=1+1". The header cells are painted in the colours
// of their value's role on the form (role_colors.h), and each carries the
// value's label and help text as its comment; the header row is frozen.
//
// The template adds, on its first sheet, the worked example as the first
// record, a drop-down of the form's entries on each list column (a list
// whose entries end in "Other..." offers them and takes any text; the
// others take their entries alone) and, on the year columns, a check that
// takes four digits from 1789 to 3000 or nothing. Its second sheet
// "Columns" explains each column (label, role, help text, example), and a
// hidden third sheet "Lists" holds the entries the drop-downs offer.
//
// A text cell holds at most 32,767 characters (as UTF-16 counts them): a
// longer value is refused naming its cell, never cut.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "instrument_core/outcome.h"
#include "instrument_core/record.h"

namespace tavimor {

// The most characters one cell holds, as UTF-16 counts them.
inline constexpr std::size_t max_cell_characters = 32767;

// A workbook's bytes, or why it could not be made: invalid for a record no
// row can hold, too_large past a sheet's rows, failed when the workbook
// writer or the temporary folder refused.
struct xlsx_write_result : outcome {
    std::string bytes;
};

// The spreadsheet reference of a cell from 0-based row and column: "B7".
std::string cell_name(std::size_t row, std::size_t column);

// The name of the first sheet of the workbooks written here.
inline constexpr const char* records_sheet_name = "Instruments";

// The template, with `example` as its first record.
xlsx_write_result xlsx_template(const InstrumentRecord& example);

// Why a record cannot be row `row` (0-based, the header being row 0) of a
// workbook: "cell B7 (comments): ..." for a value no cell holds, invalid with
// the cell's line and column (from 1).
outcome xlsx_row_problem(const InstrumentRecord& record, std::size_t row);

// An inventory: the header and a row per record, each of which
// xlsx_row_problem takes.
xlsx_write_result xlsx_inventory(const std::vector<InstrumentRecord>& records);

}  // namespace tavimor
