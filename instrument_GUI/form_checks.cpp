// SPDX-License-Identifier: MIT
#include "instrument_GUI/form_checks.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "instrument_GUI/choice_lists.h"
#include "instrument_GUI/form_access.h"
#include "instrument_core/checks.h"
#include "instrument_core/document_places.h"
#include "instrument_core/text_rules.h"

namespace {

using tavimor::InstrumentRecord;
using tavimor::record_value;
using tavimor::value_pair;

// Source text of the value's title; nullptr for a value without one (a
// static_assert below makes sure every value a check may blame has one).
constexpr const char* title_of(record_value value) {
    return tavimor::value_index(value) < tavimor::record_fields.size() ? tavimor::field_of(value).title : nullptr;
}

// A failed check with, for a pair, the value that is filled.
struct check_failure {
    form_check_result result;
    record_value partner = nullptr;
};

// Runs the checks in order and hands each failure to `failed`, which
// returns false to stop. Generate stops at the first; the tab markers take all.
template <class Failed>
void walk_checks(const form_snapshot& form, Failed&& failed) {
    // The mandatory values under the core's blank rule, as the fields hold
    // them: a list at its placeholder, or at "Other..." with an empty Other
    // field, holds the empty value.
    for (const tavimor::mandatory_check& check : tavimor::mandatory_checks)
        if (tavimor::misses_mandatory(check, form.typed) && !failed(check_failure{{check.value, check.label, true}}))
            return;
    for (const tavimor::pair_check& check : tavimor::pair_checks) {
        if (check.form_message == nullptr) continue;
        for (std::size_t i = 0; i < check.count; ++i) {
            const value_pair& pair = check.pairs[i];
            const record_value value = tavimor::blamed_value(check.rule, pair, form.typed);
            if (value == nullptr) continue;
            const record_value partner = value == pair.first ? pair.second : pair.first;
            if (!failed(check_failure{{value, check.form_message, false}, partner})) return;
        }
    }
}

// How a question decides that it is asked.
enum class question_rule {
    lists_unset,     // every list shows its placeholder ("Other..." with an empty field does not count)
    power_missing,   // the technique needs a source power and none is typed
    year_untouched,  // the publication's author is filled and its year box shows year_box_start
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
// A publication's year box (shown on No) and its author.
constexpr std::array<record_value, 2> publication_1_values{
    {&InstrumentRecord::pub_year_1, &InstrumentRecord::pub_name_1}};
constexpr std::array<record_value, 2> publication_2_values{
    {&InstrumentRecord::pub_year_2, &InstrumentRecord::pub_name_2}};
constexpr std::array<record_value, 2> publication_3_values{
    {&InstrumentRecord::pub_year_3, &InstrumentRecord::pub_name_3}};

struct question_entry {
    question_rule rule;
    question_values values;
    const char* text;
    // The publication a year question is about; 0 for the others.
    int publication = 0;
};

constexpr const char* year_question =
    QT_TRANSLATE_NOOP("MainWindow", "Are you sure the year of publication %1 is %2?");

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
    {question_rule::year_untouched, values_of(publication_1_values), year_question, 1},
    {question_rule::year_untouched, values_of(publication_2_values), year_question, 2},
    {question_rule::year_untouched, values_of(publication_3_values), year_question, 3},
};

bool applies(const question_entry& question, const form_snapshot& form) {
    const record_value* values = question.values.values;
    switch (question.rule) {
    case question_rule::power_missing:
        return tavimor::needs_source_power(form.record.technique) && (form.typed.*values[0]).empty();
    case question_rule::year_untouched:
        // The filler writes a publication whose author is not empty, blanks included.
        return !(form.record.*values[1]).empty() && form.record.*values[0] == std::to_string(year_box_start);
    case question_rule::lists_unset:
        break;
    }
    for (std::size_t i = 0; i < question.values.count; ++i)
        if (form.list(values[i]) != list_choice::placeholder) return false;
    return true;
}

// What a tab marker says of a field, by form_gap::kind.
constexpr const char* gap_empty = QT_TRANSLATE_NOOP("MainWindow", "%1 is empty");
constexpr const char* gap_incomplete = QT_TRANSLATE_NOOP("MainWindow", "%1 is empty while %2 is filled");
constexpr const char* gap_other_empty =
    QT_TRANSLATE_NOOP("MainWindow", "%1 is \"Other...\" with an empty Other field");

// Every value that a check may blame, or whose list may show an empty Other
// field, has a title.
constexpr bool has_title(record_value value) { return title_of(value) != nullptr; }

constexpr bool every_gap_titled() {
    for (const tavimor::pair_check& check : tavimor::pair_checks)
        for (std::size_t i = 0; check.form_message != nullptr && i < check.count; ++i)
            if (!has_title(check.pairs[i].first) || !has_title(check.pairs[i].second)) return false;
    for (const record_value value : other_lists)
        if (!has_title(value)) return false;
    return true;
}
static_assert(every_gap_titled(), "a field that a tab marker can name has no title");

static_assert(kind_text(check_kind::stop).kind == check_kind::stop &&
                  kind_text(check_kind::question).kind == check_kind::question &&
                  kind_text(check_kind::ready).kind == check_kind::ready &&
                  kind_text(check_kind::note).kind == check_kind::note &&
                  kind_text(check_kind::refused).kind == check_kind::refused,
              "check_kind_texts is in the order of check_kind");

// How a note decides that it applies to a value.
enum class note_rule {
    other_empty_null,     // an optional list at "Other..." with an empty field, where the document holds NULL
    other_empty_left_out, // the same where the document leaves the value out
    year_without_author,  // a year box moved from year_box_start while its author is empty
    author_blank,         // an author of blanks alone, which the filler still writes
};

struct note_entry {
    note_rule rule;
    const char* text;
};

constexpr note_entry note_entries[] = {
    {note_rule::other_empty_null,
     QT_TRANSLATE_NOOP("MainWindow", "%1 is \"Other...\" with an empty Other field: the document will hold NULL")},
    {note_rule::other_empty_left_out,
     QT_TRANSLATE_NOOP("MainWindow", "%1 is \"Other...\" with an empty Other field: the document leaves it out")},
    {note_rule::year_without_author,
     QT_TRANSLATE_NOOP("MainWindow", "%1 is set but its first author is empty: the document leaves the publication out")},
    {note_rule::author_blank,
     QT_TRANSLATE_NOOP("MainWindow", "%1 holds blanks alone: the document still names the publication")},
};

// True when the document holds "NULL" for this value left empty: an element
// written as "NULL" whatever the technique, or one of a list of elements
// (analyzers, detectors) none of which is given, whose place then holds it.
bool written_as_null(record_value value, const tavimor::InstrumentRecord& record) {
    for (const tavimor::value_element& element : tavimor::value_elements)
        if (element.value == value) return element.rule == tavimor::when_empty::null;
    for (const tavimor::value_list_place& place : tavimor::value_list_places) {
        const record_value* const end = place.values + place.capacity;
        if (std::find(place.values, end, value) != end)
            return std::all_of(place.values, end, [&record](record_value each) { return (record.*each).empty(); });
    }
    return false;
}

bool mandatory(record_value value) {
    for (const tavimor::mandatory_check& check : tavimor::mandatory_checks)
        if (check.value == value) return true;
    return false;
}

// The values a note of this rule is about, in record order.
template <class Add>
void note_values(note_rule rule, const form_snapshot& form, Add&& add) {
    switch (rule) {
    case note_rule::other_empty_null:
    case note_rule::other_empty_left_out:
        for (const record_value value : other_lists)
            if (!mandatory(value) && form.list(value) == list_choice::other && (form.typed.*value).empty() &&
                written_as_null(value, form.record) == (rule == note_rule::other_empty_null))
                add(value);
        break;
    case note_rule::year_without_author:
        for (const value_pair& pair : tavimor::publication_pairs)
            if ((form.record.*pair.first).empty() && !(form.record.*pair.second).empty() &&
                form.record.*pair.second != std::to_string(year_box_start))
                add(pair.second);
        break;
    case note_rule::author_blank:
        for (const value_pair& pair : tavimor::publication_pairs)
            if (!(form.record.*pair.first).empty() && tavimor::is_blank(form.record.*pair.first)) add(pair.first);
        break;
    }
}

} // namespace

