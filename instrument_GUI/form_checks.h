// SPDX-License-Identifier: MIT
// What Generate checks and asks before it fills the template, and what the
// tab markers show while the user fills the form: plain functions of a
// form_snapshot, so they run without widgets. The window shows the tab of the
// field they name, focuses it and shows the texts.
#pragma once

#include <QString>

#include <vector>

#include "instrument_GUI/form_binding.h"
#include "instrument_core/database_rules.h"
#include "instrument_core/record.h"

// The year a year box shows until the user changes it: its lowest year.
inline constexpr int year_box_start = tavimor::first_year;

// The kinds of entry of the checks list, which the tab markers show too.
enum class check_kind {
    stop,      // Generate stops at it
    question,  // Generate asks about it
    ready,     // nothing left (the checks list's one entry then)
    note,      // Generate lets it through, but the user may not mean it
    refused,   // breaks a rule of the database, which may refuse the import
};

// Each kind's name, as a screen reader hears it before an entry of the
// checks list ("stops Generate: ..."; nullptr: nothing), and its rank among
// the signs of a tab that holds entries of several kinds (most pressing first).
struct check_kind_text {
    check_kind kind;
    const char* text;
    int rank;
};
inline constexpr check_kind_text check_kind_texts[] = {
    {check_kind::stop, QT_TRANSLATE_NOOP("MainWindow", "stops Generate"), 0},
    {check_kind::question, QT_TRANSLATE_NOOP("MainWindow", "asks before Generate"), 2},
    {check_kind::ready, nullptr, 4},
    {check_kind::note, QT_TRANSLATE_NOOP("MainWindow", "note"), 3},
    {check_kind::refused, QT_TRANSLATE_NOOP("MainWindow", "the database may refuse this"), 1},
};

// The row of check_kind_texts for a kind.
constexpr const check_kind_text& kind_text(check_kind kind) { return check_kind_texts[static_cast<int>(kind)]; }

// The first check the form fails, or success.
struct form_check_result {
    // The value whose field is blamed; nullptr when every check passed.
    tavimor::record_value field = nullptr;
    // Source text of the message: a field's label when `mandatory`, else the whole message.
    const char* text = nullptr;
    bool mandatory = false;

    // True when every check passed.
    explicit operator bool() const { return field == nullptr; }
    // The message for the error box, translated.
    QString description() const;

    bool operator==(const form_check_result& other) const {
        return field == other.field && text == other.text && mandatory == other.mandatory;
    }
};

// Runs the thirteen checks of the core's tables (instrument_core/checks.h) in
// order and returns the first failure: the five mandatory values, the
// previous laboratories, the documentations, the links. The core's blank rule
// applies: the name and the current laboratory acronym are tested stripped,
// so blanks alone count as empty.
form_check_result check_form(const form_snapshot& form);

// Every check the form fails, in the order check_form runs them: the first
// is the one Generate stops at.
std::vector<form_check_result> failed_checks(const form_snapshot& form);

// A confirmation to ask before generating.
struct form_question {
    // Source text of the question.
    const char* text = nullptr;
    // The value whose field is shown when the answer is No.
    tavimor::record_value field = nullptr;
    // The publication a year question is about (1 to 3); 0 for the others.
    int publication = 0;

    // The question, translated.
    QString description() const;

    bool operator==(const form_question& other) const {
        return text == other.text && field == other.field && publication == other.publication;
    }
};

// The confirmations that apply to the form, in the order they are asked: the
// empty recommended values, then each publication whose author is filled and
// whose year box still shows year_box_start.
std::vector<form_question> questions_for(const form_snapshot& form);

// Something the form lacks that a tab marker shows.
struct form_gap {
    enum class kind {
        empty,        // a mandatory value is empty
        incomplete,   // one value of a pair is empty while the other is filled
        other_empty,  // a list shows "Other..." and its Other field is empty
    };

    kind what = kind::empty;
    // The value whose field lacks something.
    tavimor::record_value field = nullptr;
    // For an incomplete pair, the value that is filled.
    tavimor::record_value partner = nullptr;

    // One line for the status bar naming the field and what it lacks, translated.
    QString description() const;

    bool operator==(const form_gap& other) const {
        return what == other.what && field == other.field && partner == other.partner;
    }
};

// Every gap of the form, what Generate would stop at: each failing check of
// check_form (all of them, not only the first), a mandatory list at
// "Other..." with an empty Other field among them.
std::vector<form_gap> form_gaps(const form_snapshot& form);

// Something Generate lets through that the user may not mean.
struct form_note {
    // Source text of the note; %1 is the field's title.
    const char* text = nullptr;
    // The value whose field the note is about.
    tavimor::record_value field = nullptr;

    // The note, translated.
    QString description() const;

    bool operator==(const form_note& other) const { return text == other.text && field == other.field; }
};

// The notes of the form, in the order of the note table: an optional list
// at "Other..." with an empty Other field (the document holds NULL or leaves
// the value out), a publication year set without its author (left out), an
// author of blanks alone (still written).
std::vector<form_note> form_notes(const form_snapshot& form);

// A warning of the database's rules, translated, as the form shows it.
QString warning_text(const tavimor::rule_warning& warning, const tavimor::InstrumentRecord& record);
