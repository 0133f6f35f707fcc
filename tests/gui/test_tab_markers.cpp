// SPDX-License-Identifier: MIT
// Tab markers on a shown window: which tab labels carry a marker for a
// record and with which kind's sign (the checks list's), how they follow
// the user's edits, and what the status bar says while the pointer or the
// keyboard is on a tab.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "form_records.h"
#include "instrument_GUI/check_signs.h"
#include "instrument_GUI/main_window.h"
#include "own_home.h"
#include "ui_mw.h"

namespace {

using form_records::with;

const QString first_tab_message =
    "1 Description: Instrument name is empty; Instrument type is empty; Instrument technique is empty; "
    "Technique name is empty";
const QString third_tab_questions =
    "3 Technical description: Are you sure to leave microscopy imaging empty?; Are you sure to leave source "
    "empty?; Are you sure to leave source wavelength empty?";

// The mandatory values and a value in each list Generate asks about: a form
// without stops, questions, warnings or notes.
tavimor::InstrumentRecord quiet_record() {
    return with(form_records::mandatory_record(), {{"microscopy_imaging", "macroscopic"},
                                                   {"source", "Globar-IR"},
                                                   {"source_wavelength", "MIR"},
                                                   {"spectral_analyzer_1", "KBr/Ge beamsplitter"},
                                                   {"detector_1", "DTGS-KBr"}});
}

} // namespace

class test_tab_markers : public QObject {
    Q_OBJECT

    std::unique_ptr<TavimorMainW> window;

    QTabWidget* tabs() { return window->findChild<QTabWidget*>("tabWidget"); }
    // The markers follow a batch of edits once the event loop is idle, as the user sees them.
    QString status() {
        QCoreApplication::processEvents();
        return window->statusBar()->currentMessage();
    }

    // The width of the window as its layout sets it, before any screen limits it.
    static int default_width() {
        QMainWindow plain;
        Ui_MainWindow layout;
        layout.setupUi(&plain);
        return plain.width();
    }

    // The tabs whose icon shows something: an unmarked tab holds a blank of the marker's size.
    QList<int> marked() {
        QCoreApplication::processEvents();
        QList<int> found;
        for (int i = 0; i < tabs()->count(); ++i) {
            const QImage icon = tabs()->tabIcon(i).pixmap(16).toImage();
            bool drawn = false;
            for (int y = 0; y < icon.height() && !drawn; ++y)
                for (int x = 0; x < icon.width() && !drawn; ++x) drawn = qAlpha(icon.pixel(x, y)) != 0;
            if (drawn) found << i;
        }
        return found;
    }

    // The pointer on the label of tab `index`, coming from elsewhere: a
    // pointer that does not move sends no event.
    void point_at(int index) {
        QTabBar* bar = tabs()->tabBar();
        QTest::mouseMove(window->findChild<QWidget*>("header"));
        QTest::mouseMove(bar, bar->tabRect(index).center());
    }

    // "<tab> <kind>" for each marked tab, the kind told by its sign's pixels.
    QStringList signs() {
        QCoreApplication::processEvents();
        const std::pair<check_kind, const char*> kinds[] = {{check_kind::stop, "stop"},
                                                            {check_kind::question, "question"},
                                                            {check_kind::note, "note"},
                                                            {check_kind::refused, "refused"}};
        QStringList found;
        for (int i = 0; i < tabs()->count(); ++i) {
            const QImage icon = tabs()->tabIcon(i).pixmap(16).toImage();
            for (const auto& [kind, name] : kinds)
                if (icon == check_sign(kind).pixmap(16).toImage()) found << QString("%1 %2").arg(i).arg(name);
        }
        return found;
    }

