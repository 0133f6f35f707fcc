// SPDX-License-Identifier: MIT
#include "instrument_core/record_json.h"

#include <algorithm>
#include <bitset>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <simdjson.h>

#include "instrument_core/shown_text.h"

namespace tavimor {
namespace {

using json = nlohmann::json;

bool is_year(const record_field* field) { return is_year_value(field->member); }

// The field of a key. Records are mostly written in the order of the
// record's fields, often without their empty values, so the fields after
// the one read before (null: none yet) are tried before the whole list.
const record_field* field_named(std::string_view name, const record_field* before) {
    const record_field* end = record_fields.data() + record_fields.size();
    for (const record_field* field = before ? before + 1 : end; field != end; ++field)
        if (field->name == name) return field;
    return find_record_field(name);
}

// A key as JSON writes it; of a long key, the first characters only.
std::string json_quoted(std::string_view key) {
    const std::string_view shown = first_characters(key, shown_limit);
    return json(std::string(shown)).dump() + (shown.size() < key.size() ? "..." : "");
}

// True for the text of a whole number: digits, an optional minus sign first.
bool is_whole_number(std::string_view text) {
    if (!text.empty() && text[0] == '-') text.remove_prefix(1);
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The decimal digits of a JSON number that is a whole number however it is
// written (2000, 2000.0, 2e3, 20.00E2 all give "2000", -0.0 gives "0"), taken
// from its text, not from the double it rounds to: 2000.5 and 1e-400 have a
// fraction and give nothing. The parser has refused a number a double cannot
// hold, so a whole number has at most 309 digits however long its exponent.
std::optional<std::string> whole_number_digits(std::string_view number) {
    const bool negative = !number.empty() && number.front() == '-';
    if (negative) number.remove_prefix(1);
    const std::size_t exponent_at = number.find_first_of("eE");
    const std::string_view mantissa = number.substr(0, exponent_at);
    const std::size_t point = mantissa.find('.');
    std::string digits(mantissa.substr(0, point));
    if (point != std::string_view::npos) digits.append(mantissa.substr(point + 1));
    // Where the decimal point stands in digits once the exponent has moved it;
    // the exponent is read up to a bound past any finite double's.
    long long places = static_cast<long long>(point == std::string_view::npos ? mantissa.size() : point);
    if (exponent_at != std::string_view::npos) {
        std::string_view exponent = number.substr(exponent_at + 1);
        const bool down = !exponent.empty() && exponent.front() == '-';
        if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+')) exponent.remove_prefix(1);
        if (exponent.empty() || exponent.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        constexpr long long bound = 1'000'000;
        long long value = 0;
        for (const char c : exponent) value = std::min(bound, value * 10 + (c - '0'));
        places += down ? -value : value;
    }
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return std::string("0");
    const std::size_t last = digits.find_last_not_of('0');
    places -= static_cast<long long>(first);
    digits = digits.substr(first, last - first + 1);
    if (places < static_cast<long long>(digits.size()) || places > 400) return std::nullopt;
    digits.append(static_cast<std::size_t>(places) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

// What the reader does with a key that is no value of the record.
enum class unknown_keys {
    refuse,   // an error naming the key
    collect,  // its value, whatever it holds, is skipped and the key listed
};

// True when the text ends in the digits of a key's number value.
bool ends_in_number(std::string_view text) {
    const std::size_t before_digits = text.find_last_not_of("0123456789");
    if (text.empty() || before_digits == text.size() - 1 || before_digits == std::string_view::npos) return false;
    std::string_view before = text.substr(0, before_digits + 1);
    if (before.back() == '-') before.remove_suffix(1);
    const std::size_t last = before.find_last_not_of(" \t\r\n");
    return last != std::string_view::npos && before[last] == ':';
}

// What the reader does with a value of a known key that breaks its rules
// (another type, the key given twice).
enum class broken_values {
    refuse,  // the first one is the error and reading stops
    skip,    // the first one is the error; it and any later ones are skipped
};

// Builds the record while the parser reads, so that an error can name the
// key it concerns and no document tree is kept.
class record_reader final : public nlohmann::json_sax<json> {
public:
    record_reader(std::string_view text, bool one_line, unknown_keys unknown,
                  broken_values broken = broken_values::refuse)
        : text_(text), one_line_(one_line), unknown_(unknown), broken_(broken) {}

    InstrumentRecord record;
    std::string error;
    std::size_t line = 0;
    std::size_t column = 0;
    std::vector<std::string> unknown_key_names;
    std::size_t unknown_keys_not_kept = 0;

    std::size_t record_keys() const { return seen_.count(); }

    // Moves what was read into `result`: the record, and the error with its place.
    void give(record_parse_result& result) {
        result.record = std::move(record);
        if (error.empty()) return;
        result.fail(result_status::invalid, std::move(error));
        result.line = line;
        result.column = column;
    }

    bool null() override { return skipped_scalar() || value_of_wrong_type("null"); }
    bool boolean(bool) override { return skipped_scalar() || value_of_wrong_type("a boolean"); }
    bool number_integer(number_integer_t value) override {
        return skipped_scalar() || whole_number(std::to_string(value));
    }
    bool number_unsigned(number_unsigned_t value) override {
        return skipped_scalar() || whole_number(std::to_string(value));
    }
    // A whole number too large for 64 bits, or written with a fraction of
    // zeros or an exponent, arrives here; it is kept as its decimal digits
    // like any other whole number.
    bool number_float(number_float_t, const string_t& text) override {
        if (skipped_scalar()) return true;
        if (std::optional<std::string> digits = whole_number_digits(text)) return whole_number(std::move(*digits));
        return value_of_wrong_type("a number with a fraction");
    }
    bool binary(binary_t&) override { return skipped_scalar() || value_of_wrong_type("binary data"); }

    bool string(string_t& value) override {
        if (skipped_scalar()) return true;
        if (!in_record_) return value_of_wrong_type("a string");
        // A short value is copied so that the parser keeps its buffer for the
        // next one; taking it would make the parser grow a new buffer a byte
        // at a time. A long value is taken, not held twice.
        std::string& member = record.*(field_->member);
        last_number_ = nullptr;
        if (value.size() <= copied_value_limit)
            member.assign(value);
        else
            member = std::move(value);
        return true;
    }

    bool start_object(std::size_t) override {
        if (skipping_) return ++skip_depth_, true;
        if (in_record_) return value_of_wrong_type("an object") && skip_nested();
        in_record_ = true;
        return true;
    }

    bool key(string_t& name) override {
        last_number_ = nullptr;
        if (skipping_) return true;
        field_ = field_named(name, field_);
        if (!field_ && unknown_ == unknown_keys::collect) {
            // Bounded, so that a draft of a million keys is neither held
            // whole nor compared with each key before it.
            const bool kept = std::find(unknown_key_names.begin(), unknown_key_names.end(), name) !=
                              unknown_key_names.end();
            if (!kept && unknown_key_names.size() < max_unknown_keys)
                unknown_key_names.push_back(name);
            else if (!kept)
                ++unknown_keys_not_kept;
            skipping_ = true;
            return true;
        }
        if (!field_) return fail("unknown key " + json_quoted(name));
        const auto index = static_cast<std::size_t>(field_ - record_fields.data());
        if (seen_[index]) {
            // The first value stays; the second is skipped like an unknown key's.
            fail("key " + json_quoted(name) + " given twice");
            if (broken_ == broken_values::refuse) return false;
            skipping_ = true;
            return true;
        }
        seen_[index] = true;
        return true;
    }

    bool end_object() override { return end_skipped(), true; }
    bool start_array(std::size_t) override {
        if (skipping_) return ++skip_depth_, true;
        return value_of_wrong_type("an array") && skip_nested();
    }
    bool end_array() override { return end_skipped(), true; }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        // A text cut right after a year's digits delivered what was left of
        // the number: it may be short of digits, so nothing of it is kept.
        if (broken_ == broken_values::skip && last_number_ != nullptr && ends_in_number(text_)) last_number_->clear();
        // The library's text reads "[json.exception...] parse error at line L,
        // column C: reason"; keep the position and the reason.
        const std::string what = ex.what();
        std::size_t line = 0;
        std::size_t column = 0;
        int consumed = 0;
        const std::size_t at = what.find("at line ");
        if (at != std::string::npos &&
            std::sscanf(what.c_str() + at, "at line %zu, column %zu: %n", &line, &column, &consumed) == 2 &&
            consumed > 0) {
            // The reason quotes the bytes read, which may be long.
            return malformed_at(line, column, shown_text(what.substr(at + static_cast<std::size_t>(consumed))));
        }
        // Any other error (a number too large for a double is the one the
        // library knows) has only a byte offset: its line and column are
        // counted here, and the reason said in the tool's words.
        const std::string_view before = text_.substr(0, std::min(position, text_.size()));
        const std::size_t line_start = before.rfind('\n');
        line = static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
        column = before.size() - (line_start == std::string_view::npos ? 0 : line_start + 1);
        const bool overflow = ex.id == 406;
        return malformed_at(line, column, overflow ? "number too large; give a year this long as a string"
                                                   : "not a valid JSON value");
    }

private:
    static constexpr std::size_t copied_value_limit = 4096;

    // True for a scalar that is (or ends) the value of an unknown key being skipped.
    bool skipped_scalar() {
        if (!skipping_) return false;
        if (skip_depth_ == 0) skipping_ = false;
        return true;
    }
    // An object or array inside a skipped value ends; the outermost ends the skip.
    void end_skipped() {
        if (skipping_ && --skip_depth_ == 0) skipping_ = false;
    }
    // A broken value that is an object or array just begun is skipped to its end.
    bool skip_nested() {
        skipping_ = true;
        skip_depth_ = 1;
        return true;
    }

    bool malformed_at(std::size_t line, std::size_t column, const std::string& reason) {
        // A value skipped before may have been the first reason already.
        if (!error.empty()) return false;
        // The library places the end of a text that ends with a line end on
        // the line after it, which the file does not have: such an end is
        // after the last character of the last line.
        const std::size_t lines = static_cast<std::size_t>(std::count(text_.begin(), text_.end(), '\n')) +
                                  (text_.empty() || text_.back() == '\n' ? 0 : 1);
        if (!one_line_ && lines > 0 && line > lines) {
            std::string_view last = text_.substr(0, text_.size() - 1);
            if (!last.empty() && last.back() == '\r') last.remove_suffix(1);
            const std::size_t start = last.rfind('\n');
            line = lines;
            column = last.size() - (start == std::string_view::npos ? 0 : start + 1) + 1;
        }
        this->line = line;
        this->column = column;
        if (one_line_) return fail("malformed JSON at column " + std::to_string(column) + ": " + reason);
        return fail("malformed JSON at line " + std::to_string(line) + ", column " + std::to_string(column) + ": " +
                    reason);
    }

    bool fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }

    bool whole_number(std::string digits) {
        if (!in_record_ || !is_year(field_)) return value_of_wrong_type("a whole number");
        record.*(field_->member) = std::move(digits);
        last_number_ = &(record.*(field_->member));
        return true;
    }

    bool value_of_wrong_type(const char* what) {
        if (!in_record_) return fail(std::string("a record must be a JSON object, not ") + what);
        const char* wanted = is_year(field_) ? "a string or a whole number" : "a string";
        fail("value of " + json_quoted(field_->name) + " must be " + wanted + ", not " + what);
        return broken_ == broken_values::skip;
    }

    std::string_view text_;
    bool one_line_;
    unknown_keys unknown_;
    broken_values broken_;
    bool skipping_ = false;
    int skip_depth_ = 0;
    bool in_record_ = false;
    const record_field* field_ = nullptr;
    // The value the last number read went into, while it is the last value read.
    std::string* last_number_ = nullptr;
    std::bitset<record_fields.size()> seen_;
};

// A year as the JSON number the reader above turns back into the same text;
// nothing for any other text.
std::optional<nlohmann::ordered_json> year_number(std::string_view text) {
    if (!is_whole_number(text)) return std::nullopt;
    const bool negative = text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.front() == '0' && (digits.size() > 1 || negative)) return std::nullopt;
    const char* end = text.data() + text.size();
    if (negative) {
        std::int64_t value = 0;
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (error != std::errc() || stop != end) return std::nullopt;
        return nlohmann::ordered_json(value);
    }
    std::uint64_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return nlohmann::ordered_json(value);
}

// The JSON reader ends its input at a NUL byte outside a string; a record
// that reads well is therefore refused when a NUL follows it, like any other
// data after its closing brace.
std::string nul_after_record(std::string_view text, bool one_line) {
    const std::size_t nul = text.find('\0');
    if (nul == std::string_view::npos) return {};
    const std::string_view before = text.substr(0, nul);
    const std::size_t line_start = before.rfind('\n');
    const std::size_t column = nul - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;
    const std::string place = one_line ? "column " + std::to_string(column)
                                       : "line " + std::to_string(std::count(before.begin(), before.end(), '\n') + 1) +
                                             ", column " + std::to_string(column);
    return "malformed JSON at " + place + ": a NUL byte after the record";
}

}  // namespace

namespace {

// The bytes a value takes as a JSON string as dump writes it, quotes
// included (invalid UTF-8, which becomes U+FFFD, may take more).
std::size_t json_string_size(std::string_view text) {
    std::size_t size = text.size() + 2;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '"' || byte == '\\') {
            size += 1;
        } else if (byte < 0x20) {
            const bool short_escape = byte == '\b' || byte == '\f' || byte == '\n' || byte == '\r' || byte == '\t';
            size += short_escape ? 1 : 5;  // "\n", or "\u0001"
        }
    }
    return size;
}

// The record as JSON, its values copied or, from a record given up, moved
// into the object. The text is made as large as it will be at once, so that
// a large value is held no more often than in the record and the text.
template <class Record>
std::string record_json(Record&& record, const std::vector<record_value>& written_empty = {}) {
    constexpr std::size_t per_key = 16;  // indentation, quotes, ": ", ",\n" and a year's digits
    std::size_t size = 4;
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& field : record_fields) {
        if (std::find(written_empty.begin(), written_empty.end(), field.member) != written_empty.end()) {
            size += field.name.size() + per_key;
            object[std::string(field.name)] = "";
            continue;
        }
        auto&& value = std::forward<Record>(record).*field.member;
        size += field.name.size() + per_key + json_string_size(value);
        std::optional<nlohmann::ordered_json> number = is_year_value(field.member) ? year_number(value) : std::nullopt;
        object[std::string(field.name)] =
            number ? std::move(*number) : nlohmann::ordered_json(std::forward<decltype(value)>(value));
    }
    std::string text;
    text.reserve(size);
    nlohmann::detail::serializer<nlohmann::ordered_json> serializer(
        nlohmann::detail::output_adapter<char, std::string>(text), ' ', json::error_handler_t::replace);
    serializer.dump(object, true, false, 2);
    text += '\n';
    return text;
}

}  // namespace

