// SPDX-License-Identifier: MIT
// The text box that shows a large value in pieces: the value read back is
// the value shown, as a plain text box gives it, and every edit at, beside
// and across the joints (keys, selections, copy, cut, paste) changes the
// value as it would change in a box without them.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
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

} // namespace

Q_DECLARE_METATYPE(box_edit)
Q_DECLARE_METATYPE(value_edit)

class test_value_text_box : public QObject {
    Q_OBJECT

    std::unique_ptr<value_text_box> box;

private slots:
    void init() {
        box = std::make_unique<value_text_box>();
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
