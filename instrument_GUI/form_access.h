// SPDX-License-Identifier: MIT
// The form's translation call, for the window's code.
#pragma once

#include <QCoreApplication>
#include <QString>

// Every visible text goes through the form's translation context. A text
// written out at its call site calls QCoreApplication::translate itself (and a
// table's text is marked QT_TRANSLATE_NOOP), so that lupdate finds it.
inline QString tr_mw(const char* source) { return QCoreApplication::translate("MainWindow", source); }