QString form_check_result::description() const {
    if (text == nullptr) return {};
    return mandatory ? tr_mw(text) + tr_mw(tavimor::mandatory_phrase) : tr_mw(text);
}

form_check_result check_form(const form_snapshot& form) {
    form_check_result first;
    walk_checks(form, [&first](const check_failure& failure) {
        first = failure.result;
        return false;
    });
    return first;
}

std::vector<form_check_result> failed_checks(const form_snapshot& form) {
    std::vector<form_check_result> failed;
    walk_checks(form, [&failed](const check_failure& failure) {
        failed.push_back(failure.result);
        return true;
    });
    return failed;
}

QString form_question::description() const {
    if (text == nullptr) return {};
    return publication > 0 ? tr_mw(text).arg(publication).arg(year_box_start) : tr_mw(text);
}

std::vector<form_question> questions_for(const form_snapshot& form) {
    std::vector<form_question> asked;
    for (const question_entry& question : question_entries)
        if (applies(question, form))
            asked.push_back({question.text, question.values.values[0], question.publication});
    return asked;
}

QString form_gap::description() const {
    switch (what) {
    case kind::empty: return tr_mw(gap_empty).arg(tr_mw(title_of(field)));
    case kind::incomplete: return tr_mw(gap_incomplete).arg(tr_mw(title_of(field)), tr_mw(title_of(partner)));
    case kind::other_empty: return tr_mw(gap_other_empty).arg(tr_mw(title_of(field)));
    }
    return {};
}

std::vector<form_gap> form_gaps(const form_snapshot& form) {
    std::vector<form_gap> gaps;
    walk_checks(form, [&](const check_failure& failure) {
        const record_value value = failure.result.field;
        // A mandatory list at "Other..." is empty through its Other field.
        const form_gap::kind what = form.list(value) == list_choice::other ? form_gap::kind::other_empty
                                    : failure.result.mandatory         ? form_gap::kind::empty
                                                                       : form_gap::kind::incomplete;
        gaps.push_back({what, value, failure.partner});
        return true;
    });
    return gaps;
}

QString form_note::description() const {
    if (text == nullptr) return {};
    return tr_mw(text).arg(tr_mw(title_of(field)));
}

std::vector<form_note> form_notes(const form_snapshot& form) {
    std::vector<form_note> notes;
    for (const note_entry& note : note_entries)
        note_values(note.rule, form, [&](record_value value) { notes.push_back({note.text, value}); });
    return notes;
}

QString warning_text(const tavimor::rule_warning& warning, const InstrumentRecord& record) {
    return QString::fromStdString(tavimor::describe(
        warning, record, [](const char* text) { return text == nullptr ? std::string() : tr_mw(text).toStdString(); }));
}
