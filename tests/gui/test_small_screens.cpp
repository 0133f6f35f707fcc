// SPDX-License-Identifier: MIT
// The form on a small screen: the window opens inside the available area,
// the pages scroll, the Generate button and the legend stay in view, a
// focused field is scrolled into view, and the wheel scrolls rather than
// changing a list or year box that has not the focus.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QWheelEvent>

#include <memory>

#include "form_window.h"
#include "instrument_GUI/main_window.h"
#include "instrument_GUI/window_fit.h"
#include "own_home.h"

// Lets the optional position be a column of test data and be fetched by type. It has to stand
// outside any namespace.
Q_DECLARE_METATYPE(std::optional<QPoint>)

namespace {

// Whether `widget` lies wholly inside `area`'s visible part.
bool wholly_in_view(const QWidget* widget, const QWidget* area) {
    // mapTo needs `area` to be an ancestor of `widget`. The full rectangle is tested, so a widget
    // cut off by a single pixel is not in view.
    return area->rect().contains(QRect(widget->mapTo(area, QPoint(0, 0)), widget->size()));
}

} // namespace

class test_small_screens : public QObject {
    Q_OBJECT

    std::unique_ptr<TavimorMainW> window;

    template <class T = QWidget>
    T* field(const QString& name) {
        return named<T>(*window, name);
    }
    QTabWidget* tabs() { return field<QTabWidget>(QStringLiteral("tabWidget")); }

    // Turns the wheel over `widget` by `notches` (positive: away from the user).
    static void turn_wheel(QWidget* widget, int notches) {
        // Qt counts the wheel in eighths of a degree, and 120 is one usual notch of 15 degrees; -1
        // notch therefore sends -120. The event is delivered before sendEvent returns, so the
        // value can be read at once.
        const QPoint middle = widget->rect().center();
        QWheelEvent wheel(middle, widget->mapToGlobal(middle), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &wheel);
    }

private slots:
    void init() {
        window = std::make_unique<TavimorMainW>();
        // Changing the flags hides a window that is already shown, so this comes before any test
        // calls show.
        window->setWindowFlags(title_bar_flags);
    }
    void cleanup() { window.reset(); }

    // A side panel opened for the first time grows to what it wants, as far
    // as the screen leaves room beside the rest of the window, and never shrinks.
    void panel_width_beside_the_form_data() {
        const int across = frame_allowance.left() + frame_allowance.right();
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("now");
        QTest::addColumn<int>("beside");
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("width");
        QTest::newRow("room for all it wants") << 1200 << 340 << 990 << 2560 << 1200;
        QTest::newRow("as far as the screen allows") << 3200 << 340 << 990 << 1920 << 1920 - across - 990;
        QTest::newRow("no room: as it is") << 3200 << 340 << 990 << 1280 << 340;
        QTest::newRow("wants less than it has") << 300 << 340 << 990 << 2560 << 340;
    }
    void panel_width_beside_the_form() {
        QFETCH(int, wanted);
        QFETCH(int, now);
        QFETCH(int, beside);
        QFETCH(int, available);
        QFETCH(int, width);
        QCOMPARE(panel_width(wanted, now, beside, available), width);
    }

