// SPDX-License-Identifier: MIT
// An InstrumentRecord as a JSON object, read and written: the records
// tavimor-cli takes and writes, and the form's drafts.
//
// The object's keys are the 41 value names of the record; a missing key is
// the empty text. Every value is a string, except pub_year_N, which may also
// be a whole number written as JSON writers do (2000, 2000.0 or 2e3), kept
// as its decimal digits ("2000"); 2000.5 is of another type. Anything else
// is an error whose message names the key or the position: another key
// (unless the caller collects them), a key given twice, another type,
// malformed JSON or invalid UTF-8. Written, a record has all 41 keys in
// record order, and reads back as the same record.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "instrument_core/outcome.h"
#include "instrument_core/record.h"

namespace tavimor {

// A record, or the reason why the text does not hold one: the status
// invalid, and the line and column (1-based) where the text stops being
// JSON, 0 for any other error.
struct record_parse_result : outcome {
    InstrumentRecord record;
    // True when every value is known to be one XML can hold (text_rules.h's
    // is_xml_safe) without a look at each: the text held no escape and no
    // character XML forbids. False says nothing.
    bool values_xml_safe = false;
};

// Reads one record from the whole of text. A line of a JSON Lines file is
// passed with one_line set: positions then name only the column, since the
// caller names the line.
record_parse_result parse_record_json(std::string_view text, bool one_line = false);

// The same into `parsed`, whose strings keep their memory for the next
// record: a caller reading many records passes the same result each time.
void parse_record_json_into(record_parse_result& parsed, std::string_view text, bool one_line = false);

// The two readers behind parse_record_json. Most records are a JSON object
// of string values (and years written as plain digits) in one line; read_plain_record
// reads such a text with a fast validating parser, and gives nothing for any
// other text, or for one longer than 64 KiB: those, and every error with its
// position and reason, are parse_record_json_fully's, a streaming reader
// that holds no document tree. Where the first gives a record, the second
// gives the same one.
std::optional<InstrumentRecord> read_plain_record(std::string_view text);
record_parse_result parse_record_json_fully(std::string_view text, bool one_line = false);

// How many keys that are no value of the record a draft's reading keeps.
inline constexpr std::size_t max_unknown_keys = 100;

// A record read leniently, as the form opens a draft that a newer program
// may have written: the record, or the reason it cannot be read, with the
// keys it holds that are no value of the record.
struct record_draft_result : record_parse_result {
    // Keys that are no value of the record, in the order first read, the
    // first max_unknown_keys of them; their values, whatever they hold, are
    // skipped. Past those, such keys are only counted.
    std::vector<std::string> unknown_keys;
    std::size_t unknown_keys_not_kept = 0;
    // How many keys of the text are values of the record.
    std::size_t record_keys = 0;
};

// A JSON object is some other kind of JSON (a package.json, a settings
// file), not a record, when it has no key of the record at all or when more
// than this share of its keys, in percent, are no value of the record. A
// record a newer program wrote, with a few keys more, is still a record.
inline constexpr std::size_t most_keys_unknown_percent = 50;

// True when a draft that was read holds a record by the rule above.
bool holds_a_record(const record_draft_result& draft);

// Reads one record from the whole of text as parse_record_json does, except
// that a key that is no value of the record is listed instead of refused.
record_draft_result parse_record_draft(std::string_view text);

// What can be read of a draft that parse_record_draft refuses (cut short,
// followed by other bytes, a value of another type): every value read before
// the text stops being JSON, except those that break their key's rules (of
// another type, or given again), which are skipped. The error, line and
// column are those of the first reason the draft is refused for; a draft
// parse_record_draft reads gives the same result as there.
record_draft_result salvage_record_draft(std::string_view text);

// True when text holds nothing but JSON white space (a blank line).
bool is_blank_json(std::string_view text);

// The record as a JSON object with the 41 keys in record order, indented by
// two blanks and ended by a line feed. A year is written as a number when its
// text is the decimal of a whole number that reads back as the same text (no
// sign but "-", no leading zero, within 64 bits), else as a string. Invalid
// UTF-8, which JSON cannot hold, is written as U+FFFD.
std::string record_to_json(const InstrumentRecord& record);

// The same with the values in written_empty written as the empty text,
// without a copy of the record.
std::string record_to_json(const InstrumentRecord& record, const std::vector<record_value>& written_empty);

// The same from a record given up: its values are moved, not copied, so
// that a record of large values is not held twice.
std::string record_to_json(InstrumentRecord&& record);

}  // namespace tavimor
