// SPDX-License-Identifier: MIT
#include "instrument_GUI/value_text_box.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>
#include <string_view>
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

// Writes text into a document at a cursor in pieces: a line end becomes a
// line separator inside the piece, or the piece's end once it holds
// piece_units; a line that goes on past twice as many goes on in a piece
// joined to the one before. Line ends are those the box's own insertion
// knows ("\r\n" is one), so the value reads back as it would from a plain box.
class piece_writer {
public:
    explicit piece_writer(QTextCursor& cursor) : cursor_(cursor) {}

    void add(const QString& text) {
        for (const QChar unit : text) {
            if (after_return_) {
                after_return_ = false;
                if (unit == QLatin1Char('\n')) continue;
            }
            if (ends_paragraph(unit) || unit == QChar::LineSeparator) {
                after_return_ = unit == QLatin1Char('\r');
                if (units_ >= value_text_box::piece_units) {
                    next_piece(-1);
                } else {
                    piece_ += QChar(QChar::LineSeparator);
                    ++units_;
                }
                continue;
            }
            if (units_ >= 2 * value_text_box::piece_units && !unit.isLowSurrogate()) {
                next_piece(value_text_box::joined_state);
                joints_ = true;
            }
            piece_ += unit;
            ++units_;
        }
    }
    // Writes the last piece; returns true when a piece is joined.
    bool finish() {
        cursor_.insertText(piece_);
        piece_.clear();
        return joints_;
    }

private:
    void next_piece(int state) {
        cursor_.insertText(piece_);
        piece_.clear();
        cursor_.insertBlock();
        cursor_.block().setUserState(state);
        units_ = 0;
    }

    QTextCursor& cursor_;
    QString piece_;
    int units_ = 0;
    bool after_return_ = false;
    bool joints_ = false;
};

// Writes UTF-8 `text` at `cursor` in pieces, converted 64 KiB at a time;
// returns true when a piece is joined.
bool write_in_pieces(QTextCursor& cursor, std::string_view text) {
    piece_writer writer(cursor);
    constexpr std::size_t chunk = std::size_t(64) << 10;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t size = std::min(chunk, text.size() - at);
        // Cut at a character's start.
        while (at + size < text.size() && size > 1 && (static_cast<unsigned char>(text[at + size]) & 0xC0) == 0x80)
            --size;
        writer.add(QString::fromUtf8(text.data() + at, int(size)));
        at += size;
    }
    return writer.finish();
}

// Walks the value of a document without frames paragraph by paragraph, as
// UTF-8 pieces (the line ends between them included) given to `piece`,
// which returns false to stop. Returns false when stopped.
template <class Piece>
bool walk_value(const QTextDocument& document, Piece&& piece) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin() && block.userState() != value_text_box::joined_state && !piece("\n"))
            return false;
        QString units = block.text();
        turn_marks(units);
        const QByteArray utf8 = units.toUtf8();
        if (!piece(std::string_view(utf8.constData(), std::size_t(utf8.size())))) return false;
    }
    return true;
}

// True when the document holds a frame (a pasted table): its marks stand
// between paragraphs in its text.
bool has_frames(const QTextDocument& document) { return !document.rootFrame()->childFrames().isEmpty(); }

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

value_text_box::value_text_box(QWidget* parent) : QTextEdit(parent) {
    value_units_ = document()->characterCount() - 1;
    follow_document();
}

void value_text_box::follow_document() {
    connect(document(), &QTextDocument::contentsChange, this, &value_text_box::report_change);
}

void value_text_box::keep_mark(int position) {
    // Paragraphs merged by a removal keep the mark of the last of them,
    // where the value needs the first one's: a joint would become a line
    // end, or a line end a joint. The paragraph where the change begins
    // started at the same place before it, so the places known from before
    // tell its mark.
    QTextBlock block = document()->findBlock(position);
    const bool joined = block.blockNumber() > 0 &&
                        std::binary_search(joined_starts_.begin(), joined_starts_.end(), block.position());
    if ((block.userState() == joined_state) != joined) block.setUserState(joined ? joined_state : -1);
}

