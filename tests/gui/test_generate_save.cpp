// SPDX-License-Identifier: MIT
// The Generate button end to end inside the process: the real slot, its
// question boxes and the real save dialog, answered as a user would.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTranslator>

#include <memory>

#include "form_records.h"
#include "form_texts.h"
#include "form_window.h"
#include "instrument_GUI/form_checks.h"
#include "instrument_GUI/generate_and_save.h"
#include "instrument_GUI/main_window.h"
#include "instrument_GUI/status_details.h"
#include "instrument_core/filler.h"
#include "instrument_core/record.h"
#include "instrument_core/size_bound.h"
#include "instrument_core/template.h"
#include "own_home.h"
#include "translation_marker.h"
#include "tests/failing_libxml2_allocator.h"

// Field settings applied in order: a list takes an int (index) or a text
// (entry), a spin box an int, a line or text edit a text.
using field_edits = QVector<QPair<QString, QVariant>>;
// The metatype lets a field_edits value travel inside a QVariant. The test tables need that:
// addColumn<field_edits> stores the value and QFETCH reads it back.
Q_DECLARE_METATYPE(field_edits)

namespace {

using namespace form_texts;

// The page shown before each press. Only the year questions switch to it,
// so their cases start from another page.
constexpr int start_tab = 6;

// Widgets are found by object name, so renaming a widget in the window breaks these tests by text
// and not at compile time. The Qt Test macros return from this function alone: a failed check
// marks the test as failed, but the caller goes on with its next edit.
void set_field(QWidget* window, const QString& name, const QVariant& value) {
    QWidget* field = window->findChild<QWidget*>(name);
    QVERIFY2(field, qPrintable(name));
    if (auto* list = qobject_cast<QComboBox*>(field)) {
        // The stored type of the value picks the meaning. {"source", 0} selects the first entry,
        // while {"detector_1", "CCD"} is searched by its text. findText gives -1 for an entry the
        // list does not have, and the range check below turns that into a failure that names the
        // field and the value.
        const int index = value.userType() == QMetaType::Int ? value.toInt() : list->findText(value.toString());
        QVERIFY2(index >= 0 && index < list->count(), qPrintable(name + ": " + value.toString()));
        list->setCurrentIndex(index);
    } else if (auto* spin = qobject_cast<QSpinBox*>(field)) {
        // setValue clamps to the range of the spin box without a word, so a number outside it
        // would not fail here but show up later as a different value in the document.
        spin->setValue(value.toInt());
    } else if (auto* text = qobject_cast<QTextEdit*>(field)) {
        text->setPlainText(value.toString());
    } else if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->setText(value.toString());
    } else {
        QFAIL(qPrintable("cannot set " + name));
    }
}

// A form that passes every check and raises no question.
const field_edits valid_form = {
    {"name", "Vertex 70v"},           {"instrument_type", "FTIR spectrometer"},
    {"technique", "transmission"},    {"technique_name", "FTIR transmission"},
    {"lab_current_acronym", "LAB"},   {"microscopy_imaging", "macroscopic"},
    {"source", "Globar-IR"},          {"source_wavelength", "MIR"},
    {"spectral_analyzer_1", "KBr/Ge beamsplitter"}, {"detector_1", "DTGS-KBr"},
};

// One answer given to a modal window, and what the user saw in it. A save
// without a path accepts the name the dialog shows.
struct answer {
    // The enumerators are used as answer::yes, answer::save and so on. The path has meaning for
    // save alone; with the other kinds it stays empty through its default, so
    // answer{answer::cancel} is complete.
    enum kind { yes, no, escape, save, cancel } what;
    QString path = {};
};

// Answers, in order, the modal windows that open while the slot runs and
// notes what each showed: "question: <text>", "save: <suggested name>",
// "overwrite" (the dialog's own question), "replace: <text>" (the window's
// question about a name it completed with .xml), "refused: <text>" (a
// read-only file kept; save: Save as..., cancel: Cancel). An unexpected
// window is noted and closed so nothing hangs.
class scripted_user : public QObject {
public:
    // What was shown and what went wrong are kept apart while the slot runs. press() joins them at
    // the end, so a fault also makes the comparison with the expected list fail.
    QStringList seen;
    QStringList faults;

    // The click on Generate does not return while a modal window is open, so the answers cannot
    // come from the test's own code. The timer is served by the event loop that the modal window
    // runs, and each tick looks for a window to answer. The window pointer is borrowed and must
    // outlive this object.
    scripted_user(QWidget* window, QList<answer> answers) : window(window), answers(std::move(answers)) {
        connect(&timer, &QTimer::timeout, this, &scripted_user::poll);
        timer.start(5);
        clock.start();
    }

private:
    // A window still open 3 s after its answer (a dialog refusing a name
    // without a word) is noted and closed, so nothing hangs.
    static constexpr qint64 answer_timeout_ms = 3000;

    // One tick deals with at most one window. The order of the tests matters: windows already
    // answered first, then file dialogs, then message boxes told apart by parent and title, and
    // last anything unknown, which becomes a fault.
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        // A modal window that is not visible yet is left for a later tick, 5 ms on, so its text
        // and buttons are read once the user could see them.
        if (modal == nullptr || !modal->isVisible()) return;
        // The mark is a dynamic property on the window itself. A dialog opened a second time is a
        // new object without the property, reads as false and so gets its own answer.
        if (modal->property("answered").toBool()) {
            // Both times come from the same clock, in milliseconds. A window answered at 40 is
            // left alone until the clock shows 3040; from then on it counts as stuck. This also
            // covers the short wait between the scheduled Return key and the closing of the save
            // dialog.
            if (clock.elapsed() - modal->property("answered_at").toLongLong() < answer_timeout_ms) return;
            faults << modal->windowTitle() + " stays open after its answer";
            // Rejecting a dialog ends its event loop, so the slot gets control back and the test
            // can fail with a message instead of blocking.
            if (auto* dialog = qobject_cast<QDialog*>(modal)) return dialog->reject();
            return void(modal->close());
        }
        // The mark is set before the answer is given. A later tick that finds the same window
        // still open then goes to the timeout above and does not use up the answer meant for the
        // next window.
        modal->setProperty("answered", true);
        modal->setProperty("answered_at", clock.elapsed());
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) return answer_save(dialog);
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A message box whose parent is the file dialog is the dialog's own overwrite question. It
        // gets Yes without taking an entry from the answers, so a script that saves over an old
        // file lists just the save, and "overwrite" appears in the expected windows alone.
        if (box && qobject_cast<QFileDialog*>(box->parentWidget())) {
            seen << "overwrite";
            return box->button(QMessageBox::Yes)->click();
        }
        // The three kinds of question from the window are recognised by their exact titles.
        // Changing a title in the window turns its boxes into "unexpected" faults here.
        if (box && box->parentWidget() == window && box->windowTitle() == "Message") return answer_question(box);
        if (box && box->parentWidget() == window && box->windowTitle() == "Save File") return answer_replace(box);
        // The button count separates the offer to save elsewhere from a plain error box with one
        // button. A plain one is not answered here: it would be noted as a fault if it were modal
        // while the slot runs, and the tests collect such boxes with take_boxes after press().
        if (box && box->parentWidget() == window && box->windowTitle() == "Error!" && box->buttons().size() > 1)
            return answer_refused(box);
        faults << QString("unexpected %1 \"%2\"").arg(modal->metaObject()->className(), modal->windowTitle());
        modal->close();
    }

    // Answers are used from the front, one for each window that asks. With none left the result is
    // cancel plus a fault, which lets the run end instead of waiting for the user. Answers left
    // over at the end are not reported.
    answer next(QWidget* modal) {
        if (!answers.isEmpty()) return answers.takeFirst();
        faults << "no answer left for " + modal->windowTitle();
        return {answer::cancel};
    }

    // The question is recorded and checked before it is answered, so wrong buttons or a wrong
    // default are reported whatever the script says.
    void answer_question(QMessageBox* box) {
        seen << "question: " + box->text();
        if (box->standardButtons() != (QMessageBox::Yes | QMessageBox::No)) faults << "buttons of " + box->text();
        // Enter answers No to a year question, which would write a year nobody chose.
        const bool year = box->text().startsWith(QLatin1String("Are you sure the year"));
        // The expected default follows from the start of the question's text: No for a year
        // question, Yes for the others. Rewording the year question therefore also changes which
        // default is expected here.
        if (box->defaultButton() != box->button(year ? QMessageBox::No : QMessageBox::Yes))
            faults << "default of " + box->text();
        switch (next(box).what) {
        case answer::yes: return box->button(QMessageBox::Yes)->click();
        case answer::no: return box->button(QMessageBox::No)->click();
        // Escape is sent as a key and not as a click on No, so the test sees what the box itself
        // makes of it. The row "escape at detectors" expects the same end as No.
        case answer::escape: return QTest::keyClick(box, Qt::Key_Escape);
        default:
            // A save or cancel at this point means the script and the windows are out of step: the
            // slot asked one question more than the test planned. The box is closed so that the
            // run can end.
            faults << "a question where the save dialog was expected";
            box->close();
        }
    }

    // Here No is the expected default, since Yes gives up a file the user did not pick in the
    // dialog. Whatever is not yes counts as No, also the cancel that next() returns when the
    // script has run out.
    void answer_replace(QMessageBox* box) {
        seen << "replace: " + box->text();
        if (box->defaultButton() != box->button(QMessageBox::No)) faults << "default of " + box->text();
        box->button(next(box).what == answer::yes ? QMessageBox::Yes : QMessageBox::No)->click();
    }

    void answer_refused(QMessageBox* box) {
        seen << "refused: " + box->text();
        // The offer uses the standard Save button with its own label. The comparison includes the
        // ampersand of the mnemonic, so the keyboard shortcut letter is checked along with the
        // words.
        QAbstractButton* save_as = box->button(QMessageBox::Save);
        if (save_as == nullptr || box->defaultButton() != save_as || save_as->text() != "Save &as...")
            faults << "Save as... is not the default of " + box->text();
        // After Save the window is expected to open the save dialog again, so a script needs two
        // entries in a row: save without a path for this box, then save with the new path for the
        // dialog.
        box->button(next(box).what == answer::save ? QMessageBox::Save : QMessageBox::Cancel)->click();
    }

    void answer_save(QFileDialog* dialog) {
        // fileNameEdit is the object name of a line edit inside Qt's own file dialog. The tests
        // depend on that dialog being used and not the native one of the platform. Without the
        // field the dialog is rejected, so the slot can return.
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (edit == nullptr) {
            faults << "the save dialog has no file name field";
            return dialog->reject();
        }
        // The name is noted before a path from the script replaces it, so the entry holds what the
        // window suggested and not what the user typed.
        seen << "save: " + edit->text();
        if (dialog->windowTitle() != "Save File") faults << "caption " + dialog->windowTitle();
        // A wrong caption, filter, mode or parent is noted as a fault, but the dialog is still
        // answered, so one run reports several differences at once.
        if (dialog->nameFilters() != QStringList{"Text Files (*.xml)"}) faults << "filters";
        if (dialog->acceptMode() != QFileDialog::AcceptSave) faults << "not a save dialog";
        if (dialog->parentWidget() != window) faults << "save dialog without the window as parent";
        const answer given = next(dialog);
        if (given.what != answer::save) return dialog->reject();
        // An empty path leaves the field as it is, and Return then accepts the suggested name.
        if (!given.path.isEmpty()) edit->setText(given.path);
        // Pressed after this poll returns: an overwrite question opened by the
        // key must find the poll timer free to answer it.
        QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
    }

    // Used to tell the window's own boxes from others by comparing parents; it is not owned.
    QWidget* window;
    QList<answer> answers;
    QTimer timer;
    QElapsedTimer clock;
};

