// SPDX-License-Identifier: MIT
#include "instrument_GUI/value_text_box.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace {

// The characters that end a paragraph of the box's document as the box
// inserts text: line ends, paragraph separators and the marks of a frame.
bool ends_paragraph(QChar unit) {
    switch (unit.unicode()) {
    case '\n':
    case '\r':
    case 0xfdd0:
    case 0xfdd1:
    case QChar::ParagraphSeparator: return true;
    default: return false;
    }
}

// True when `text` holds a paragraph longer than value_text_box::long_paragraph_units.
bool has_long_paragraph(const QString& text) {
    int run = 0;
    for (const QChar unit : text) {
        run = ends_paragraph(unit) ? 0 : run + 1;
        if (run > value_text_box::long_paragraph_units) return true;
    }
    return false;
}

// Takes out of `text` the units at `places` (ascending), in place.
void remove_units(QString& text, const std::vector<int>& places) {
    if (places.empty()) return;
    QChar* units = text.data();
    int kept = places.front();
    for (std::size_t i = 0; i < places.size(); ++i) {
        const int end = i + 1 < places.size() ? places[i + 1] : text.size();
        for (int at = places[i] + 1; at < end; ++at) units[kept++] = units[at];
    }
    text.truncate(kept);
}

// True when the block starting at document position `at` is joined to the one before.
bool joined_at(const QTextDocument& document, int at) {
    const QTextBlock block = document.findBlock(at);
    return at > 0 && block.position() == at && block.userState() == value_text_box::joined_state;
}

// The places of the joints in [from, to) of `document`, less `from`.
std::vector<int> joints_between(const QTextDocument& document, int from, int to) {
    std::vector<int> places;
    for (QTextBlock block = document.findBlock(from).next(); block.isValid() && block.position() <= to;
         block = block.next())
        if (block.userState() == value_text_box::joined_state && block.position() - 1 >= from)
            places.push_back(block.position() - 1 - from);
    return places;
}

} // namespace

void turn_marks(QString& raw) {
    for (QChar& unit : raw) {
        switch (unit.unicode()) {
        case 0xfdd0:  // the start and end of a frame (a pasted table)
        case 0xfdd1:
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator: unit = QLatin1Char('\n'); break;
        case QChar::Nbsp: unit = QLatin1Char(' '); break;
        default: break;
        }
    }
}

value_text_box::value_text_box(QWidget* parent) : QTextEdit(parent) {}

void value_text_box::set_joints(bool joints) {
    joints_ = joints;
    setUndoRedoEnabled(!joints);
}

void value_text_box::set_value(const QString& value) {
    if (!has_long_paragraph(value)) {
        set_joints(false);
        setPlainText(value);
        return;
    }
    set_joints(true);
    setPlainText(QString());
    QTextCursor cursor(document());
    insert_in_pieces(cursor, value);
    setTextCursor(QTextCursor(document()));
    document()->setModified(false);
}

void value_text_box::insert_in_pieces(QTextCursor& cursor, const QString& text) {
    cursor.beginEditBlock();
    int run = 0;
    int from = 0;
    for (int at = 0; at < text.size(); ++at) {
        const QChar unit = text.at(at);
        if (ends_paragraph(unit)) {
            run = 0;
            continue;
        }
        // A piece ends after piece_units, never inside a character of two units.
        if (run >= piece_units && !unit.isLowSurrogate()) {
            cursor.insertText(text.mid(from, at - from));
            cursor.insertBlock();
            cursor.block().setUserState(joined_state);
            from = at;
            run = 0;
        }
        ++run;
    }
    cursor.insertText(text.mid(from));
    cursor.endEditBlock();
}

void value_text_box::read_value(std::string& text) const {
    // toPlainText() and the UTF-8 made of it would hold a value of megabytes
    // twice more: the raw text is taken (shared with no one, so changed in
    // place), its joints and marks turned, and converted a piece at a time.
    // Kept equal to toPlainText() by test_form_binding's plain_text_read and
    // test_value_text_box's reads_what_it_shows.
    QString raw = document()->toRawText();
    if (joints_) {
        std::vector<int> places = joints_between(*document(), 0, raw.size());
        places.erase(std::remove_if(places.begin(), places.end(),
                                    [&raw](int at) { return at >= raw.size() || raw.at(at) != QChar::ParagraphSeparator; }),
                     places.end());
        remove_units(raw, places);
    }
    turn_marks(raw);
    text.clear();
    text.reserve(std::size_t(raw.size()));
    constexpr int piece = 1 << 16;
    for (int at = 0; at < raw.size();) {
        int size = std::min(piece, raw.size() - at);
        // A character of two units is converted whole.
        if (at + size < raw.size() && raw.at(at + size - 1).isHighSurrogate()) ++size;
        const QByteArray utf8 = QStringView(raw).mid(at, size).toUtf8();
        text.append(utf8.constData(), std::size_t(utf8.size()));
        at += size;
    }
}

void value_text_box::keyPressEvent(QKeyEvent* event) {
    if (!joints_ || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    QTextCursor cursor = textCursor();
    const int before = cursor.position();
    // Backspace and Delete at a joint remove the character beyond it.
    if (!cursor.hasSelection() && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)) {
        const bool back = event->key() == Qt::Key_Backspace;
        while (back ? joined_at(*document(), cursor.position())
                    : cursor.atBlockEnd() && joined_at(*document(), cursor.position() + 1))
            cursor.movePosition(back ? QTextCursor::PreviousCharacter : QTextCursor::NextCharacter);
        if (cursor.position() != before) {
            if (back) cursor.deletePreviousChar();
            else cursor.deleteChar();
            setTextCursor(cursor);
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
    // A step from one side of a joint to the other moves nowhere in the
    // value: the arrow takes one more.
    const int after = textCursor().position();
    if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && std::abs(after - before) == 1 &&
        joined_at(*document(), std::max(before, after)))
        QTextEdit::keyPressEvent(event);
}

QMimeData* value_text_box::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    if (!joints_ || !cursor.hasSelection()) return QTextEdit::createMimeDataFromSelection();
    QString text = cursor.selectedText();
    remove_units(text, joints_between(*document(), cursor.selectionStart(), cursor.selectionEnd()));
    turn_marks(text);
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

void value_text_box::insertFromMimeData(const QMimeData* source) {
    if (source->hasText()) {
        const QString text = source->text();
        if (has_long_paragraph(text)) {
            set_joints(true);
            QTextCursor cursor = textCursor();
            cursor.beginEditBlock();
            cursor.removeSelectedText();
            insert_in_pieces(cursor, text);
            cursor.endEditBlock();
            setTextCursor(cursor);
            ensureCursorVisible();
            return;
        }
    }
    QTextEdit::insertFromMimeData(source);
}
