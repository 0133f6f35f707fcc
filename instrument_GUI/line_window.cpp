// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
#include "instrument_GUI/line_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPoint>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <utility>

namespace {

// Keys that go to the start or the end of the value, and whether they select.
struct line_end_key {
    QKeySequence::StandardKey key;
    bool to_end;
    bool select;
};
constexpr line_end_key line_end_keys[] = {
    {QKeySequence::MoveToStartOfLine, false, false},     {QKeySequence::MoveToStartOfBlock, false, false},
    {QKeySequence::MoveToStartOfDocument, false, false}, {QKeySequence::SelectStartOfLine, false, true},
    {QKeySequence::SelectStartOfBlock, false, true},     {QKeySequence::SelectStartOfDocument, false, true},
    {QKeySequence::MoveToEndOfLine, true, false},        {QKeySequence::MoveToEndOfBlock, true, false},
    {QKeySequence::MoveToEndOfDocument, true, false},    {QKeySequence::SelectEndOfLine, true, true},
    {QKeySequence::SelectEndOfBlock, true, true},        {QKeySequence::SelectEndOfDocument, true, true},
};

// Keys that remove a selection, or put the key's text in its place.
constexpr QKeySequence::StandardKey removing_keys[] = {
    QKeySequence::Delete,          QKeySequence::Backspace,      QKeySequence::DeleteStartOfWord,
    QKeySequence::DeleteEndOfWord, QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine,
};

// The keys and the entries of the line edit's menu that act on the whole value.
struct whole_key {
    QKeySequence::StandardKey key;
    line_window::whole_action action;
};
constexpr whole_key whole_keys[] = {
    {QKeySequence::Copy, line_window::whole_action::copy},
    {QKeySequence::Cut, line_window::whole_action::cut},
    {QKeySequence::Paste, line_window::whole_action::paste},
    {QKeySequence::SelectAll, line_window::whole_action::select_all},
};
// Named by the text the line edit's menu gives them (in Qt's own translation context).
struct whole_entry {
    const char* text;
    line_window::whole_action action;
};
constexpr whole_entry whole_entries[] = {
    {"Cu&t", line_window::whole_action::cut},       {"&Copy", line_window::whole_action::copy},
    {"&Paste", line_window::whole_action::paste},   {"Delete", line_window::whole_action::remove},
    {"Select All", line_window::whole_action::select_all},
};

// Selects from `anchor` to `cursor` in the line edit's text.
void select(QLineEdit* line, int anchor, int cursor) {
    if (anchor == cursor) line->setCursorPosition(cursor);
    else line->setSelection(anchor, cursor - anchor);
}

} // namespace

std::pair<int, int> shared_ends(const QString& now, const QString& was) {
    const int shortest = std::min(now.size(), was.size());
    int prefix = 0;
    while (prefix < shortest && now.at(prefix) == was.at(prefix)) ++prefix;
    if (prefix > 0 && now.at(prefix - 1).isHighSurrogate()) --prefix;
    int suffix = 0;
    while (suffix < shortest - prefix && now.at(now.size() - 1 - suffix) == was.at(was.size() - 1 - suffix)) ++suffix;
    if (suffix > 0 && now.at(now.size() - suffix).isLowSurrogate()) --suffix;
    return {prefix, suffix};
}

line_window::line_window(QLineEdit* line) : QObject(line), line_(line) {
    setObjectName(QStringLiteral("line_window"));
    line->installEventFilter(this);
    connect(line, &QLineEdit::textEdited, this, [this] {
        if (!setting_) edited_ = true;
    });
    connect(line, &QLineEdit::textChanged, this, &line_window::text_changed);
    connect(line, &QLineEdit::cursorPositionChanged, this, &line_window::schedule_follow);
    connect(line, &QLineEdit::selectionChanged, this, &line_window::schedule_follow);
}

line_window* line_window::of(const QLineEdit* line) {
    return line == nullptr ? nullptr
                           : line->findChild<line_window*>(QStringLiteral("line_window"), Qt::FindDirectChildrenOnly);
}

QString line_window::value() const { return windowed_ ? whole_ : line_->text(); }

int line_window::cursor() const { return (windowed_ ? start_ : 0) + line_->cursorPosition(); }

void line_window::select_value(int anchor, int cursor) {
    if (windowed_) show_piece(cursor, anchor, false);
    else select(line_, anchor, cursor);
}

void line_window::set_value(const QString& value) {
    if (!windowed_ && value.size() <= large_value_units) {
        line_->setText(value);
        return;
    }
    whole_ = value;
    windowed_ = true;
    extended_ = false;
    show_piece(whole_.size(), whole_.size(), true);
    follow();
}

void line_window::text_changed(const QString& now) {
    if (setting_) return;
    const bool edited = std::exchange(edited_, false);
    if (!windowed_) {
        if (now.size() > large_value_units) schedule_follow();
        return;
    }
    if (!edited) {
        // Set from outside (setText, clear): the text is the whole value.
        whole_ = now;
        shown_ = now;
        start_ = 0;
        extended_ = false;
    } else {
        const auto [prefix, suffix] = shared_ends(now, shown_);
        whole_.replace(start_ + prefix, shown_.size() - prefix - suffix, now.mid(prefix, now.size() - prefix - suffix));
        shown_ = now;
    }
    schedule_follow();
}

