// SPDX-License-Identifier: MIT
// Additions to the colour style sheets: the text, placeholder, selection and
// keyboard focus drawn on a field's pale colours, and the parts of a control
// that the field's colours must not reach: a list's open popup and a spin
// box's arrows.
#pragma once

#include <QColor>
#include <QString>

#include "instrument_GUI/choice_lists.h"

class QWidget;

// Colours drawn on the pale field colours, dark enough for a contrast of at
// least 4.5:1 on every role's background whatever the desktop's palette: the
// text, the placeholder, and the selection (white on dark blue). The border
// of the field with the keyboard focus takes the selection's blue.
inline constexpr rgb_color field_text_color = {0, 0, 0};
inline constexpr rgb_color field_placeholder_color = {92, 92, 92};
inline constexpr rgb_color field_focus_color = {0, 84, 160};

// A field's whole colour style sheet for `kind` in `role`: the role's
// colours (style_color_add), its selection colours and its focus border.
QString field_colors(field_kind kind, const char* role);

// The placeholder colour as a QColor, for the fields' palettes.
QColor placeholder_color();

// Added to a list's style sheet: its open popup highlights the current entry
// in the normal selection colours instead of the field's pale background.
inline constexpr const char* list_popup_style =
    "QComboBox{selection-background-color: palette(highlight); selection-color: palette(highlighted-text)}";

// Added to a spin box's style sheet: its buttons keep the native arrows,
// which a coloured border otherwise leaves out.
inline constexpr const char* spin_box_arrows_style = "QSpinBox::up-button, QSpinBox::down-button{width: 18px}";

// Appends those additions to the style sheet of every list and spin box under
// `form`, and gives every field the text and placeholder colours above;
// called once their colours are set. The closed list looks the same.
void add_control_styles(QWidget* form);
