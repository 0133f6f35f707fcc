#include "instrument_GUI/line_edit_clickable.h"

#include <QApplication>
#include <QTimer>

namespace {
const QString click_text = QStringLiteral("Clic");
}

QLineEditClickable::QLineEditClickable(QWidget* parent) : QLineEdit(parent) {}

void QLineEditClickable::mousePressEvent(QMouseEvent*) {
    // The press is only remembered: the cursor does not move and no selection starts.
    ultimo = click_text;
}

void QLineEditClickable::mouseReleaseEvent(QMouseEvent*) {
    // The short delay lets a double click's own handling run first. The
    // timer is bound to this field, so it never fires on a destroyed one.
    QTimer::singleShot(QApplication::doubleClickInterval() / 6, this,
                       &QLineEditClickable::performSingleClickAction);
}

void QLineEditClickable::performSingleClickAction() {
    if (ultimo == click_text) emit clicked(click_text);
}
