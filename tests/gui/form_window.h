// SPDX-License-Identifier: MIT
// Helpers for the tests that drive the built window: a widget by object name,
// a tab of the form brought to the front with the window active, the message
// boxes the window left open, files read and written whole, and a window
// shown in a temporary working folder.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "instrument_GUI/main_window.h"

// Waits until every click timer that an Other field started before this call
// has fired, without a fixed pause: a precise timer of the same delay started
// now is queued behind them and fires after them. Bounded (5 s); false on
// time-out. Lets a test check what a click did, or that it did nothing.
inline bool wait_past_click_timers() {
    QObject guard;  // cancels the timer if the wait times out
    bool fired = false;
    QTimer::singleShot(QApplication::doubleClickInterval() / 6, Qt::PreciseTimer, &guard, [&fired] { fired = true; });
    return QTest::qWaitFor([&fired] { return fired; }, 5000);
}

// The widget named `name` under `root`; null, with a warning naming it, when there is none.
template <class T = QWidget>
T* named(const QObject& root, const QString& name) {
    T* found = root.findChild<T*>(name);
    if (found == nullptr) qWarning("no widget %s", qPrintable(name));
    return found;
}

// Index of the tab of `tabs` whose page holds `widget`, or -1.
inline int tab_of(const QTabWidget& tabs, const QWidget* widget) {
    for (int i = 0; i < tabs.count(); ++i)
        if (tabs.widget(i)->isAncestorOf(widget)) return i;
    return -1;
}

// Shows tab `index` of the form in the shown `window` and makes the window
// active, so that focus and keys behave as for a user; false if it stays inactive.
inline bool show_tab(QWidget& window, int index) {
    named<QTabWidget>(window, QStringLiteral("tabWidget"))->setCurrentIndex(index);
    QApplication::setActiveWindow(&window);
    return QTest::qWaitForWindowActive(&window);
}

// The boxes the window left open ("title: text", and a line with any
// informative text), closed once read.
inline QStringList take_boxes(QWidget* window) {
    QStringList boxes;
    for (QMessageBox* box : window->findChildren<QMessageBox*>()) {
        if (!box->isVisible()) continue;
        // Without the invisible break opportunities a long path gets in a message.
        QString seen = box->windowTitle() + ": " + QString(box->text()).remove(QChar(0x200B));
        if (!box->informativeText().isEmpty()) seen += "\n" + box->informativeText();
        boxes << seen;
        box->close();
    }
    return boxes;
}

// The whole file, or nothing when it cannot be read.
inline QByteArray file_bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the file whole; false when it cannot.
inline bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Makes a fresh temporary folder the working folder (file dialogs open there)
// and shows a new window, active; false when either is not ready.
inline bool open_window_in_temp_folder(std::unique_ptr<QTemporaryDir>& dir, std::unique_ptr<TavimorMainW>& window) {
    dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid() || !QDir::setCurrent(dir->path())) return false;
    window = std::make_unique<TavimorMainW>();
    window->show();
    return QTest::qWaitForWindowActive(window.get());
}

// Closes the window and removes its folder, leaving the working folder elsewhere.
inline void close_window_in_temp_folder(std::unique_ptr<QTemporaryDir>& dir, std::unique_ptr<TavimorMainW>& window) {
    window.reset();
    QDir::setCurrent(QDir::tempPath());
    dir.reset();
}
