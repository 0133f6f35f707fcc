// SPDX-License-Identifier: MIT
// The text box that shows a large value in pieces: the value read back is
// the value shown, as a plain text box gives it, and every edit at, beside
// and across the joints (keys, selections, copy, cut, paste, the context
// menu, drag and drop, input methods) changes the value as it would change
// in a box without them.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <string>

#include "instrument_GUI/value_text_box.h"
#include "own_home.h"

namespace {

// The length of a piece of one line.
constexpr int piece = 2 * value_text_box::piece_units;
// A line just long enough to be shown in pieces.
constexpr int long_line = int(value_text_box::large_value_bytes) + 7;

// One line of `units` letters, each piece of the box a letter of its own,
// so that a character out of place shows.
QString letters(int units) {
    QString text;
    text.reserve(units);
    for (int i = 0; i < units; ++i) text += QChar('a' + (i / piece) % 26);
    return text;
}

// The value of `box` as a plain text box reads it.
QString value_of(const value_text_box& box) {
    std::string text;
    box.read_value(text);
    return QString::fromStdString(text);
}

// The document position of value place `at` of a box showing letters(),
// on the side of a joint after it.
int place_of(int at) { return at + at / piece; }

void put_cursor(value_text_box& box, int position, int anchor = -1) {
    QTextCursor cursor(box.document());
    cursor.setPosition(anchor < 0 ? position : anchor);
    if (anchor >= 0) cursor.setPosition(position, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
}

// What the user does to a box showing letters(units), and the value that
// must result from the value it showed.
using box_edit = std::function<void(value_text_box&)>;
using value_edit = std::function<QString(QString)>;

// The box with the hooks of a drag in reach of the test.
class dragged_box : public value_text_box {
public:
    using value_text_box::createMimeDataFromSelection;
};

// Two long lines in pieces and a short one: the second long line starts a
// paragraph of its own after a line end, so that a selection can start or
// end in a paragraph that is not joined to the one before.
constexpr int long_piece_line = 4 * piece + piece / 2;
constexpr int second_line = long_piece_line + 1;
QString two_long_lines() { return letters(long_piece_line) + '\n' + letters(long_piece_line).toUpper() + "\ntail"; }

// The document position of the value's unit `at`, found from the blocks'
// marks alone; at a joint, on the side after it when `after_joint`.
int place_in(const value_text_box& box, int at, bool after_joint) {
    int value = 0;
    for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
        if (block.blockNumber() > 0 && block.userState() != value_text_box::joined_state) ++value;
        const int length = block.length() - 1;
        const bool joint_after = block.next().isValid() && block.next().userState() == value_text_box::joined_state;
        if (at < value + length || (at == value + length && !(after_joint && joint_after)))
            return block.position() + (at - value);
        value += length;
    }
    return box.document()->characterCount() - 1;
}

// A point of the box's viewport where a drop lands at document `position`;
// the box is scrolled to show it.
QPoint point_of(value_text_box& box, int position) {
    QTextCursor at(box.document());
    at.setPosition(position);
    QScrollBar& bar = *box.verticalScrollBar();
    bar.setValue(bar.value() + box.cursorRect(at).top() - box.viewport()->height() / 2);
    return box.cursorRect(at).center();
}

// Triggers the action named `name` of the box's own context menu, opened
// by the menu key at the cursor.
void context_menu_action(value_text_box& box, const char* name) {
    QContextMenuEvent event(QContextMenuEvent::Keyboard, box.cursorRect().center(),
                            box.viewport()->mapToGlobal(box.cursorRect().center()));
    QApplication::sendEvent(box.viewport(), &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    auto* action = menu->findChild<QAction*>(QLatin1String(name));
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    action->trigger();
    menu->close();
}

// Drops the box's selection, dragged from the box itself, at the value's
// unit `at` (on the far side of a joint there) as a move.
void drag_within(dragged_box& box, int at) {
    const std::unique_ptr<QMimeData> data(box.createMimeDataFromSelection());
    const QPoint point = point_of(box, place_in(box, at, true));
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(point, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &enter);
    QDragMoveEvent move(point, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(box.viewport(), &move);
    QDropEvent drop(point, actions, data.get(), Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(box.viewport(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::MoveAction);
}

// The value after text [from, to) moved to `at` (nothing changes when `at`
// lies inside it).
QString moved(QString value, int from, int to, int at) {
    if (at >= from && at <= to) return value;
    const QString text = value.mid(from, to - from);
    value.remove(from, to - from);
    return value.insert(at < from ? at : at - (to - from), text);
}

// A way of taking a selection out of the box or moving it, and the value
// it leaves of `value` with [from, to) selected.
struct removal_path {
    const char* name;
    std::function<void(dragged_box&)> act;
    std::function<QString(QString value, int from, int to)> expected;
};

// A selection, its ends given as places of the value and the side of a
// joint standing there.
struct selection_case {
    const char* name;
    int from;
    bool from_after_joint;
    int to;
    bool to_after_joint;
};

using removal_act = std::function<void(dragged_box&)>;
using removal_expected = std::function<QString(QString, int, int)>;

} // namespace

Q_DECLARE_METATYPE(box_edit)
Q_DECLARE_METATYPE(value_edit)
Q_DECLARE_METATYPE(removal_act)
Q_DECLARE_METATYPE(removal_expected)

class test_value_text_box : public QObject {
    Q_OBJECT

    std::unique_ptr<dragged_box> box;

private slots:
    void init() {
        box = std::make_unique<dragged_box>();
        box->resize(400, 200);
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    }
    void cleanup() { box.reset(); }

    // set_value then read_value gives what a plain text box gives, and
    // shows() knows it; a large value is put in pieces, never cut inside a
    // character, a line joined across pieces only where it is long.
    void reads_what_it_shows_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("joints");
        const int bound = int(value_text_box::large_value_bytes);
        const QString emoji = QString::fromUtf8("\xf0\x9f\x94\xac");
        QString lines;
        while (lines.size() < 4 * bound) lines += QString(79, 'l') + '\n';
        QTest::newRow("a short value") << QString::fromUtf8("one\ntwo \xc2\xb5\n") << false;
        QTest::newRow("one line at the bound") << QString(bound, 'p') << false;
        QTest::newRow("one line a byte over") << QString(bound + 1, 'p') << true;
        QTest::newRow("characters of two units across the cuts") << "x" + emoji.repeated(bound / 4) << true;
        QTest::newRow("lines of 80") << lines << false;
        QTest::newRow("lines of 80 ended by CR LF and CR")
            << QString(lines).replace(QStringLiteral("l\nl"), QStringLiteral("l\r\nl")) + "\r\r" << false;
        QTest::newRow("long lines among short ones")
            << "short\r\n" + letters(bound * 2) + "\r\nx\r" + letters(piece * 3 + 5) + "\n\n" << true;
        QTest::newRow("no-break spaces and separators")
            << QString(bound, 'n') + QChar(QChar::Nbsp) + QChar(QChar::LineSeparator) + QChar(0x2029) + "end" << true;
    }
    void reads_what_it_shows() {
        QFETCH(QString, value);
        QFETCH(bool, joints);
        QTextEdit plain;
        plain.setPlainText(value);
        const std::string utf8 = value.toStdString();
        box->set_value(utf8);
        QCOMPARE(value_of(*box), plain.toPlainText());
        QCOMPARE(box->shows(plain.toPlainText().toStdString()), true);
        QCOMPARE(box->shows(plain.toPlainText().toStdString() + "x"), false);
        QCOMPARE(box->has_joints(), joints);
        QCOMPARE(box->isUndoRedoEnabled(), !joints);
        QCOMPARE(box->textCursor().position(), 0);
        QVERIFY(!box->document()->isModified());
        const bool large = utf8.size() > value_text_box::large_value_bytes;
        if (!large) QCOMPARE(box->document()->toRawText(), plain.document()->toRawText());
        for (QTextBlock block = box->document()->begin(); block.isValid() && large; block = block.next()) {
            QVERIFY(block.length() - 1 <= 3 * value_text_box::piece_units + 1);
            QVERIFY(block.text().isEmpty() || !block.text().at(0).isLowSurrogate());
        }
        // A plain value after a large one is shown plainly again, its undo back on.
        box->set_value("again");
        QVERIFY(!box->has_joints());
        QVERIFY(box->isUndoRedoEnabled());
        QCOMPARE(box->document()->blockCount(), 1);
    }

    // Each edit of a box showing one line in pieces.
    void edits_across_joints_data() {
        QTest::addColumn<box_edit>("edit");
        QTest::addColumn<value_edit>("expected");
        const auto key = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            return [=](value_text_box& box) { QTest::keyClick(&box, key, modifiers); };
        };
        QTest::newRow("Backspace after a joint") << box_edit([&](value_text_box& box) {
            put_cursor(box, place_of(piece));
            key(Qt::Key_Backspace)(box);
        }) << value_edit([](QString v) { return v.remove(piece - 1, 1); });
        QTest::newRow("Delete before a joint") << box_edit([&](value_text_box& box) {
            put_cursor(box, place_of(piece) - 1);
            key(Qt::Key_Delete)(box);
        }) << value_edit([](QString v) { return v.remove(piece, 1); });
        QTest::newRow("Backspace inside a piece") << box_edit([&](value_text_box& box) {
            put_cursor(box, place_of(10));
            key(Qt::Key_Backspace)(box);
        }) << value_edit([](QString v) { return v.remove(9, 1); });
        QTest::newRow("typing on either side of a joint") << box_edit([](value_text_box& box) {
            put_cursor(box, place_of(2 * piece) - 1);
            QTest::keyClicks(&box, "z");
            put_cursor(box, place_of(piece));
            QTest::keyClicks(&box, "xy");
        }) << value_edit([](QString v) { return v.insert(2 * piece, 'z').insert(piece, "xy"); });
        QTest::newRow("Enter inside a piece and at its start") << box_edit([&](value_text_box& box) {
            put_cursor(box, place_of(piece));
            key(Qt::Key_Return)(box);
            put_cursor(box, place_of(100));
            key(Qt::Key_Return)(box);
        }) << value_edit([](QString v) { return v.insert(piece, '\n').insert(100, '\n'); });
        // The line end taken back joins the two halves of a joined piece again.
        QTest::newRow("Enter in a joined piece taken back by Backspace") << box_edit([&](value_text_box& box) {
            put_cursor(box, place_of(piece + 10));
            key(Qt::Key_Return)(box);
            key(Qt::Key_Backspace)(box);
            put_cursor(box, place_of(2 * piece + 10));
            key(Qt::Key_Return)(box);
            put_cursor(box, place_of(2 * piece + 10));
            key(Qt::Key_Delete)(box);
        }) << value_edit([](QString v) { return v; });
        QTest::newRow("arrows step over a joint") << box_edit([&](value_text_box& box) {
            put_cursor(box, place_of(piece) - 1);
            key(Qt::Key_Right)(box);
            QTest::keyClicks(&box, "r");
            put_cursor(box, place_of(2 * piece));
            key(Qt::Key_Left)(box);
            QTest::keyClicks(&box, "l");
        }) << value_edit([](QString v) { return v.insert(2 * piece - 1, 'l').insert(piece + 1, 'r'); });
        QTest::newRow("a selection by Shift+Right across a joint, typed over") << box_edit([&](value_text_box& box) {
            put_cursor(box, place_of(piece) - 2);
            key(Qt::Key_Right, Qt::ShiftModifier)(box);
            key(Qt::Key_Right, Qt::ShiftModifier)(box);
            QTest::keyClicks(&box, "s");
        }) << value_edit([](QString v) { return v.replace(piece - 1, 2, "s"); });
        QTest::newRow("a selection over two joints deleted") << box_edit([&](value_text_box& box) {
            put_cursor(box, place_of(2 * piece + 5), place_of(piece - 5));
            key(Qt::Key_Delete)(box);
        }) << value_edit([](QString v) { return v.remove(piece - 5, piece + 10); });
        QTest::newRow("a selection across joints cut and pasted at the end") << box_edit([&](value_text_box& box) {
            put_cursor(box, place_of(2 * piece + 5), place_of(piece - 5));
            box.cut();
            QCOMPARE(QApplication::clipboard()->text(), letters(long_line).mid(piece - 5, piece + 10));
            box.moveCursor(QTextCursor::End);
            box.paste();
        }) << value_edit([](QString v) {
            const QString moved = v.mid(piece - 5, piece + 10);
            return v.remove(piece - 5, piece + 10) + moved;
        });
        QTest::newRow("a long paragraph pasted into the middle") << box_edit([](value_text_box& box) {
            auto* data = new QMimeData;
            data->setText("<" + QString(long_line, 'q') + ">");
            QApplication::clipboard()->setMimeData(data);
            put_cursor(box, place_of(7));
            box.paste();
            QCOMPARE(QApplication::clipboard()->text().size(), long_line + 2);
        }) << value_edit([](QString v) {
            return v.insert(7, "<" + QString(long_line, 'q') + ">");
        });
    }
    void edits_across_joints() {
        QFETCH(box_edit, edit);
        QFETCH(value_edit, expected);
        const QString value = letters(long_line);
        box->set_value(value.toStdString());
        QVERIFY(box->has_joints());
        box->setFocus();
        edit(*box);
        QCOMPARE(value_of(*box), expected(value));
    }

    // Every way of taking out or moving a selection, for selections from,
    // to and across joints, inside a piece and from or into a paragraph
    // that follows a line end: the value loses the selected text and gains
    // no line end at a joint, nor loses one.
    void removes_and_moves_across_joints_data() {
        QTest::addColumn<removal_act>("act");
        QTest::addColumn<removal_expected>("expected");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("from_after_joint");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("to_after_joint");
        const auto removed = [](QString value, int from, int to) { return value.remove(from, to - from); };
        const auto removed_to_clipboard = [removed](QString value, int from, int to) {
            if (QApplication::clipboard()->text() != value.mid(from, to - from)) return QStringLiteral("clipboard");
            return removed(value, from, to);
        };
        const auto replaced_by = [removed](QString text) {
            return [removed, text](QString value, int from, int to) { return removed(value, from, to).insert(from, text); };
        };
        const QString composed = QString::fromUtf8("\xc3\xa9");
        const int end = two_long_lines().size();
        const removal_path paths[] = {
            {"context menu Cut", [](dragged_box& b) { context_menu_action(b, "edit-cut"); }, removed_to_clipboard},
            {"context menu Delete", [](dragged_box& b) { context_menu_action(b, "edit-delete"); }, removed},
            {"Ctrl+X", [](dragged_box& b) { QTest::keyClick(&b, Qt::Key_X, Qt::ControlModifier); }, removed_to_clipboard},
            {"Delete", [](dragged_box& b) { QTest::keyClick(&b, Qt::Key_Delete); }, removed},
            {"typed over", [](dragged_box& b) { QTest::keyClicks(&b, "x"); }, replaced_by("x")},
            {"an input method's commit",
             [composed](dragged_box& b) {
                 QInputMethodEvent event;
                 event.setCommitString(composed);
                 QApplication::sendEvent(&b, &event);
             },
             replaced_by(composed)},
            // Longer than a box shows whole: written in pieces in place of the selection.
            {"a long text pasted over it",
             [](dragged_box& b) {
                 QApplication::clipboard()->setText(QString(long_line, 'q'));
                 b.paste();
             },
             replaced_by(QString(long_line, 'q'))},
            {"dragged to the value's start", [](dragged_box& b) { drag_within(b, 3); },
             [](QString value, int from, int to) { return moved(value, from, to, 3); }},
            {"dragged to the value's end", [end](dragged_box& b) { drag_within(b, end); },
             [end](QString value, int from, int to) { return moved(value, from, to, end); }},
            // The box that took the drop is another one: the dragged text goes.
            {"dragged into another box",
             [](dragged_box& b) {
                 const std::unique_ptr<QMimeData> data(b.createMimeDataFromSelection());
                 b.textCursor().removeSelectedText();
             },
             removed},
        };
        const selection_case selections[] = {
            {"inside a piece", 10, false, 20, false},
            {"from a joint, before it", piece, false, piece + 10, false},
            {"from a joint, after it", piece, true, piece + 10, false},
            {"to a joint, before it", 2 * piece - 10, false, 2 * piece, false},
            {"to a joint, after it", 2 * piece - 10, false, 2 * piece, true},
            {"across three joints", piece - 5, false, 3 * piece + 5, false},
            {"from a joined piece into a paragraph of its own", 3 * piece + 5, false, second_line + 10, false},
            {"from a paragraph of its own into a joined piece", second_line + 5, false, second_line + piece + 5, false},
            {"from a paragraph of its own to a joint after it", second_line + 5, false, second_line + piece, true},
            {"across a line end and joints", 2 * piece + 5, false, second_line + 2 * piece + 5, false},
            {"the whole value", 0, false, end, false},
            // The last paragraph, "tail", left empty, at its start and with one letter left.
            {"from a joined piece to the value's end", second_line + 3 * piece + 5, false, end, false},
            {"from a joined piece to the last paragraph's start", second_line + 3 * piece + 5, false, end - 4, false},
            {"from a joined piece into the last paragraph", second_line + 3 * piece + 5, false, end - 1, false},
        };
        for (const removal_path& path : paths)
            for (const selection_case& selection : selections)
                QTest::newRow(qPrintable(QString("%1, %2").arg(path.name, selection.name)))
                    << removal_act(path.act) << removal_expected(path.expected) << selection.from
                    << selection.from_after_joint << selection.to << selection.to_after_joint;
    }
    void removes_and_moves_across_joints() {
        QFETCH(removal_act, act);
        QFETCH(removal_expected, expected);
        QFETCH(int, from);
        QFETCH(bool, from_after_joint);
        QFETCH(int, to);
        QFETCH(bool, to_after_joint);
        const QString value = two_long_lines();
        box->set_value(value.toStdString());
        QVERIFY(box->has_joints());
        box->setFocus();
        put_cursor(*box, place_in(*box, to, to_after_joint), place_in(*box, from, from_after_joint));
        QCOMPARE(box->value_position(box->textCursor().selectionStart()), from);
        QCOMPARE(box->value_position(box->textCursor().selectionEnd()), to);
        act(*box);
        QCOMPARE(value_of(*box), expected(value, from, to));
        QCOMPARE(box->value_units(), int(expected(value, from, to).size()));
    }

    // The edits that look at the text around the cursor, with the cursor
    // at, beside or after a joint: the value changes as in a plain text box
    // holding it, the cursor standing at the same place of the value.
    void edits_beside_joints_as_a_plain_box_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("after_joint");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("overwrite");
        // Words of ten units and a space put a word across each joint;
        // words of seven and a space start one at each joint.
        const auto words = [](int length) {
            QString text;
            while (text.size() < long_line) text += QString(length, 'w') + ' ';
            return text;
        };
        const struct {
            const char* name;
            QString value;
        } values[] = {
            {"a word across the joint", words(10)},
            {"a word starting at the joint", words(7)},
            {"a line end in place of the joint", letters(piece) + "\n" + words(10)},
        };
        const struct {
            const char* name;
            int offset;
            bool after_joint;
        } places[] = {
            {"before the joint", 0, false}, {"after the joint", 0, true}, {"three after", 3, false},
            {"three before", -3, false},    {"one after", 1, false},
        };
        const struct {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            bool overwrite;
        } edits[] = {
            {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, false},
            {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier, false},
            {"typed in overwrite mode", Qt::Key_O, Qt::NoModifier, true},
        };
        for (const auto& value : values)
            for (const auto& place : places)
                for (const auto& edit : edits)
                    QTest::newRow(qPrintable(QString("%1, %2, %3").arg(edit.name, value.name, place.name)))
                        << value.value << piece + place.offset << place.after_joint << int(edit.key)
                        << int(edit.modifiers) << edit.overwrite;
    }
    void edits_beside_joints_as_a_plain_box() {
        QFETCH(QString, value);
        QFETCH(int, at);
        QFETCH(bool, after_joint);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, overwrite);
        QTextEdit plain;
        plain.setPlainText(value);
        plain.setOverwriteMode(overwrite);
        QTextCursor cursor(plain.document());
        cursor.setPosition(at);
        plain.setTextCursor(cursor);
        QTest::keyClick(&plain, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        box->set_value(value.toStdString());
        QVERIFY(box->has_joints());
        box->setOverwriteMode(overwrite);
        box->setFocus();
        put_cursor(*box, place_in(*box, at, after_joint));
        QTest::keyClick(box.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(value_of(*box), plain.toPlainText());
        QCOMPARE(box->value_units(), int(plain.toPlainText().size()));
        QCOMPARE(box->value_position(box->textCursor().position()), plain.textCursor().position());
    }

    // A copy of a selection across joints holds the value's text alone; a
    // box without joints copies as any text box.
    void copies_the_value() {
        const QString value = letters(long_line);
        box->set_value(value.toStdString());
        put_cursor(*box, place_of(3 * piece + 1), place_of(piece - 2));
        box->copy();
        QCOMPARE(QApplication::clipboard()->text(), value.mid(piece - 2, 2 * piece + 3));
        box->selectAll();
        box->copy();
        QCOMPARE(QApplication::clipboard()->text(), value);
        box->set_value("one\ntwo");
        box->selectAll();
        box->copy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("one\ntwo"));
    }
};

TAVIMOR_GUI_TEST_MAIN(test_value_text_box)
#include "test_value_text_box.moc"
