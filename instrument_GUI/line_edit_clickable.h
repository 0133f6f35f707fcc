// SPDX-License-Identifier: MIT
// QLineEditClickable: a line edit that reports a click on itself.
#pragma once

#include <QLineEdit>
#include <QString>

class QMouseEvent;

// A line edit that emits clicked("Clic") a short moment after each mouse
// release that follows a press on it; the mouse otherwise places the caret and
// selects as in any line edit. Used as the Other field beside a list.
class QLineEditClickable : public QLineEdit {
    Q_OBJECT

public:
    // A clickable line edit inside `parent`.
    explicit QLineEditClickable(QWidget* parent = nullptr);

    // The last mouse event seen: "Clic" after the first press, empty before.
    QString ultimo;

    // Emits clicked when a press has been seen; the target of the release timer.
    void performSingleClickAction();

signals:
    // A click on the field, always with the text "Clic".
    void clicked(const QString& what);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