// Makes an existing file unwritable: no write bit and, where that does not
// stop the user (root), also the immutable flag when `immutable` is asked.
// Undone on destruction so the temporary directory can be removed.
struct read_only_file {
    QString path;
    bool immutable = false;
    // The order counts: the write bits go first, and the file is tested afterwards. Only a user
    // who can still write, such as root, needs the immutable flag. The member records whether
    // chattr succeeded, so the destructor clears the flag only where this object set it.
    read_only_file(QString p, bool make_immutable) : path(std::move(p)) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (make_immutable && QFileInfo(path).isWritable())
            immutable = QProcess::execute("chattr", {"+i", path}) == 0;
    }
    // The flag has to go before the permissions change, because the system refuses to change the
    // mode of an immutable file. With the steps swapped the file would stay read-only.
    ~read_only_file() {
        if (immutable) QProcess::execute("chattr", {"-i", path});
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // This asks what the current user can do, not which bits are set. For root a file without
    // write bits still counts as writable, unless the immutable flag holds.
    bool unwritable() const { return !QFileInfo(path).isWritable(); }
};

// Shorthand for scripts: press({yes(), {answer::cancel}}) reads as the two windows in their order.
answer yes() { return {answer::yes}; }

// The box that confirms a save.
QString saved_box(const QString& path) { return "Info: The XML was saved!\n" + QDir::toNativeSeparators(path); }

// What `tavimor-cli fill` writes for the record, given as a JSON file.
QByteArray cli_fill(const tavimor::InstrumentRecord& record, const QString& work_dir) {
    // The record becomes a flat JSON object of strings, built by walking record_fields and reading
    // each member through its pointer. A field added to that table is thus passed to the tool
    // without a change here, and empty values are passed too.
    QJsonObject json;
    for (const auto& field : tavimor::record_fields)
        json.insert(QString::fromLatin1(field.name.data(), int(field.name.size())),
                    QString::fromStdString(record.*field.member));
    // Both files go into the caller's folder, which is a temporary one apart from the form's, so
    // files() does not see them.
    const QString input = work_dir + "/record.json";
    const QString output = work_dir + "/cli.xml";
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(json).toJson()) < 0) return {};
    // The file is closed before the tool starts, so the buffered bytes are on disk when the other
    // process reads them.
    file.close();
    QProcess cli;
    cli.start(TAVIMOR_CLI, {"fill", input, "-o", output});
    // Generous: the first program started in a fresh Windows emulator profile
    // takes seconds to set the profile up.
    if (!cli.waitForFinished(60000) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
        // waitForFinished also returns false when the program could not be started, so the error
        // string, the exit code and the tool's error output are printed together. The empty result
        // then fails the caller's check that it is not empty.
        qWarning("tavimor-cli fill failed (%s, exit %d): %s", qPrintable(cli.errorString()), cli.exitCode(),
                 cli.readAllStandardError().constData());
        return {};
    }
    return file_bytes(output);
}

}  // namespace

// Each table row gets its own window and temporary folder from init(). A typical test applies
// valid_form, lays the edits of its row over it, and calls press() with the scripted answers. It
// then compares four things: the windows seen while the slot ran, the boxes left open afterwards,
// the files in the folder, and the page and focus of the form. take_boxes has to be called after
// press(), as it collects what the finished slot left on the screen.
class test_generate_save : public QObject {
    Q_OBJECT

    std::unique_ptr<TavimorMainW> window;
    std::unique_ptr<QTemporaryDir> dir;

    QTabWidget* tabs() { return window->findChild<QTabWidget*>("tabWidget"); }

    void apply(const field_edits& edits) {
        // Edits run in list order and the last one for a field wins. Applying valid_form first and
        // a row's edits second therefore changes just the fields the row names.
        for (const auto& [name, value] : edits) set_field(window.get(), name, value);
    }

    // Presses Generate and lets `answers` reply; returns what the user saw.
    QStringList press(QList<answer> answers, int start = start_tab) {
        // The page is set before the click, so a later change of page can only come from the slot.
        // The scripted user is a local object: its timer starts just before the click and ends
        // with this function, so it does not answer boxes that the test opens later.
        tabs()->setCurrentIndex(start);
        scripted_user user(window.get(), std::move(answers));
        window->findChild<QPushButton*>("fill_btn")->click();
        if (!user.faults.isEmpty()) qWarning("%s", qPrintable(user.faults.join("; ")));
        // Faults are appended to the windows seen. The test's comparison then fails and its
        // message shows the fault next to what happened before it.
        return user.faults.isEmpty() ? user.seen : user.seen + user.faults;
    }

    QString focused() {
        // QWidget::focusWidget remembers the child that would get the keyboard within this window,
        // also while another window is active. The check thus does not depend on which window the
        // desktop has in front.
        QWidget* focus = window->focusWidget();
        return focus ? focus->objectName() : QString();
    }

