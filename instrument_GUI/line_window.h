// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
// A single-line field that stays quick with a value of megabytes.
//
// A line edit lays out its whole text on every change: with a value of a
// megabyte each keystroke costs a fifth of a second. A line_window, attached
// to a line edit, lets the line edit hold a value up to large_value_units as
// it always did; a longer value the window keeps itself, and the line edit
// shows a piece of it around the cursor (window_units long), which moves
// when the cursor comes within edge_units of the piece's end. Each edit of
// the piece is carried into the whole value (the piece's text before and
// after, compared); Home, End, select-all (the keys, the line edit's menu,
// a triple click), copy, cut, paste, the X11 selection, and a selection
// that reaches past the piece, work on the whole value. What the line edit
// tells assistive technology is the piece. The main window attaches one to
// every single-line field of the form; the value is read with line_value()
// and set with set_line_value(), and a line edit's own setText() and
// clear() also set it whole, only slower (the line edit lays it out once).
#pragma once

#include <QObject>
#include <QString>

#include <utility>

class QContextMenuEvent;
class QEvent;
class QLineEdit;

class line_window : public QObject {
    Q_OBJECT

public:
    // A value longer than this many UTF-16 units is shown a piece at a time;
    // one shorter than half of it again whole.
    static constexpr int large_value_units = 1 << 16;
    // The length of the piece shown, and how near its end the cursor may come.
    static constexpr int window_units = 1 << 13;
    static constexpr int edge_units = 1 << 10;

    // What the keys and the line edit's menu do to the whole value.
    enum class whole_action { copy, cut, paste, remove, select_all };

    // Attaches a window to `line`, as its child.
    explicit line_window(QLineEdit* line);

    // The window attached to `line`; nullptr for none.
    static line_window* of(const QLineEdit* line);

    // The whole value.
    QString value() const;
    // Puts `value` in place of the whole value, the cursor at its end.
    void set_value(const QString& value);
    // The cursor's place in the whole value.
    int cursor() const;
    // Selects from `anchor` to `cursor`, places of the whole value (the cursor alone when equal).
    void select_value(int anchor, int cursor);
    // True while the line edit shows a piece of the value.
    bool windowed() const { return windowed_; }
    // Where the piece shown starts in the value.
    int window_start() const { return start_; }
    // The selected part of the value.
    QString selected_value() const;
    // True when `action` would do something now; does it.
    bool can(whole_action action) const;
    void act(whole_action action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Follows a change of the line edit's text.
    void text_changed(const QString& now);
    // Moves the piece when the cursor nears its end; takes a long text
    // into the window, or gives a short one back to the line edit.
    void follow();
    void schedule_follow();
    // Shows the piece around `cursor`, selected from `anchor` (places of the value).
    void show_piece(int cursor, int anchor, bool value_changed);
    // The selection's anchor as a place of the value.
    int anchor() const;
    // Puts `text` in place of the selection (the cursor when none).
    void replace_selection(const QString& text);
    // Handles a key the piece alone would get wrong; false to let the line edit have it.
    bool key(QEvent* event);
    // Shows the line edit's menu, acting on the whole value.
    void context_menu(QContextMenuEvent* event);

    QLineEdit* line_;
    QString whole_;
    // The piece as the line edit shows it, and where it starts in whole_.
    QString shown_;
    int start_ = 0;
    bool windowed_ = false;
    // A selection whose anchor lies outside the piece: anchor_ in the
    // value, shown_anchor_ where the line edit's selection starts instead.
    bool extended_ = false;
    int anchor_ = 0;
    int shown_anchor_ = 0;
    // Set while the window itself changes the line edit's text.
    bool setting_ = false;
    // Set by textEdited, which comes just before textChanged for an edit of the user.
    bool edited_ = false;
    bool follow_pending_ = false;
    // A mouse press came since the last follow().
    bool pressed_ = false;
};

// The units `now` and `was` share at their start and, after that, at their
// end; a character of two units is never cut.
std::pair<int, int> shared_ends(const QString& now, const QString& was);

// The whole value of a single-line field, with or without a window.
QString line_value(const QLineEdit* line);
// Sets the whole value of a single-line field.
void set_line_value(QLineEdit* line, const QString& value);
// The cursor's place in the whole value.
int line_cursor(const QLineEdit* line);
