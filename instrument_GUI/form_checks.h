// What Generate checks and asks before it fills the template: plain
// functions of a form_snapshot, so they run without widgets. The window shows
// the tab of the field they name, focuses it and shows the texts.
#pragma once

#include <QString>

#include <vector>

#include "instrument_GUI/form_binding.h"
#include "instrument_core/record.h"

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
};

// Runs the thirteen checks in order and returns the first failure: the five
// mandatory values, the previous laboratories, the documentations, the links.
form_check_result check_form(const form_snapshot& form);

// A confirmation to ask before generating.
struct form_question {
    // Source text of the question.
    const char* text = nullptr;
    // The value whose field is shown when the answer is No.
    tavimor::record_value field = nullptr;

    // The question, translated.
    QString description() const;
};

// The confirmations that apply to the form, in the order they are asked.
std::vector<form_question> questions_for(const form_snapshot& form);
