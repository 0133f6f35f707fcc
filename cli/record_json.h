// Reading an InstrumentRecord from a JSON object.
//
// The object's keys are the 41 value names of the record; a missing key is
// the empty text. Every value is a string, except pub_year_N, which may also
// be a whole number (kept as its decimal digits). Anything else (another key,
// a key given twice, another type, malformed JSON or invalid UTF-8) is an
// error whose message names the key or the position.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "instrument_core/record.h"

namespace tavimor::cli {

// A record, or the reason why the text does not hold one.
struct record_parse_result {
    InstrumentRecord record;
    std::string error;  // empty on success

    explicit operator bool() const { return error.empty(); }
};

// Reads one record from the whole of text. A line of a JSON Lines file is
// passed with one_line set: positions then name only the column, since the
// caller names the line.
record_parse_result parse_record_json(std::string_view text, bool one_line = false);

// True when text holds nothing but JSON white space (a blank line).
bool is_blank_json(std::string_view text);

}  // namespace tavimor::cli