std::string record_to_json(const InstrumentRecord& record) { return record_json(record); }

std::string record_to_json(InstrumentRecord&& record) { return record_json(std::move(record)); }

std::string record_to_json(const InstrumentRecord& record, const std::vector<record_value>& written_empty) {
    return record_json(record, written_empty);
}

namespace {

// The longest text read_plain_record takes: its parser holds about fourteen
// bytes per byte of the text, so a longer record goes to the streaming reader.
constexpr std::size_t plain_record_limit = std::size_t{64} << 10;

// A year given as a whole number, as the streaming reader keeps it: its
// decimal digits. Nothing for another number, which that reader refuses or
// keeps as written.
std::optional<std::string> year_digits(simdjson::dom::element value) {
    std::int64_t whole = 0;
    if (value.get_int64().get(whole) == simdjson::SUCCESS) return std::to_string(whole);
    std::uint64_t positive = 0;
    if (value.get_uint64().get(positive) == simdjson::SUCCESS) return std::to_string(positive);
    return std::nullopt;
}

// Runs the reader over the whole of text.
void read_record(record_reader& reader, std::string_view text, bool one_line) {
    const bool parsed = json::sax_parse(text.begin(), text.end(), &reader);
    if (!parsed && reader.error.empty()) reader.error = "malformed JSON";
    if (parsed && reader.error.empty()) reader.error = nul_after_record(text, one_line);
}

// read_plain_record into a record, whose values it replaces; false, the
// record then half made, for any text that is not a plain record.
bool read_plain_record_into(std::string_view text, InstrumentRecord& record) {
    if (text.size() > plain_record_limit) return false;
    // The parser, and a copy of the text followed by the padding the parser
    // reads past its end, kept from one record to the next of a thread:
    // setting them up anew costs about as much as a record's parse. Both
    // stay within what a record of plain_record_limit bytes needs.
    struct parser_memory {
        simdjson::dom::parser parser;
        std::string padded;
    };
    thread_local parser_memory memory;
    if (memory.padded.size() < text.size() + simdjson::SIMDJSON_PADDING)
        memory.padded.resize(text.size() + simdjson::SIMDJSON_PADDING);
    std::memcpy(memory.padded.data(), text.data(), text.size());
    std::memset(memory.padded.data() + text.size(), 0, simdjson::SIMDJSON_PADDING);  // no byte of an earlier text
    simdjson::dom::object object;
    if (memory.parser.parse(memory.padded.data(), text.size(), false).get(object) != simdjson::SUCCESS) return false;
    std::bitset<record_fields.size()> seen;
    const record_field* field = nullptr;
    for (const auto [key, value] : object) {
        field = field_named(key, field);
        if (!field) return false;
        const auto index = static_cast<std::size_t>(field - record_fields.data());
        if (seen[index]) return false;
        seen[index] = true;
        std::string_view text_value;
        if (value.get_string().get(text_value) == simdjson::SUCCESS) {
            // Into the memory the value held before (the string's plain
            // append costs less than its general assign).
            std::string& kept = record.*(field->member);
            kept.clear();
            kept.append(text_value);
            continue;
        }
        std::optional<std::string> digits = is_year(field) ? year_digits(value) : std::nullopt;
        if (!digits) return false;
        record.*(field->member) = std::move(*digits);
    }
    for (std::size_t i = 0; i < record_fields.size(); ++i)
        if (!seen[i]) (record.*(record_fields[i].member)).clear();
    return true;
}

}  // namespace

