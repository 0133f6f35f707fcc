// SPDX-License-Identifier: MIT
#include "cli/spreadsheet_cells.h"

#include <cstddef>

#include "instrument_core/shown_text.h"

namespace tavimor::cli {
namespace {

// What a spreadsheet takes for the start of a formula; the tab and the
// carriage return are those a spreadsheet skips before one.
constexpr std::string_view formula_starts[] = {"=", "+", "-", "@", "\t", "\r"};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Digits from `at`; returns how many.
std::size_t digits_at(std::string_view text, std::size_t at) {
    std::size_t n = 0;
    while (at + n < text.size() && is_digit(text[at + n])) ++n;
    return n;
}

// 1.23456789012346E+019, 1E+20, 3.00E+05: what a spreadsheet shows, and
// saves, for a long number it took from a cell of digits.
bool is_scientific_notation(std::string_view value) {
    std::size_t at = digits_at(value, 0);
    if (at == 0) return false;
    if (at < value.size() && (value[at] == '.' || value[at] == ',')) {
        const std::size_t fraction = digits_at(value, at + 1);
        if (fraction == 0) return false;
        at += 1 + fraction;
    }
    if (at + 2 > value.size() || (value[at] != 'E' && value[at] != 'e')) return false;
    ++at;
    if (value[at] == '+' || value[at] == '-') ++at;
    const std::size_t exponent = digits_at(value, at);
    return exponent > 0 && at + exponent == value.size();
}

// The error values spreadsheets write for a formula that failed: "#VALUE!"
// and its kin, and one program's "Err:509".
bool is_error_value(std::string_view value) {
    constexpr std::string_view errors[] = {"#VALUE!", "#REF!", "#NAME?", "#DIV/0!", "#N/A", "#NUM!", "#NULL!"};
    for (const std::string_view error : errors)
        if (value == error) return true;
    constexpr std::string_view err = "Err:";
    return value.size() == err.size() + 3 && value.substr(0, err.size()) == err &&
           digits_at(value, err.size()) == 3;
}

// A UTF-8 byte order mark that was read as an 8-bit charset and saved again.
bool starts_with_misread_byte_order_mark(std::string_view value) {
    return value.substr(0, 6) == "\xC3\xAF\xC2\xBB\xC2\xBF";
}

bool is_year_key(std::string_view key) { return key.substr(0, 9) == "pub_year_"; }

bool is_not_a_short_year(std::string_view value) { return digits_at(value, 0) != value.size() || value.size() > 4; }

struct damage_pattern {
    bool years_only;
    bool (*fits)(std::string_view value);
    const char* looks_like;
};

// The first row that fits a value names it.
constexpr damage_pattern damage_patterns[] = {
    {false, is_scientific_notation, "looks like a number a spreadsheet wrote in scientific notation"},
    {false, is_error_value, "is a spreadsheet's error value"},
    {false, starts_with_misread_byte_order_mark,
     "starts with a byte order mark read in the wrong encoding (import the file as UTF-8)"},
    {true, is_not_a_short_year, "is not a year of 1 to 4 digits"},
};

}  // namespace

std::string_view formula_start(std::string_view cell) {
    for (const std::string_view start : formula_starts)
        if (cell.substr(0, start.size()) == start) return start;
    return {};
}

std::vector<cell_warning> spreadsheet_damage(const InstrumentRecord& record) {
    std::vector<cell_warning> warnings;
    for (const record_field& field : record_fields) {
        const std::string& value = record.*(field.member);
        if (value.empty()) continue;
        for (const damage_pattern& pattern : damage_patterns) {
            if ((pattern.years_only && !is_year_key(field.name)) || !pattern.fits(value)) continue;
            warnings.push_back({field.name, "\"" + shown_text(value) + "\" " + pattern.looks_like});
            break;
        }
    }
    return warnings;
}

}  // namespace tavimor::cli
