// SPDX-License-Identifier: MIT
// The form's message boxes that do not block: each is owned by its window
// until closed and stays modal to it, while the caller returns at once.
#pragma once

#include <QString>

class QWidget;

// An information box titled "Info".
void show_info(QWidget* window, const QString& message);
// An error box titled "Error!".
void show_error(QWidget* window, const QString& message);