std::optional<InstrumentRecord> read_plain_record(std::string_view text) {
    InstrumentRecord record;
    if (!read_plain_record_into(text, record)) return std::nullopt;
    return record;
}

record_parse_result parse_record_json(std::string_view text, bool one_line) {
    record_parse_result parsed;
    parse_record_json_into(parsed, text, one_line);
    return parsed;
}

void parse_record_json_into(record_parse_result& parsed, std::string_view text, bool one_line) {
    static_cast<outcome&>(parsed) = outcome();
    if (!read_plain_record_into(text, parsed.record)) {
        parsed = parse_record_json_fully(text, one_line);
        return;
    }
    // A plain record's values are pieces of its text, unless an escape made
    // them, and the reader took the text as valid UTF-8 without control
    // characters (JSON has them escaped): without an escape, what is left
    // that XML forbids is U+FFFE and U+FFFF, whose UTF-8 begins EF BF.
    parsed.values_xml_safe =
        text.find('\\') == std::string_view::npos && text.find("\xEF\xBF") == std::string_view::npos;
}

record_parse_result parse_record_json_fully(std::string_view text, bool one_line) {
    record_reader reader(text, one_line, unknown_keys::refuse);
    read_record(reader, text, one_line);
    record_parse_result result;
    reader.give(result);
    return result;
}

namespace {

record_draft_result read_draft(std::string_view text, broken_values broken) {
    record_reader reader(text, false, unknown_keys::collect, broken);
    read_record(reader, text, false);
    record_draft_result result;
    reader.give(result);
    result.unknown_keys = std::move(reader.unknown_key_names);
    result.unknown_keys_not_kept = reader.unknown_keys_not_kept;
    result.record_keys = reader.record_keys();
    return result;
}

}  // namespace

record_draft_result parse_record_draft(std::string_view text) { return read_draft(text, broken_values::refuse); }

record_draft_result salvage_record_draft(std::string_view text) { return read_draft(text, broken_values::skip); }

bool holds_a_record(const record_draft_result& draft) {
    const std::size_t unknown = draft.unknown_keys.size() + draft.unknown_keys_not_kept;
    const std::size_t keys = draft.record_keys + unknown;
    return draft.record_keys > 0 && unknown * 100 <= keys * most_keys_unknown_percent;
}

bool is_blank_json(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace tavimor