void line_window::schedule_follow() {
    if (setting_ || follow_pending_) return;
    follow_pending_ = true;
    QMetaObject::invokeMethod(this, &line_window::follow, Qt::QueuedConnection);
}

void line_window::follow() {
    follow_pending_ = false;
    if (!windowed_) {
        if (line_->text().size() <= large_value_units) return;
        const int at = line_->cursorPosition();
        const int from = anchor();
        whole_ = line_->text();
        shown_ = whole_;
        start_ = 0;
        windowed_ = true;
        extended_ = false;
        show_piece(at, from, false);
        return;
    }
    const int at = cursor();
    const int from = anchor();
    if (whole_.size() <= large_value_units / 2) {
        windowed_ = false;
        extended_ = false;
        setting_ = true;
        if (shown_.size() != whole_.size()) {
            const QSignalBlocker quiet(line_);
            line_->setText(whole_);
        }
        select(line_, from, at);
        setting_ = false;
        whole_.clear();
        shown_.clear();
        start_ = 0;
        return;
    }
    if (extended_ && from == start_ + line_->cursorPosition()) extended_ = false;
    QClipboard* clipboard = QApplication::clipboard();
    if (extended_ && clipboard->supportsSelection() && line_->echoMode() == QLineEdit::Normal)
        clipboard->setText(selected_value(), QClipboard::Selection);
    // A triple click selects the whole value, as it selects a whole short one.
    if (std::exchange(pressed_, false) && line_->selectionStart() == 0 && line_->selectedText().size() == shown_.size() &&
        shown_.size() < whole_.size()) {
        act(whole_action::select_all);
        return;
    }
    const int in_piece = at - start_;
    const bool near_start = start_ > 0 && in_piece < edge_units;
    const bool near_end = start_ + shown_.size() < whole_.size() && in_piece > shown_.size() - edge_units;
    const bool off_size = shown_.size() > 2 * window_units || (shown_.size() < whole_.size() && shown_.size() < window_units / 2);
    if (near_start || near_end || off_size) show_piece(at, from, false);
}

int line_window::anchor() const {
    const int at = line_->cursorPosition();
    const int base = windowed_ ? start_ : 0;
    if (!line_->hasSelectedText()) return base + at;
    const int shown_from = line_->selectionStart() == at ? line_->selectionEnd() : line_->selectionStart();
    if (windowed_ && extended_ && shown_from == shown_anchor_) return anchor_;
    return base + shown_from;
}

void line_window::show_piece(int cursor, int anchor, bool value_changed) {
    const int size = whole_.size();
    int start = std::clamp(cursor - window_units / 2, 0, std::max(0, size - window_units));
    if (start > 0 && whole_.at(start).isLowSurrogate()) --start;
    int end = std::min(size, start + window_units);
    if (end < size && whole_.at(end).isLowSurrogate()) ++end;
    // The place shown at the field's edge on the side the piece moves away
    // from (the left one when it moves on in the value), to be shown there again.
    const QPoint edge(start < start_ ? line_->width() - 1 : 0, line_->height() / 2);
    const int kept = value_changed || !line_->isVisible() ? -1 : start_ + line_->cursorPositionAt(edge);
    start_ = start;
    shown_ = whole_.mid(start, end - start);
    setting_ = true;
    std::optional<QSignalBlocker> quiet;
    if (!value_changed) quiet.emplace(line_);
    // A new value whose piece reads as the one shown is told all the same.
    const bool same = line_->text() == shown_;
    line_->setText(shown_);
    if (value_changed && same) emit line_->textChanged(shown_);
    const int at = std::clamp(cursor - start, 0, shown_.size());
    const int from = std::clamp(anchor - start, 0, shown_.size());
    if (kept >= start && kept <= end) {
        // The line edit scrolls to show its cursor when it paints, just as
        // far as it must: painted once with the cursor at that place, now
        // past the same edge, it keeps the same part of the value in view.
        line_->setCursorPosition(kept - start);
        line_->repaint();
    }
    extended_ = from != anchor - start;
    anchor_ = anchor;
    shown_anchor_ = from;
    select(line_, from, at);
    setting_ = false;
    // The line edit offers only the piece as the selection of X11.
    schedule_follow();
}

void line_window::replace_selection(const QString& text) {
    const int at = cursor();
    const int from = anchor();
    const int low = std::min(at, from);
    whole_.replace(low, std::max(at, from) - low, text);
    extended_ = false;
    show_piece(low + text.size(), low + text.size(), true);
    // Heard as typing, as the line edit's own paste is.
    setting_ = true;
    emit line_->textEdited(line_->text());
    setting_ = false;
    follow();
}

QString line_window::selected_value() const {
    const int at = cursor();
    const int from = anchor();
    return windowed_ ? whole_.mid(std::min(at, from), std::abs(at - from)) : line_->selectedText();
}

