// SPDX-License-Identifier: MIT
#include "instrument_core/record_columns.h"

#include "instrument_core/shown_text.h"

namespace tavimor {

std::string quoted_key(std::string_view name) { return "\"" + shown_text(name) + "\""; }

std::string record_columns::name(std::size_t column, std::string_view key) {
    if (key.empty()) return {};
    const record_field* field = find_record_field(key);
    if (!field) return "unknown column " + quoted_key(key);
    for (const named_column& earlier : named_)
        if (earlier.field == field) return "column " + quoted_key(key) + " given twice";
    // Appended, not sorted: header cells must be named left to right, or field() steps past a
    // column.
    named_.push_back({column, field});
    return {};
}

const record_field* record_columns::field(std::size_t column, std::size_t& cursor) const {
    while (cursor < named_.size() && named_[cursor].column < column) ++cursor;
    // The cursor stays on the first named column not before the one asked: with 0 and 2 named,
    // asking 1 gives nullptr and leaves it at 2.
    return cursor < named_.size() && named_[cursor].column == column ? named_[cursor].field : nullptr;
}

}  // namespace tavimor