    // The files of the folder, hidden ones too: a temporary left behind shows.
    QStringList files() { return QDir(dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }

private slots:
    void init() { QVERIFY(open_window_in_temp_folder(dir, window)); }
    void cleanup() { close_window_in_temp_folder(dir, window); }

    // Each row breaks valid_form in one place or a few and names the message, the page index
    // counted from 0 and the object name of the field that must get the focus.
    void checks_data() {
        QTest::addColumn<field_edits>("edits");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("focus");
        QTest::newRow("name empty") << field_edits{{"name", ""}} << "Instrument name" + mandatory << 0 << "name";
        // Blanks and a tab count as an empty name. The contrast is "type Other of blanks" in
        // checks_pass_data, where blanks are accepted as a typed entry.
        QTest::newRow("name of blanks") << field_edits{{"name", " \t "}} << "Instrument name" + mandatory << 0
                                        << "name";
        QTest::newRow("type placeholder") << field_edits{{"instrument_type", 0}} << "Instrument type" + mandatory
                                          << 0 << "instrument_type";
        QTest::newRow("type Other left empty") << field_edits{{"instrument_type", "Other..."}}
                                               << "Instrument type" + mandatory << 0 << "instrument_type";
        QTest::newRow("technique placeholder") << field_edits{{"technique", 0}}
                                               << "Instrument technique" + mandatory << 0 << "technique";
        QTest::newRow("technique name") << field_edits{{"technique_name", ""}} << "Technique name" + mandatory
                                        << 0 << "technique_name";
        QTest::newRow("lab acronym") << field_edits{{"lab_current_acronym", ""}}
                                     << "Current laboratory acronym" + mandatory << 1 << "lab_current_acronym";
        QTest::newRow("lab acronym of blanks") << field_edits{{"lab_current_acronym", " \t "}}
                                               << "Current laboratory acronym" + mandatory << 1
                                               << "lab_current_acronym";
        QTest::newRow("previous lab 1") << field_edits{{"lab_previous_1_comment", "until 2001"}}
                                        << previous_lab_message << 1 << "lab_previous_1_acronym";
        // The comment is a single blank and still counts as given, so the acronym becomes
        // required. Comments are not stripped before this check.
        QTest::newRow("previous lab 2") << field_edits{{"lab_previous_2_comment", " "}} << previous_lab_message
                                        << 1 << "lab_previous_2_acronym";
        QTest::newRow("doc 1 without file") << field_edits{{"documentation_name_1", "Manual"}}
                                            << documentation_message << 5 << "documentation_file_1";
        // The first pair is complete, so the check has to go on to the second one and stop at its
        // name, the half that is missing there.
        QTest::newRow("doc 2 without name")
            << field_edits{{"documentation_name_1", "Manual"}, {"documentation_file_1", "m.pdf"},
                           {"documentation_file_2", "g.pdf"}}
            << documentation_message << 5 << "documentation_name_2";
        QTest::newRow("doc 3 without file") << field_edits{{"documentation_name_3", "Guide"}}
                                            << documentation_message << 5 << "documentation_file_3";
        QTest::newRow("link 1 without URL") << field_edits{{"link_name_1", "Site"}} << link_message << 7
                                            << "link_url_1";
        QTest::newRow("link 2 without name") << field_edits{{"link_url_2", "http://example.org"}} << link_message
                                             << 7 << "link_name_2";
        QTest::newRow("link 3 without URL") << field_edits{{"link_name_3", "Site"}} << link_message << 7
                                            << "link_url_3";
        QTest::newRow("link 3 without name") << field_edits{{"link_url_3", "http://example.org"}} << link_message
                                             << 7 << "link_name_3";
        // Three fields are wrong and the link is edited first, yet the technique name is reported.
        // The order of the checks decides, not the order in which the user filled in the form, and
        // one message is shown, not three.
        QTest::newRow("first failure only")
            << field_edits{{"link_name_1", "Site"}, {"technique_name", ""}, {"documentation_file_1", "x"}}
            << "Technique name" + mandatory << 0 << "technique_name";
        QTest::newRow("previous lab before documents")
            << field_edits{{"documentation_file_1", "x"}, {"lab_previous_2_comment", "c"}} << previous_lab_message
            << 1 << "lab_previous_2_acronym";
    }
    void checks() {
        QFETCH(field_edits, edits);
        QFETCH(QString, message);
        QFETCH(int, tab);
        QFETCH(QString, focus);
        apply(valid_form);
        apply(edits);
        // With no answers scripted, an empty result proves that neither a question nor the save
        // dialog opened: either of them would have been noted.
        QCOMPARE(press({}), QStringList());
        QCOMPARE(take_boxes(window.get()), QStringList{"Error!: " + message});
        QCOMPARE(tabs()->currentIndex(), tab);
        QCOMPARE(focused(), focus);
        QVERIFY(files().isEmpty());
    }

    // Cases that look close to a failure but pass every check.
    void checks_pass_data() {
        QTest::addColumn<field_edits>("edits");
        QTest::newRow("type Other of blanks") << field_edits{{"instrument_type", "Other..."},
                                                             {"instrument_type_other", "  "}};
        QTest::newRow("previous lab acronym without comment") << field_edits{{"lab_previous_1_acronym", "OLD"}};
        // The pair to "previous lab 2" above: here the acronym is a blank too, and that is enough
        // to satisfy the check.
        QTest::newRow("previous lab acronym of blanks") << field_edits{{"lab_previous_2_acronym", " "},
                                                                       {"lab_previous_2_comment", "c"}};
        QTest::newRow("publication without name") << field_edits{{"pub_year_2", 2001}};
    }
    void checks_pass() {
        QFETCH(field_edits, edits);
        apply(valid_form);
        apply(edits);
        // Cancelling the save dialog is the cheapest proof that the checks passed. The one window
        // seen must be that dialog, which also shows that no question was asked on the way.
        const QStringList seen = press({{answer::cancel}});
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen[0].startsWith("save: "), qPrintable(seen.join("; ")));
        QCOMPARE(take_boxes(window.get()), QStringList());
    }

    void confirmations_data() {
        QTest::addColumn<field_edits>("edits");
        QTest::addColumn<QList<int>>("answers");  // 1 yes, 0 no, -1 escape
        QTest::addColumn<QList<int>>("asked");    // indices into `questions`
        QTest::addColumn<int>("tab");             // -1: the run reaches the save dialog
        QTest::addColumn<QString>("focus");
        // The base for the rows that walk through the questions. Index 0 picks the first entry of
        // each list, and Raman scattering brings in the question about the missing source power.
        // Together they raise questions 0 to 5, in that order.
        const field_edits all_empty = {{"microscopy_imaging", 0}, {"source", 0}, {"source_wavelength", 0},
                                       {"technique", "Raman scattering"}, {"spectral_analyzer_1", 0},
                                       {"detector_1", 0}};
        // An answer of No ends the run: one question is asked, page 2 is shown and the field in
        // question gets the focus. The rows after this one move the No one question further each
        // time.
        QTest::newRow("no to the first") << all_empty << QList<int>{0} << QList<int>{0} << 2
                                         << "microscopy_imaging";
        QTest::newRow("no to source") << all_empty << QList<int>{1, 0} << QList<int>{0, 1} << 2 << "source";
        QTest::newRow("no to wavelength") << all_empty << QList<int>{1, 1, 0} << QList<int>{0, 1, 2} << 2
                                          << "source_wavelength";
        QTest::newRow("no to power") << all_empty << QList<int>{1, 1, 1, 0} << QList<int>{0, 1, 2, 3} << 2
                                     << "source_power";
        QTest::newRow("no to analyzers") << all_empty << QList<int>{1, 1, 1, 1, 0} << QList<int>{0, 1, 2, 3, 4}
                                         << 3 << "spectral_analyzer_1";
        // Five times yes, then -1 for Escape at the sixth question. The run must stop as it does
        // after No, on page 4 at detector_1.
        QTest::newRow("escape at detectors") << all_empty << QList<int>{1, 1, 1, 1, 1, -1}
                                             << QList<int>{0, 1, 2, 3, 4, 5} << 4 << "detector_1";
        QTest::newRow("yes to all") << all_empty << QList<int>{1, 1, 1, 1, 1, 1} << QList<int>{0, 1, 2, 3, 4, 5}
                                    << -1 << "";
        // Fluorescence leads to the same power question as Raman scattering. With the transmission
        // of valid_form and the power empty, the question is not asked.
        QTest::newRow("fluorescence without power")
            << field_edits{{"technique", "fluorescence emission"}} << QList<int>{0} << QList<int>{3} << 2
            << "source_power";
        QTest::newRow("Raman with power") << field_edits{{"technique", "Raman scattering"}, {"source_power", "5 mW"}}
                                          << QList<int>{} << QList<int>{} << -1 << "";
        // A power of one blank counts as given, so no question follows. Emptiness is judged here
        // on the text as typed.
        QTest::newRow("power of blanks is given")
            << field_edits{{"technique", "Raman scattering"}, {"source_power", " "}} << QList<int>{}
            << QList<int>{} << -1 << "";
        // One analyzer out of the four lists is enough, whichever it is. The question is about
        // having none, not about the first list.
        QTest::newRow("other analyzer chosen") << field_edits{{"spectral_analyzer_1", 0}, {"spectral_analyzer_4", 2}}
                                               << QList<int>{} << QList<int>{} << -1 << "";
        QTest::newRow("detector 3 chosen") << field_edits{{"detector_1", 0}, {"detector_3", "CCD"}}
                                           << QList<int>{} << QList<int>{} << -1 << "";
        // Choosing Other... counts as a choice of source even with nothing typed, so the question
        // about a missing source is not asked.
        QTest::newRow("source Other left empty") << field_edits{{"source", "Other..."}} << QList<int>{}
                                                 << QList<int>{} << -1 << "";
        QTest::newRow("detectors only") << field_edits{{"detector_1", 0}} << QList<int>{0} << QList<int>{5} << 4
                                        << "detector_1";
        QTest::newRow("no to a year") << field_edits{{"pub_name_1", "Smith"}} << QList<int>{0} << QList<int>{6} << 6
                                      << "pub_year_1";
        // Publication 3 is edited before publication 2, but the questions come as 7 and then 8:
        // they follow the numbering of the form. Yes to the first and No to the second leaves the
        // focus on pub_year_3.
        QTest::newRow("years in order, no to the third")
            << field_edits{{"pub_name_3", "C"}, {"pub_name_2", "B"}} << QList<int>{1, 0} << QList<int>{7, 8} << 6
            << "pub_year_3";
        QTest::newRow("year after detectors")
            << field_edits{{"detector_1", 0}, {"pub_name_1", "A"}} << QList<int>{1, 0} << QList<int>{5, 6} << 6
            << "pub_year_1";
        // No to the detectors ends the run before the years are reached, so question 6 is absent
        // although the first publication would raise it.
        QTest::newRow("no to detectors, no year asked")
            << field_edits{{"detector_1", 0}, {"pub_name_1", "A"}} << QList<int>{0} << QList<int>{5} << 4
            << "detector_1";
        QTest::newRow("yes to every year") << field_edits{{"pub_name_1", "A"}, {"pub_name_2", "B"}, {"pub_name_3", "C"}}
                                           << QList<int>{1, 1, 1} << QList<int>{6, 7, 8} << -1 << "";
        QTest::newRow("year set") << field_edits{{"pub_name_1", "A"}, {"pub_year_1", 1999}} << QList<int>{}
                                  << QList<int>{} << -1 << "";
        // The year stays at its lowest value, as in "no to a year", but without an author there is
        // nothing to confirm.
        QTest::newRow("lowest year without author") << field_edits{{"pub_name_1", ""}} << QList<int>{}
                                                    << QList<int>{} << -1 << "";
    }
    void confirmations() {
        QFETCH(field_edits, edits);
        QFETCH(QList<int>, answers);
        QFETCH(QList<int>, asked);
        QFETCH(int, tab);
        QFETCH(QString, focus);
        apply(valid_form);
        apply(edits);
        // The focus starts on a field that no row names as its target. If it is still there after
        // a run that reached the save dialog, the slot did not move it.
        window->findChild<QWidget*>("link_name_2")->setFocus();
        QList<answer> script;
        for (int a : answers) script << answer{a == 1 ? answer::yes : a == 0 ? answer::no : answer::escape};
        // Used by the rows that reach the save dialog. In the others the run stops at a question
        // and this answer is left over, which press() accepts.
        script << answer{answer::cancel};
        QStringList expected;
        for (int q : asked) expected << "question: " + questions[q];
        // Start from a page the run does not show, so that showing it is seen.
        const int start = tab == start_tab ? 0 : start_tab;
        QStringList seen = press(script, start);
        // The save dialog is checked and taken off the list, so the comparison below deals with
        // questions alone. For a row that stops at a question the list is compared as it is, and a
        // save dialog would make it fail.
        if (tab < 0) {
            QVERIFY2(!seen.isEmpty() && seen.last().startsWith("save: "), qPrintable(seen.join("; ")));
            seen.removeLast();
        }
        QCOMPARE(seen, expected);
        QCOMPARE(take_boxes(window.get()), QStringList());
        // A run that reached the dialog must leave the user on the page where Generate was
        // pressed. A run that stopped must show the page of the question.
        QCOMPARE(tabs()->currentIndex(), tab < 0 ? start : tab);
        QCOMPARE(focused(), tab < 0 ? QString("link_name_2") : focus);
        QVERIFY(files().isEmpty());
    }

