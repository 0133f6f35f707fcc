// SPDX-License-Identifier: MIT
#include "instrument_GUI/message_boxes.h"

#include <QMessageBox>

#include "instrument_GUI/form_access.h"

namespace {

void show_box(QWidget* window, const char* title, QMessageBox::Icon icon, const QString& message) {
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(tr_mw(title));
    box->setText(message);
    box->setIcon(icon);
    box->show();
}

} // namespace

void show_info(QWidget* window, const QString& message) {
    show_box(window, QT_TRANSLATE_NOOP("MainWindow", "Info"), QMessageBox::Information, message);
}

void show_error(QWidget* window, const QString& message) {
    show_box(window, QT_TRANSLATE_NOOP("MainWindow", "Error!"), QMessageBox::Critical, message);
}