void value_text_box::report_change(int position, int removed, int added) {
    const QTextDocument& shown = *document();
    if (joints_ && starts_known_) keep_mark(position);
    if (!joints_ && !counted_) {
        value_units_ = shown.characterCount() - 1;
        emit contents_change(position, removed, added);
        return;
    }
    // Joints are places of the document, not units of the value: they are
    // left out of the places, and the units removed are found from the
    // value's length before and after (the joints removed are gone). Typing
    // inside a paragraph moves the joints after it; any other change has
    // them found again.
    if (starts_known_ && shown.blockCount() == starts_blocks_ &&
        shown.findBlock(position) == shown.findBlock(position + added)) {
        for (int& at : joined_starts_)
            if (at > position) at += added - removed;
    } else {
        starts_known_ = false;
    }
    const int before_change = joints_up_to(position);
    const int in_added = joints_up_to(position + added) - before_change;
    const int before = value_units_;
    value_units_ = shown.characterCount() - 1 - int(joined_starts().size());
    counted_ = joints_;
    const int value_added = added - in_added;
    emit contents_change(position - before_change, before - value_units_ + value_added, value_added);
}

const std::vector<int>& value_text_box::joined_starts() const {
    if (starts_known_) return joined_starts_;
    joined_starts_.clear();
    for (QTextBlock block = document()->begin().next(); block.isValid(); block = block.next())
        if (block.userState() == joined_state) joined_starts_.push_back(block.position());
    starts_blocks_ = document()->blockCount();
    starts_known_ = true;
    return joined_starts_;
}

int value_text_box::joints_up_to(int position) const {
    const std::vector<int>& starts = joined_starts();
    return int(std::upper_bound(starts.begin(), starts.end(), position) - starts.begin());
}

int value_text_box::document_position(int position, bool past_joint) const {
    // The joint k stands at the value's place starts[k] - 1 - k; the place
    // is past the joints before it (and the one at it when `past_joint`).
    const std::vector<int>& starts = joined_starts();
    int low = 0, high = int(starts.size());
    while (low < high) {
        const int middle = (low + high) / 2;
        const int at = starts[std::size_t(middle)] - 1 - middle;
        if (at < position || (past_joint && at == position)) low = middle + 1;
        else high = middle;
    }
    return std::min(position + low, document()->characterCount() - 1);
}

int value_text_box::value_position(int position) const {
    return joints_ ? position - joints_up_to(position) : position;
}