bool line_window::can(whole_action action) const {
    const bool editable = !line_->isReadOnly();
    const bool selected = cursor() != anchor();
    switch (action) {
    case whole_action::copy: return selected && line_->echoMode() == QLineEdit::Normal;
    case whole_action::cut: return editable && selected && line_->echoMode() == QLineEdit::Normal;
    case whole_action::paste: return editable && !QApplication::clipboard()->text().isEmpty();
    case whole_action::remove: return editable && selected;
    case whole_action::select_all: return std::abs(cursor() - anchor()) < value().size();
    }
    return false;
}

void line_window::act(whole_action action) {
    if (!can(action)) return;
    if (!windowed_) {
        switch (action) {
        case whole_action::copy: line_->copy(); break;
        case whole_action::cut: line_->cut(); break;
        case whole_action::paste: line_->paste(); break;
        case whole_action::remove: line_->del(); break;
        case whole_action::select_all: line_->selectAll(); break;
        }
        return;
    }
    switch (action) {
    case whole_action::copy: QApplication::clipboard()->setText(selected_value()); break;
    case whole_action::cut:
        QApplication::clipboard()->setText(selected_value());
        replace_selection(QString());
        break;
    case whole_action::paste: replace_selection(QApplication::clipboard()->text()); break;
    case whole_action::remove: replace_selection(QString()); break;
    case whole_action::select_all: show_piece(whole_.size(), 0, false); break;
    }
}

bool line_window::key(QEvent* event) {
    auto* pressed = static_cast<QKeyEvent*>(event);
    if (!windowed_) {
        // A paste that makes the value long is taken in whole, never laid out.
        if (line_->isReadOnly() || !pressed->matches(QKeySequence::Paste)) return false;
        const QString pasted = QApplication::clipboard()->text();
        if (line_->text().size() - line_->selectedText().size() + pasted.size() <= large_value_units) return false;
        whole_ = line_->text();
        shown_ = whole_;
        start_ = 0;
        windowed_ = true;
        extended_ = false;
        replace_selection(pasted);
        return true;
    }
    for (const line_end_key& end : line_end_keys) {
        if (!pressed->matches(end.key)) continue;
        const int to = end.to_end ? whole_.size() : 0;
        show_piece(to, end.select ? anchor() : to, false);
        return true;
    }
    for (const whole_key& bound : whole_keys) {
        if (!pressed->matches(bound.key)) continue;
        act(bound.action);
        return true;
    }
    // A selection reaching past the piece is removed whole.
    if (line_->isReadOnly() || !extended_ || anchor() != anchor_) return false;
    const bool removing = std::any_of(std::begin(removing_keys), std::end(removing_keys),
                                      [pressed](QKeySequence::StandardKey key) { return pressed->matches(key); });
    const bool typing = !pressed->text().isEmpty() && pressed->text().at(0).isPrint() &&
                        !(pressed->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (!removing && !typing) return false;
    replace_selection(typing ? pressed->text() : QString());
    return true;
}

void line_window::context_menu(QContextMenuEvent* event) {
    // The line edit's own menu, its entries that touch the selection or
    // the clipboard acting on the whole value.
    QMenu* menu = line_->createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
        const auto bound = std::find_if(std::begin(whole_entries), std::end(whole_entries), [&text](const whole_entry& entry) {
            return text == QCoreApplication::translate("QLineEdit", entry.text);
        });
        if (bound == std::end(whole_entries)) continue;
        // Its own receivers are the line edit and the line edit's inner control.
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        action->setEnabled(can(bound->action));
        connect(action, &QAction::triggered, this, [this, chosen = bound->action] { act(chosen); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

bool line_window::eventFilter(QObject* watched, QEvent* event) {
    if (watched != line_) return false;
    // Keys and the mouse find the piece moved already, however many came at once.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
        if (follow_pending_) follow();
        break;
    default: break;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        pressed_ = false;
        if (key(event)) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::InputMethod:
        // A composed text takes the place of the whole selection.
        if (windowed_ && extended_ && anchor() == anchor_) {
            const int at = cursor();
            const int low = std::min(at, anchor_), high = std::max(at, anchor_);
            const int piece_end = start_ + shown_.size();
            if (high > piece_end) whole_.remove(piece_end, high - piece_end);
            if (low < start_) {
                whole_.remove(low, start_ - low);
                start_ = low;
            }
            extended_ = false;
        }
        return false;
    case QEvent::MouseButtonPress:
        // Looked at once the line edit has handled the press, and then only.
        pressed_ = true;
        schedule_follow();
        return false;
    case QEvent::ContextMenu:
        if (!windowed_) return false;
        context_menu(static_cast<QContextMenuEvent*>(event));
        return true;
    default: return false;
    }
}

QString line_value(const QLineEdit* line) {
    const line_window* window = line_window::of(line);
    return window != nullptr ? window->value() : line->text();
}

void set_line_value(QLineEdit* line, const QString& value) {
    if (line_window* window = line_window::of(line)) window->set_value(value);
    else line->setText(value);
}

int line_cursor(const QLineEdit* line) {
    const line_window* window = line_window::of(line);
    return window != nullptr ? window->cursor() : line->cursorPosition();
}