    void set_other(const QString& list) {
        auto* box = window->findChild<QComboBox*>(list);
        QVERIFY2(box, qPrintable(list));
        box->setCurrentIndex(box->count() - 1);
    }

private slots:
    void init() {
        window = std::make_unique<TavimorMainW>();
        // The width the window opens at on a desktop; the offscreen screen is smaller.
        window->resize(default_width(), window->height());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup() { window.reset(); }

    void markers_data() {
        QTest::addColumn<tavimor::InstrumentRecord>("record");
        QTest::addColumn<QStringList>("at_other");  // lists then set to "Other...", their fields left empty
        QTest::addColumn<QStringList>("signs");
        QTest::addColumn<QString>("message");  // of the first marked tab
        const tavimor::InstrumentRecord complete = quiet_record();
        const QString long_text(300, QLatin1Char('x'));
        const QStringList none;
        QTest::newRow("empty form") << tavimor::InstrumentRecord{} << none
                                    << QStringList{"0 stop", "1 stop", "2 question", "3 question", "4 question"}
                                    << first_tab_message;
        QTest::newRow("mandatory values only") << form_records::mandatory_record() << none
                                               << QStringList{"2 question", "3 question", "4 question"}
                                               << third_tab_questions;
        QTest::newRow("no entry at all") << complete << none << QStringList{} << "";
        QTest::newRow("every list at an entry")
            << form_records::entries_record() << none << QStringList{"0 refused", "6 question"}
            << "1 Description: Instrument identifier: \"&\" from Instrument name \"Spectrom\u00e8tre <A&B>\"; the "
               "database takes letters, digits, \"_\", \"-\"";
        QTest::newRow("Other values")
            << form_records::other_record() << none << QStringList{"2 question", "6 note"}
            << "3 Technical description: Are you sure to leave microscopy imaging empty?";
        QTest::newRow("acronym of blanks") << with(complete, {{"lab_current_acronym", "  "}}) << none
                                           << QStringList{"1 stop"} << "2 Location: Current laboratory acronym is empty";
        QTest::newRow("previous laboratory without acronym")
            << with(complete, {{"lab_previous_2_comment", "until 1990"}}) << none << QStringList{"1 stop"}
            << "2 Location: Previous laboratory 2 acronym is empty while Previous laboratory 2 comment is filled";
        QTest::newRow("pairs on two tabs")
            << with(complete, {{"documentation_file_2", "g.pdf"}, {"documentation_name_3", "Sheet"},
                               {"link_name_3", "Site"}})
            << none << QStringList{"5 stop", "7 stop"}
            << "6 Docs: Documentation 2 name is empty while Documentation 2 filename is filled; Documentation 3 "
               "filename is empty while Documentation 3 name is filled";
        QTest::newRow("Other fields left empty")
            << complete << QStringList{"source", "detector_2", "source_wavelength"}
            << QStringList{"2 note", "4 note"}
            << "3 Technical description: Source is \"Other...\" with an empty Other field: the document will hold "
               "NULL; Source wavelength is \"Other...\" with an empty Other field: the document will hold NULL";
        QTest::newRow("type at Other") << complete << QStringList{"instrument_type"} << QStringList{"0 stop"}
                                       << "1 Description: Instrument type is \"Other...\" with an empty Other field";
        QTest::newRow("publication at the lowest year")
            << with(complete, {{"pub_name_1", "Smith"}}) << none << QStringList{"6 question"}
            << "7 Publications: Are you sure the year of publication 1 is 1789?";
        // A tab shows the sign of its most pressing entry, and says all of them.
        QTest::newRow("a stop before a warning")
            << with(complete, {{"name", ""}, {"technique_name", long_text}}) << none << QStringList{"0 stop"}
            << "1 Description: Instrument name is empty; Technique name: 300 characters; the database takes 256";
        QTest::newRow("a warning before questions")
            << with(form_records::mandatory_record(), {{"source_power", long_text}}) << none
            << QStringList{"2 refused", "3 question", "4 question"}
            << third_tab_questions + "; Source power: 300 characters; the database takes 256";
        QTest::newRow("a question before a note")
            << with(complete, {{"microscopy_imaging", ""}}) << QStringList{"source"} << QStringList{"2 question"}
            << "3 Technical description: Are you sure to leave microscopy imaging empty?; Source is \"Other...\" "
               "with an empty Other field: the document will hold NULL";
    }
    void markers() {
        QFETCH(tavimor::InstrumentRecord, record);
        QFETCH(QStringList, at_other);
        QFETCH(QStringList, signs);
        QFETCH(QString, message);
        QVERIFY(window->show_record(record).empty());
        for (const QString& list : at_other) set_other(list);
        QCOMPARE(this->signs(), signs);
        QCOMPARE(marked().size(), signs.size());
        if (signs.isEmpty()) return;
        point_at(signs.first().section(' ', 0, 0).toInt());
        QCOMPARE(status(), message);
    }

    // Markers follow what the user types, without a press of Generate.
    void markers_follow_edits() {
        QCOMPARE(marked(), (QList<int>{0, 1, 2, 3, 4}));
        QVERIFY(window->show_record(with(quiet_record(), {{"name", ""}})).empty());
        QCOMPARE(marked(), QList<int>{0});
        auto* name = window->findChild<QLineEdit*>("name");
        name->setFocus();
        QTest::keyClicks(name, "  ");
        QCOMPARE(marked(), QList<int>{0});
        QTest::keyClicks(name, "V");
        QCOMPARE(marked(), QList<int>{});

        set_other("source");
        QCOMPARE(marked(), QList<int>{2});
        QTest::keyClicks(window->findChild<QLineEdit*>("source_other"), "Xe lamp");
        QCOMPARE(marked(), QList<int>{});
        window->findChild<QLineEdit*>("source_other")->clear();
        QCOMPARE(marked(), QList<int>{2});
        window->findChild<QComboBox*>("source")->setCurrentIndex(1);
        QCOMPARE(marked(), QList<int>{});
    }

    // The status bar speaks of the tab under the pointer, else of the current
    // tab while the keyboard is on the tab bar, and is silent otherwise.
    void status_follows_pointer_and_focus() {
        QTabBar* bar = tabs()->tabBar();
        const QString second_tab_message = "2 Location: Current laboratory acronym is empty";
        window->findChild<QWidget*>("comments")->setFocus();
        QCOMPARE(status(), QString());

        point_at(1);
        QCOMPARE(status(), second_tab_message);
        point_at(5);
        QCOMPARE(status(), QString());
        point_at(0);
        QCOMPARE(status(), first_tab_message);
        QTest::mouseMove(window->findChild<QWidget*>("fill_btn"));
        QCOMPARE(status(), QString());

        // Keyboard: focus on the tab bar, then Right to the next tab.
        tabs()->setFocus(Qt::TabFocusReason);
        QVERIFY(bar->hasFocus());
        QCOMPARE(status(), first_tab_message);
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(tabs()->currentIndex(), 1);
        QCOMPARE(status(), second_tab_message);
        QTest::keyClick(bar, Qt::Key_Right);
        QCOMPARE(status(), third_tab_questions);
        tabs()->setCurrentIndex(5);
        QCOMPARE(status(), QString());
        tabs()->setCurrentIndex(2);
        QTest::keyClick(bar, Qt::Key_Left);
        QCOMPARE(status(), second_tab_message);

        // Filling the field while its tab is pointed at silences the message.
        window->findChild<QLineEdit*>("lab_current_acronym")->setText("LAB");
        QCOMPARE(status(), QString());
        QVERIFY(!marked().contains(1));

        // Leaving the tab bar silences it.
        QTest::keyClick(bar, Qt::Key_Left);
        QCOMPARE(status(), first_tab_message);
        window->findChild<QWidget*>("name")->setFocus();
        QCOMPARE(status(), QString());
    }

    // At the default width the eight labels fit with a marker on every tab,
    // without scroll arrows, and no label moves as markers come and go.
    void tab_bar_fits_all_markers() {
        QTabBar* bar = tabs()->tabBar();
        const QIcon marker = tabs()->tabIcon(0);  // the empty form lacks something on tab 1
        QVERIFY(marked().contains(0));
        const auto lefts = [bar] {
            QList<int> all;
            for (int i = 0; i < bar->count(); ++i) all << bar->tabRect(i).left();
            return all;
        };
        const QList<int> with_some = lefts();
        const QIcon blank = tabs()->tabIcon(5);
        for (int i = 0; i < bar->count(); ++i) tabs()->setTabIcon(i, marker);
        QCOMPARE(marked().size(), bar->count());
        QVERIFY2(bar->sizeHint().width() <= bar->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(bar->sizeHint().width()).arg(bar->width())));
        QCOMPARE(lefts(), with_some);
        QVERIFY(bar->tabRect(bar->count() - 1).right() < bar->width());
        for (int i = 2; i < bar->count(); ++i) tabs()->setTabIcon(i, blank);
        QVERIFY(window->show_record(quiet_record()).empty());
        QCOMPARE(marked(), QList<int>());
        QCOMPARE(lefts(), with_some);
    }

