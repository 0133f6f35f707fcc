// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// A bar above the form's tabs that tells the user, while it lasts, of
// something about their work they should know now: the recovery copies
// cannot be written, the file shown was changed by another program. One line
// of plain text, wrapped, and buttons when the user can act on it; hidden
// while it has nothing to say.
#pragma once

#include <QFrame>
#include <QString>

class QBoxLayout;
class QLabel;
class QPushButton;

class notice_bar : public QFrame {
    Q_OBJECT

public:
    // A hidden bar inserted into `layout` at `index`; its text line is named `text_name`.
    notice_bar(QWidget* parent, QBoxLayout* layout, int index, const QString& text_name);

    // Shows the bar with `text`; the empty text hides it.
    void say(const QString& text);
    // The text line, hidden with the bar.
    QLabel* text_line() const { return text_; }
    // A button at the end of the bar.
    QPushButton* add_button(const QString& text);

private:
    QLabel* text_;
};
