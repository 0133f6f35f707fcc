// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
// Fast path: calls clean only what walked_rule_warnings (database_rules.cpp) finds clean (test_database_rules.cpp).
//
// The quick check in front of the rules' full walk: one pass over the values
// with the tables make_rules_fast_path made once (database_rules_fast.h).
#include "instrument_core/database_rules_fast.h"

#include <algorithm>

#include "instrument_core/database_rules.h"
#include "instrument_core/text_rules.h"

namespace tavimor {
namespace {

// A value identifiers are made of, and whether each identifier it goes into
// turns a blank into a mark. A later publication's author keeps its blanks,
// and any publication but the first may be the first one given.
struct identifier_source {
    record_value value;
    bool blanks_become_marks;
};

constexpr identifier_source identifier_sources[] = {
    {&InstrumentRecord::name, true},
    {&InstrumentRecord::technique, true},
    {&InstrumentRecord::lab_current_acronym, true},
    {&InstrumentRecord::lab_previous_1_acronym, false},
    {&InstrumentRecord::lab_previous_2_acronym, false},
    {&InstrumentRecord::pub_name_1, true},
    {&InstrumentRecord::pub_name_2, false},
    {&InstrumentRecord::pub_name_3, false},
};

// The most bytes an identifier adds to its values: its prefix and separators.
constexpr std::size_t fixed_bytes =
    std::max({instrument_uid_prefix.size() + 2, lab_uid_prefix.size(), publication_uid_prefix.size() + 1});

bool all_kept(std::string_view text, const std::array<bool, 256>& kept) {
    bool all = true;
    for (const char c : text) all &= kept[static_cast<unsigned char>(c)];
    return all;
}

bool one_of(std::string_view text, const rules_fast_path::listed& list, const rules_fast_path& fast) {
    if (text.size() >= 64 || (list.lengths >> text.size() & 1u) == 0) return false;
    const auto begin = fast.items.begin() + list.first;
    return std::find(begin, begin + list.count, text) != begin + list.count;
}

}  // namespace

rules_fast_path make_rules_fast_path(const database_rules& rules) {
    rules_fast_path fast;
    for (std::size_t i = 0; i < record_fields.size(); ++i) {
        if (!rules.listed_values[i]) continue;
        rules_fast_path::listed& list = fast.lists[i];
        list.first = static_cast<std::uint32_t>(fast.items.size());
        for (const std::string& item : rules.elements[rules.value_rules[i]].items) {
            fast.items.push_back(item);
            if (item.size() < 64) list.lengths |= std::uint64_t{1} << item.size();
        }
        list.count = static_cast<std::uint32_t>(fast.items.size() - list.first);
    }
    return fast;
}

bool plainly_breaks_no_rule(const InstrumentRecord& record, const database_rules& rules) {
    const rules_fast_path& fast = rules.fast;
    if (rules.text_limit == 0) return false;
    for (std::size_t i = 0; i < record_fields.size(); ++i) {
        const std::string& text = record.*record_fields[i].member;
        if (text.size() > rules.text_limit) return false;
        const rules_fast_path::listed& list = fast.lists[i];
        if (list.count != 0 && !text.empty() && !one_of(text, list, fast)) return false;
    }
    std::size_t bytes = fixed_bytes;
    for (const identifier_source& source : identifier_sources) {
        const std::string& text = record.*source.value;
        bytes += text.size();
        if (!all_kept(text, rules.kept_bytes[source.blanks_become_marks])) return false;
    }
    if (bytes > rules.text_limit) return false;
    for (const value_pair& pair : publication_pairs) {
        if ((record.*pair.first).empty()) continue;
        const std::string& year = record.*pair.second;
        const bool digits = std::all_of(year.begin(), year.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (year.size() != 4 || !digits) return false;
    }
    return true;
}

}  // namespace tavimor