    void fit_in_area_data() {
        // The expected sizes are without the frame, while the available area must hold the frame
        // too; these sums are the difference.
        const QMargins frame = frame_allowance;
        const int across = frame.left() + frame.right();
        const int down = frame.top() + frame.bottom();
        const QSize form(985, 732);
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<std::optional<QPoint>>("position");
        // An empty position means that the window is not moved.
        QTest::newRow("fits: left where the system puts it")
            << form << QRect(0, 0, 1920, 1040) << form << std::optional<QPoint>();
        // The area is exactly the form with its frame, so the limit itself still counts as
        // fitting.
        QTest::newRow("fits exactly") << form << QRect(QPoint(0, 0), form.grownBy(frame)) << form
                                      << std::optional<QPoint>();
        // Only the height is cut, to 728 less the frame. The width stays 985, so half of the
        // remaining 381 less the frame goes to the left.
        QTest::newRow("1366 x 768 above a task bar: shorter, centred across")
            << form << QRect(0, 0, 1366, 728) << QSize(985, 728 - down)
            << std::optional<QPoint>(QPoint((1366 - 985 - across) / 2, 0));
        // The area starts at y = 32, so the window's top is 32 and not 0. Across, half of 295 less
        // the frame is left free.
        QTest::newRow("1920 x 1080 at 150 %, task bar on top")
            << form << QRect(0, 32, 1280, 688) << QSize(985, 688 - down)
            << std::optional<QPoint>(QPoint((1280 - 985 - across) / 2, 32));
        // Positions are those of the whole desktop: with both sides cut, the frame starts at the
        // area's own corner, x = 1920.
        QTest::newRow("small second screen: both ways")
            << form << QRect(1920, 0, 800, 600) << QSize(800 - across, 600 - down)
            << std::optional<QPoint>(QPoint(1920, 0));
        // The height of 300 is kept and centred: half of the remaining 400 less the frame lies
        // above.
        QTest::newRow("too wide only") << QSize(985, 300) << QRect(0, 0, 900, 700) << QSize(900 - across, 300)
                                       << std::optional<QPoint>(QPoint(0, (700 - 300 - down) / 2));
    }
    void fit_in_area() {
        QFETCH(QSize, wanted);
        QFETCH(QRect, available);
        QFETCH(QSize, size);
        QFETCH(std::optional<QPoint>, position);
        // The leading colons are needed, since this test function has the same name and would hide
        // the one it calls.
        const window_fit fit = ::fit_in_area(wanted, frame_allowance, available);
        QCOMPARE(fit.size, size);
        QCOMPARE(fit.frame_position, position);
        if (fit.frame_position)
            QVERIFY(available.contains(QRect(*fit.frame_position, fit.size.grownBy(frame_allowance))));
    }

    // The test platform's screen (800 x 600) is smaller than the form's 985 x 732.
    void window_opens_inside_the_available_area() {
        const QRect available = window->screen()->availableGeometry();
        // The test would prove nothing on a large screen, so it first makes sure that the form
        // with some room for a frame does not fit.
        QVERIFY(available.width() < 985 + 16 || available.height() < 732 + 40);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // pos() includes the frame but size() does not, so the frame is added to the size.
        QVERIFY(available.contains(QRect(window->pos(), window->size().grownBy(frame_allowance))));
    }

    void pages_scroll_and_keep_their_names() {
        // The order of the pages is not that of the numbers in their names: tab_7 and tab_8 come
        // fourth and fifth.
        const QStringList pages = {"tab", "tab_2", "tab_3", "tab_7", "tab_8", "tab_4", "tab_5", "tab_6"};
        QCOMPARE(tabs()->count(), pages.size());
        for (int index = 0; index < pages.size(); ++index) {
            auto* area = qobject_cast<QScrollArea*>(tabs()->widget(index));
            QVERIFY(area != nullptr);
            QCOMPARE(area->widget(), field(pages[index]));
            QVERIFY(area->widgetResizable());
            // The scroll area itself takes no focus, so Tab goes from the tab bar straight to the
            // first field.
            QCOMPARE(area->focusPolicy(), Qt::NoFocus);
        }
        QCOMPARE(tabs()->currentIndex(), 0);
        QCOMPARE(tabs()->tabText(5), QStringLiteral("6 Docs"));
    }