QString value_text_box::value_text(int position, int units) const {
    const QTextDocument& shown = *document();
    const int start = joints_ ? document_position(position, true) : position;
    const int end = joints_ ? std::max(start, document_position(position + units, false)) : position + units;
    QTextCursor cursor(document());
    cursor.setPosition(std::min(start, shown.characterCount() - 1));
    cursor.setPosition(std::min(end, shown.characterCount() - 1), QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    if (joints_) remove_units(text, joints_between(shown, cursor.selectionStart(), cursor.selectionEnd()));
    turn_marks(text);
    return text;
}

void value_text_box::replace_value(int position, int length, const QString& text) {
    QTextDocument* shown = document();
    const int last = shown->characterCount() - 1;
    shown->setUndoRedoEnabled(false);
    QTextCursor cursor(shown);
    if (!joints_) {
        cursor.setPosition(std::min(position, last));
        cursor.setPosition(std::min(position + length, last), QTextCursor::KeepAnchor);
        if (!insert_long(cursor, text.toUtf8())) cursor.insertText(text);
    } else {
        // The paragraphs the range touches are written again whole, in
        // pieces: the joints inside the range, taken out alone, would leave
        // one paragraph as long as all the pieces they joined.
        const QTextBlock first = shown->findBlock(document_position(position, true));
        const QTextBlock end = shown->findBlock(document_position(position + length, false));
        const int from = value_position(first.position());
        const int to = value_position(end.position() + end.length() - 1);
        const QByteArray whole = (value_text(from, position - from) + text +
                                  value_text(position + length, to - position - length))
                                     .toUtf8();
        cursor.setPosition(first.position());
        cursor.setPosition(end.position() + end.length() - 1, QTextCursor::KeepAnchor);
        // The paragraphs merged keep the mark of the last of them: the first one's is set again.
        const int joined = first.blockNumber() > 0 ? first.userState() : -1;
        starts_known_ = false;
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        cursor.block().setUserState(joined);
        write_in_pieces(cursor, std::string_view(whole.constData(), std::size_t(whole.size())));
        cursor.endEditBlock();
    }
    shown->setUndoRedoEnabled(!joints_);
}

bool value_text_box::insert_long(QTextCursor& cursor, const QByteArray& text) {
    if (std::size_t(text.size()) <= large_value_bytes) return false;
    // Counted as a box with joints while the pieces are written, whose
    // joints the change reports must leave out.
    const bool had = joints_;
    joints_ = true;
    starts_known_ = false;
    cursor.beginEditBlock();
    // The paragraphs the selection merges keep the mark of the last of them: the first one's is set again.
    const QTextBlock first = document()->findBlock(cursor.selectionStart());
    const int joined = first.blockNumber() > 0 ? first.userState() : -1;
    cursor.removeSelectedText();
    cursor.block().setUserState(joined);
    const bool joints = write_in_pieces(cursor, std::string_view(text.constData(), std::size_t(text.size())));
    cursor.endEditBlock();
    joints_ = had;
    if (joints) set_joints(true);
    return true;
}

void value_text_box::set_joints(bool joints) {
    joints_ = joints;
    setUndoRedoEnabled(!joints);
}

void value_text_box::set_value(std::string_view value) {
    starts_known_ = false;
    if (value.size() <= large_value_bytes) {
        set_joints(false);
        setPlainText(QString::fromUtf8(value.data(), int(value.size())));
        return;
    }
    // Written into a document of its own: into the box's, the writing would
    // carry the box's cursor to the end, and setting it back would lay out
    // the whole document at once.
    QTextDocument* const shown = document();
    auto* filled = new QTextDocument(this);
    filled->setDefaultFont(shown->defaultFont());
    filled->setDefaultTextOption(shown->defaultTextOption());
    filled->setDocumentMargin(shown->documentMargin());
    filled->setIndentWidth(shown->indentWidth());
    filled->setUseDesignMetrics(shown->useDesignMetrics());
    filled->setUndoRedoEnabled(false);
    QTextCursor cursor(filled);
    cursor.beginEditBlock();
    const bool joints = write_in_pieces(cursor, value);
    cursor.endEditBlock();
    filled->setModified(false);
    // The first document belongs to the box's text control and stays,
    // empty; one set_value() made goes when it is replaced.
    const QPointer<QTextDocument> before(shown);
    if (shown->parent() != this) shown->clear();
    setDocument(filled);
    if (before && before->parent() == this) delete before.data();
    follow_document();
    set_joints(joints);
    const int units_before = value_units_;
    starts_known_ = false;
    value_units_ = filled->characterCount() - 1 - int(joined_starts().size());
    counted_ = joints;
    emit contents_change(0, units_before, value_units_);
}

void value_text_box::read_value(std::string& text) const {
    text.clear();
    text.reserve(std::size_t(document()->characterCount()));
    if (!has_frames(*document())) {
        walk_value(*document(), [&text](std::string_view piece) {
            text += piece;
            return true;
        });
        return;
    }
    // A frame's marks are in the raw text alone: it is taken (shared with
    // no one, so changed in place), its joints and marks turned, and
    // converted a piece at a time. Kept equal to toPlainText() by
    // test_form_binding's plain_text_read and test_value_text_box.
    QString raw = document()->toRawText();
    if (joints_) {
        std::vector<int> places = joints_between(*document(), 0, raw.size());
        places.erase(std::remove_if(places.begin(), places.end(),
                                    [&raw](int at) { return at >= raw.size() || raw.at(at) != QChar::ParagraphSeparator; }),
                     places.end());
        remove_units(raw, places);
    }
    turn_marks(raw);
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

bool value_text_box::shows(std::string_view value) const {
    if (has_frames(*document())) {
        std::string read;
        read_value(read);
        return read == value;
    }
    std::size_t at = 0;
    return walk_value(*document(),
                      [&](std::string_view piece) {
                          if (value.substr(at, piece.size()) != piece) return false;
                          at += piece.size();
                          return true;
                      }) &&
           at == value.size();
}

void value_text_box::keyPressEvent(QKeyEvent* event) {
    if (!joints_) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    key_across_joints(event);
}

void value_text_box::key_across_joints(QKeyEvent* event) {
    const bool back_word = event->matches(QKeySequence::DeleteStartOfWord);
    if ((back_word || event->matches(QKeySequence::DeleteEndOfWord)) && !textCursor().hasSelection()) {
        delete_word(back_word);
        event->accept();
        return;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QTextEdit::keyPressEvent(event);
        return;
    }
    QTextCursor cursor = textCursor();
    const int before = cursor.position();
    // Typing over the character beyond a joint; a line end inside a piece
    // is not typed over, as a plain box leaves the end of its paragraph.
    if (overwriteMode() && !cursor.hasSelection() && !event->text().isEmpty() && event->text().at(0).isPrint()) {
        while (cursor.atBlockEnd() && joined_at(*document(), cursor.position() + 1))
            cursor.movePosition(QTextCursor::NextCharacter);
        setTextCursor(cursor);
        if (document()->characterAt(cursor.position()) == QChar::LineSeparator) {
            setOverwriteMode(false);
            QTextEdit::keyPressEvent(event);
            setOverwriteMode(true);
            return;
        }
    }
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

int value_text_box::word_boundary(int at, bool back) const {
    // Qt's own rule, run on the value's line around `at` as a plain box runs
    // it on its paragraph; the text read grows until the rule stops inside it.
    for (int window = 1 << 10;; window *= 4) {
        const int from = back ? std::max(0, at - window) : at;
        const int to = back ? at : std::min(value_units_, at + window);
        const QString text = value_text(from, to - from);
        if (back) {
            const int line = text.lastIndexOf(QLatin1Char('\n')) + 1;
            // At a line's start the line end before it goes.
            if (line > 0 && line == text.size()) return at - 1;
            const QTextLayout layout(text.mid(line));
            const int found = layout.previousCursorPosition(text.size() - line, QTextLayout::SkipWords);
            if (found > 0 || line > 0 || from == 0) return from + line + found;
        } else {
            const int line = text.indexOf(QLatin1Char('\n'));
            if (line == 0) return at + 1;
            const QTextLayout layout(line < 0 ? text : text.left(line));
            const int found = layout.nextCursorPosition(0, QTextLayout::SkipWords);
            if (found < layout.text().size() || line > 0 || to == value_units_) return at + found;
        }
    }
}

void value_text_box::delete_word(bool back) {
    QTextCursor cursor = textCursor();
    const int at = value_position(cursor.position());
    const int other = word_boundary(at, back);
    cursor.setPosition(document_position(std::min(at, other), true));
    cursor.setPosition(document_position(std::max(at, other), false), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

QMimeData* value_text_box::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    if (!joints_ || !cursor.hasSelection()) return QTextEdit::createMimeDataFromSelection();
    QString text = cursor.selectedText();
    remove_units(text, joints_between(*document(), cursor.selectionStart(), cursor.selectionEnd()));
    turn_marks(text);
    auto* data = new QMimeData;
    data->setText(text);
    made_data_ = data;
    return data;
}

void value_text_box::dropEvent(QDropEvent* event) {
    const QTextCursor selection = textCursor();
    const bool from_here = event->source() == viewport() || (made_data_ && event->mimeData() == made_data_.data());
    if (!joints_ || !from_here || event->dropAction() != Qt::MoveAction || !selection.hasSelection() ||
        isReadOnly()) {
        QTextEdit::dropEvent(event);
        return;
    }
    // Qt takes the dragged text out and puts it in at the drop as one
    // change, which tells the paragraphs the removal merged too late to
    // keep their marks: the text is taken out first, as a change of its own.
    const QTextCursor target = cursorForPosition(event->pos());
    QTextCursor(selection).removeSelectedText();
    setTextCursor(target);
    insertFromMimeData(event->mimeData());
    // The drop's marker goes, as after Qt's own drop.
    QDragLeaveEvent leave;
    QTextEdit::dragLeaveEvent(&leave);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void value_text_box::insertFromMimeData(const QMimeData* source) {
    if (source->hasText()) {
        QTextCursor cursor = textCursor();
        if (insert_long(cursor, source->text().toUtf8())) {
            setTextCursor(cursor);
            ensureCursorVisible();
            return;
        }
    }
    QTextEdit::insertFromMimeData(source);
}
