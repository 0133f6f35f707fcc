// SPDX-License-Identifier: MIT
// What spreadsheets do to the cells of a table, as two tables of patterns
// one loop each walks: the starts that make a spreadsheet take a cell for a
// formula (said by read and template, which write tables), and the values
// that look like a spreadsheet's damage to a record (said by generate, which
// reads them). Both only warn: the values are kept as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "instrument_core/record.h"

namespace tavimor::cli {

// The start of cell that makes a spreadsheet take it for a formula ("=",
// "+", "-", "@", a tab or a carriage return), or empty.
std::string_view formula_start(std::string_view cell);

// One value of a record that looks like a spreadsheet changed it.
struct cell_warning {
    std::string_view key;  // the record key: the table's column
    std::string text;      // what the value looks like, the value quoted
};

// The values of record that look like a spreadsheet's damage, in record
// order, the first pattern that fits each: a number in scientific notation
// ("1.23456789012346E+019"), an error value ("#VALUE!", "Err:509"), a byte
// order mark read in the wrong encoding ("ï»¿" at the start), a year not of
// 1 to 4 digits.
std::vector<cell_warning> spreadsheet_damage(const InstrumentRecord& record);

}  // namespace tavimor::cli
