// SPDX-License-Identifier: MIT
// A text box of the form that holds values of megabytes in one line.
//
// Qt lays out a paragraph whole: every character of it costs tens of bytes
// while its lines are measured, and every keystroke in it lays it out again.
// A value with a paragraph longer than long_paragraph_units is therefore
// shown in pieces of piece_units, each piece a paragraph of the box's
// document whose block is marked as joined to the one before: no line end
// stands between them in the value. The box reads and writes values through
// set_value() and read_value(), which put the joints in and take them out;
// Backspace, Delete and the arrows step over a joint as over nothing, a
// copy, a cut or a drag leaves the joints out, and a paste of such a long
// paragraph is put in pieces too. While a box holds joints, its own undo is
// off (an undo would bring a removed joint back as a line end). A value
// without such a paragraph is shown as a plain text box shows it.
#pragma once

#include <QString>
#include <QTextEdit>

#include <string>

class QMimeData;

// Turns the marks of a document's raw text (paragraph and line separators,
// a frame's start and end, no-break spaces) as toPlainText() turns them.
void turn_marks(QString& raw);

class value_text_box : public QTextEdit {
    Q_OBJECT

public:
    explicit value_text_box(QWidget* parent = nullptr);

    // A paragraph longer than this many UTF-16 units is shown in pieces.
    static constexpr int long_paragraph_units = 1 << 16;
    // The length of those pieces, in UTF-16 units (a character of two units is not cut).
    static constexpr int piece_units = 1 << 12;
    // The block state that marks a paragraph joined to the one before.
    static constexpr int joined_state = 0x4a4f494e;

    // Shows `value` (as setPlainText() would, in pieces where a paragraph is long).
    void set_value(const QString& value);
    // Reads the value into `text` as UTF-8, as toPlainText() would give it
    // without the joints, into the memory `text` holds.
    void read_value(std::string& text) const;
    // True while the document may hold joints.
    bool has_joints() const { return joints_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // Inserts `text` at `cursor`, long paragraphs in pieces.
    void insert_in_pieces(QTextCursor& cursor, const QString& text);
    void set_joints(bool joints);

    bool joints_ = false;
};
