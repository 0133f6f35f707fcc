// SPDX-License-Identifier: MIT
// The form's facts as data: the eleven Other fields and, for
// every field, the record value it shows, its widget and its labels (the
// rest of what the form knows of a value, its lists included, is the value's
// row in tavimor::record_fields). The main window walks these
// tables with one loop each (the colour roles are the core's,
// role_colors.h); tests walk the same tables to check the built
// window against them.
#pragma once

#include <QString>

#include <cstddef>

#include "instrument_core/record.h"
#include "instrument_core/role_colors.h"
#include "ui_mw.h"

// True when the two texts are equal; usable in constant expressions.
constexpr bool same_text(const char* a, const char* b) {
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

using tavimor::color_roles;
using tavimor::colors_of;
using tavimor::rgb_color;
using tavimor::role_colors;
using tavimor::role_name;

// Role of an Other field whose list does not show "Other...".
inline constexpr const char* inactive_role = role_name(tavimor::color_role::inactive);

// Style sheet of the Generate button, which has no colour role.
inline constexpr const char* button_style = "QPushButton{padding: 5px}";
// Added to it: the button with the keyboard focus gets a dark blue frame.
inline constexpr const char* button_focus_style =
    "QPushButton:focus{border: 2px solid rgb(0,84,160); border-radius: 4px; background-color: palette(button); "
    "color: palette(button-text)}";

// Style sheet that paints a widget of class `selector` in the colours of `role`.
QString style_color_add(const QString& selector, const QString& role);

using tavimor::entry_list;

// Where an Other field goes (the free cell of its list's grid, beside the
// list, in the list's parent) and what it shows while empty.
struct other_field_place {
    QGridLayout* Ui_MainWindow::*grid;
    const char* placeholder;
};

// Qt class of a field; its name is the selector of the field's style sheet.
enum class field_kind { line_edit, text_edit, combo_box, spin_box };

// Qt class name of a field kind.
constexpr const char* kind_class(field_kind kind) {
    switch (kind) {
    case field_kind::line_edit: return "QLineEdit";
    case field_kind::text_edit: return "QTextEdit";
    case field_kind::combo_box: return "QComboBox";
    case field_kind::spin_box: return "QSpinBox";
    }
    return "";
}

// A field's widget as a member of the form; its kind follows from the
// member's type, so a wrong name or kind does not compile.
struct field_widget {
    field_kind kind;
    QLineEdit* Ui_MainWindow::*line = nullptr;
    value_text_box* Ui_MainWindow::*text = nullptr;
    QComboBox* Ui_MainWindow::*list = nullptr;
    QSpinBox* Ui_MainWindow::*year = nullptr;

    constexpr field_widget(QLineEdit* Ui_MainWindow::*member) : kind(field_kind::line_edit), line(member) {}
    constexpr field_widget(value_text_box* Ui_MainWindow::*member) : kind(field_kind::text_edit), text(member) {}
    constexpr field_widget(QComboBox* Ui_MainWindow::*member) : kind(field_kind::combo_box), list(member) {}
    constexpr field_widget(QSpinBox* Ui_MainWindow::*member) : kind(field_kind::spin_box), year(member) {}

    // The field in `ui`.
    QWidget* in(const Ui_MainWindow& ui) const {
        switch (kind) {
        case field_kind::line_edit: return ui.*line;
        case field_kind::text_edit: return ui.*text;
        case field_kind::combo_box: return ui.*list;
        case field_kind::spin_box: return ui.*year;
        }
        return nullptr;
    }
};

// One input field of the form: the record value it shows, its widget, its
// label, the label of its group where the label alone does not say which
// field it is ("acronym", "year") and, for a list, its Other field. All else
// the form knows of the value is in its row of tavimor::record_fields.
struct form_field {
    tavimor::record_value value;
    field_widget widget;
    QLabel* Ui_MainWindow::*label;
    QLabel* Ui_MainWindow::*group = nullptr;
    const other_field_place* other = nullptr;

    // The value's row in the core's table.
    constexpr const tavimor::record_field& row() const { return tavimor::field_of(value); }
    // The list's entries; nullptr for a field that is not a list.
    constexpr const entry_list* entries() const { return row().list; }
    // The field's role when the window opens, by its name.
    constexpr const char* role() const { return role_name(row().role); }
};

// Number of input fields of the form.
inline constexpr std::size_t form_field_count = 41;
// The input fields in the form's focus order, from `name` to `link_url_3`.
extern const form_field form_fields[form_field_count];

// Lists whose Other field the main window keeps, in the order of its slot pairs.
inline constexpr tavimor::record_value other_lists[] = {
    &tavimor::InstrumentRecord::instrument_type,     &tavimor::InstrumentRecord::optical_accessory,
    &tavimor::InstrumentRecord::source,              &tavimor::InstrumentRecord::source_wavelength,
    &tavimor::InstrumentRecord::spectral_analyzer_1, &tavimor::InstrumentRecord::spectral_analyzer_2,
    &tavimor::InstrumentRecord::spectral_analyzer_3, &tavimor::InstrumentRecord::spectral_analyzer_4,
    &tavimor::InstrumentRecord::detector_1,          &tavimor::InstrumentRecord::detector_2,
    &tavimor::InstrumentRecord::detector_3,
};

// Suffix that turns a list's object name into its Other field's.
inline constexpr const char* other_suffix = "_other";

// Label of `source_power` while it is recommended (the technique needs a
// source power, tavimor::needs_source_power).
inline constexpr const char* source_power_label_recommended = QT_TRANSLATE_NOOP("MainWindow", "Source power *");
// Label of `source_power` while it is optional.
inline constexpr const char* source_power_label_optional = QT_TRANSLATE_NOOP("MainWindow", "Source power");
