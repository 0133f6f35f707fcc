// SPDX-License-Identifier: MIT
// The choice lists, colour roles and Other fields of the built window: what
// each list holds, how each field is painted at start, and how every Other
// field and the source power follow their lists.
#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyleOptionSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTranslator>

#include <memory>

#include "form_window.h"
#include "instrument_GUI/choice_lists.h"
#include "instrument_GUI/control_styles.h"
#include "instrument_GUI/line_edit_clickable.h"
#include "instrument_GUI/main_window.h"
#include "own_home.h"
#include "translation_marker.h"

namespace {

// Built from its code point, so the text does not depend on how the source file is encoded. U+00B5
// is the micro sign; the look-alike Greek mu, U+03BC, would compare as a different character.
const QString micro = QString(QChar(0x00B5));

// What the user should find in each list.
struct list_expectation {
    // Object name of the combo box. It also names the data row, and with "_other" appended it is
    // the object name of the matching Other field.
    const char* list;
    // Counts every entry, the placeholder at index 0 and "Other..." included.
    int count;
    const char* placeholder;
    // Index of "Other...", or -1 for a list without that entry. -1 is also what findText() returns
    // for a missing text, so list_entries() can compare the two directly.
    int other_index;
    // One position whose text is checked exactly, which catches entries inserted, dropped or
    // reordered ahead of it even when the count still fits.
    int sample_index;
    QString sample_entry;
};

// Entries are counted from 0, so a list of 26 with "Other..." at the end has it at 25. Adding an
// entry to a list moves its count, its other_index and perhaps its sample_index, and the technique
// indexes in source_power_data() rely on the same order.
const list_expectation lists[] = {
    {"instrument_type", 26, "-- select a type --", 25, 7, micro + "SPOC spectrometer"},
    {"technique", 21, "-- select a technique --", -1, 14, "Raman scattering"},
    {"microscopy_imaging", 7, "-- select a microscopy imaging type --", -1, 6, "micro-imaging"},
    {"optical_accessory", 18, "-- select an optical_accessory --", 17, 6, "diffuse reflectance (DRIFTS)"},
    {"source", 21, "-- select a source --", 20, 9, "Ar+/Kr+ laser"},
    {"source_wavelength", 23, "-- select the source wavelength --", 22, 14, "6050-6900 cm-1"},
    {"spectral_analyzer_1", 27, "-- select a spectral analyzer --", 26, 5, "Mylar 20" + micro + "m beamsplitter"},
    {"spectral_analyzer_2", 27, "-- select a spectral analyzer --", 26, 15, "Ge AOTF 1.5-3 " + micro + "m"},
    {"spectral_analyzer_3", 27, "-- select a spectral analyzer --", 26, 22, "crystal analyser Si [111]"},
    {"spectral_analyzer_4", 27, "-- select a spectral analyzer --", 26, 25, "no"},
    {"detector_1", 20, "-- select a detector --", 19, 4, "InSb (liq. N2 cooled)"},
    {"detector_2", 20, "-- select a detector --", 19, 17, "LSO:Tb scintillator"},
    {"detector_3", 20, "-- select a detector --", 19, 18, "no"},
};

// Colour role of every field at start, grouped by role and class.
struct role_group {
    const char* role;
    const char* selector;
    // Object names separated by single spaces. Where a group runs over several literals, each
    // piece but the last must end in a space, because the compiler joins them directly and two
    // names would otherwise fuse into one.
    const char* fields;
};

// Each name becomes one data row of roles_at_start(). The groups hold 5 red, 5 yellow, 31 green
// and 11 gray names, 52 in all, and roles_at_start_data() checks that sum.
const role_group start_roles[] = {
    {"red", "QLineEdit", "name lab_current_acronym"},
    {"red", "QComboBox", "instrument_type technique"},
    {"red", "QTextEdit", "technique_name"},
    {"yellow", "QComboBox", "microscopy_imaging source source_wavelength spectral_analyzer_1 detector_1"},
    {"green", "QComboBox", "optical_accessory spectral_analyzer_2 spectral_analyzer_3 spectral_analyzer_4 "
                           "detector_2 detector_3"},
    {"green", "QTextEdit", "comments lab_current_comment lab_previous_1_comment lab_previous_2_comment"},
    {"green", "QLineEdit", "lab_previous_1_acronym lab_previous_2_acronym source_power "
                           "documentation_name_1 documentation_file_1 documentation_name_2 documentation_file_2 "
                           "documentation_name_3 documentation_file_3 pub_name_1 pub_name_2 pub_name_3 "
                           "link_name_1 link_url_1 link_name_2 link_url_2 link_name_3 link_url_3"},
    {"green", "QSpinBox", "pub_year_1 pub_year_2 pub_year_3"},
    {"gray", "QLineEdit", "instrument_type_other optical_accessory_other source_other source_wavelength_other "
                          "spectral_analyzer_1_other spectral_analyzer_2_other spectral_analyzer_3_other "
                          "spectral_analyzer_4_other detector_1_other detector_2_other detector_3_other"},
};

// The eleven Other fields: where they sit and how they colour when active.
struct other_expectation {
    const char* list;
    // Pointer to the window's own member, so the tests reach the field without a lookup by name.
    // other_field_at_start() checks that the object behind it carries the expected name.
    QLineEditClickable* TavimorMainW::*member;
    const char* page;
    const char* grid;
    const char* placeholder;
    // The role of the field once its list stands on "Other...". It equals the role its list has in
    // start_roles: detector_1 is yellow there and detector_2 green, and their Other fields follow.
    const char* active_role;
};

const char* const analyzer_hint = "write your spectral analyzer here if it is not listed on the left";
const char* const detector_hint = "write your detector here if it is not listed on the left";

// Rows are passed to the tests by index into this table, so a new Other field needs only a new row
// here to be run through every test that uses add_other_rows().
const other_expectation others[] = {
    {"instrument_type", &TavimorMainW::instrument_type_other, "tab", "gridLayout_13",
     "write your instrument type here if it is not listed on the left", "red"},
    {"optical_accessory", &TavimorMainW::optical_accessory_other, "tab_3", "gridLayout_14",
     "write your optical accessory here if it is not listed on the left", "green"},
    {"source", &TavimorMainW::source_other, "tab_3", "gridLayout_15",
     "write your source here if it is not listed on the left", "yellow"},
    {"source_wavelength", &TavimorMainW::source_wavelength_other, "tab_3", "gridLayout_16",
     "write your source wavelength here if it is not listed on the left", "yellow"},
    {"spectral_analyzer_1", &TavimorMainW::spectral_analyzer_1_other, "tab_7", "gridLayout_17", analyzer_hint, "yellow"},
    {"spectral_analyzer_2", &TavimorMainW::spectral_analyzer_2_other, "tab_7", "gridLayout_18", analyzer_hint, "green"},
    {"spectral_analyzer_3", &TavimorMainW::spectral_analyzer_3_other, "tab_7", "gridLayout_19", analyzer_hint, "green"},
    {"spectral_analyzer_4", &TavimorMainW::spectral_analyzer_4_other, "tab_7", "gridLayout_20", analyzer_hint, "green"},
    {"detector_1", &TavimorMainW::detector_1_other, "tab_8", "gridLayout_21", detector_hint, "yellow"},
    {"detector_2", &TavimorMainW::detector_2_other, "tab_8", "gridLayout_22", detector_hint, "green"},
    {"detector_3", &TavimorMainW::detector_3_other, "tab_8", "gridLayout_23", detector_hint, "green"},
};

// The whole sheet expected of a line edit. Comparisons with it are exact string matches, so a gray
// field must carry precisely this text and nothing appended.
QString line_style(const char* role) { return field_colors(field_kind::line_edit, role); }

// A field's whole style sheet: its colours, and for a list or spin box the
// addition that keeps its popup or arrows readable.
QString field_style(const QString& selector, const QString& role) {
    // Stays empty for line edits and text edits, whose sheet is the colours alone.
    QString addition;
    if (selector == QLatin1String("QComboBox")) addition = QLatin1String(list_popup_style);
    if (selector == QLatin1String("QSpinBox")) addition = QLatin1String(spin_box_arrows_style);
    // Turns the class name back into its field_kind by trying the four kinds until kind_class()
    // gives the same name. The colours come first and the addition after them, and the order
    // matters because the sheets are compared as strings.
    for (field_kind kind : {field_kind::line_edit, field_kind::text_edit, field_kind::combo_box, field_kind::spin_box})
        if (selector == QLatin1String(kind_class(kind))) return field_colors(kind, qPrintable(role)) + addition;
    // Reached only when the selector names none of the four kinds.
    return QString();
}

} // namespace

