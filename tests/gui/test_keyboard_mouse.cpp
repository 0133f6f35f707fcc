// SPDX-License-Identifier: MIT
// The built window under the keyboard and the mouse: the Tab path through
// each page (text boxes and Other fields included), and the Other field's
// caret and selection under the mouse.
#include <QComboBox>
#include <QImage>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <memory>

#include "form_window.h"
#include "instrument_GUI/line_edit_clickable.h"
#include "instrument_GUI/main_window.h"
#include "own_home.h"

namespace {

// The whole focus chain: the form's order with each Other field right after its list.
const QStringList focus_chain = {
    "tabWidget", "name", "instrument_type", "instrument_type_other", "technique", "technique_name", "comments",
    "lab_current_acronym", "lab_current_comment", "lab_previous_1_acronym", "lab_previous_1_comment",
    "lab_previous_2_acronym", "lab_previous_2_comment", "microscopy_imaging", "optical_accessory",
    "optical_accessory_other", "source", "source_other", "source_wavelength", "source_wavelength_other",
    "source_power", "spectral_analyzer_1", "spectral_analyzer_1_other", "spectral_analyzer_2",
    "spectral_analyzer_2_other", "spectral_analyzer_3", "spectral_analyzer_3_other", "spectral_analyzer_4",
    "spectral_analyzer_4_other", "detector_1", "detector_1_other", "detector_2", "detector_2_other", "detector_3",
    "detector_3_other", "documentation_name_1", "documentation_file_1", "documentation_name_2",
    "documentation_file_2", "documentation_name_3", "documentation_file_3", "pub_name_1", "pub_year_1",
    "pub_name_2", "pub_year_2", "pub_name_3", "pub_year_3", "link_name_1", "link_url_1", "link_name_2",
    "link_url_2", "link_name_3", "link_url_3", "fill_btn"};

} // namespace

// QTest runs init before and cleanup after each data row, so no row sees text, focus or list
// choices left by another. The tests reach the widgets by object name through field(), prepare the
// source's Other field with source_other_showing(), and turn character positions into mouse points
// with caret_point().
class test_keyboard_mouse : public QObject {
    Q_OBJECT

    std::unique_ptr<TavimorMainW> window;

    // Dereferences window, so it may be called only between init and cleanup. The default T is
    // enough for callers that only set the focus or walk the focus chain; anything class-specific,
    // such as a combo box's index, has to name its type.
    template <class T = QWidget>
    T* field(const QString& name) {
        return named<T>(*window, name);
    }

    // The source's Other field, showing `text`, with the keyboard elsewhere on its page.
    QLineEditClickable* source_other_showing(const QString& text, bool active) {
        // The list is set before the text because setCurrentIndex runs directly connected handlers
        // before it returns. Whatever they do to the Other field is over when setText puts in the
        // starting value.
        if (active) field<QComboBox>(QStringLiteral("source"))->setCurrentIndex(20);
        window->source_other->setText(text);
        // With the keyboard parked on a neighbour, a later hasFocus() check on the Other field can
        // only be met by the mouse action under test. The page must already be shown, which both
        // callers see to with show_tab.
        field(QStringLiteral("source_power"))->setFocus();
        return window->source_other;
    }

    // Object name of the widget with the keyboard; the tab bar counts as its tab widget.
    QString focus_name() {
        QWidget* now = QApplication::focusWidget();
        // No widget has the focus when the application's window is not active. A readable name in
        // the list then makes the path comparison fail with a clear message, where calling
        // objectName() on null would crash.
        if (now == nullptr) return QStringLiteral("(none)");
        // A QTabWidget hands its focus to its tab bar, so focusWidget() returns the bar and never
        // the tab widget itself. Without this case the paths could not end in "tabWidget".
        if (now == field<QTabWidget>(QStringLiteral("tabWidget"))->tabBar()) return QStringLiteral("tabWidget");
        return now->objectName();
    }

    // Where the caret stands in `field` when it is just before character `position`.
    static QPoint caret_point(QLineEdit* field, int position) {
        // The cursor is moved, its rectangle read and the cursor put back, so the click that
        // follows has to move the caret itself. setCursorPosition also drops a selection, so all
        // points must be worked out before the mouse is pressed.
        const int keep = field->cursorPosition();
        field->setCursorPosition(position);
        const QPoint at(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), field->height() / 2);
        field->setCursorPosition(keep);
        return at;
    }

