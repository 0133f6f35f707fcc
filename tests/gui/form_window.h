// Helpers for the tests that drive the built window: a widget by object name,
// and a tab of the form brought to the front with the window active.
#pragma once

#include <QApplication>
#include <QTabWidget>
#include <QTest>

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