// Tests of the choice lists and what depends on them. Qt Test calls init() before and cleanup()
// after every data row, so each row starts from a newly built window and no choice or typed text
// carries over to the next.
class test_choice_lists : public QObject {
    Q_OBJECT

    std::unique_ptr<TavimorMainW> window;

    // Searches the window's whole object tree and returns null when no child has both this name
    // and this type. The caller owns nothing: the window deletes its children.
    template <class T>
    T* field(const QString& name) {
        return window->findChild<T*>(name);
    }

    // Only the index travels through the data table, so other_expectation need not be registered
    // as a meta type. The row named "source", for example, carries 2, and the test reads
    // others[2].
    void add_other_rows() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(others)); ++i) QTest::newRow(others[i].list) << i;
    }

    // Shows the tab that holds `widget` and makes the window active, so focus is real.
    void show_tab_of(const QWidget* widget) {
        // A failing QVERIFY returns from this helper only. The test is marked as failed, but the
        // calling function still runs its next line.
        QVERIFY(show_tab(*window, tab_of(*field<QTabWidget>(QStringLiteral("tabWidget")), widget)));
    }
    void show_other(const other_expectation& other) { show_tab_of(field<QWidget>(QLatin1String(other.page))); }

private slots:
    void init() {
        // The window has to be shown and exposed before a test can give focus to its fields or
        // open a popup.
        window = std::make_unique<TavimorMainW>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    // Does nothing when the test has already reset the pointer itself, as
    // texts_go_through_the_form_context() does.
    void cleanup() { window.reset(); }

    void style_color_add_data() {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("style");
        // The end shared by all expected sheets. In the rows below, the adjacent literals are
        // joined first, then "+" appends this tail, and only then does "<<" store the result.
        const QString tail = QStringLiteral("; padding: 5px; font-size: 16px}");
        QTest::newRow("red") << "QLineEdit" << "red"
                             << "QLineEdit{border-width: 2px; border-style: solid; border-color: rgb(251,157,111); "
                                "background-color: rgb(255,250,245)" + tail;
        QTest::newRow("yellow") << "QComboBox" << "yellow"
                                << "QComboBox{border-width: 2px; border-style: solid; border-color: rgb(240,200,41); "
                                   "background-color: rgb(253,253,241)" + tail;
        QTest::newRow("green") << "QSpinBox" << "green"
                               << "QSpinBox{border-width: 2px; border-style: solid; border-color: rgb(86,231,200); "
                                  "background-color: rgb(249,255,254)" + tail;
        QTest::newRow("gray") << "QLineEdit" << "gray"
                              << "QLineEdit{border-width: 2px; border-style: solid; border-color: rgb(190,190,190); "
                                 "background-color: rgb(240,240,240)" + tail;
        // Role names are matched with their case: "Red" is not "red", so it falls to the yellow
        // colours, rgb(240,200,41) on rgb(253,253,241).
        QTest::newRow("unknown name paints yellow")
            << "QTextEdit" << "Red"
            << "QTextEdit{border-width: 2px; border-style: solid; border-color: rgb(240,200,41); "
               "background-color: rgb(253,253,241)" + tail;
    }

    void style_color_add() {
        QFETCH(QString, selector);
        QFETCH(QString, role);
        QFETCH(QString, style);
        // The leading :: is needed because this slot has the same name as the function under test
        // and would hide it.
        QCOMPARE(::style_color_add(selector, role), style);
    }

    void list_entries_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(std::size(lists)); ++i) QTest::newRow(lists[i].list) << i;
    }

    void list_entries() {
        QFETCH(int, row);
        const list_expectation& expected = lists[row];
        auto* list = field<QComboBox>(QLatin1String(expected.list));
        QVERIFY(list != nullptr);
        QCOMPARE(list->count(), expected.count);
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(list->itemText(0), QString::fromUtf8(expected.placeholder));
        QCOMPARE(list->itemText(expected.sample_index), expected.sample_entry);
        const bool has_other = expected.other_index >= 0;
        // findText() matches the whole text and its case by default, and gives the first hit. For
        // a list without the entry it must return -1.
        QCOMPARE(list->findText(QStringLiteral("Other...")), expected.other_index);
        if (has_other) QCOMPARE(expected.other_index, list->count() - 1);
        // Checks both directions: a list with "Other..." has its companion field, and a list
        // without it, such as technique, has none.
        QCOMPARE(window->findChild<QLineEdit*>(expected.list + QStringLiteral("_other")) != nullptr, has_other);
        QVERIFY(!list->isEditable());
        // Siblings share their entries.
        const QString first = QString::fromLatin1(expected.list).replace(QRegularExpression("_\\d$"), "_1");
        // The pattern swaps a final digit for 1, so detector_3 is compared with detector_1. A name
        // without such an ending, like technique, stays as it is and the list is compared with
        // itself.
        auto* sibling = field<QComboBox>(first);
        // Runs over this list's own count. That siblings are equally long follows from the count
        // check above, since their rows in the table state the same number.
        for (int i = 0; i < list->count(); ++i) QCOMPARE(list->itemText(i), sibling->itemText(i));
    }

    void roles_at_start_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("role");
        int total = 0;
        for (const role_group& group : start_roles) {
            for (const QString& name : QString::fromLatin1(group.fields).split(' ', Qt::SkipEmptyParts)) {
                QTest::newRow(qPrintable(name)) << name << group.selector << group.role;
                ++total;
            }
        }
        // 41 ordinary fields plus the 11 Other fields. The sum notices a name lost from the table
        // or two names fused by a missing space.
        QCOMPARE(total, 41 + 11);
    }

    void roles_at_start() {
        QFETCH(QString, name);
        QFETCH(QString, selector);
        QFETCH(QString, role);
        QWidget* widget = field<QWidget>(name);
        QVERIFY(widget != nullptr);
        // inherits() accepts subclasses, which lets a QLineEditClickable pass as the QLineEdit
        // that the gray group asks for.
        QVERIFY(widget->inherits(qPrintable(selector)));
        QCOMPARE(widget->styleSheet(), field_style(selector, role));
    }

    void start_state_of_the_rest() {
        // The button carries its padding rule followed by the focus style, while the last check
        // here holds button_style itself to the padding alone.
        QCOMPARE(field<QWidget>("fill_btn")->styleSheet(),
                 QStringLiteral("QPushButton{padding: 5px}") + QLatin1String(button_focus_style));
        QCOMPARE(field<QLabel>("label_source_power")->text(), QStringLiteral("Source power"));
        QCOMPARE(QString::fromLatin1(button_style), QStringLiteral("QPushButton{padding: 5px}"));
    }

    void other_field_at_start_data() { add_other_rows(); }
    void other_field_at_start() {
        QFETCH(int, row);
        const other_expectation& expected = others[row];
        // unique_ptr has no ->* operator, so the member pointer is applied to the raw pointer.
        QLineEditClickable* other = window.get()->*expected.member;
        QVERIFY(other != nullptr);
        QCOMPARE(other->objectName(), expected.list + QStringLiteral("_other"));
        QCOMPARE(other->parentWidget(), field<QWidget>(QLatin1String(expected.page)));
        QCOMPARE(other->placeholderText(), QString::fromLatin1(expected.placeholder));
        QVERIFY(other->text().isEmpty());
        // Gray is a colour only. The field must stay enabled, because a disabled widget gets no
        // mouse clicks and clicking_the_other_field() needs one to switch the list.
        QVERIFY(other->isEnabled() && !other->isReadOnly());
        auto* grid = field<QGridLayout>(QLatin1String(expected.grid));
        QVERIFY(grid != nullptr);
        // The list sits in column 0 and the field in column 1, which is what makes "on the left"
        // in the placeholder text true.
        QCOMPARE(grid->itemAtPosition(0, 0)->widget(), field<QWidget>(QLatin1String(expected.list)));
        QCOMPARE(grid->itemAtPosition(0, 1)->widget(), other);
        int row_span = 0, column_span = 0, at_row = 0, at_column = 0;
        // Takes the item's index and writes position and spans into the four variables. The spans
        // must be 1, so the field covers just its own cell.
        grid->getItemPosition(grid->indexOf(other), &at_row, &at_column, &row_span, &column_span);
        QCOMPARE(row_span, 1);
        QCOMPARE(column_span, 1);
    }

    void choosing_in_the_list_data() { add_other_rows(); }
    void choosing_in_the_list() {
        QFETCH(int, row);
        const other_expectation& expected = others[row];
        // The page must be in front first, since a widget on a hidden tab cannot take the keyboard
        // focus that this test checks.
        show_other(expected);
        auto* list = field<QComboBox>(QLatin1String(expected.list));
        QLineEditClickable* other = window.get()->*expected.member;
        const int other_index = list->count() - 1;

        // Text typed while gray stays gray and does not switch the list.
        other->setText(QStringLiteral("typed while gray"));
        // Typing must not act as a choice: the list still shows its placeholder, entry 0.
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(other->styleSheet(), line_style("gray"));

        // Choosing "Other..." colours the field and keeps its text and the list's focus.
        list->setFocus();
        // End moves a closed combo box to its last entry, which is "Other..." for each list in
        // this table. Using the key makes the change the way a keyboard user would, with the focus
        // on the list.
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(list->currentIndex(), other_index);
        QCOMPARE(other->styleSheet(), line_style(expected.active_role));
        QCOMPARE(other->text(), QStringLiteral("typed while gray"));
        QVERIFY(list->hasFocus());

        // Choosing what the list already shows changes nothing.
        list->setCurrentIndex(other_index);
        // Setting the index a combo box already has emits no change signal, so nothing may touch
        // the text.
        QCOMPARE(other->text(), QStringLiteral("typed while gray"));

        // Any other entry greys the field and clears it, the placeholder included.
        for (int index : {1, other_index, 0}) {
            // Written anew in each round because a round that leaves "Other..." clears it. From
            // "Other..." the list goes to 1 (gray, cleared), back to "Other..." (coloured,
            // "custom" kept), then to 0 (gray, cleared).
            other->setText(QStringLiteral("custom"));
            list->setCurrentIndex(index);
            const bool active = index == other_index;
            QCOMPARE(other->styleSheet(), line_style(active ? expected.active_role : "gray"));
            QCOMPARE(other->text(), active ? QStringLiteral("custom") : QString());
        }
    }

    void clicking_the_other_field_data() { add_other_rows(); }
    void clicking_the_other_field() {
        QFETCH(int, row);
        const other_expectation& expected = others[row];
        show_other(expected);
        auto* list = field<QComboBox>(QLatin1String(expected.list));
        QLineEditClickable* other = window.get()->*expected.member;
        // Starts with the focus on the list, so the later hasFocus() check on the field can hold
        // only if the focus has moved.
        list->setFocus();

        // Click on the gray field: nothing until the delay, then "Other..." and focus.
        QTest::mousePress(other, Qt::LeftButton);
        QTest::mouseRelease(other, Qt::LeftButton);
        QCOMPARE(list->currentIndex(), 0);
        // Runs the event loop and polls until the delayed click has been handled. The plain
        // comparison before it runs at once after the release, when the index must still be 0.
        QTRY_COMPARE(list->currentIndex(), list->count() - 1);
        QCOMPARE(other->styleSheet(), line_style(expected.active_role));
        QVERIFY(other->hasFocus());

        // Click on the active field only takes the focus back; the right button counts too.
        other->setText(QStringLiteral("kept"));
        // Hands the focus back to the list, so that the second click has something to change. The
        // text "kept" shows that this click does not go through the clearing path.
        list->setFocus();
        QTest::mousePress(other, Qt::RightButton);
        QTest::mouseRelease(other, Qt::RightButton);
        QTRY_VERIFY(other->hasFocus());
        QCOMPARE(list->currentIndex(), list->count() - 1);
        QCOMPARE(other->text(), QStringLiteral("kept"));
    }

    void release_without_press_data() { add_other_rows(); }
    void release_without_press() {
        QFETCH(int, row);
        const other_expectation& expected = others[row];
        auto* list = field<QComboBox>(QLatin1String(expected.list));
        QLineEditClickable* other = window.get()->*expected.member;
        QSignalSpy clicks(other, &QLineEditClickable::clicked);
        QTest::mouseRelease(other, Qt::LeftButton);
        // A count of zero means something only after the delay has run out; checked right after
        // the release, it would be zero for a proper click as well.
        QVERIFY(wait_past_click_timers());
        QCOMPARE(clicks.count(), 0);
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(other->styleSheet(), line_style("gray"));
    }

    void clickable_signals_data() {
        // A small script of mouse events, one character each: 'p' presses, 'r' releases and '_'
        // waits. "prr" therefore sends one press and two releases and expects two signals.
        QTest::addColumn<QString>("events");
        QTest::addColumn<int>("clicks");
        QTest::newRow("press and release") << "pr" << 1;
        QTest::newRow("press only") << "p" << 0;
        QTest::newRow("release only") << "r" << 0;
        // '_' waits past the delay, so the first release's timer finds no press yet.
        QTest::newRow("release before the first press") << "r_pr" << 1;
        // A double click: every release after a press counts.
        QTest::newRow("press release release") << "prr" << 2;
    }

    void clickable_signals() {
        QFETCH(QString, events);
        QFETCH(int, clicks);
        // Inside this function the name hides the class's field() helper. The widget stands alone,
        // without the window and its lists, so only its own signals are counted.
        QLineEditClickable field;
        field.setText(QStringLiteral("some text"));
        // Puts the caret at the start, so that a move caused by the press can be told from no move
        // at all.
        field.setCursorPosition(0);
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QSignalSpy spy(&field, &QLineEditClickable::clicked);
        // Empty until the first press; the end of the test checks that it holds "Clic" exactly
        // when the script contained a press.
        QVERIFY(field.ultimo.isEmpty());
        const QPoint middle = field.rect().center();
        for (QChar event : events) {
            if (event == 'p') QTest::mousePress(&field, Qt::LeftButton, {}, middle);
            if (event == 'r') QTest::mouseRelease(&field, Qt::LeftButton, {}, middle);
            if (event == '_') QVERIFY(wait_past_click_timers());
        }
        // Emitted only after the delay, never at the release itself.
        if (!events.contains('_')) QCOMPARE(spy.count(), 0);
        QVERIFY(wait_past_click_timers());
        QCOMPARE(spy.count(), clicks);
        // The spy keeps one argument list per emission, and each must carry the text "Clic".
        for (const QList<QVariant>& arguments : spy) QCOMPARE(arguments.at(0).toString(), QStringLiteral("Clic"));
        QCOMPARE(field.ultimo, events.contains('p') ? QStringLiteral("Clic") : QString());
        // The press also reaches the line edit, which puts the caret under the pointer.
        QCOMPARE(field.cursorPosition(), events.contains('p') ? field.cursorPositionAt(middle) : 0);
        // Keeps the caret check meaningful: if the middle of the field mapped to position 0, a
        // press that never reached the line edit would look the same as one that did.
        QVERIFY(field.cursorPositionAt(middle) > 0);
    }

    // The open popup highlights its entry in the palette's selection colours,
    // whatever the list's own colour; the other entries keep the popup's background.
    void popup_highlight_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("entry");
        QTest::newRow("red type") << "instrument_type" << 7;
        QTest::newRow("yellow analyzer, Mylar") << "spectral_analyzer_1" << 5;
        QTest::newRow("green detector") << "detector_3" << 4;
    }
    void popup_highlight() {
        QFETCH(QString, name);
        QFETCH(int, entry);
        auto* list = field<QComboBox>(name);
        show_tab_of(list);
        list->showPopup();
        QAbstractItemView* view = list->view();
        QTRY_VERIFY(view->isVisible());
        // Moves the highlight in the open popup only. The list's own current entry is not chosen
        // by this.
        view->setCurrentIndex(list->model()->index(entry, 0));
        const QImage shot = view->viewport()->grab().toImage();
        const QColor highlight = QApplication::palette().color(QPalette::Highlight);
        const QColor highlighted_text = QApplication::palette().color(QPalette::HighlightedText);
        // visualRect() is in viewport coordinates, and so is the grabbed image. Clipping the row
        // to the image keeps the pixel loops inside it.
        const QRect row = view->visualRect(view->currentIndex()) & shot.rect();
        // Four pixels in from the right edge, to read the row's background rather than its text.
        const int x = row.right() - 4;
        QCOMPARE(shot.pixelColor(x, row.center().y()), highlight);
        // One pixel in the exact text colour is enough, since smoothing blends most pixels at the
        // edges of the letters with the background.
        bool text_seen = false;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int across = row.left(); across <= row.right(); ++across)
                text_seen = text_seen || shot.pixelColor(across, y) == highlighted_text;
        if (!text_seen) shot.save(QStringLiteral("popup_highlight_failure.png"));
        QVERIFY2(text_seen, "no pixel in the highlighted-text colour; see popup_highlight_failure.png");
        // Entry 0 is not highlighted, so its background at the same x must differ from the
        // highlight colour.
        const QRect placeholder = view->visualRect(list->model()->index(0, 0));
        QVERIFY(shot.pixelColor(x, placeholder.center().y()) != highlight);
        list->hidePopup();
    }

    // The popup's addition leaves the closed list exactly as its colours paint it.
    void closed_list_look_unchanged_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("role");
        QTest::newRow("red") << "instrument_type" << "red";
        QTest::newRow("yellow") << "source" << "yellow";
        QTest::newRow("green") << "detector_2" << "green";
    }
    void closed_list_look_unchanged() {
        QFETCH(QString, name);
        QFETCH(QString, role);
        auto* list = field<QComboBox>(name);
        show_tab_of(list);
        list->setCurrentIndex(3);
        // The reference: a plain combo box with no parent, hence no inherited style sheet, given
        // the same entries, choice and size but only the colours, without the popup's addition.
        QComboBox colours_only;
        for (int i = 0; i < list->count(); ++i) colours_only.addItem(list->itemText(i));
        colours_only.setCurrentIndex(3);
        colours_only.setStyleSheet(field_colors(field_kind::combo_box, qPrintable(role)));
        // The images are compared pixel by pixel, so a different size alone would make them
        // unequal.
        colours_only.resize(list->size());
        // Both are brought to RGB32, which has no meaningful alpha, so only the visible colours
        // are compared.
        QCOMPARE(list->grab().toImage().convertToFormat(QImage::Format_RGB32),
                 colours_only.grab().toImage().convertToFormat(QImage::Format_RGB32));
    }

    // Under the colours, each enabled button of a year box shows its arrow in the
    // middle, in the colour of the box's text; a disabled one (at the limit) stays fainter.
    void spin_box_arrows_visible() {
        auto* year = field<QSpinBox>(QStringLiteral("pub_year_2"));
        show_tab_of(year);
        const auto arrow_middles = [year] {
            // Filled by hand because the spin box's own initStyleOption() is protected. The style
            // needs it to work out where the two buttons lie.
            QStyleOptionSpinBox option;
            option.initFrom(year);
            option.subControls = QStyle::SC_All;
            option.frame = true;
            option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
            const auto middle = [&](QStyle::SubControl button) {
                return year->style()->subControlRect(QStyle::CC_SpinBox, &option, button, year).center();
            };
            return std::pair{middle(QStyle::SC_SpinBoxUp), middle(QStyle::SC_SpinBoxDown)};
        };
        const auto [up, down] = arrow_middles();
        const QColor text = year->palette().color(QPalette::Text);
        // The test relies on 2000 lying strictly between the box's limits, so that both buttons
        // are enabled.
        year->setValue(2000);
        QImage shot = year->grab().toImage();
        QCOMPARE(shot.pixelColor(up), text);
        QCOMPARE(shot.pixelColor(down), text);
        // At the minimum there is no step down, so that button is disabled while the upper one
        // keeps the full text colour.
        year->setValue(year->minimum());
        shot = year->grab().toImage();
        QCOMPARE(shot.pixelColor(up), text);
        QVERIFY(shot.pixelColor(down) != text);
        // Together with the check before it: the disabled arrow is neither as strong as the text
        // nor gone into the background.
        QVERIFY(shot.pixelColor(down) != year->palette().color(QPalette::Base));
    }

    void source_power_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("recommended");
        // Indexes into the technique list: 14 is "Raman scattering", as in the lists table. In
        // these rows the power is recommended exactly when the final entry is 14 or 15, wherever
        // the change started.
        QTest::newRow("placeholder to Raman") << 0 << 14 << true;
        QTest::newRow("placeholder to fluorescence") << 0 << 15 << true;
        // A move between the two recommended entries must leave the field yellow and the label
        // starred.
        QTest::newRow("Raman to fluorescence") << 14 << 15 << true;
        QTest::newRow("Raman to placeholder") << 14 << 0 << false;
        QTest::newRow("fluorescence to gamma emission") << 15 << 16 << false;
        QTest::newRow("Raman to thermal emission") << 14 << 13 << false;
        QTest::newRow("Raman to transmission") << 14 << 1 << false;
        // 20 is the last of the list's 21 entries.
        QTest::newRow("fluorescence to last entry") << 15 << 20 << false;
    }

    void source_power() {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, recommended);
        auto* technique = field<QComboBox>("technique");
        auto* power = field<QLineEdit>("source_power");
        auto* label = field<QLabel>("label_source_power");
        power->setText(QStringLiteral("5 mW"));
        // When from is 0 this changes nothing, as the list already starts there. Otherwise it
        // brings the field into the earlier state that the next change must replace.
        technique->setCurrentIndex(from);
        technique->setCurrentIndex(to);
        QCOMPARE(power->styleSheet(), line_style(recommended ? "yellow" : "green"));
        QCOMPARE(label->text(), recommended ? QStringLiteral("Source power *") : QStringLiteral("Source power"));
        // Only colour and label follow the technique; a power already typed survives every change,
        // unlike the text of an Other field.
        QCOMPARE(power->text(), QStringLiteral("5 mW"));
    }

    void texts_go_through_the_form_context() {
        // Removes the window from init() first, so that the one built below under the translator
        // is the only one.
        window.reset();
        marking_translator marker;
        QCoreApplication::installTranslator(&marker);
        TavimorMainW marked;
        auto* technique = marked.findChild<QComboBox*>(QStringLiteral("technique"));
        // Chosen while the translator is still installed, because the starred label is set at this
        // moment and not when the window is built.
        technique->setCurrentIndex(14);
        QCoreApplication::removeTranslator(&marker);
        // The leading "#" shows that the text passed through the translator. "#Source power *" has
        // a single mark at its front, so the label is translated as a whole, star included.
        QCOMPARE(technique->itemText(0), QStringLiteral("#-- select a technique --"));
        QCOMPARE(marked.findChild<QLabel*>(QStringLiteral("label_source_power"))->text(),
                 QStringLiteral("#Source power *"));
        QCOMPARE(marked.source_other->placeholderText(),
                 QStringLiteral("#write your source here if it is not listed on the left"));
        auto* type = marked.findChild<QComboBox*>(QStringLiteral("instrument_type"));
        QCOMPARE(type->itemText(7), "#" + micro + "SPOC spectrometer");
    }
};

TAVIMOR_GUI_TEST_MAIN(test_choice_lists)
#include "test_choice_lists.moc"