    // A tab's reason is its tooltip and its accessible description.
    void reason_as_tooltip() {
        QTabBar* bar = tabs()->tabBar();
        QCOMPARE(bar->tabToolTip(1), QStringLiteral("Current laboratory acronym is empty"));
        QAccessibleInterface* tab_bar = QAccessible::queryAccessibleInterface(bar);
        QVERIFY(tab_bar != nullptr);
        QAccessibleInterface* second = tab_bar->child(1);
        QVERIFY(second != nullptr);
        QCOMPARE(second->text(QAccessible::Name), QStringLiteral("2 Location"));
        QCOMPARE(second->text(QAccessible::Description), bar->tabToolTip(1));
        window->findChild<QLineEdit*>("lab_current_acronym")->setText("LAB");
        QTRY_COMPARE(bar->tabToolTip(1), QString());
    }

    // Another message in the status bar is left alone.
    void other_messages_stay() {
        window->findChild<QWidget*>("comments")->setFocus();
        point_at(0);
        QCOMPARE(status(), first_tab_message);
        window->statusBar()->showMessage("About The App");
        point_at(5);
        QCOMPARE(status(), QString("About The App"));
    }
};

TAVIMOR_GUI_TEST_MAIN(test_tab_markers)
#include "test_tab_markers.moc"
