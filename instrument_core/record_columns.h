// SPDX-License-Identifier: MIT
// The columns of a table of records (a CSV file, a spreadsheet's sheet) as
// its header row names them: record keys in any order, each at most once,
// columns without a name left out. The CSV and the spreadsheet readers both
// turn a header row into columns here, so that both take the same headers
// and say the same of a wrong one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "instrument_core/record.h"

namespace tavimor {

class record_columns {
public:
    // Names a column by a header cell: empty, or why the header is refused
    // ("unknown column "x"", "column "x" given twice"). An empty name leaves
    // the column unnamed.
    std::string name(std::size_t column, std::string_view key);

    // The value of a column, or nullptr for a column the header does not
    // name. The columns of a row are asked in increasing order from the
    // cursor's start (0), so that the named columns are walked once per row.
    const record_field* field(std::size_t column, std::size_t& cursor) const;

    // Forgets every name, for a header row that turned out to be empty.
    void clear() { named_.clear(); }

private:
    struct named_column {
        std::size_t column;
        const record_field* field;
    };
    std::vector<named_column> named_;  // in column order: one per key at most
};

// A record key as a message quotes it.
std::string quoted_key(std::string_view name);

}  // namespace tavimor
