// SPDX-License-Identifier: MIT
// How the form names its fields to people: screen readers, the findings of
// an opened file and the tab markers' tooltips.
//
// A field's name is its label's text without the "**" / "*" markers, after
// the label of its group where the label alone ("acronym", "year") would not
// say which field it is: "Current laboratory acronym", "Publication 2 year".
// An Other field is "<its list's name>, other value". The names follow the
// labels as shown, so a translated form names its fields in its language.
#pragma once

#include <QString>

#include "instrument_GUI/choice_lists.h"
#include "instrument_core/record.h"

// The field of `value` in form_fields, with its labels.
const form_field& label_of(tavimor::record_value value);

// A label's text as a name: markers, surplus blanks and any markup removed.
QString name_from_label(const QString& text);

// The name of the field of `value` in the form `ui`.
QString field_name(const Ui_MainWindow& ui, tavimor::record_value value);

// The name of the Other field beside the list of `value`.
QString other_field_name(const Ui_MainWindow& ui, tavimor::record_value value);

// What a field's colour role says about filling it: "mandatory",
// "recommended" or "optional", translated; the field's accessible description.
QString need_of_role(const char* role);

// `text` without markup: the plain text of rich text, else `text` itself.
QString plain_text(const QString& text);

// Gives every widget whose tooltip is rich text that text as plain text for
// its accessible description, now and whenever its tooltip changes; a
// description the widget was given stays. (Qt's bridge would otherwise give
// screen readers the tooltip itself, markup and all.) Called once, before
// the first window.
void describe_tooltips_plainly();

// Names each field's label as the field is named: screen readers speak a
// field by the label that names it, which would otherwise be its shown text
// with its markers and without its group ("acronym **").
void name_labels_as_fields(const Ui_MainWindow& ui);

// Makes lists give their accessible name as their name to screen readers,
// and their shown entry as their value. (Qt's own lists give the shown entry
// as their name on some platforms, so that every list still showing its
// placeholder would sound alike.) Called once, before the first window.
void name_lists_for_screen_readers();