    void cancel_writes_nothing_and_asks_again() {
        apply(valid_form);
        apply({{"source", 0}});
        const QStringList once = {"question: " + questions[1], "save: INSTRU_VERTEX_70V_TRANSMISSION_LAB.xml"};
        QCOMPARE(press({yes(), {answer::cancel}}), once);
        // The same press a second time must ask the same things. A Yes given in a cancelled run is
        // not remembered.
        QCOMPARE(press({yes(), {answer::cancel}}), once);
        QCOMPARE(take_boxes(window.get()), QStringList());
        QVERIFY(files().isEmpty());
    }

    void saved_document_data() {
        QTest::addColumn<field_edits>("edits");
        QTest::addColumn<record_values>("expected");
        QTest::addColumn<QString>("suggested");
        QTest::addColumn<QList<int>>("asked");  // indices into `questions`, each answered Yes
        // The expected values are written out by hand and not read from the form. The name \" x \"
        // is expected as \"x\", but the typed instrument type keeps its two blanks. The three
        // years are expected as 1789 although no publication has an author.
        const record_values minimal = {
            {"name", "x"}, {"instrument_type", "  "}, {"technique", "transmission"}, {"technique_name", "t"},
            {"lab_current_acronym", "L"}, {"microscopy_imaging", "macroscopic"}, {"source", "Globar-IR"},
            {"source_wavelength", "MIR"}, {"spectral_analyzer_1", "KBr/Ge beamsplitter"},
            {"detector_1", "DTGS-KBr"}, {"pub_year_1", "1789"}, {"pub_year_2", "1789"}, {"pub_year_3", "1789"}};
        QTest::newRow("minimal")
            << field_edits{{"name", " x "}, {"instrument_type", "Other..."}, {"instrument_type_other", "  "},
                           {"technique_name", "t"}, {"lab_current_acronym", " L "}}
            << minimal << "INSTRU_X_TRANSMISSION_L.xml" << QList<int>{};
        // Longer than the preview shows whole: written whole all the same.
        QString long_comment;
        while (long_comment.size() < (1 << 20)) long_comment += QString(79, QLatin1Char('c')) + QLatin1Char('\n');
        // The loop above adds lines of 79 letters and a line end until 1,048,576 characters are
        // reached. That takes 13,108 lines of 80, so the comment has 1,048,640 characters.
        record_values with_long_comment = minimal;
        with_long_comment["comments"] = long_comment;
        QTest::newRow("a comment of 1 MiB")
            << field_edits{{"name", " x "}, {"instrument_type", "Other..."}, {"instrument_type_other", "  "},
                           {"technique_name", "t"}, {"lab_current_acronym", " L "}, {"comments", long_comment}}
            << with_long_comment << "INSTRU_X_TRANSMISSION_L.xml" << QList<int>{};

        // The name and the acronyms lose their outer blanks, so \" IPAG \" gives \"IPAG\" and
        // three blanks give an empty acronym. Other texts keep theirs, as \" 5 mW\" and \"Smith \"
        // show. Other... gives what was typed next to it, or an empty value when nothing was, as
        // with detector_2.
        const record_values full = {
            {"lab_current_acronym", "IPAG"}, {"lab_current_comment", " since 2010 "},
            {"lab_previous_1_acronym", "OLD-1"}, {"lab_previous_1_comment", "before"},
            {"lab_previous_2_acronym", ""}, {"lab_previous_2_comment", "somewhere"},
            {"instrument_type", "  my own type "}, {"name", "Vertex 70v"}, {"technique", "Raman scattering"},
            {"technique_name", "Raman\tmicro "}, {"microscopy_imaging", "microscopy"},
            {"optical_accessory", "custom cell"}, {"source", "He-Ne laser"}, {"source_wavelength", " 633 nm "},
            {"source_power", " 5 mW"}, {"spectral_analyzer_1", "CaF2 beamsplitter"},
            {"spectral_analyzer_2", "my grating"}, {"spectral_analyzer_3", ""}, {"spectral_analyzer_4", "no"},
            {"detector_1", "CCD"}, {"detector_2", ""}, {"detector_3", "Si"},
            {"documentation_name_1", "Manual"}, {"documentation_file_1", "manual.pdf"},
            {"documentation_name_3", " Guide"}, {"documentation_file_3", "guide.pdf "},
            {"link_name_2", "Site"}, {"link_url_2", "http://example.org/a?b=c&d"},
            {"pub_name_1", "Müller"}, {"pub_year_1", "1999"}, {"pub_name_2", "Smith "}, {"pub_year_2", "1789"},
            {"pub_year_3", "2020"}, {"comments", "line 1\nline 2"}};
        // Question 7 is expected because the second publication has an author while its year is
        // still the lowest. The third has a year and no author, which raises no question.
        QTest::newRow("full")
            << field_edits{{"name", "  Vertex 70v  "},
                           {"instrument_type", "Other..."}, {"instrument_type_other", "  my own type "},
                           {"technique", "Raman scattering"}, {"technique_name", "Raman\tmicro "},
                           {"comments", "line 1\nline 2"},
                           {"lab_current_acronym", " IPAG "}, {"lab_current_comment", " since 2010 "},
                           {"lab_previous_1_acronym", "  OLD-1 "}, {"lab_previous_1_comment", "before"},
                           {"lab_previous_2_acronym", "   "}, {"lab_previous_2_comment", "somewhere"},
                           {"microscopy_imaging", "microscopy"},
                           {"optical_accessory", "Other..."}, {"optical_accessory_other", "custom cell"},
                           {"source", "He-Ne laser"},
                           {"source_wavelength", "Other..."}, {"source_wavelength_other", " 633 nm "},
                           {"source_power", " 5 mW"},
                           {"spectral_analyzer_1", "CaF2 beamsplitter"},
                           {"spectral_analyzer_2", "Other..."}, {"spectral_analyzer_2_other", "my grating"},
                           {"spectral_analyzer_4", "no"},
                           {"detector_1", "CCD"}, {"detector_2", "Other..."}, {"detector_3", "Si"},
                           {"documentation_name_1", "Manual"}, {"documentation_file_1", "manual.pdf"},
                           {"documentation_name_3", " Guide"}, {"documentation_file_3", "guide.pdf "},
                           {"link_name_2", "Site"}, {"link_url_2", "http://example.org/a?b=c&d"},
                           {"pub_name_1", "Müller"}, {"pub_year_1", 1999}, {"pub_name_2", "Smith "},
                           {"pub_year_3", 2020}}
            << full << "INSTRU_VERTEX_70V_RAMAN_SCATTERING_IPAG.xml" << QList<int>{7};
    }
    void saved_document() {
        QFETCH(field_edits, edits);
        QFETCH(record_values, expected);
        QFETCH(QString, suggested);
        QFETCH(QList<int>, asked);
        tavimor::InstrumentRecord record;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            // The keys are looked up in the core's own field table, so a misspelt key fails with
            // its name and cannot silently leave a field out of the comparison.
            const tavimor::record_field* field = tavimor::find_record_field(it.key().toStdString());
            QVERIFY2(field, qPrintable(it.key()));
            record.*(field->member) = it.value().toStdString();
        }
        // The expected bytes come from the core itself, filled with the hand-written record. The
        // test therefore checks the way from the widgets to the record and from the document to
        // the file, not the filling as such.
        const std::string document = tavimor::xml_parse_and_fill(tavimor::instrument_template, record);

