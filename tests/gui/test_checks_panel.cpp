// SPDX-License-Identifier: MIT
// The checks list beside the form: entry for entry what Generate would stop
// at and ask, in Generate's order and words, then what the database may
// refuse and the notes, each leading to its field, and following every
// edit, Open and New.
#include <QAccessible>
#include <QRegularExpression>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

#include "dialog_answers.h"
#include "form_records.h"
#include "form_window.h"
#include "instrument_GUI/checks_panel.h"
#include "instrument_GUI/form_settings.h"
#include "instrument_GUI/main_window.h"
#include "instrument_core/record.h"
#include "own_home.h"

namespace {

using form_records::with;
using answer = dialog_answers::answer;

const QString name_stop = "1 Description: Instrument name is mandatory! Please, fill this field.";
const QString type_stop = "1 Description: Instrument type is mandatory! Please, fill this field.";
const QString technique_stop = "1 Description: Instrument technique is mandatory! Please, fill this field.";
const QString technique_name_stop = "1 Description: Technique name is mandatory! Please, fill this field.";
const QString acronym_stop = "2 Location: Current laboratory acronym is mandatory! Please, fill this field.";
const QString previous_stop =
    "2 Location: previous laboratory 2: The previous laboratory acronym is mandatory if its comment is filled "
    "in!\nPlease, fill in the acronym of the laboratory or empty its comment.";
const QString documentation_stop =
    "6 Docs: documentation 2: Documentation name and filename are mandatory together!\nPlease, fill in or empty both fields.";
const QString link_stop =
    "8 Links: link 3: Link name and URL are mandatory together!\nPlease, fill in or empty both fields.";
const QString microscopy_asked = "3 Technical description: Are you sure to leave microscopy imaging empty?";
const QString source_asked = "3 Technical description: Are you sure to leave source empty?";
const QString wavelength_asked = "3 Technical description: Are you sure to leave source wavelength empty?";
const QString power_asked = "3 Technical description: Are you sure to leave source power empty?";
const QString analyzers_asked = "4 Analyzers: Are you sure to leave no information about spectral analyzers?";
const QString detectors_asked = "5 Detectors: Are you sure to leave no information about detectors?";
// What is asked when the optional lists are empty. The question about source power is not among
// them, because it depends on the technique: the Raman row below adds it after the wavelength.
const QStringList lists_asked = {microscopy_asked, source_asked, wavelength_asked, analyzers_asked, detectors_asked};

// The text after the tab's name and any pair it names: what Generate itself says.
QString message_of(const QString& entry) {
    return entry.section(QStringLiteral(": "), 1).remove(
        QRegularExpression(QStringLiteral("^(documentation|link|previous laboratory) [1-3]: ")));
}

} // namespace

class test_checks_panel : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // Declared after the folder, so it is also destroyed before it.
    std::unique_ptr<TavimorMainW> window;

    QListWidget* list() { return named<QListWidget>(*window, QStringLiteral("checks_list")); }

    // The entries as shown, once the form's model has caught up with the edits.
    QStringList entries() {
        // The list is refreshed through the event loop, so reading it straight after an edit could
        // give the entries from before that edit.
        QCoreApplication::processEvents();
        QStringList shown;
        for (int row = 0; row < list()->count(); ++row) shown << list()->item(row)->text();
        return shown;
    }

    // Relies on "Other..." being the last item of the box. Only the choice changes; nothing is
    // typed in the field that goes with it.
    void set_other(const QString& name) {
        auto* box = named<QComboBox>(*window, name);
        box->setCurrentIndex(box->count() - 1);
    }

