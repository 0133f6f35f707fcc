// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// The checks a record passes before its document is written, as two tables:
// the five mandatory values and the paired values, each row with its texts.
// verification_function (validation.h), the form's Generate, checks list and
// tab markers (instrument_GUI/form_checks.h) and tavimor-cli validate and
// generate all walk these rows; only the form translates the texts.
//
// The blank rule, decided here once: a mandatory value that the form strips
// before it checks it (the instrument name, the current laboratory acronym)
// counts as empty when it is white space alone; every other value counts as
// empty only when it is the empty text. verification_function alone strips
// nothing (misses_mandatory(..., blank_rule::as_given)).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "instrument_core/record.h"

namespace tavimor {

// What follows a mandatory value's label in its message.
inline constexpr const char* mandatory_phrase =
    QT_TRANSLATE_NOOP("MainWindow", " is mandatory! Please, fill this field.");

// One value a document cannot do without.
struct mandatory_check {
    record_value value;
    // The message is the value's title followed by mandatory_phrase.
    const char* label = field_of(value).title;
    // Tested stripped, as the form tests it: blanks alone count as empty.
    bool stripped = is_stripped(value);
};

// The five mandatory values, in the order they are checked.
inline constexpr std::array<mandatory_check, 5> mandatory_checks{{
    {&InstrumentRecord::name},
    {&InstrumentRecord::instrument_type},
    {&InstrumentRecord::technique},
    {&InstrumentRecord::technique_name},
    {&InstrumentRecord::lab_current_acronym},
}};

// How the two values of a paired check relate.
enum class pair_rule {
    child_needs_parent,  // a given second value needs the first; the first is blamed
    both_or_neither,     // both given or both empty; the empty one is blamed
};

// The form's three messages for a failed pair.
inline constexpr const char* lab_previous_message =
    QT_TRANSLATE_NOOP("MainWindow",
                      "The previous laboratory acronym is mandatory if its comment is filled in!\n"
                      "Please, fill in the acronym of the laboratory or empty its comment.");
inline constexpr const char* documentation_message =
    QT_TRANSLATE_NOOP("MainWindow", "Documentation name and filename are mandatory together!\n"
                                    "Please, fill in or empty both fields.");
inline constexpr const char* link_message =
    QT_TRANSLATE_NOOP("MainWindow", "Link name and URL are mandatory together!\nPlease, fill in or empty both fields.");

// The pairs of one group, checked under one rule. Both values of a pair are
// tested as given, never stripped.
struct pair_check {
    pair_rule rule;
    const value_pair* pairs;
    std::size_t count;
    // verification_function's messages name the values of pair n (from 1)
    // "<group> <n> <first_part>" and "<group> <n> <second_part>".
    std::string_view group;
    std::string_view first_part;
    std::string_view second_part;
    // The form's message; nullptr for pairs the form does not check (the
    // publications, whose year box always holds a year).
    const char* form_message;
};

// A row of pair_checks over one of record.h's groups of pairs.
template <std::size_t N>
constexpr pair_check checked(pair_rule rule, const std::array<value_pair, N>& pairs, std::string_view group,
                             std::string_view first_part, std::string_view second_part, const char* form_message) {
    return {rule, pairs.data(), N, group, first_part, second_part, form_message};
}

// The paired checks, group by group and pair by pair in this order, after
// the mandatory values.
inline constexpr std::array<pair_check, 4> pair_checks{{
    checked(pair_rule::child_needs_parent, lab_previous_pairs, "previous laboratory", "abbreviation", "comment",
            lab_previous_message),
    checked(pair_rule::both_or_neither, documentation_pairs, "documentation", "name", "filename",
            documentation_message),
    checked(pair_rule::both_or_neither, link_pairs, "link", "name", "URL", link_message),
    checked(pair_rule::both_or_neither, publication_pairs, "publication", "first author name", "year", nullptr),
}};

// How a mandatory value is read: as the form reads it (the blank rule
// above) or exactly as given.
enum class blank_rule { as_form, as_given };

// True when the record lacks the check's value under the rule.
bool misses_mandatory(const mandatory_check& check, const InstrumentRecord& record,
                      blank_rule rule = blank_rule::as_form);

// The value of the pair that the rule blames in the record; nullptr when the pair passes.
inline record_value blamed_value(pair_rule rule, const value_pair& pair, const InstrumentRecord& record) {
    const bool first_empty = (record.*pair.first).empty();
    const bool second_empty = (record.*pair.second).empty();
    if (rule == pair_rule::child_needs_parent) return first_empty && !second_empty ? pair.first : nullptr;
    if (first_empty == second_empty) return nullptr;
    return first_empty ? pair.first : pair.second;
}

}  // namespace tavimor
