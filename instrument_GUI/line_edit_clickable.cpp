// SPDX-License-Identifier: MIT
#include "instrument_GUI/line_edit_clickable.h"

#include <QApplication>
#include <QTimer>

namespace {
const QString click_text = QStringLiteral("Clic");
}

QLineEditClickable::QLineEditClickable(QWidget* parent) : QLineEdit(parent) {}

void QLineEditClickable::mousePressEvent(QMouseEvent* event) {
    ultimo = click_text;
    // The line edit's own handling places the caret under the pointer and starts a drag selection.
    QLineEdit::mousePressEvent(event);
}

void QLineEditClickable::mouseReleaseEvent(QMouseEvent* event) {
    QLineEdit::mouseReleaseEvent(event);
    // The short delay lets a double click's own handling run first. The
    // timer is bound to this field, so it never fires on a destroyed one.
    QTimer::singleShot(QApplication::doubleClickInterval() / 6, this,
                       &QLineEditClickable::performSingleClickAction);
}

void QLineEditClickable::performSingleClickAction() {
    if (ultimo == click_text) emit clicked(click_text);
}
