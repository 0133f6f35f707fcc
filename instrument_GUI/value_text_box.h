// SPDX-License-Identifier: MIT
// A text box of the form that holds values of megabytes.
//
// Qt lays out a paragraph whole: every character of it costs tens of bytes
// while its lines are measured, and every keystroke in it lays it out again;
// each paragraph laid out also keeps some hundred bytes. A value longer than
// large_value_bytes is therefore shown in pieces of some piece_units each,
// each piece a paragraph of the box's document: the line ends inside a piece
// are line separators (which the box reads as line ends, as it always has),
// and a line longer than a piece goes on in the next one, whose block is
// marked as joined to the one before: no line end stands between them in the
// value. The box reads and writes values through set_value() and
// read_value(); Backspace, Delete and the arrows step over a joint as over
// nothing, word deletion finds its word in the value, a copy, a cut or a
// drag leaves the joints out, and a long paste is put in pieces too. Every
// change is seen in report_change(), which gives paragraphs merged by a
// removal (by key, menu, drag or input method) the mark of the first of
// them; a move by drag within the box is taken out and put in as two
// changes for this. While a box holds joints, its own undo is off (an
// undo would bring a removed joint back as a line end). A value up to
// large_value_bytes is shown as a plain text box shows it; a larger one is
// written into a new document, which the box takes once it is whole (and
// lays out a part at a time, as it does after setPlainText()).
#pragma once

#include <QPointer>
#include <QString>
#include <QTextEdit>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;
class QTextCursor;

// Turns the marks of a document's raw text (paragraph and line separators,
// a frame's start and end, no-break spaces) as toPlainText() turns them.
void turn_marks(QString& raw);

class value_text_box : public QTextEdit {
    Q_OBJECT

public:
    explicit value_text_box(QWidget* parent = nullptr);

    // A value longer than this many bytes of UTF-8 is shown in pieces.
    static constexpr std::size_t large_value_bytes = std::size_t(64) << 10;
    // A piece ends at the first line end after this many UTF-16 units, or
    // inside a line after twice as many (never inside a character of two units).
    static constexpr int piece_units = 1 << 12;
    // The block state that marks a piece joined to the one before.
    static constexpr int joined_state = 0x4a4f494e;

    // Shows UTF-8 `value` (as setPlainText() would, in pieces when it is large).
    void set_value(std::string_view value);
    // Reads the value into `text` as UTF-8, as toPlainText() would give it
    // without the joints, into the memory `text` holds.
    void read_value(std::string& text) const;
    // True when read_value() would give `value`; reads nothing into memory.
    bool shows(std::string_view value) const;
    // True while the document may hold joints.
    bool has_joints() const { return joints_; }
    // The length of the value in UTF-16 units.
    int value_units() const { return value_units_; }
    // The place in the value (in UTF-16 units) of the document's `position`.
    int value_position(int position) const;
    // `units` UTF-16 units of the value from `position`, as read_value() has them.
    QString value_text(int position, int units) const;
    // Puts `text` in place of `length` units of the value at `position`, as
    // a paste would (in pieces when it is long); the box's own undo begins
    // again from here.
    void replace_value(int position, int length, const QString& text);

signals:
    // The value changed at `position` (in UTF-16 units of the value, joints
    // left out): `removed` units went, `added` came; as
    // QTextDocument::contentsChange says it for a box without joints, and
    // also when set_value() gives the box a new document.
    void contents_change(int position, int removed, int added);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;

private:
    // A key in a box with joints: Backspace, Delete and the arrows step over them.
    void key_across_joints(QKeyEvent* event);
    // Ctrl+Backspace (`back`) and Ctrl+Delete: the word is found in the value.
    void delete_word(bool back);
    // Where a word deletion from the value's unit `at` ends, as a plain box finds it.
    int word_boundary(int at, bool back) const;
    void set_joints(bool joints);
    void follow_document();
    void report_change(int position, int removed, int added);
    // Gives the paragraph where a change begins at `position` the mark it
    // had before the change, from the joined places known then.
    void keep_mark(int position);
    // Writes UTF-8 `text` in place of the cursor's selection in pieces when
    // it is longer than large_value_bytes; false (and nothing written) when not.
    bool insert_long(QTextCursor& cursor, const QByteArray& text);

    // The document's places where joined paragraphs start, ascending, kept
    // while known; how many paragraphs the document had then.
    const std::vector<int>& joined_starts() const;
    // The joints before the document's `position` (and at it).
    int joints_up_to(int position) const;
    // The document's place of the value's unit `position`: a joint standing
    // there is passed when `past_joint` (where a range starts), else not.
    int document_position(int position, bool past_joint) const;

    // The data last made from a selection: a drop of it is a drag out of
    // this box (the drop's source says so too where the platform tells it).
    mutable QPointer<QMimeData> made_data_;
    bool joints_ = false;
    mutable std::vector<int> joined_starts_;
    mutable bool starts_known_ = false;
    mutable int starts_blocks_ = 0;
    // The value's length as the last change left it, and whether the
    // document held joints then.
    int value_units_ = 0;
    bool counted_ = false;
};
