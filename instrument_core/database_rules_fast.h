// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
// Fast path: calls clean only what walked_rule_warnings (database_rules.cpp) finds clean (test_database_rules.cpp).
//
// database_rules.fast_path_never_hides_a_warning holds it there: over 20,000
// random records, wherever this says a record is clean, the walk finds no
// warning in it.
//
// Nearly every record a batch validates breaks no rule of the database, so
// validate asks this first: one pass over the values with tables made once
// from the rules, no identifier built and nothing allocated. It may call a
// clean record unclear (then the whole walk decides), never the reverse.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "instrument_core/record.h"

namespace tavimor {

struct database_rules;

// The tables the quick test walks beside the rules' own text_limit and
// kept_bytes, made from one set of rules.
struct rules_fast_path {
    // For each record value: where its list's items start in `items` and how
    // many there are (0 for a value without a list), and a bit for each
    // length below 64 that one of its items has.
    struct listed {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        std::uint64_t lengths = 0;
    };
    std::array<listed, record_fields.size()> lists{};
    std::vector<std::string> items;
};

// Made from `rules` by derive_database_rules.
rules_fast_path make_rules_fast_path(const database_rules& rules);

// True when the record plainly breaks no rule: every value at most the
// limit in bytes, each value with a list empty or one of its items, the
// values identifiers are made of ASCII that stays within the alphabet, their
// sum short enough for any identifier, and the year of each given
// publication four digits. No record is plainly clean where the rules state
// no limit.
bool plainly_breaks_no_rule(const InstrumentRecord& record, const database_rules& rules);

}  // namespace tavimor