private slots:
    void init() {
        window = std::make_unique<TavimorMainW>();
        window->show();
        // Focus and grabbed images mean little before the window is on screen. A failure here
        // makes QTest skip the test function for that row.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    // The keyboard starts on the tab bar, and its frame shows there from
    // the start: the bar is drawn otherwise than once the keyboard left it.
    void starting_focus_shows_its_frame() {
        // QApplication::focusWidget() is null while no window of the application is active, so
        // activation comes before the focus check.
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTabBar* bar = field<QTabWidget>(QStringLiteral("tabWidget"))->tabBar();
        // The cast is needed because QTRY_COMPARE wants both sides to have the same type.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(bar));
        QStyleOption option;
        // initFrom fills the option as a style would receive it: State_HasFocus comes from the
        // widget, State_KeyboardFocusChange from an attribute of its window. Many styles draw the
        // focus frame only when both are set, hence the two checks.
        option.initFrom(bar);
        QVERIFY(option.state & QStyle::State_HasFocus);
        QVERIFY(option.state & QStyle::State_KeyboardFocusChange);
        // This picture must be taken before the focus moves. The same tab stays current, so the
        // later picture of the bar is expected to differ by the focus frame.
        const QImage framed = bar->grab().toImage();
        field(QStringLiteral("name"))->setFocus();
        QTRY_VERIFY(!bar->hasFocus());
        QVERIFY(framed != bar->grab().toImage());
    }

    void focus_chain_holds_the_other_fields() {
        // nextInFocusChain() runs in a circle and takes in widgets of hidden pages as well, so one
        // walk from the tab widget back to itself covers the whole form.
        QStringList met;
        QWidget* widget = field(QStringLiteral("tabWidget"));
        do {
            // The chain also holds inner widgets, such as the tab bar, that are not in
            // focus_chain; they are passed over, and a repeated name counts once. A new form field
            // is therefore ignored here until its name is added to focus_chain, while a missing or
            // misplaced one makes the comparison fail.
            if (focus_chain.contains(widget->objectName()) && !met.contains(widget->objectName()))
                met << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != field(QStringLiteral("tabWidget")));
        QCOMPARE(met, focus_chain);
    }

    // From the tab bar, Tab (or Shift+Tab) visits the page's fields, then the
    // Generate button, then the tab bar again; text boxes pass the key on.
    void tab_path_data() {
        // Pages count from 0 while the row names count from 1, so "7 Publications" is page 6. The
        // starting tab bar is left out of a path and its return is the last entry: the 8 names of
        // the first row take 8 key presses, one full round.
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QStringList>("path");
        QTest::newRow("1 Description") << 0 << false
            << QStringList{"name", "instrument_type", "instrument_type_other", "technique", "technique_name",
                           "comments", "fill_btn", "tabWidget"};
        QTest::newRow("1 Description backwards") << 0 << true
            << QStringList{"fill_btn", "comments", "technique_name", "technique", "instrument_type_other",
                           "instrument_type", "name", "tabWidget"};
        QTest::newRow("2 Location") << 1 << false
            << QStringList{"lab_current_acronym", "lab_current_comment", "lab_previous_1_acronym",
                           "lab_previous_1_comment", "lab_previous_2_acronym", "lab_previous_2_comment",
                           "fill_btn", "tabWidget"};
        QTest::newRow("2 Location backwards") << 1 << true
            << QStringList{"fill_btn", "lab_previous_2_comment", "lab_previous_2_acronym",
                           "lab_previous_1_comment", "lab_previous_1_acronym", "lab_current_comment",
                           "lab_current_acronym", "tabWidget"};
        QTest::newRow("3 Technical description") << 2 << false
            << QStringList{"microscopy_imaging", "optical_accessory", "optical_accessory_other", "source",
                           "source_other", "source_wavelength", "source_wavelength_other", "source_power",
                           "fill_btn", "tabWidget"};
        QTest::newRow("4 Analyzers backwards") << 3 << true
            << QStringList{"fill_btn", "spectral_analyzer_4_other", "spectral_analyzer_4",
                           "spectral_analyzer_3_other", "spectral_analyzer_3", "spectral_analyzer_2_other",
                           "spectral_analyzer_2", "spectral_analyzer_1_other", "spectral_analyzer_1", "tabWidget"};
        QTest::newRow("5 Detectors") << 4 << false
            << QStringList{"detector_1", "detector_1_other", "detector_2", "detector_2_other", "detector_3",
                           "detector_3_other", "fill_btn", "tabWidget"};
        QTest::newRow("7 Publications") << 6 << false
            << QStringList{"pub_name_1", "pub_year_1", "pub_name_2", "pub_year_2", "pub_name_3", "pub_year_3",
                           "fill_btn", "tabWidget"};
    }
    void tab_path() {
        QFETCH(int, page);
        QFETCH(bool, backwards);
        QFETCH(QStringList, path);
        QVERIFY(show_tab(*window, page));
        // The focus passes on to the tab bar, so the first key press already leads to the first
        // entry of the path.
        field(QStringLiteral("tabWidget"))->setFocus(Qt::TabFocusReason);
        QStringList met;
        for (int step = 0; step < path.size(); ++step) {
            // Each key goes to whichever widget has the keyboard at that moment, so every stop
            // must pass it on by itself. Qt treats Tab with Shift as a step backwards, so no
            // separate Backtab key is needed.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                            backwards ? Qt::ShiftModifier : Qt::NoModifier);
            met << focus_name();
        }
        QCOMPARE(met, path);
        // A text box that kept the key would hold a tab character. The search covers the boxes of
        // all pages, not just the one shown.
        for (QTextEdit* box : window->findChildren<QTextEdit*>()) QVERIFY(box->toPlainText().isEmpty());
    }

    // A click puts the caret where it lands, on a gray field (which the click
    // makes active) as on an active one, and typing goes in there.
    void caret_after_click_data() {
        // A position counts the characters before the caret. In "my FTIR", 3 lies just before the
        // F, so an X gives "my XFTIR"; 5 lies after "my FT" and gives "my FTXIR"; 7 is the end of
        // the text.
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("typed");
        QTest::newRow("gray field, before FTIR") << false << "my FTIR" << 3 << "my XFTIR";
        QTest::newRow("gray field, at the start") << false << "my FTIR" << 0 << "Xmy FTIR";
        QTest::newRow("gray empty field") << false << "" << 0 << "X";
        QTest::newRow("active field, inside a word") << true << "my FTIR" << 5 << "my FTXIR";
        QTest::newRow("active field, at the end") << true << "my FTIR" << 7 << "my FTIRX";
    }
    void caret_after_click() {
        QFETCH(bool, active);
        QFETCH(QString, text);
        QFETCH(int, position);
        QFETCH(QString, typed);
        QVERIFY(show_tab(*window, 2));
        QLineEditClickable* other = source_other_showing(text, active);
        auto* source = field<QComboBox>(QStringLiteral("source"));
        // setText leaves the cursor at the end, and caret_point puts it back there, so for
        // positions 0, 3 and 5 in "my FTIR" the click itself has to move it.
        QTest::mouseClick(other, Qt::LeftButton, {}, caret_point(other, position));
        QTRY_COMPARE(source->currentIndex(), source->count() - 1);
        QTRY_VERIFY(other->hasFocus());
        // The caret is read only after the timers a click may start have run, so a late change of
        // the caret or selection would show in the checks below.
        QVERIFY(wait_past_click_timers());
        QCOMPARE(other->cursorPosition(), position);
        // Typing replaces selected text, so this also shows that the click left nothing selected:
        // with all of "my FTIR" selected the result would be just "X".
        QTest::keyClicks(other, QStringLiteral("X"));
        QCOMPARE(other->text(), typed);
    }

    // Dragging selects as in any line edit, and a double click selects the
    // word under the pointer; the selection survives the switch to "Other...".
    void selection_by_mouse_data() {
        // A drag runs between two caret positions and selects the characters between them: 7 back
        // to 3 in "my FTIR" gives "FTIR". The double click uses only `from`; 5 lies inside "FTIR",
        // so that word is expected.
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("double_click");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("selected");
        QTest::newRow("drag on a gray field") << false << false << 0 << 2 << "my";
        QTest::newRow("drag backwards on an active field") << true << false << 7 << 3 << "FTIR";
        QTest::newRow("double click on a gray field") << false << true << 5 << 5 << "FTIR";
    }
    void selection_by_mouse() {
        QFETCH(bool, active);
        QFETCH(bool, double_click);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, selected);
        QVERIFY(show_tab(*window, 2));
        QLineEditClickable* other = source_other_showing(QStringLiteral("my FTIR"), active);
        auto* source = field<QComboBox>(QStringLiteral("source"));
        const QPoint start = caret_point(other, from);
        if (double_click) {
            // As the window system sends it: press, release, double click, release.
            QTest::mouseClick(other, Qt::LeftButton, {}, start);
            QMouseEvent second(QEvent::MouseButtonDblClick, start, other->mapToGlobal(start), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(other, &second);
            QTest::mouseRelease(other, Qt::LeftButton, {}, start);
        } else {
            // Worked out before the press, since caret_point moves the cursor and would destroy a
            // selection in progress.
            const QPoint end = caret_point(other, to);
            QTest::mousePress(other, Qt::LeftButton, {}, start);
            // A line edit extends its selection on a move only while the left button is reported
            // as held. The event is built by hand because QTest::mouseMove has no argument for
            // held buttons.
            QMouseEvent drag(QEvent::MouseMove, end, other->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(other, &drag);
            QTest::mouseRelease(other, Qt::LeftButton, {}, end);
        }
        QTRY_COMPARE(source->currentIndex(), source->count() - 1);
        QTRY_VERIFY(other->hasFocus());
        // Read only after the click timers have run, so a selection that is cleared late counts as
        // lost.
        QVERIFY(wait_past_click_timers());
        QCOMPARE(other->selectedText(), selected);
    }
};

TAVIMOR_GUI_TEST_MAIN(test_keyboard_mouse)
#include "test_keyboard_mouse.moc"