    // A window much smaller than the pages: the page scrolls, the legend and
    // the Generate button stay wholly visible, and a field that takes the
    // focus (by Tab, or from a check of Generate) is scrolled wholly into view.
    void small_window_keeps_generate_in_view_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // The page column counts from 0, while the names of the rows count from 1 as the tabs do.
        QTest::newRow("1 Description") << 0 << "name" << "comments";
        QTest::newRow("2 Location") << 1 << "lab_current_acronym" << "lab_previous_2_comment";
        QTest::newRow("3 Technical description") << 2 << "microscopy_imaging" << "source_power";
        QTest::newRow("7 Publications") << 6 << "pub_name_1" << "pub_year_3";
    }
    void small_window_keeps_generate_in_view() {
        QFETCH(int, page);
        QFETCH(QString, first);
        QFETCH(QString, last);
        window->resize(784, 420);
        window->show();
        QVERIFY(show_tab(*window, page));
        auto* area = qobject_cast<QScrollArea*>(tabs()->currentWidget());
        // The scroll range is known only after the layout has run, so it is waited for.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 0);
        QWidget* legend = field<QLabel>(QStringLiteral("legend"));
        QWidget* generate = field<QPushButton>(QStringLiteral("fill_btn"));
        QVERIFY(wholly_in_view(legend, window.get()) && wholly_in_view(generate, window.get()));

        QWidget* bottom = field(last);
        // The last field must be out of view at first, or the check after setFocus would pass
        // without scrolling.
        QVERIFY(!wholly_in_view(bottom, area->viewport()));
        bottom->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(wholly_in_view(bottom, area->viewport()));
        tabs()->setFocus(Qt::TabFocusReason);
        // The key goes to the widget that really has the focus, as a tab widget hands it on to its
        // tab bar. The page is scrolled down by now, so reaching the first field has to bring it
        // back up.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(field(first)->hasFocus());
        QTRY_VERIFY(wholly_in_view(field(first), area->viewport()));
        QVERIFY(wholly_in_view(legend, window.get()) && wholly_in_view(generate, window.get()));
    }

    // A check of Generate that fails on a field low on another page shows
    // that page scrolled to the field, with the error box over the window.
    void failed_check_scrolls_to_its_field() {
        window->resize(784, 420);
        window->show();
        // Starts on another page than the one with the failing field, so the change of page is
        // tested too.
        QVERIFY(show_tab(*window, 6));
        field<QLineEdit>(QStringLiteral("name"))->setText(QStringLiteral("Vertex 70v"));
        field<QComboBox>(QStringLiteral("instrument_type"))->setCurrentIndex(1);
        field<QComboBox>(QStringLiteral("technique"))->setCurrentIndex(1);
        field<QTextEdit>(QStringLiteral("technique_name"))->setPlainText(QStringLiteral("Vertex 70v MIR"));
        field<QLineEdit>(QStringLiteral("lab_current_acronym"))->setText(QStringLiteral("GEOLAB"));
        // A comment without an acronym makes the second previous laboratory incomplete. The fields
        // above are filled so that no earlier check stops Generate.
        field<QTextEdit>(QStringLiteral("lab_previous_2_comment"))->setPlainText(QStringLiteral("until 2001"));
        QTest::mouseClick(field<QPushButton>(QStringLiteral("fill_btn")), Qt::LeftButton);
        // This line is reached with the error box still open, so the click must return without
        // waiting for an answer.
        QTRY_VERIFY(window->findChild<QMessageBox*>() != nullptr);
        QWidget* acronym = field(QStringLiteral("lab_previous_2_acronym"));
        QCOMPARE(tabs()->currentIndex(), 1);
        // The box may hold the application's focus, so the window is asked which of its own
        // widgets has it.
        QCOMPARE(window->focusWidget(), acronym);
        auto* area = qobject_cast<QScrollArea*>(tabs()->currentWidget());
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        QTRY_VERIFY(wholly_in_view(acronym, area->viewport()));
    }

    // Turning the wheel over a list or year box changes it only while it has the focus.
    void wheel_needs_the_focus_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("notches");
        // The directions matter: a control already at the end of its range would not move, and the
        // last check would fail.
        QTest::newRow("list, towards the next entry") << "source" << 2 << -1;
        QTest::newRow("year box, upwards") << "pub_year_1" << 6 << 1;
    }
    void wheel_needs_the_focus() {
        QFETCH(QString, name);
        QFETCH(int, page);
        QFETCH(int, notches);
        window->show();
        QVERIFY(show_tab(*window, page));
        QWidget* control = field(name);
        const auto value = [control] {
            if (auto* list = qobject_cast<QComboBox*>(control)) return list->currentIndex();
            return qobject_cast<QSpinBox*>(control)->value();
        };
        const int before = value();
        // With the WheelFocus policy, turning the wheel would itself give the control the focus
        // and so change its value.
        QCOMPARE(control->focusPolicy(), Qt::StrongFocus);
        turn_wheel(control, notches);
        QCOMPARE(value(), before);
        control->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(control->hasFocus());
        turn_wheel(control, notches);
        // The same turn as before, so the focus alone makes the difference.
        QVERIFY(value() != before);
    }
};

TAVIMOR_GUI_TEST_MAIN(test_small_screens)
#include "test_small_screens.moc"
