// SPDX-License-Identifier: MIT
// Tab markers: while a tab of the form holds a gap (an empty mandatory
// field, an incomplete pair, "Other..." with an empty Other field; see
// form_gaps in form_checks.h), its label shows a small warning icon, and the
// status bar names the gaps while the pointer is on that label or the
// keyboard is on the tab bar with that tab current. The gaps are also the
// tab's tooltip and, through it, its accessible description. A tab without
// a marker shows a blank of the marker's size, so no label moves.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class QStatusBar;
class QTabWidget;

class tab_markers : public QObject {
    Q_OBJECT

public:
    // Watches the tab bar of `tabs` and talks through the temporary message
    // area of `status`; owned by `tabs`.
    tab_markers(QTabWidget* tabs, QStatusBar* status);

    // Shows the gaps, one list of descriptions per tab in index order: a
    // marker on each tab with some, none on the others.
    void show_gaps(const std::vector<QStringList>& gaps_by_tab);
    // The status-bar text for tab `index`; empty when the tab lacks nothing.
    QString message(int index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the message of the tab under the pointer, else of the current tab
    // while the tab bar has the focus; clears its own message otherwise.
    void update_status();

    QTabWidget* tabs_;
    QStatusBar* status_;
    QIcon marker_;
    QIcon blank_;
    std::vector<QStringList> gaps_;
    // Tab under the pointer, -1 when none.
    int hovered_ = -1;
    // The message last shown, so that only it is ever cleared.
    QString shown_;
};