private slots:
    // The dock is shown explicitly because a new window takes its panels from the saved layout,
    // which may have the checks hidden.
    void init() {
        QVERIFY(open_window_in_temp_folder(dir, window));
        named<QDockWidget>(*window, QStringLiteral("checks_dock"))->show();
    }
    void cleanup() { close_window_in_temp_folder(dir, window); }

    void entries_are_what_generate_says_data() {
        QTest::addColumn<tavimor::InstrumentRecord>("record");
        QTest::addColumn<QStringList>("at_other");  // lists then set to "Other...", their fields left empty
        QTest::addColumn<QStringList>("stops");
        QTest::addColumn<QStringList>("asked");
        // What Generate lets through: the values the database may refuse, then the notes.
        QTest::addColumn<QStringList>("let_through");
        const tavimor::InstrumentRecord mandatory = form_records::mandatory_record();
        const QStringList none;
        QTest::newRow("empty form") << tavimor::InstrumentRecord{} << QStringList{}
                                    << QStringList{name_stop, type_stop, technique_stop, technique_name_stop,
                                                   acronym_stop}
                                    << lists_asked << none;
        QTest::newRow("worked example") << test_records::worked_example() << QStringList{} << QStringList{}
                                        << QStringList{microscopy_asked, wavelength_asked, detectors_asked} << none;
        QTest::newRow("mandatory values only") << mandatory << QStringList{} << QStringList{} << lists_asked << none;
        QTest::newRow("a gap of each kind, in Generate's order")
            << with(mandatory, {{"name", "  "},
                                {"link_name_3", "Site"},
                                {"documentation_file_2", "g.pdf"},
                                {"lab_previous_2_comment", "until 1990"}})
            << QStringList{} << QStringList{name_stop, previous_stop, documentation_stop, link_stop} << lists_asked
            << none;
        // With no other detector, the document holds NULL in the detector's
        // place; beside another detector, it leaves the empty one out.
        QTest::newRow("mandatory list at Other with its field empty")
            << mandatory << QStringList{"instrument_type", "detector_1"} << QStringList{type_stop}
            << QStringList{microscopy_asked, source_asked, wavelength_asked, analyzers_asked}
            << QStringList{"5 Detectors: Detector 1 is \"Other...\" with an empty Other field: the document "
                           "will hold NULL"};
        QTest::newRow("list at Other with its field empty beside a given one")
            << with(mandatory, {{"detector_2", "Si"}}) << QStringList{"detector_1"} << QStringList{}
            << QStringList{microscopy_asked, source_asked, wavelength_asked, analyzers_asked}
            << QStringList{"5 Detectors: Detector 1 is \"Other...\" with an empty Other field: the document "
                           "leaves it out"};
        QTest::newRow("Raman without a power")
            << with(mandatory, {{"technique", "Raman scattering"}}) << QStringList{} << QStringList{}
            << QStringList{microscopy_asked, source_asked, wavelength_asked, power_asked, analyzers_asked,
                           detectors_asked}
            << none;
        QTest::newRow("every list set, a publication at the lowest year")
            << form_records::entries_record() << QStringList{} << QStringList{}
            << QStringList{"7 Publications: Are you sure the year of publication 1 is 1789?"}
            << QStringList{"1 Description: Instrument identifier: \"&\" from Instrument name \"Spectrom\u00e8tre "
                           "<A&B>\"; the database takes letters, digits, \"_\", \"-\""};
        QTest::newRow("Other values")
            << form_records::other_record() << QStringList{} << QStringList{} << QStringList{microscopy_asked}
            << QStringList{"7 Publications: Publication 2 year is set but its first author is empty: the document "
                           "leaves the publication out"};
        // The source at "Other..." with its field empty: no question, since
        // the document holds NULL for it, but a note saying so.
        QTest::newRow("notes of each kind")
            << with(mandatory, {{"pub_name_2", "  "}, {"pub_year_3", "2001"}}) << QStringList{"source", "optical_accessory"}
            << QStringList{} << QStringList{microscopy_asked, wavelength_asked, analyzers_asked, detectors_asked,
                                            "7 Publications: Are you sure the year of publication 2 is 1789?"}
            << QStringList{"3 Technical description: Source is \"Other...\" with an empty Other field: the document "
                           "will hold NULL",
                           "3 Technical description: Optical accessory is \"Other...\" with an empty Other field: "
                           "the document leaves it out",
                           "7 Publications: Publication 3 year is set but its first author is empty: the document "
                           "leaves the publication out",
                           "7 Publications: Publication 2 first author holds blanks alone: the document still names "
                           "the publication"};
        QTest::newRow("values the database may refuse")
            << with(mandatory, {{"technique_name", QString(300, QLatin1Char('x'))}, {"lab_previous_1_acronym", "R&D"},
                                {"pub_name_1", "Smith"}, {"pub_year_1", "2000"}})
            << QStringList{} << QStringList{} << lists_asked
            << QStringList{"2 Location: Previous laboratory 1 identifier: \"&\" from Previous laboratory 1 acronym "
                           "\"R&D\"; the database takes letters, digits, \"_\", \"-\"",
                           "1 Description: Technique name: 300 characters; the database takes 256"};
    }
    // The list, then Generate itself on the same form: its error is the first
    // stop; with no stop, its questions are the ones listed, in order, and
    // nothing else: warnings and notes ask nothing.
    void entries_are_what_generate_says() {
        QFETCH(tavimor::InstrumentRecord, record);
        QFETCH(QStringList, at_other);
        QFETCH(QStringList, stops);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, let_through);
        window->show_record(record);
        for (const QString& name : at_other) set_other(name);
        const QStringList expected = stops + asked + let_through;
        QCOMPARE(entries(), expected.isEmpty() ? QStringList{"Ready to generate"} : expected);
        // scripts/screenshots.sh keeps a picture of the notes and of the warnings.
        const QString shot = QTest::currentDataTag() == QLatin1String("notes of each kind")               ? "checks_notes"
                             : QTest::currentDataTag() == QLatin1String("values the database may refuse") ? "checks_warnings"
                                                                                                           : QString();
        if (!shot.isEmpty() && qEnvironmentVariableIsSet("TAVIMOR_SHOTS_DIR")) {
            auto* dock = named<QDockWidget>(*window, QStringLiteral("checks_dock"));
            dock->setFloating(true);
            dock->resize(640, 420);
            QCoreApplication::processEvents();
            dock->grab().save(qEnvironmentVariable("TAVIMOR_SHOTS_DIR") + "/" + shot + ".png");
        }
        QStringList messages;
        for (const QString& entry : expected) messages << message_of(entry);
        QCOMPARE(static_cast<checks_panel*>(list())->messages(), messages);

        if (!stops.isEmpty()) {
            window->fill_xml_function();
            QCOMPARE(take_boxes(window.get()), QStringList{"Error!: " + message_of(stops.first())});
            return;
        }
        QList<answer> answers;
        QStringList seen;
        for (const QString& question : asked) {
            answers << dialog_answers::button(QMessageBox::Yes);
            seen << "Message: " + message_of(question);
        }
        answers << dialog_answers::cancel_file();
        dialog_answers user(answers);
        window->fill_xml_function();
        QCOMPARE(user.report().mid(0, seen.size()), seen);
        QVERIFY2(user.report().size() == seen.size() + 1, qPrintable(user.report().join('\n')));
    }

    // Each entry leads to its field, by a click or by Enter, as a failed check does.
    void activating_an_entry_shows_its_field_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("tab");
        // The record below gives three stops (name, documentation, link) in rows 0 to 2 and five
        // questions in rows 3 to 7, so row 7 is the detectors. For the pair, the field to reach is
        // the empty half: the file is given, the name is not.
        QTest::newRow("first stop") << 0 << "name" << 0;
        QTest::newRow("a pair") << 1 << "documentation_name_2" << 5;
        QTest::newRow("the last question") << 7 << "detector_1" << 4;
    }
    void activating_an_entry_shows_its_field() {
        QFETCH(int, row);
        QFETCH(QString, field);
        QFETCH(int, tab);
        window->show_record(with(form_records::mandatory_record(),
                                 {{"name", ""}, {"link_url_1", "u"}, {"documentation_file_2", "g.pdf"}}));
        // Called for its event processing, so that the rows are up to date before one is picked;
        // the result is not needed.
        entries();
        auto* tabs = named<QTabWidget>(*window, QStringLiteral("tabWidget"));
        for (const bool by_key : {false, true}) {
            // Starts on a different tab from the one expected, so the index check below can only
            // pass if the entry switched it. Focus goes back to the list for the same reason, as
            // the first pass leaves it in the field.
            tabs->setCurrentIndex(tab == 0 ? 1 : 0);
            list()->setFocus();
            QListWidgetItem* item = list()->item(row);
            if (by_key) {
                list()->setCurrentItem(item);
                QTest::keyClick(list(), Qt::Key_Return);
            } else {
                // visualItemRect is in viewport coordinates, so the click goes to the viewport and
                // not to the list itself.
                QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(item).center());
            }
            QCOMPARE(tabs->currentIndex(), tab);
            QVERIFY2(QApplication::focusWidget() == named<QWidget>(*window, field),
                     qPrintable(QApplication::focusWidget()->objectName()));
        }
    }

    // Typing, Open and New each bring the list up to date; the keyboard
    // reaches it with F8 and by Tab from Generate, and a screen reader hears
    // each entry's whole text.
    void follows_the_form() {
        QCOMPARE(entries().first(), name_stop);
        auto* name = named<QLineEdit>(*window, QStringLiteral("name"));
        name->setFocus();
        QTest::keyClicks(name, "V");
        QCOMPARE(entries().first(), type_stop);
        QVERIFY(window->open_path(QStringLiteral(TAVIMOR_SOURCE_DIR "/examples/worked_example.xml")));
        QCOMPARE(entries(), (QStringList{microscopy_asked, wavelength_asked, detectors_asked}));
        QVERIFY(window->new_form());
        QCOMPARE(entries().size(), 10);

        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(list());
        QVERIFY(reader != nullptr);
        QCOMPARE(reader->text(QAccessible::Name), QString("Checks"));
        QCOMPARE(reader->childCount(), 10);
        // Each entry is heard with its kind first.
        QCOMPARE(reader->child(0)->text(QAccessible::Name), "stops Generate: " + name_stop);
        QCOMPARE(reader->child(9)->text(QAccessible::Name), "asks before Generate: " + detectors_asked);

        named<QWidget>(*window, QStringLiteral("fill_btn"))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list());
        auto* dock = named<QDockWidget>(*window, QStringLiteral("checks_dock"));
        QTest::keyClick(window.get(), Qt::Key_F8);
        QVERIFY(!dock->isVisible());
        name->setFocus();
        QTest::keyClick(window.get(), Qt::Key_F8);
        QVERIFY(dock->isVisible());
        QCOMPARE(QApplication::focusWidget(), list());
    }

    // The panels start as the window left them when it closed; a layout the
    // settings cannot give back leaves the layout of a first start.
    void panels_start_as_left() {
        // These windows are never shown, so isVisible() would be false for every dock; isHidden()
        // tells whether the dock itself was hidden. The pair is checks, then preview.
        const auto shown = [](const TavimorMainW& w) {
            return std::pair{!named<QDockWidget>(w, QStringLiteral("checks_dock"))->isHidden(),
                             !named<QDockWidget>(w, QStringLiteral("preview_dock"))->isHidden()};
        };
        named<QDockWidget>(*window, QStringLiteral("checks_dock"))->hide();
        named<QDockWidget>(*window, QStringLiteral("preview_dock"))->show();
        // The layout is stored on closing, so this has to come before the next window is built.
        QVERIFY(window->close());
        QCOMPARE(shown(TavimorMainW()), std::pair(false, true));

        // With the key removed, a new window shows what a first start looks like. An unreadable
        // value must then give that same pair, so the reference is taken before it is written.
        form_settings().remove(QStringLiteral("window/panels"));
        const std::pair first_start = shown(TavimorMainW());
        form_settings().setValue(QStringLiteral("window/panels"), QByteArray("not a layout"));
        QCOMPARE(shown(TavimorMainW()), first_start);
    }

    // The preview's first show widens it for its longest comment line, as
    // far as the screen leaves room, also in a window whose layout was left
    // by one that never showed the preview; once shown, it opens as left.
    // The window is made narrow so that the test's small screen has room.
    void preview_widens_at_its_first_show_data() {
        QTest::addColumn<int>("windows_before");
        QTest::addColumn<bool>("shown_before");
        QTest::addColumn<bool>("widens");
        QTest::newRow("first start") << 0 << false << true;
        QTest::newRow("layout left without the preview") << 1 << false << true;
        QTest::newRow("layout left after the preview was shown") << 1 << true << false;
    }
    void preview_widens_at_its_first_show() {
        QFETCH(int, windows_before);
        QFETCH(bool, shown_before);
        QFETCH(bool, widens);
        window.reset();
        for (const char* key : {"window/panels", "window/preview_sized"}) form_settings().remove(QLatin1String(key));
        const auto preview_of = [](TavimorMainW& w) { return named<QDockWidget>(w, QStringLiteral("preview_dock")); };
        for (int i = 0; i < windows_before; ++i) {
            TavimorMainW before;
            before.show();
            QVERIFY(QTest::qWaitForWindowExposed(&before));
            if (shown_before) {
                preview_of(before)->show();
                QCoreApplication::processEvents();
                preview_of(before)->hide();
            }
            QVERIFY(before.close());
        }
        // Widened, the preview grows the window by as much.
        const int narrow = 560;
        window = std::make_unique<TavimorMainW>();
        preview_of(*window)->hide();
        window->resize(narrow, window->height());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        preview_of(*window)->show();
        QTest::qWait(50);
        QCOMPARE(window->width() > narrow, widens);
    }
};

TAVIMOR_GUI_TEST_MAIN(test_checks_panel)
#include "test_checks_panel.moc"