        apply(valid_form);
        apply(edits);
        const QString path = dir->filePath("chosen.xml");
        QList<answer> answers;
        QStringList seen;
        for (int q : asked) {
            answers << yes();
            seen << "question: " + questions[q];
        }
        answers << answer{answer::save, path};
        QCOMPARE(press(answers), seen << "save: " + suggested);
        QCOMPARE(take_boxes(window.get()), QStringList{saved_box(path)});
        QCOMPARE(file_bytes(path), QByteArray::fromStdString(document));
        // The folder must hold the chosen file and nothing else. files() lists hidden entries too,
        // so a leftover of the writing would be noticed.
        QCOMPARE(files(), QStringList{"chosen.xml"});
        QCOMPARE(tabs()->currentIndex(), start_tab);
    }

    // Generate saves the form's input only when the document holds every
    // value as the form has it; otherwise the form stays modified and the
    // status bar names what was written differently, or counts it when that
    // is more than the bar has room for. Its tooltip, and a click on it,
    // list every such value.
    void saved_only_when_the_document_keeps_every_value_data() {
        // The width matters because the same value may or may not fit in the bar. An empty status
        // stands for input saved as the form has it.
        QTest::addColumn<field_edits>("edits");
        QTest::addColumn<QString>("status");  // empty: saved
        QTest::addColumn<QStringList>("values");  // each value written differently
        QTest::addColumn<int>("width");           // the window's, 0: as it opens
        const QString modified = "Written differently; the form stays modified: ";
        const QString apostrophe = "Publication 1 first author (7 Publications): \"d'Alembert\" is written \"Dalembert\"";
        const QString ipag = "Current laboratory acronym (2 Location): \"ipag\" is written \"IPAG\"";
        const QString aero = "Previous laboratory 1 acronym (2 Location): \"\u00c6r\u00f8-lab\" is written \"Aero-lab\"";
        const QString olab = "Previous laboratory 2 acronym (2 Location): \"o'lab\" is written \"olab\"";
        const QString smith = "Publication 1 first author (7 Publications): \"smith\" is written \"Smith\"";
        const QString unal_2 = "Publication 2 first author (7 Publications): \"\u00fcnal\" is written \"unal\"";
        QTest::newRow("values of their own beyond ASCII")
            << field_edits{{"name", "d'Alembert \u00fcnal 70v"}, {"comments", "\u00fcnal's <cell>"}} << ""
            << QStringList() << 0;
        QTest::newRow("blanks the form strips") << field_edits{{"name", "  Vertex  "}, {"lab_current_acronym", " LAB "}}
                                                << "" << QStringList() << 0;
        // Both authors are spelled the way their identifiers have them, so nothing is written
        // differently and the form counts as saved, even though one holds hyphens and the other an
        // underscore.
        QTest::newRow("authors as their identifiers write them")
            << field_edits{{"pub_name_1", "Van-Der-Kolm"}, {"pub_year_1", 2000}, {"pub_name_2", "o_tarrin"},
                           {"pub_year_2", 2001}}
            << "" << QStringList() << 0;
        // The same input as the next row, in a window of its opening size. There is no room for
        // the full sentence, so the bar counts the value, while the tooltip still holds it in
        // full.
        QTest::newRow("first author with an apostrophe")
            << field_edits{{"pub_name_1", "d'Alembert"}, {"pub_year_1", 2001}}
            << modified + "one value; click here to see it" << QStringList{apostrophe} << 0;
        QTest::newRow("first author with an apostrophe, wide window")
            << field_edits{{"pub_name_1", "d'Alembert"}, {"pub_year_1", 2001}} << modified + apostrophe
            << QStringList{apostrophe} << 1600;
        QTest::newRow("later author beyond ASCII")
            << field_edits{{"pub_name_1", "Smith"}, {"pub_year_1", 2001}, {"pub_name_3", "\u00fcnal"},
                           {"pub_year_3", 2002}}
            << modified + "Publication 3 first author (7 Publications): \"\u00fcnal\" is written \"unal\""
            << QStringList{"Publication 3 first author (7 Publications): \"\u00fcnal\" is written \"unal\""} << 1600;
        // With 200 letters the sentence is too long even for a window 1600 wide. Width alone does
        // not decide; the measured text does.
        QTest::newRow("one value too long for the bar")
            << field_edits{{"lab_current_acronym", QString(200, 'x')}} << modified + "one value; click here to see it"
            << QStringList{"Current laboratory acronym (2 Location): \"" + QString(200, 'x') + "\" is written \"" +
                           QString(200, 'X') + "\""}
            << 1600;
        QTest::newRow("four acronyms and authors")
            << field_edits{{"lab_current_acronym", "ipag"}, {"lab_previous_1_acronym", "\u00c6r\u00f8-lab"},
                           {"lab_previous_2_acronym", "o'lab"}, {"pub_name_1", "smith"}, {"pub_year_1", 2001}}
            << modified + "4 values; click here to list them" << QStringList{ipag, aero, olab, smith} << 1600;
        // The expected list follows the order of the form's fields: the three acronyms, then the
        // authors by number. The order of the edits has no part in it.
        QTest::newRow("five acronyms and authors")
            << field_edits{{"lab_current_acronym", "ipag"}, {"lab_previous_1_acronym", "\u00c6r\u00f8-lab"},
                           {"lab_previous_2_acronym", "o'lab"}, {"pub_name_1", "d'Alembert"}, {"pub_year_1", 2001},
                           {"pub_name_2", "\u00fcnal"}, {"pub_year_2", 2002}}
            << modified + "5 values; click here to list them" << QStringList{ipag, aero, olab, apostrophe, unal_2} << 0;
    }
    void saved_only_when_the_document_keeps_every_value() {
        QFETCH(field_edits, edits);
        QFETCH(QString, status);
        QFETCH(QStringList, values);
        QFETCH(int, width);
        // The resize comes before the press, since the slot chooses the wording of the message by
        // the room the bar has at that moment.
        if (width > 0) window->resize(width, window->height());
        apply(valid_form);
        apply(edits);
        // The edits must have marked the form as modified beforehand. Without this, the check
        // after saving could pass although the save changed nothing.
        QVERIFY(window->file_state().modified);
        const QString path = dir->filePath("chosen.xml");
        const QStringList seen = press({answer{answer::save, path}});
        QCOMPARE(seen.size(), 1);
        QCOMPARE(take_boxes(window.get()), QStringList{saved_box(path)});
        // The file is written in either case, as the box above confirms. What differs is the state
        // of the form: with a status message it stays modified, without one it is saved.
        QCOMPARE(window->file_state().modified, !status.isEmpty());
        QStatusBar* bar = window->statusBar();
        QCOMPARE(bar->currentMessage(), status);
        // The bar's own width: what it shows is never cut.
        QVERIFY(bar->fontMetrics().horizontalAdvance(bar->currentMessage()) <= status_message_room(bar));
        QCOMPARE(bar->toolTip(), values.join('\n'));
        const QStringList listed = values.isEmpty() ? QStringList() : QStringList{"Info: " + values.join('\n')};
        // Clicking the bar must open one box with all the values, or none when there is nothing to
        // list.
        QTest::mouseClick(bar, Qt::LeftButton);
        QCOMPARE(take_boxes(window.get()), listed);
        // By keyboard: View > Status details, also after a menu entry's tip
        // stood in for the message while the menu was open.
        auto* details = window->findChild<QAction*>("status_details_action");
        QCOMPARE(details->isEnabled(), !values.isEmpty());
        // Qt sends status tips as events and the bar shows them in place of its message. The empty
        // tip stands for the closing of the menu and must bring the earlier message back, with the
        // list still attached to it, as the key press below shows.
        QStatusTipEvent tip("a menu entry's tip");
        QCoreApplication::sendEvent(window.get(), &tip);
        QCOMPARE(bar->currentMessage(), QString("a menu entry's tip"));
        QStatusTipEvent tip_gone("");
        QCoreApplication::sendEvent(window.get(), &tip_gone);
        QCOMPARE(bar->currentMessage(), status);
        // The boxes taken above are closed: the form's window is active again.
        window->activateWindow();
        // Activation is granted by the window system some time after the request, so the macro
        // keeps processing events until it has happened. A shortcut pressed earlier might not
        // reach the window.
        QTRY_COMPARE(QApplication::activeWindow(), window.get());
        QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(take_boxes(window.get()), listed);
        // Another message takes the list with it.
        bar->showMessage("elsewhere");
        // The tooltip, the menu entry, the click and the key must all forget the values together,
        // so an unrelated message does not open an old list.
        QCOMPARE(bar->toolTip(), QString());
        QVERIFY(!details->isEnabled());
        QTest::mouseClick(bar, Qt::LeftButton);
        QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(take_boxes(window.get()), QStringList());
    }

    // Input already saved (a draft holds it as typed) is not called modified
    // when the document writes a value differently: the status bar names it alone.
    void written_differently_after_a_draft_save() {
        apply(valid_form);
        apply(field_edits{{"pub_name_1", "d'Alembert"}, {"pub_year_1", 2001}});
        // Marking the input as saved stands in for writing a draft. From here on the document
        // differs from the form while nothing the user typed is unsaved, which is why the wording
        // below lacks \"the form stays modified\".
        window->model().mark_saved();
        window->resize(1600, window->height());  // room for the value in the bar
        const QString path = dir->filePath("chosen.xml");
        QCOMPARE(press({answer{answer::save, path}}).size(), 1);
        QCOMPARE(take_boxes(window.get()), QStringList{saved_box(path)});
        QVERIFY(!window->file_state().modified);
        QCOMPARE(window->statusBar()->currentMessage(),
                 QString("Written differently: Publication 1 first author (7 Publications): "
                         "\"d'Alembert\" is written \"Dalembert\""));
    }

    // A record shown in the form, generated as the user would: the document
    // is the one the command-line tool fills for the record read back.
    void generate_writes_what_the_cli_fills_data() {
        QTest::addColumn<tavimor::InstrumentRecord>("record");
        // One row for each record of form_records, named after it. A record added there is tested
        // here without a change.
        for (const auto& [name, record] : form_records::all()) QTest::newRow(name) << record;
    }
    void generate_writes_what_the_cli_fills() {
        QFETCH(tavimor::InstrumentRecord, record);
        QVERIFY(window->show_record(record).empty());
        // The record is read back and compared before anything is generated. A value the form
        // cannot hold is then reported as such and not as a difference between two documents.
        const form_snapshot form = window->snapshot();
        QCOMPARE(form_records::differences(form.record, record), QStringList());
        QList<answer> answers;
        // The number of Yes answers comes from questions_for, so the script fits whichever record
        // is shown. If the slot asked one question more, the save answer would land on a question
        // and be noted as a fault.
        for (std::size_t i = 0; i < questions_for(form).size(); ++i) answers << yes();
        const QString path = dir->filePath("form.xml");
        answers << answer{answer::save, path};
        const QStringList seen = press(answers);
        QVERIFY2(!seen.isEmpty() && seen.last().startsWith("save: "), qPrintable(seen.join("; ")));
        QCOMPARE(take_boxes(window.get()), QStringList{saved_box(path)});
        QTemporaryDir cli_dir;
        // The tool is given the record read back from the form and not the original, so both sides
        // start from the same values and the files can be compared byte by byte.
        const QByteArray expected = cli_fill(form.record, cli_dir.path());
        QVERIFY(!expected.isEmpty());
        QCOMPARE(file_bytes(path), expected);
    }

    // Lists shown in another language still give their own values: the
    // document, the identifiers and the source-power question do not change.
    void translated_lists_write_the_same_document() {
        // The old window is destroyed first, because a new one has to be built while the
        // translator is installed. The translator is removed again before the slot runs, so
        // questions and titles keep the wording the scripted user looks for.
        window.reset();
        marking_translator marker;
        QCoreApplication::installTranslator(&marker);
        window = std::make_unique<TavimorMainW>();
        QCoreApplication::removeTranslator(&marker);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        tavimor::InstrumentRecord record = form_records::entries_record();
        // With Raman scattering and no power, question 3 must come. If the slot compared the
        // translated text of the list, it would not recognise the technique and the question would
        // be missing.
        record.source_power.clear();
        QVERIFY(window->show_record(record).empty());
        // Proof that the marking took effect and is still there after the removal of the
        // translator. Without it the test could pass on untranslated lists.
        QCOMPARE(window->findChild<QComboBox*>("technique")->currentText(), QString("#Raman scattering"));

        const QString path = dir->filePath("translated.xml");
        // The suggested name is free of the # mark that the list shows, so it is built from the
        // entry's own value.
        QCOMPARE(press({yes(), yes(), {answer::save, path}}),
                 (QStringList{"question: " + questions[3], "question: " + questions[6],
                              "save: INSTRU_SPECTROMETRE_A&B_RAMAN_SCATTERING_IPAG.xml"}));
        QCOMPARE(take_boxes(window.get()), QStringList{saved_box(path)});
        QCOMPARE(file_bytes(path),
                 QByteArray::fromStdString(tavimor::xml_parse_and_fill(tavimor::instrument_template, record)));
    }

    void replaces_existing_file() {
        apply(valid_form);
        const QString path = dir->filePath("old.xml");
        QVERIFY(write_file(path, "old content that is longer than nothing"));
        // One answer is enough for two windows: the overwrite question of the dialog is answered
        // without taking an entry from the script.
        QCOMPARE(press({{answer::save, path}}),
                 (QStringList{"save: INSTRU_VERTEX_70V_TRANSMISSION_LAB.xml", "overwrite"}));
        QCOMPARE(take_boxes(window.get()), QStringList{saved_box(path)});
        // The start of the file shows that the old content was replaced and not appended to.
        QVERIFY(file_bytes(path).startsWith("<?xml version='1.0' encoding='utf-8'?>\n"));
        QCOMPARE(files(), QStringList{"old.xml"});
    }

    void suggested_name_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("technique");
        QTest::addColumn<QString>("acronym");
        QTest::addColumn<QString>("suggested");
        QTest::newRow("plain") << "full Brucker Vertex 70v" << "transmission" << "FULL"
                               << "INSTRU_FULL_BRUCKER_VERTEX_70V_TRANSMISSION_FULL.xml";
        // Accents are dropped and ß becomes SS. The quotes, angle brackets and slashes vanish
        // without a gap, so \"x\"/z\\w turns into XZW, while the blanks between words become one
        // underscore each. The outer blanks leave no trace.
        QTest::newRow("accents and removed characters")
            << " Spectromètre <Ü> 'ß' \"x\"/z\\w " << "ATReflection" << " lab-Ça "
            << "INSTRU_SPECTROMETRE_U_SS_XZW_ATREFLECTION_LAB_CA.xml";
        // Hyphens become underscores in all three parts, and Æ and Ø turn into AE and O.
        QTest::newRow("hyphens") << "Æther-Øre" << "directional-hemispheric reflection" << "ÿ"
                                 << "INSTRU_AETHER_ORE_DIRECTIONAL_HEMISPHERIC_REFLECTION_Y.xml";
    }
    void suggested_name() {
        QFETCH(QString, name);
        QFETCH(QString, technique);
        QFETCH(QString, acronym);
        QFETCH(QString, suggested);
        apply(valid_form);
        apply({{"name", name}, {"technique", technique}, {"lab_current_acronym", acronym}});
        QCOMPARE(press({{answer::cancel}}), QStringList{"save: " + suggested});
    }

    // A document the core cannot make: an error box, no save dialog, no file.
    // Only a process's first fill builds the template through libxml2, so
    // only it can run out of libxml2's memory: the check runs in a process of
    // its own.
    void fill_failure_writes_nothing() {
        // The variable tells the two roles apart. Without it this process starts the test program
        // again and judges the result; with it the test below runs. The child must have the
        // variable set, or it would start a child of its own.
        if (!qEnvironmentVariableIsSet("TAVIMOR_FIRST_FILL")) {
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("TAVIMOR_FIRST_FILL", "1");
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            // Naming the function on the command line makes the child run this one test, so no
            // earlier test has filled a document in that process.
            child.start(QCoreApplication::applicationFilePath(), {"fill_failure_writes_nothing"});
            QVERIFY(child.waitForFinished(120000));
            // The output channels of the child are merged, so its own failure message appears here
            // as the reason.
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, child.readAll().constData());
            return;
        }
        apply(valid_form);
        window->findChild<QWidget*>("pub_name_1")->setFocus();
        QStringList seen;
        {
            // The failing allocator lives in this block alone and is gone before the results are
            // checked. Only the press runs under it.
            test_memory::failing_libxml2_allocator no_memory;
            no_memory.refuse(0, true);
            seen = press({});
        }
        QCOMPARE(seen, QStringList());
        QCOMPARE(take_boxes(window.get()), QStringList{"Error!: The XML could not be generated!\nOut of memory."});
        QVERIFY(files().isEmpty());
        // A failure that no field caused must not move the user: neither the page nor the focus
        // changes.
        QCOMPARE(tabs()->currentIndex(), start_tab);
        QCOMPARE(focused(), QString("pub_name_1"));
    }

    // A document larger than the form and tavimor-cli open again is not
    // offered for saving: an error box says why, nothing is written and the
    // form stays modified. A value of "]]>" is written five times as long.
    void document_past_the_read_bound_is_not_written() {
        apply(valid_form);
        // In lines, as a text box lays them out quickly: 26 pieces and a line end are 391 bytes written.
        const int lines = int(tavimor::max_file_size / 391) + 1;
        // 64 MiB are 67,108,864 bytes. Divided by 391 and plus one that makes 171,634 lines, which
        // are written as 67,108,894 bytes, so the comment alone passes the bound, by 30 bytes.
        set_field(window.get(), "comments", (QString("]]>").repeated(26) + '\n').repeated(lines));
        const std::size_t size =
            tavimor::xml_parse_and_fill(tavimor::instrument_template, window->snapshot().record).size();
        // Checks the arithmetic above before the form is tested. Were the document within the
        // bound, the save dialog would open and the failure below would be hard to explain.
        QVERIFY(size > tavimor::max_file_size);
        // The refusal comes before the save dialog, so the user does not choose a name for a file
        // that will not be written.
        QCOMPARE(press({}), QStringList());
        QCOMPARE(take_boxes(window.get()),
                 QStringList{QString("Error!: The XML could not be generated!\nthe file would be %1 bytes, larger "
                                     "than 64 MiB, the most the form and tavimor-cli open again")
                                 .arg(size)});
        QVERIFY(files().isEmpty());
        QVERIFY(window->file_state().modified);
    }

    // A file without any write bit is read-only also for root, whom the
    // system alone would let replace it: it is kept as it is, with its mode,
    // and the user is offered another name (the save dialog again, on the
    // refused name). Any other failure is an error box.
    void unwritable_target_data() {
        QTest::addColumn<bool>("old_file");
        QTest::addColumn<bool>("immutable");
        QTest::addColumn<QString>("other");  // the name given after the refusal; empty: Cancel
        // Without an old file the target is a path below a plain file. That cannot be created, and
        // it is no read-only case either, so an error box is expected and no offer of another
        // name.
        QTest::newRow("parent is a file") << false << false << "";
        QTest::newRow("read-only file, cancelled") << true << true << "";
        QTest::newRow("no write bit, cancelled") << true << false << "";
        QTest::newRow("read-only file, another name") << true << true << "other.xml";
        QTest::newRow("no write bit, another name") << true << false << "other.xml";
    }
    void unwritable_target() {
        QFETCH(bool, old_file);
        QFETCH(bool, immutable);
        QFETCH(QString, other);
        apply(valid_form);
        const QByteArray old = "old content\n";
        QString path = dir->filePath("plain.txt");
        QVERIFY(write_file(path, old));
        // Declared outside the branch so the protection lasts until the end of the test. As the
        // pointer owns the guard, the permissions are restored also when a check returns early.
        std::unique_ptr<read_only_file> guard;
        if (!old_file) path += "/out.xml";
        QList<answer> answers = {{answer::save, path}};
        QStringList expected_seen = {"save: INSTRU_VERTEX_70V_TRANSMISSION_LAB.xml"};
        if (old_file) {
            guard = std::make_unique<read_only_file>(path, immutable);
            // Skipped only when the immutable flag was asked for and did not work, as on a file
            // system without it. The rows without the flag go on even where the user could write,
            // since the missing write bit alone must be refused.
            if (immutable && !guard->unwritable()) QSKIP("cannot make a file unwritable here");
            // The sequence to expect: the dialog asks about overwriting and gets Yes, then the
            // window refuses. With another name the dialog opens again on plain.txt, the refused
            // name, and takes the new path.
            expected_seen << "overwrite"
                          << "refused: The XML could not be saved!\n" + QDir::toNativeSeparators(path) +
                                 ": read-only; not replaced\nSave under another name?";
            answers << answer{other.isEmpty() ? answer::cancel : answer::save};
            if (!other.isEmpty()) {
                answers << answer{answer::save, dir->filePath(other)};
                expected_seen << "save: plain.txt";
            }
        }
        window->findChild<QWidget*>("pub_name_1")->setFocus();
        QCOMPARE(press(answers), expected_seen);
        const QStringList boxes = take_boxes(window.get());
        QStringList expected_files = {"plain.txt"};
        if (!other.isEmpty()) {
            QCOMPARE(boxes, QStringList{saved_box(dir->filePath(other))});
            QVERIFY(file_bytes(dir->filePath(other)).startsWith("<?xml"));
            QVERIFY(!window->file_state().modified);
            // Put in front because the folder is listed by name and other.xml sorts before
            // plain.txt.
            expected_files.prepend(other);
        } else if (old_file) {
            QCOMPARE(boxes, QStringList());
            // A cancelled refusal needs no further box, as the user has just read the reason, but
            // the input still counts as unsaved.
            QVERIFY(window->file_state().modified);
        } else {
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].startsWith("Error!: The XML could not be saved!\n") &&
                         boxes[0].contains(QDir::toNativeSeparators(path)),
                     qPrintable(boxes[0]));
        }
        // In all rows the old file must keep its bytes, also after a Yes to overwriting it.
        QCOMPARE(file_bytes(dir->filePath("plain.txt")), old);
        // Still without a write bit.
        if (old_file)
            QCOMPARE(QFileInfo(path).permissions() & (QFileDevice::WriteOwner | QFileDevice::WriteGroup |
                                                      QFileDevice::WriteOther),
                     QFileDevice::Permissions());
        QCOMPARE(files(), expected_files);
        QCOMPARE(tabs()->currentIndex(), start_tab);
        // The focus is checked where nothing was saved: the user returns to the field they left.
        if (other.isEmpty()) QCOMPARE(focused(), QString("pub_name_1"));
    }

    // The name typed in the save dialog, and the file written.
    void suffix_added_data() {
        QTest::addColumn<QString>("typed");    // empty: the suggestion accepted as it is
        QTest::addColumn<QString>("written");  // relative to the temporary directory
        QTest::newRow("suggestion accepted") << "" << "INSTRU_VERTEX_70V_TRANSMISSION_LAB.xml";
        QTest::newRow("suggestion without its suffix") << "INSTRU_VERTEX_70V_TRANSMISSION_LAB"
                                                       << "INSTRU_VERTEX_70V_TRANSMISSION_LAB.xml";
        QTest::newRow("plain name") << "report" << "report.xml";
        // The @ stands for the temporary folder, which does not exist yet when the table is built.
        // The test puts the real path in its place.
        QTest::newRow("dot in the folder") << "@/j.doe/report" << "j.doe/report.xml";
        // The dot does not begin a suffix here, as an underscore follows later in the name. A test
        // that looked for a dot alone would save the file without .xml.
        QTest::newRow("dot inside the name") << "v2.0_final" << "v2.0_final.xml";
        // The trailing dot is taken up by the suffix: notes.xml and not notes..xml.
        QTest::newRow("trailing dot") << "notes." << "notes.xml";
        QTest::newRow("own suffix kept") << "report.txt" << "report.txt";
        QTest::newRow("upper-case suffix kept") << "report.XML" << "report.XML";
    }
    void suffix_added() {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        // The folder with a dot in its name is made for each row, so the row that saves into it
        // finds it there.
        QVERIFY(QDir(dir->path()).mkdir("j.doe"));
        apply(valid_form);
        typed.replace("@", dir->path());
        const QString path = dir->filePath(written);
        QCOMPARE(press({{answer::save, typed}}), QStringList{"save: INSTRU_VERTEX_70V_TRANSMISSION_LAB.xml"});
        QCOMPARE(take_boxes(window.get()), QStringList{saved_box(path)});
        QVERIFY(file_bytes(path).startsWith("<?xml version='1.0' encoding='utf-8'?>\n"));
    }

    // A suffix added to the chosen name may hit a file the dialog did not
    // ask about: Yes replaces it, No opens the dialog again on that name.
    void suffix_added_hits_a_file_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replaced") << true;
        QTest::newRow("kept") << false;
    }
    void suffix_added_hits_a_file() {
        QFETCH(bool, replace);
        apply(valid_form);
        const QString path = dir->filePath("report.xml");
        QVERIFY(write_file(path, "old\n"));
        // The name typed is \"report\", which does not exist, so the dialog has nothing to ask.
        // The file hit is report.xml, after the suffix was added. Hence \"replace\" and not
        // \"overwrite\" in the list of windows.
        QList<answer> answers = {{answer::save, "report"}, {replace ? answer::yes : answer::no}};
        QStringList seen = {"save: INSTRU_VERTEX_70V_TRANSMISSION_LAB.xml",
                            "replace: report.xml already exists.\nDo you want to replace it?"};
        // After No the dialog opens again with the completed name in its field. Cancelling it ends
        // the run with the old file in place and no box.
        if (!replace) {
            answers << answer{answer::cancel};
            seen << "save: report.xml";
        }
        QCOMPARE(press(answers), seen);
        QCOMPARE(take_boxes(window.get()), replace ? QStringList{saved_box(path)} : QStringList());
        QCOMPARE(file_bytes(path).startsWith("<?xml"), replace);
        QCOMPARE(files(), QStringList{"report.xml"});
    }

    // An instrument name too long for a file name: the suggestion is cut to
    // fit the folder, keeps .xml, and saving it as it is works.
    void long_name_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("start");  // of the suggestion
        QTest::newRow("300 letters") << QString(300, 'a') << "INSTRU_AAAAAAAA";
        // Each lambda takes two bytes in UTF-8, so 200 of them need 400. A limit counted in
        // characters would let the name through, one counted in bytes must cut it.
        QTest::newRow("two bytes a letter") << QString(200, QChar(0x3bb)) << "INSTRU_\u039b\u039b\u039b";
    }
    void long_name() {
        QFETCH(QString, name);
        QFETCH(QString, start);
        apply(valid_form);
        apply({{"name", name}});
        // The empty path accepts the cut suggestion as it is, so the file system itself confirms
        // that the name is short enough.
        const QStringList seen = press({{answer::save, ""}});
        QCOMPARE(seen.size(), 1);
        const QString suggested = seen[0].mid(QString("save: ").size());
        QVERIFY2(suggested.startsWith(start) && suggested.endsWith(".xml"), qPrintable(suggested));
        // The bytes of the name as the file system stores it: UTF-8 on Windows,
        // whatever the ANSI code page that QFile::encodeName uses there.
#ifdef Q_OS_WIN
        const int bytes = suggested.toUtf8().size();
#else
        const int bytes = QFile::encodeName(suggested).size();
#endif
        QVERIFY2(bytes <= max_file_name_bytes(dir->path()), qPrintable(suggested));
        // The lower bound keeps the cut from taking too much. With a limit of 255 the name must
        // have 252 to 255 bytes; a byte can remain unused when the next letter needs two.
        QVERIFY(bytes > max_file_name_bytes(dir->path()) - 4);
        QCOMPARE(files(), QStringList{suggested});
        QCOMPARE(take_boxes(window.get()), QStringList{saved_box(dir->filePath(suggested))});
    }

    void with_document_suffix_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no suffix") << "/home/j/report" << "/home/j/report.xml";
        QTest::newRow("dot in a folder") << "/home/j.doe/report" << "/home/j.doe/report.xml";
        QTest::newRow("dot before an underscore") << "INSTRU_V2.0_TRANSMISSION_LAB"
                                                  << "INSTRU_V2.0_TRANSMISSION_LAB.xml";
        // A blank after the dot rules out a suffix just as the underscore does, so .xml is added
        // after the last word.
        QTest::newRow("dot before a blank") << "run 1.first try" << "run 1.first try.xml";
        QTest::newRow("trailing dot") << "notes." << "notes.xml";
        // The only dot is at the start, so the whole name is a name without a suffix.
        QTest::newRow("leading dot only") << ".hidden" << ".hidden.xml";
        QTest::newRow("xml") << "a/report.xml" << "a/report.xml";
        QTest::newRow("other suffix") << "report.txt" << "report.txt";
        QTest::newRow("digits") << "scan.001" << "scan.001";
        // Letters beyond ASCII can form a suffix too, so the name is kept as it is.
        QTest::newRow("accented suffix") << "résumé.données" << "résumé.données";
    }
    void with_document_suffix() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // The leading :: is needed, because the test has the same name as the function it calls
        // and would otherwise call itself.
        QCOMPARE(::with_document_suffix(path), expected);
    }

    void suggested_file_name_data() {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<int>("max_bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fits") << "INSTRU_A_B_C" << 255 << "INSTRU_A_B_C.xml";
        // The suffix takes 4 bytes, so 255 leave 251 for the rest. This row fills them exactly,
        // and the next one has a letter more and loses it.
        QTest::newRow("fits exactly") << QString(251, 'A') << 255 << QString(251, 'A') + ".xml";
        QTest::newRow("one over") << QString(252, 'A') << 255 << QString(251, 'A') + ".xml";
        // 12 bytes less 4 for the suffix leave 8, room for four letters of two bytes. The row
        // after it has 9, and the odd byte stays unused because half a letter would not be valid
        // text.
        QTest::newRow("two-byte letters") << QString(10, QChar(0x3a6)) << 12 << QString(4, QChar(0x3a6)) + ".xml";
        QTest::newRow("odd room for two-byte letters") << QString(10, QChar(0x3a6)) << 13
                                                       << QString(4, QChar(0x3a6)) + ".xml";
        // U+1F600 takes two UTF-16 units and four bytes: never cut in half.
        QTest::newRow("four-byte character") << "AB" + QString::fromUcs4(U"\U0001F600") << 9 << "AB.xml";
        // 10 less 4 leave 6 bytes: two for AB and four for the character. The row before has one
        // byte less, and there the whole character goes.
        QTest::newRow("four-byte character fits") << "AB" + QString::fromUcs4(U"\U0001F600") << 10
                                                  << "AB" + QString::fromUcs4(U"\U0001F600") + ".xml";
    }
    void suggested_file_name() {
        QFETCH(QString, uid);
        QFETCH(int, max_bytes);
        QFETCH(QString, expected);
        QCOMPARE(::suggested_file_name(uid, max_bytes), expected);
    }

    // The writer alone, including targets the save dialog never returns. The
    // folder holds a file, a read-only file (no write bit: refused also for
    // root), a link to the file, a file whose name takes 255 bytes (the
    // replacement's temporary name must not be longer) and a folder.
    void save_document_data() {
        QTest::addColumn<QString>("target");  // relative to the temporary directory
        // For a link the name given and the file that changes are not the same, which is why the
        // table has a column for each.
        QTest::addColumn<QString>("replaced"); // the file that then holds the bytes; empty: not saved
        QTest::addColumn<bool>("read_only");   // refused as read-only, which offers another name
        // 251 letters and the suffix make 255 bytes. A temporary name formed by adding something
        // to this one would be too long for a common file system.
        const QString long_name = QString(251, 'n') + ".xml";
        QTest::newRow("new file") << "new.xml" << "new.xml" << false;
        QTest::newRow("replaced file") << "existing.xml" << "existing.xml" << false;
        QTest::newRow("name of 255 bytes") << long_name << long_name << false;
#ifndef Q_OS_WIN
        // QFile::link makes a shortcut on Windows, not a link the system follows.
        QTest::newRow("link followed") << "link.xml" << "existing.xml" << false;
#endif
        // The one row where the status must say read-only. The three that follow fail for other
        // reasons and must not be mistaken for it, as that status makes the form offer another
        // name.
        QTest::newRow("read-only file") << "read-only.xml" << "" << true;
        QTest::newRow("directory") << "folder" << "" << false;
        QTest::newRow("parent is a file") << "existing.xml/x.xml" << "" << false;
        QTest::newRow("missing folder") << "missing/x.xml" << "" << false;
    }
    void save_document() {
        QFETCH(QString, target);
        QFETCH(QString, replaced);
        QFETCH(bool, read_only);
        const QByteArray old = "old\n";
#ifdef Q_OS_WIN
        constexpr bool links = false;
#else
        constexpr bool links = true;
#endif
        QStringList before = {"existing.xml", "read-only.xml", QString(251, 'n') + ".xml"};
        for (const QString& name : before) QVERIFY(write_file(dir->filePath(name), old));
        if (links) {
            // The link is relative, so it points to the file beside it in the temporary folder.
            QVERIFY(QFile::link("existing.xml", dir->filePath("link.xml")));
            before << "link.xml";
        }
        QVERIFY(QFile::setPermissions(dir->filePath("read-only.xml"), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        // The mode is set by hand and not left to the umask, so the comparison at the end has a
        // known value to expect.
        QVERIFY(QFile::setPermissions(dir->filePath("existing.xml"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QVERIFY(QDir(dir->path()).mkdir("folder"));
        // The bytes include a CR LF, a letter of two bytes and a control character. They must
        // arrive unchanged, which rules out any conversion of line ends or encoding while writing.
        const std::string bytes = "<?xml version='1.0'?>\r\n<a>\xc3\xa9\x01</a>\n";
        const QString path = dir->filePath(target);
        const form_outcome saved = ::save_document(path, bytes);
        const QString reason = saved.description();
        QCOMPARE(bool(saved), !replaced.isEmpty());
        QCOMPARE(saved.status == tavimor::result_status::read_only, read_only);
        if (!replaced.isEmpty()) {
            QCOMPARE(reason, QString());
            QCOMPARE(file_bytes(dir->filePath(replaced)), QByteArray::fromStdString(bytes));
        } else {
            // The reason begins with the path in the form the platform shows it. The check after
            // it asks for some text behind the colon and the blank, not for its wording, which may
            // come from the system.
            QVERIFY2(reason.startsWith(QDir::toNativeSeparators(path) + ": "), qPrintable(reason));
            QVERIFY(reason.size() > path.size() + 2);
        }
        // Whichever file was the target, the others must hold their old bytes. The link is left
        // out, as reading it gives the content of existing.xml, which may have been replaced.
        for (const QString& name : before)
            if (name != replaced && name != "link.xml") QCOMPARE(file_bytes(dir->filePath(name)), old);
        // The link is still a link, and a replaced file keeps its permission bits.
        if (links) QCOMPARE(QFileInfo(dir->filePath("link.xml")).symLinkTarget(), dir->filePath("existing.xml"));
#ifndef Q_OS_WIN
        // Windows keeps no permission bits to carry over, only a read-only flag.
        const QFileDevice::Permissions owner_group_other(0x7077);
        // The mask leaves out the bits Qt reports for the current user, because they depend on who
        // runs the test. Read and write for the owner are what was set before the save, so a
        // replacement must carry them over.
        QCOMPARE(QFileInfo(dir->filePath("existing.xml")).permissions() & owner_group_other,
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
        // No temporary file is left behind.
        if (replaced == target && !before.contains(target)) before << target;
        // The folder is listed by name, so the expected names are sorted as well. Just the row
        // that creates new.xml adds a name to those made at the start.
        before.sort();
        QCOMPARE(files(), before);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated .moc has to be included at
// the end, after the definition it refers to.
TAVIMOR_GUI_TEST_MAIN(test_generate_save)
#include "test_generate_save.moc"
