#include "instrument_GUI/control_styles.h"

#include <QComboBox>
#include <QSpinBox>

namespace {

template <class Control>
void append_style(QWidget* form, const char* addition) {
    for (Control* control : form->findChildren<Control*>())
        control->setStyleSheet(control->styleSheet() + QLatin1String(addition));
}

} // namespace

void add_control_styles(QWidget* form) {
    append_style<QComboBox>(form, list_popup_style);
    append_style<QSpinBox>(form, spin_box_arrows_style);
}
