#include "instrument_GUI/form_checks.h"

#include <array>
#include <cstddef>

#include "instrument_GUI/form_access.h"

namespace {

using tavimor::InstrumentRecord;
using tavimor::record_value;
using tavimor::value_pair;

constexpr const char* mandatory_phrase = QT_TRANSLATE_NOOP("MainWindow", " is mandatory! Please, fill this field.");

// How the form tests a mandatory value: its label and whether the value is
// stripped first; in the order of tavimor::mandatory_values.
struct mandatory_field {
    const char* label;
    bool stripped;
};

constexpr std::array<mandatory_field, tavimor::mandatory_values.size()> mandatory_fields{{
    {QT_TRANSLATE_NOOP("MainWindow", "Instrument name"), true},
    {QT_TRANSLATE_NOOP("MainWindow", "Instrument type"), false},
    {QT_TRANSLATE_NOOP("MainWindow", "Instrument technique"), false},
    {QT_TRANSLATE_NOOP("MainWindow", "Technique name"), false},
    {QT_TRANSLATE_NOOP("MainWindow", "Current laboratory acronym"), false},
}};

// How a paired check blames a pair.
enum class pair_rule {
    first_needed,  // the second is given and the first is empty: blame the first
    both_or_none,  // exactly one is empty: blame the empty one
};

// A group of pairs checked under one rule with one message.
struct pair_check {
    const value_pair* pairs;
    std::size_t count;
    pair_rule rule;
    const char* message;
};

template <std::size_t N>
constexpr pair_check checked(const std::array<value_pair, N>& pairs, pair_rule rule, const char* message) {
    return {pairs.data(), N, rule, message};
}

// After the mandatory values, in this order; the publications are not
// checked, since a year field always holds a year.
constexpr pair_check pair_checks[] = {
    checked(tavimor::lab_previous_pairs, pair_rule::first_needed,
            QT_TRANSLATE_NOOP("MainWindow",
                              "The previous laboratory acronym is mandatory if its comment is filled in!\n"
                              "Please, fill in the acronym of the laboratory or empty its comment.")),
    checked(tavimor::documentation_pairs, pair_rule::both_or_none,
            QT_TRANSLATE_NOOP("MainWindow", "Documentation name and filename are mandatory together!\n"
                                            "Please, fill in or empty both fields.")),
    checked(tavimor::link_pairs, pair_rule::both_or_none,
            QT_TRANSLATE_NOOP("MainWindow",
                              "Link name and URL are mandatory together!\nPlease, fill in or empty both fields.")),
};

// The value blamed for the pair, or nullptr when the pair passes. The texts
// are tested as typed: a value of blanks counts as given.
record_value blamed(const pair_check& check, const value_pair& pair, const InstrumentRecord& typed) {
    const bool first_empty = (typed.*pair.first).empty();
    const bool second_empty = (typed.*pair.second).empty();
    if (check.rule == pair_rule::first_needed) return first_empty && !second_empty ? pair.first : nullptr;
    if (first_empty == second_empty) return nullptr;
    return first_empty ? pair.first : pair.second;
}

// How a question decides that it is asked.
enum class question_rule {
    lists_unset,    // every list shows its placeholder ("Other..." with an empty field does not count)
    power_missing,  // the technique needs a source power and none is typed
};

// The values a question looks at; the first is shown when the answer is No.
struct question_values {
    const record_value* values;
    std::size_t count;
};

template <std::size_t N>
constexpr question_values values_of(const std::array<record_value, N>& values) {
    return {values.data(), N};
}

constexpr std::array<record_value, 1> microscopy_imaging_value{{&InstrumentRecord::microscopy_imaging}};
constexpr std::array<record_value, 1> source_value{{&InstrumentRecord::source}};
constexpr std::array<record_value, 1> source_wavelength_value{{&InstrumentRecord::source_wavelength}};
constexpr std::array<record_value, 1> source_power_value{{&InstrumentRecord::source_power}};

struct question_entry {
    question_rule rule;
    question_values values;
    const char* text;
};

// The confirmations in the order they are asked.
constexpr question_entry question_entries[] = {
    {question_rule::lists_unset, values_of(microscopy_imaging_value),
     QT_TRANSLATE_NOOP("MainWindow", "Are you sure to leave microscopy imaging empty?")},
    {question_rule::lists_unset, values_of(source_value),
     QT_TRANSLATE_NOOP("MainWindow", "Are you sure to leave source empty?")},
    {question_rule::lists_unset, values_of(source_wavelength_value),
     QT_TRANSLATE_NOOP("MainWindow", "Are you sure to leave source wavelength empty?")},
    {question_rule::power_missing, values_of(source_power_value),
     QT_TRANSLATE_NOOP("MainWindow", "Are you sure to leave source power empty?")},
    {question_rule::lists_unset, values_of(tavimor::spectral_analyzer_values),
     QT_TRANSLATE_NOOP("MainWindow", "Are you sure to leave no information about spectral analyzers?")},
    {question_rule::lists_unset, values_of(tavimor::detector_values),
     QT_TRANSLATE_NOOP("MainWindow", "Are you sure to leave no information about detectors?")},
};

bool applies(const question_entry& question, const form_snapshot& form) {
    if (question.rule == question_rule::power_missing)
        return tavimor::needs_source_power(form.record.technique) &&
               (form.typed.*question.values.values[0]).empty();
    for (std::size_t i = 0; i < question.values.count; ++i)
        if (form.list(question.values.values[i]) != list_choice::placeholder) return false;
    return true;
}

} // namespace

QString form_check_result::description() const {
    if (text == nullptr) return {};
    return mandatory ? tr_mw(text) + tr_mw(mandatory_phrase) : tr_mw(text);
}

form_check_result check_form(const form_snapshot& form) {
    for (std::size_t i = 0; i < tavimor::mandatory_values.size(); ++i) {
        // A list at its placeholder, or at "Other..." with an empty Other
        // field, holds the empty value.
        const record_value value = tavimor::mandatory_values[i];
        const InstrumentRecord& read = mandatory_fields[i].stripped ? form.record : form.typed;
        if ((read.*value).empty()) return {value, mandatory_fields[i].label, true};
    }
    for (const pair_check& check : pair_checks)
        for (std::size_t i = 0; i < check.count; ++i)
            if (const record_value value = blamed(check, check.pairs[i], form.typed))
                return {value, check.message, false};
    return {};
}

QString form_question::description() const { return text == nullptr ? QString() : tr_mw(text); }

std::vector<form_question> questions_for(const form_snapshot& form) {
    std::vector<form_question> asked;
    for (const question_entry& question : question_entries)
        if (applies(question, form)) asked.push_back({question.text, question.values.values[0]});
    return asked;
}
