// Additions to the colour style sheets for the parts of a control that the
// field's colours must not reach: a list's open popup and a spin box's arrows.
#pragma once

class QWidget;

// Added to a list's style sheet: its open popup highlights the current entry
// in the normal selection colours instead of the field's pale background.
inline constexpr const char* list_popup_style =
    "QComboBox{selection-background-color: palette(highlight); selection-color: palette(highlighted-text)}";

// Added to a spin box's style sheet: its buttons keep the native arrows,
// which a coloured border otherwise leaves out.
inline constexpr const char* spin_box_arrows_style = "QSpinBox::up-button, QSpinBox::down-button{width: 18px}";

// Appends those additions to the style sheet of every list and spin box under
// `form`; called once their colours are set. The closed list looks the same.
void add_control_styles(QWidget* form);
