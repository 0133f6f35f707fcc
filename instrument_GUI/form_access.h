// Reaching the form's texts and widgets by name, for the window's code.
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>

// Every visible text goes through the form's translation context. A text
// written out at its call site calls QCoreApplication::translate itself (and a
// table's text is marked QT_TRANSLATE_NOOP), so that lupdate finds it.
inline QString tr_mw(const char* source) { return QCoreApplication::translate("MainWindow", source); }

// A widget or layout of the form by object name. The form is compiled in, so
// a missing name is a programming error, reported by name rather than as a crash.
template <class T>
T* form_child(const QObject* root, const char* name) {
    T* found = root->findChild<T*>(QLatin1String(name));
    if (found == nullptr) qFatal("The form has no %s named %s", T::staticMetaObject.className(), name);
    return found;
}
