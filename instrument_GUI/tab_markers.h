// SPDX-License-Identifier: MIT
// Tab markers: while a tab of the form holds an entry of the checks list (a
// stop, a question, a value the database may refuse, a note; see
// form_checks.h), its label shows the sign of the most pressing of them,
// the same sign the checks list gives that kind (check_signs.h), and the
// status bar names them while the pointer is on that label or the keyboard
// is on the tab bar with that tab current. They are also the tab's tooltip
// and, through it, its accessible description. A tab without a marker shows
// a blank of the marker's size, so no label moves.
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "instrument_GUI/form_checks.h"

class QStatusBar;
class QTabWidget;

// What the marker of one tab shows: the sign of its most pressing entry
// (none without entries) and each entry's line, in the checks list's order.
struct tab_mark {
    std::optional<check_kind> sign;
    QStringList lines;

    bool operator==(const tab_mark& other) const { return sign == other.sign && lines == other.lines; }
    // Adds an entry of `kind`, keeping the most pressing sign.
    void add(check_kind kind, const QString& line);
};

class tab_markers : public QObject {
    Q_OBJECT

public:
    // Watches the tab bar of `tabs` and talks through the temporary message
    // area of `status`; owned by `tabs`.
    tab_markers(QTabWidget* tabs, QStatusBar* status);

    // Shows the marks, one per tab in index order: a marker on each tab
    // with entries, none on the others.
    void show_marks(const std::vector<tab_mark>& marks);
    // The sign tab `index` shows; none for a tab without a marker.
    std::optional<check_kind> sign(int index) const;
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
    // By check_kind.
    std::vector<QIcon> signs_;
    QIcon blank_;
    std::vector<tab_mark> marks_;
    // Tab under the pointer, -1 when none.
    int hovered_ = -1;
    // The message last shown, so that only it is ever cleared.
    QString shown_;
};
