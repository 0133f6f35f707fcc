// SPDX-License-Identifier: MIT
#include "instrument_GUI/control_styles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QSpinBox>
#include <QTextEdit>

namespace {

// Adds to the colours the form's widgets already have: style rules for lists and spin boxes, and
// palette text colours for the fields. add_control_styles runs both helpers over a form, while
// field_colors builds the sheet of one field in one role. The rules are appended to the existing
// sheet, so the colours must be set first; setting a sheet again later replaces the additions, and
// a second call would append them twice.
template <class Control>
void append_style(QWidget* form, const char* addition) {
    for (Control* control : form->findChildren<Control*>())
        control->setStyleSheet(control->styleSheet() + QLatin1String(addition));
}

// The text and placeholder colours of the palette's enabled groups; a
// disabled part (a spin box's arrow at its limit) keeps its fainter colour.
template <class Control>
void use_field_text_colors(QWidget* form) {
    const QColor text(field_text_color.red, field_text_color.green, field_text_color.blue);
    // The search goes through all levels and matches subclasses, so the line edit inside a spin
    // box is reached too.
    for (Control* control : form->findChildren<Control*>()) {
        QPalette palette = control->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Text, text);
            palette.setColor(group, QPalette::ButtonText, text);
            palette.setColor(group, QPalette::WindowText, text);
        }
        // Without a group the colour is set for all of them, so a disabled field's placeholder
        // gets it as well.
        palette.setColor(QPalette::PlaceholderText, placeholder_color());
        control->setPalette(palette);
    }
}

QString rgb_text(const rgb_color& c) { return QStringLiteral("rgb(%1,%2,%3)").arg(c.red).arg(c.green).arg(c.blue); }

} // namespace

QString field_colors(field_kind kind, const char* role) {
    const QString selector = QLatin1String(kind_class(kind));
    // The focus rule changes only the border's colour; its width and style come from the rule of
    // style_color_add.
    return style_color_add(selector, QLatin1String(role)) +
           QStringLiteral("%1{selection-background-color: %2; selection-color: rgb(255,255,255)}"
                          "%1:focus{border-color: %2}")
               .arg(selector, rgb_text(field_focus_color));
}

QColor placeholder_color() {
    return QColor(field_placeholder_color.red, field_placeholder_color.green, field_placeholder_color.blue);
}

void add_control_styles(QWidget* form) {
    append_style<QComboBox>(form, list_popup_style);
    append_style<QSpinBox>(form, spin_box_arrows_style);
    use_field_text_colors<QLineEdit>(form);
    use_field_text_colors<QTextEdit>(form);
    use_field_text_colors<QComboBox>(form);
    use_field_text_colors<QSpinBox>(form);
}
