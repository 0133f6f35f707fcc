// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// A single-line field holding a long value: the keys, the selection and the
// clipboard work on the whole value though the line edit shows a piece of
// it, and a short value stays in the line edit as before. Through the form:
// a long name edited reaches the saved draft and the document whole.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include "form_records.h"
#include "form_window.h"
#include "instrument_GUI/form_binding.h"
#include "instrument_GUI/form_files.h"
#include "instrument_GUI/form_history.h"
#include "instrument_GUI/line_edit_clickable.h"
#include "instrument_GUI/line_window.h"
#include "instrument_GUI/main_window.h"
#include "instrument_core/filler.h"
#include "instrument_core/record_json.h"
#include "instrument_core/template.h"
#include "own_home.h"

namespace {

// Numbered pieces of eight units: a value shifted anywhere reads differently.
QString numbered(int units) {
    // Each piece is a counter padded to seven digits plus a space. numbered(20) appends "0000000
    // ", "0000001 " and "0000002 ", which makes 24 units, and cuts them to 20. The loop can
    // overshoot by at most 7 units, which the 8 spare ones reserved cover.
    QString value;
    value.reserve(units + 8);
    for (int i = 0; value.size() < units; ++i) value += QString::number(i).rightJustified(7, '0') + ' ';
    value.truncate(units);
    return value;
}

// 300,000 units are 37,500 whole pieces, so the value ends in "0037499 " with its space. It must
// stay above edit_cases, whose initialisers read it: objects in one source file are initialised in
// the order they are written.
const QString long_value = numbered(300'000);
constexpr int middle = 150'000;

// Posted events are handled once, after the whole batch of presses, so that work put off by the
// field is done before the next step looks at it.
void keys(QLineEdit& line, Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (int i = 0; i < times; ++i) QTest::keyClick(&line, key, modifiers);
    QCoreApplication::processEvents();
}
void keys(QLineEdit& line, QKeySequence::StandardKey key) {
    // The sequence is the platform's own first binding for the action, so the cases don't spell
    // out Ctrl or Command.
    const QKeySequence sequence(key);
    QTest::keySequence(&line, sequence);
    QCoreApplication::processEvents();
}

// Chooses the entry of the field's own menu whose text is `name`.
void menu_entry(QLineEdit& line, const char* name) {
    QContextMenuEvent opened(QContextMenuEvent::Keyboard, QPoint(5, 5), line.mapToGlobal(QPoint(5, 5)));
    // sendEvent returns only when the handler has, so the search below relies on the menu being
    // opened without blocking.
    QApplication::sendEvent(&line, &opened);
    QMenu* menu = nullptr;
    // A context menu is a window of its own, so it is found among the top-level widgets. Hidden
    // ones are passed over, since a closed menu may still exist for a while.
    for (QWidget* shown : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QMenu*>(shown); found != nullptr && found->isVisible()) menu = found;
    // A failed QVERIFY returns only from this helper. The test is then marked as failed, but the
    // calling case goes on with its next step.
    QVERIFY(menu != nullptr);
    QAction* chosen = nullptr;
    // An entry's text may carry its shortcut after a tab character, which is cut off here. The
    // name goes through Qt's own translation, so callers must write it as Qt does, with the
    // ampersand: "Cu&t", not "Cut".
    for (QAction* entry : menu->actions())
        if (entry->text().section('\t', 0, 0) == QCoreApplication::translate("QLineEdit", name)) chosen = entry;
    QVERIFY2(chosen != nullptr, name);
    // trigger() does nothing on a disabled entry, so without this check the failure would show up
    // only later, as a wrong value.
    QVERIFY2(chosen->isEnabled(), name);
    chosen->trigger();
    // trigger() does not close the menu. Left open, it could be taken for the next one when a case
    // chooses two entries in a row.
    menu->close();
    QCoreApplication::processEvents();
}

// An edit of a field: the value it starts from, what is done, and the value and clipboard it leaves.
struct edit_case {
    const char* name;
    QString start;
    // A plain function pointer, so the lambdas in the table can't capture anything; they reach
    // long_value and middle because those stand at namespace scope.
    void (*edit)(QLineEdit&, line_window&);
    QString value;
    // A null string, written {} in the table, means the clipboard is not checked.
    QString clipboard;
};

// The expected values are built from long_value with plain string operations, never through the
// field. select_value with two equal positions only places the cursor; the cases give the ends of
// a selection in either order.
const edit_case edit_cases[] = {
    {"typed at the end", long_value, [](QLineEdit& l, line_window&) { keys(l, Qt::Key_End), QTest::keyClicks(&l, "xy"); },
     long_value + "xy", {}},
    {"typed at the start", long_value, [](QLineEdit& l, line_window&) { keys(l, Qt::Key_Home), QTest::keyClicks(&l, "ab"); },
     "ab" + long_value, {}},
    {"Backspace and Delete in the middle", long_value,
     [](QLineEdit& l, line_window& w) {
         // Backspace takes unit 149,999. The unit that stood at 150,000 moves into its place and
         // Delete takes that one, hence remove(middle - 1, 2).
         w.select_value(middle, middle);
         keys(l, Qt::Key_Backspace);
         keys(l, Qt::Key_Delete);
     },
     QString(long_value).remove(middle - 1, 2), {}},
    {"Shift+Home from the middle, typed over", long_value,
     [](QLineEdit& l, line_window& w) {
         w.select_value(middle, middle);
         keys(l, Qt::Key_Home, 1, Qt::ShiftModifier);
         QTest::keyClicks(&l, "Q");
     },
     "Q" + long_value.mid(middle), {}},
    {"Shift+End from the middle, deleted", long_value,
     [](QLineEdit& l, line_window& w) {
         w.select_value(middle, middle);
         keys(l, Qt::Key_End, 1, Qt::ShiftModifier);
         keys(l, Qt::Key_Delete);
     },
     long_value.left(middle), {}},
    {"Shift+Right across the piece's edge, copied and typed over", long_value,
     [](QLineEdit& l, line_window& w) {
         w.select_value(middle, middle);
         // 5,000 single steps select units 150,000 to 154,999. The copy must hold all of them, and
         // the Z must replace all of them, not just the part the line edit shows.
         keys(l, Qt::Key_Right, 5000, Qt::ShiftModifier);
         keys(l, QKeySequence::Copy);
         QTest::keyClicks(&l, "Z");
     },
     long_value.left(middle) + "Z" + long_value.mid(middle + 5000), long_value.mid(middle, 5000)},
    {"Shift+Left across the piece's edge, cut", long_value,
     [](QLineEdit& l, line_window& w) {
         w.select_value(middle, middle);
         keys(l, Qt::Key_Left, 5000, Qt::ShiftModifier);
         keys(l, QKeySequence::Cut);
     },
     long_value.left(middle - 5000) + long_value.mid(middle), long_value.mid(middle - 5000, 5000)},
    {"select-all and copy", long_value,
     [](QLineEdit& l, line_window&) {
         keys(l, QKeySequence::SelectAll);
         keys(l, QKeySequence::Copy);
     },
     long_value, long_value},
    {"select-all and cut", long_value,
     [](QLineEdit& l, line_window&) {
         keys(l, QKeySequence::SelectAll);
         keys(l, QKeySequence::Cut);
     },
     QString(), long_value},
    {"pasted over a selection past the piece", long_value,
     [](QLineEdit& l, line_window& w) {
         // Set inside the case because the test clears the clipboard just before calling it. The
         // paste replaces 249,000 units with 5, leaving 51,005.
         QApplication::clipboard()->setText("PASTE");
         w.select_value(1000, 250'000);
         keys(l, QKeySequence::Paste);
     },
     long_value.left(1000) + "PASTE" + long_value.mid(250'000), "PASTE"},
    {"1 MB pasted into a short value", "abc",
     [](QLineEdit& l, line_window& w) {
         QApplication::clipboard()->setText(numbered(1 << 20));
         w.select_value(1, 1);
         keys(l, QKeySequence::Paste);
     },
     "a" + numbered(1 << 20) + "bc", numbered(1 << 20)},
    {"typed, then the field's own undo", long_value,
     [](QLineEdit& l, line_window&) {
         keys(l, Qt::Key_End);
         QTest::keyClicks(&l, "xyz");
         // One undo must take back all three typed characters, since the expected value is
         // long_value itself.
         keys(l, QKeySequence::Undo);
     },
     long_value, {}},
    {"typed, undone, redone", long_value,
     [](QLineEdit& l, line_window&) {
         keys(l, Qt::Key_End);
         QTest::keyClicks(&l, "xyz");
         keys(l, QKeySequence::Undo);
         keys(l, QKeySequence::Redo);
     },
     long_value + "xyz", {}},
    {"cut down to a short value", long_value,
     [](QLineEdit& l, line_window& w) {
         // Leaves ten units, "0000000 00", so the field has to go from showing a piece back to
         // showing its whole value.
         w.select_value(10, long_value.size());
         keys(l, QKeySequence::Cut);
     },
     long_value.left(10), long_value.mid(10)},
    {"set by the line edit's own setText", long_value, [](QLineEdit& l, line_window&) { l.setText("zz"); }, "zz", {}},
    {"select-all and copy from the field's menu", long_value,
     [](QLineEdit& l, line_window&) {
         menu_entry(l, "Select All");
         menu_entry(l, "&Copy");
     },
     long_value, long_value},
    {"cut from the field's menu past the piece", long_value,
     [](QLineEdit& l, line_window& w) {
         // The menu's entries have to act on all 6,000 selected units of the value, as the keys
         // do.
         w.select_value(middle - 6000, middle);
         menu_entry(l, "Cu&t");
     },
     long_value.left(middle - 6000) + long_value.mid(middle), long_value.mid(middle - 6000, 6000)},
    {"deleted from the field's menu past the piece", long_value,
     [](QLineEdit& l, line_window& w) {
         w.select_value(middle + 6000, middle);
         menu_entry(l, "Delete");
     },
     long_value.left(middle) + long_value.mid(middle + 6000), {}},
    {"a triple click, then typed over", long_value,
     [](QLineEdit& l, line_window&) {
         const QPoint at(20, l.height() / 2);
         QTest::mouseDClick(&l, Qt::LeftButton, Qt::NoModifier, at);
         // A click straight after a double click makes a triple click, which selects everything in
         // a line edit. It has to come within the double-click interval, so nothing may wait
         // between the two. The T then replaces all 300,000 units.
         QTest::mouseClick(&l, Qt::LeftButton, Qt::NoModifier, at);
         QCoreApplication::processEvents();
         QTest::keyClicks(&l, "T");
     },
     "T", {}},
    {"a click on the cursor, then Shift+End", long_value,
     [](QLineEdit& l, line_window& w) {
         w.select_value(middle, middle);
         // Where a click leaves the cursor where it is, once painted (and scrolled to the cursor).
         l.repaint();
         // Scans from the left edge for a point that maps to the present cursor position. Both
         // positions count within the text shown, not within the whole value, so they can be
         // compared directly.
         int x = 0;
         while (x < l.width() && l.cursorPositionAt(QPoint(x, l.height() / 2)) != l.cursorPosition()) ++x;
         QVERIFY(x < l.width());
         // The cursor does not move, so the line edit sends no cursorPositionChanged for this
         // click. Shift+End must still select from here to the end of the whole value.
         QTest::mouseClick(&l, Qt::LeftButton, Qt::NoModifier, QPoint(x, l.height() / 2));
         keys(l, Qt::Key_End, 1, Qt::ShiftModifier);
         keys(l, QKeySequence::Cut);
     },
     long_value.left(middle), long_value.mid(middle)},
    {"a short value typed into", "abc", [](QLineEdit& l, line_window&) { keys(l, Qt::Key_End), QTest::keyClicks(&l, "de"); },
     "abcde", {}},
    {"a short value, select-all and cut", "abc",
     [](QLineEdit& l, line_window&) {
         keys(l, QKeySequence::SelectAll);
         keys(l, QKeySequence::Cut);
     },
     QString(), "abc"},
};

} // namespace

// The first test drives a bare line edit with a line_window on it and checks both the value and
// the piece shown. The other two go through the main window, where the same edits also have to
// reach the model, the undo history, the saved draft and the document.
class test_line_window : public QObject {
    Q_OBJECT

private slots:
    void edits_reach_the_whole_value_data() {
        QTest::addColumn<int>("index");
        // Only the index goes into the row, because a column's type must be known to Qt's
        // meta-type system and edit_case is not registered there.
        for (int i = 0; i < int(std::size(edit_cases)); ++i) QTest::newRow(edit_cases[i].name) << i;
    }
    void edits_reach_the_whole_value() {
        QFETCH(int, index);
        const edit_case& tried = edit_cases[index];
        QLineEdit line;
        // A line edit takes 32,767 units by default, far fewer than these values, so the limit is
        // lifted before any value is set.
        line.setMaxLength(std::numeric_limits<int>::max());
        auto* window = new line_window(&line);
        line.resize(400, line.sizeHint().height());
        line.show();
        QVERIFY(QTest::qWaitForWindowExposed(&line));
        set_line_value(&line, tried.start);
        QCoreApplication::processEvents();
        // Otherwise a copy that does nothing could pass on text left by an earlier row.
        QApplication::clipboard()->clear();
        tried.edit(line, *window);
        QCoreApplication::processEvents();
        QCOMPARE(line_value(&line).size(), tried.value.size());
        // Compared with == so that a failure doesn't print hundreds of thousands of characters;
        // the size check before it gives a readable first hint.
        QVERIFY(line_value(&line) == tried.value);
        if (!tried.clipboard.isNull()) QVERIFY(QApplication::clipboard()->text() == tried.clipboard);
        // A long value is shown a piece at a time, a short one whole, as a line edit shows it.
        QCOMPARE(window->windowed(), tried.value.size() > line_window::large_value_units / 2 &&
                                         (window->windowed() || tried.value.size() > line_window::large_value_units));
        QVERIFY(line.text().size() <= 2 * line_window::window_units || !window->windowed());
        // Ties the piece to its offset: the text shown must be the value's own text from
        // window_start() on.
        QVERIFY(line.text() == tried.value.mid(window->window_start(), line.text().size()));
        if (!window->windowed()) QVERIFY(line.text() == tried.value);
    }

    // A long name edited in the form, through the keys, the clipboard and
    // the form's undo, reaches the saved draft and the document whole.
    void long_name_saved_and_generated_data() {
        // The number picks the branch of the switch in the test; 0 has no branch and leaves just
        // the first paste.
        QTest::addColumn<int>("steps");
        QTest::addColumn<QString>("expected");
        const QString pasted = numbered(1 << 20);
        QTest::newRow("pasted") << 0 << pasted;
        QTest::newRow("typed at both ends and in the middle") << 1 << "<" + QString(pasted).insert(middle, "|") + ">";
        QTest::newRow("select-all, copy, pasted at the end") << 2 << pasted + pasted;
        QTest::newRow("a part cut") << 3 << pasted.left(middle);
        // Typing straight after the paste goes on in the paste's step.
        QTest::newRow("typing undone by the form") << 4 << QString();
        QTest::newRow("typing undone and redone") << 5 << pasted + "!";
        QTest::newRow("typing undone by the field's Ctrl+Z") << 6 << pasted;
        QTest::newRow("Ctrl+Z twice: the field's typing, then the form's step") << 7 << QString();
        QTest::newRow("Ctrl+Z, then Ctrl+Shift+Z") << 8 << pasted + "!";
        QTest::newRow("pasted over a selection past the piece") << 9 << pasted.left(1000) + "over" + pasted.mid(600'000);
    }
    void long_name_saved_and_generated() {
        QFETCH(int, steps);
        QFETCH(QString, expected);
        // Declared before the window and so destroyed after it. When a failed check returns early,
        // the folder still exists while the window is torn down.
        std::unique_ptr<QTemporaryDir> dir;
        std::unique_ptr<TavimorMainW> window;
        QVERIFY(open_window_in_temp_folder(dir, window));
        const tavimor::record_parse_result minimal = tavimor::parse_record_json(
            file_bytes(QStringLiteral(TAVIMOR_SOURCE_DIR "/examples/minimal.json")).toStdString());
        QVERIFY(minimal);
        const QString draft = dir->filePath("draft.json");
        // The draft starts with an empty name, so the first paste makes up the whole value. An
        // empty description means that saving met no error.
        QCOMPARE(save_draft_file(draft, form_records::with(minimal.record, {{"name", ""}})).description(), QString());
        QVERIFY(window->open_path(draft));
        auto* name = named<QLineEdit>(*window, "name");
        line_window* shown = line_window::of(name);
        QVERIFY(shown != nullptr);
        // The field's page must be shown before the field can take the keyboard.
        QVERIFY(show_tab(*window, tab_of(*named<QTabWidget>(*window, "tabWidget"), name)));
        name->setFocus();
        QApplication::clipboard()->setText(numbered(1 << 20));
        keys(*name, QKeySequence::Paste);
        window->model().flush();
        switch (steps) {
        case 1:
            keys(*name, Qt::Key_Home);
            QTest::keyClicks(name, "<");
            keys(*name, Qt::Key_End);
            QTest::keyClicks(name, ">");
            // The "<" typed at the start has moved everything by one, so the middle of the pasted
            // text is now at middle + 1.
            shown->select_value(middle + 1, middle + 1);
            QTest::keyClicks(name, "|");
            break;
        case 2:
            keys(*name, QKeySequence::SelectAll);
            keys(*name, QKeySequence::Copy);
            keys(*name, Qt::Key_End);
            keys(*name, QKeySequence::Paste);
            break;
        case 3:
            // Selects backwards from the end to the middle. The cut removes units 150,000 to
            // 1,048,575.
            shown->select_value(line_value(name).size(), middle);
            keys(*name, QKeySequence::Cut);
            break;
        case 4:
        case 5:
            keys(*name, Qt::Key_End);
            QTest::keyClicks(name, "!");
            window->model().flush();
            // One undo of the form takes back the "!" and the paste together, which leaves an
            // empty name; the redo in step 5 brings both back.
            window->history().undo();
            if (steps == 5) window->history().redo();
            break;
        case 6:
        case 7:
        case 8:
            keys(*name, Qt::Key_End);
            QTest::keyClicks(name, "!");
            keys(*name, QKeySequence::Undo);
            // The first undo took only the "!", the field's own typing. The second finds no more
            // typing to take back and must reach the form's step, which empties the name.
            if (steps == 7) keys(*name, QKeySequence::Undo);
            // The keys are spelled out because the platform's first binding for Redo can be
            // another one, such as Ctrl+Y on Windows.
            if (steps == 8) QTest::keyClick(name, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case 9:
            QApplication::clipboard()->setText("over");
            // Selects backwards over 599,000 units, which the 4 units of "over" replace.
            shown->select_value(600'000, 1000);
            keys(*name, QKeySequence::Paste);
            break;
        default: break;
        }
        // Hands the last edits to the model before the value, the draft and the document are
        // compared.
        window->model().flush();
        QVERIFY(line_value(name) == expected);
        QVERIFY(window->save_draft());
        // The draft must keep the name exactly, with the space it may end in: 1,048,576 and
        // 150,000 are multiples of 8, so the pasted text and its cut-down form both end in one.
        // Only the document is compared with the trimmed name.
        const tavimor::InstrumentRecord record = form_records::with(minimal.record, {{"name", expected}});
        const QByteArray saved = file_bytes(draft);
        QCOMPARE(saved.size(), int(draft_json(record).size()));
        QVERIFY(saved.toStdString() == draft_json(record));
        // The document holds the name stripped.
        const tavimor::fill_result filled = tavimor::xml_parse_and_fill_checked(
            tavimor::instrument_template, form_records::with(minimal.record, {{"name", expected.trimmed()}}));
        QVERIFY(filled);
        // The facts' document must equal one filled directly from the expected record, so the form
        // may not add or lose anything on the way.
        QVERIFY(window->model().facts()->document().document == filled.document);
        close_window_in_temp_folder(dir, window);
    }

    // A long paste into a gray Other field, by the key or the field's menu,
    // chooses "Other..." in its list, as a short one does, and the record
    // holds it whole.
    void long_paste_into_an_other_field_data() {
        QTest::addColumn<bool>("from_menu");
        QTest::addColumn<int>("length");
        // One length is an ordinary short value and the other a megabyte, so both ways of pasting
        // are tried at both sizes.
        for (const int length : {40, 1 << 20}) {
            QTest::newRow(qPrintable(QString("Ctrl+V, %1").arg(length))) << false << length;
            QTest::newRow(qPrintable(QString("the field's menu, %1").arg(length))) << true << length;
        }
    }
    void long_paste_into_an_other_field() {
        QFETCH(bool, from_menu);
        QFETCH(int, length);
        TavimorMainW window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const bound_field& type = window.model().binding().field(&tavimor::InstrumentRecord::instrument_type);
        QVERIFY(type.other != nullptr);
        // Without this the check after the paste would prove nothing, as the list could have stood
        // on its Other entry all along.
        QVERIFY(type.list->currentIndex() != type.other_index);
        const QString pasted = numbered(length);
        QApplication::clipboard()->setText(pasted);
        type.other->setFocus();
        if (from_menu) menu_entry(*type.other, "&Paste");
        else keys(*type.other, QKeySequence::Paste);
        window.model().flush();
        QCOMPARE(type.list->currentIndex(), type.other_index);
        QVERIFY(line_value(type.other) == pasted);
        // Both lengths are multiples of 8, so the pasted text ends in a space, and the record has
        // to keep that too.
        QVERIFY(window.snapshot().record.instrument_type == pasted.toStdString());
    }
};

TAVIMOR_GUI_TEST_MAIN(test_line_window)
#include "test_line_window.moc"
