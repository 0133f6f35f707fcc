// SPDX-License-Identifier: MIT
// Help on every field, by keyboard: F1 (Help > Help on this field) shows,
// for the field with the keyboard, its tooltip, what the template says
// belongs in its element (tavimor::template_comment, found through the
// value's row of record_fields) and the worked example's value where it has
// one (tavimor::sample_record). Shift+F1 (Help > What's This?) shows the
// same text beside the field, or, with no field focused, lets the user
// click one. Each field also carries it as its What's This text, which
// screen readers give as the field's help.
#pragma once

#include <QString>

#include "instrument_core/record.h"

class QMainWindow;
class QMenu;
class QWidget;
class form_binding;

// The help on the field of `value`, named `name`, as plain text in paragraphs.
QString field_help(tavimor::record_value value, const QString& name, const QString& tooltip);

// The value whose field (or Other field) is or holds `widget`; nullptr for none.
tavimor::record_value value_of_widget(const form_binding& binding, const QWidget* widget);

// Gives each field of `binding` its help as What's This text and adds the two
// entries to `help`.
void add_field_help(QMainWindow* window, QMenu* help, const form_binding& binding);

// Shows the help on the field with the keyboard in `window`, in a box of its
// own titled with the field's name (read by screen readers as any box).
void show_field_help(QMainWindow* window, const form_binding& binding);
