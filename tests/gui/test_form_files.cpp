// SPDX-License-Identifier: MIT
// Files in the form: the File menu and its keys; opening documents and
// drafts, with their findings and errors; drafts saved and read back; the
// modified flag and the unsaved-changes question; files dropped on the window.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QMap>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QUrl>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dialog_answers.h"
#include "findings_documents.h"
#include "form_records.h"
#include "form_window.h"
#include "instrument_GUI/form_checks.h"
#include "instrument_GUI/file_names.h"
#include "instrument_GUI/form_files.h"
#include "instrument_GUI/generate_and_save.h"
#include "instrument_GUI/line_edit_clickable.h"
#include "instrument_GUI/main_window.h"
#include "instrument_core/filler.h"
#include "instrument_core/reader.h"
#include "instrument_core/record_json.h"
#include "instrument_core/size_bound.h"
#include "instrument_core/template.h"
#include "instrument_core/xlsx_template.h"
#include "own_home.h"
#include "tests/core/records.h"

#ifndef Q_OS_WIN
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

using answer = dialog_answers::answer;
using tavimor::InstrumentRecord;

// The unsaved-changes question before `action`, naming the draft Save writes to, if any.
QString question(const QString& action, const QString& shown = QString()) {
    if (shown.isEmpty()) return "Message: Save changes as a new draft before " + action + "?";
    return "Message: Save the changes to " + QFileInfo(shown).fileName() + " as a draft before " + action + "?";
}
const QString cannot_open = QStringLiteral("Error!: The file could not be opened!\n");

// The macro must be a string literal set by the build, as the compiler joins it to "/examples/".
// The tests can then find the examples from any working folder.
QString example(const char* name) { return QStringLiteral(TAVIMOR_SOURCE_DIR "/examples/") + name; }

// The document the core writes for a record. The tests use it both as input to open and as the
// bytes Generate is expected to write.
QByteArray filled(const InstrumentRecord& record) {
    return QByteArray::fromStdString(tavimor::xml_parse_and_fill(tavimor::instrument_template, record));
}

// The draft of what the form holds: a year box left at 1789 under an empty
// author is no year given, and is saved as the empty text.
QByteArray as_draft(InstrumentRecord record) {
    for (const auto& pair : tavimor::publication_pairs)
        if ((record.*pair.first).empty() && record.*pair.second == "1789") record.*pair.second = "";
    return QByteArray::fromStdString(tavimor::record_to_json(record));
}

// The record an example draft shows: its values, every year the form cannot leave empty at its lowest.
InstrumentRecord example_shown(const char* name) {
    // QVERIFY cannot be used in a function that returns a value, so an example that does not parse
    // ends the run with its name and the parser's message.
    const tavimor::record_parse_result draft = tavimor::parse_record_json(file_bytes(example(name)).toStdString());
    if (!draft) qFatal("%s: %s", name, draft.error.c_str());
    InstrumentRecord record = draft.record;
    // The second member of each pair is the year. The form shows years in spin boxes, which always
    // hold a number, so an empty year in the draft comes back as 1789.
    for (const auto& pair : tavimor::publication_pairs)
        if ((record.*pair.second).empty()) record.*pair.second = "1789";
    return record;
}

// Everything the form shows, as its fields hold it.
QStringList fields_shown(const TavimorMainW& window) {
    const form_snapshot form = window.snapshot();
    QStringList state;
    // Each line has the form "name=text state", with the list's state as a number. Without the
    // state, a list at its placeholder and one at Other with nothing typed would look alike. The
    // two arrays are read with one index, so form.lists must follow the order of record_fields.
    for (std::size_t i = 0; i < tavimor::record_fields.size(); ++i) {
        const std::string_view name = tavimor::record_fields[i].name;
        state << QString::fromLatin1(name.data(), int(name.size())) + "=" +
                     QString::fromStdString(form.typed.*tavimor::record_fields[i].member) + " " +
                     QString::number(int(form.lists[i]));
    }
    return state;
}

// Makes the file that a test row's name asks for, when it is no regular
// file: a folder, a named pipe or a socket by its name, a link to /dev/null
// for "null"; anything else is left to the row. False when it cannot.
bool make_special_file(const QString& file) {
    const QString name = QFileInfo(file).completeBaseName();
    const QByteArray native = QFile::encodeName(file);
    if (name == "folder") return QDir().mkdir(file);
#ifdef Q_OS_WIN
    // Pipes, sockets and devices have no name in a folder on Windows.
    Q_UNUSED(native);
    if (name == "fifo" || name == "null" || name == "socket") return false;
#else
    if (name == "fifo") return ::mkfifo(native.constData(), 0600) == 0;
    if (name == "null") return QFile::link("/dev/null", file);
    if (name == "socket") {
        // Bound and left so: the file stays after the socket is closed.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (std::size_t(native.size()) >= sizeof address.sun_path) return false;
        std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
        if (fd >= 0) ::close(fd);
        return bound;
    }
#endif
    return true;
}

// Drags a list of URLs over `target` and drops them; true when the drag was accepted.
bool drop_urls(QWidget* target, const QList<QUrl>& urls) {
    // The events below keep a pointer to this data, which may live on the stack because sendEvent
    // returns only after the event has been handled. The URL is also set as text, as a file
    // manager may do, so a field that accepts text would show the path if it took the drop itself.
    QMimeData data;
    data.setUrls(urls);
    data.setText(urls.isEmpty() ? QString() : urls.first().toString());
    const QPoint at = target->rect().center();
    // The enter event has to come first and be accepted: a widget that refuses the drag gets no
    // drop, so the function stops there.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Drags one local file over `target`, offering `offered` with `modifiers`
// held, moves over it and drops; the action each step took (IgnoreAction
// where refused).
struct drag_taken {
    Qt::DropAction enter = Qt::IgnoreAction;
    Qt::DropAction move = Qt::IgnoreAction;
    Qt::DropAction drop = Qt::IgnoreAction;
};
drag_taken drag_file(QWidget* target, const QString& file, Qt::DropActions offered, Qt::KeyboardModifiers modifiers) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    data.setText(QUrl::fromLocalFile(file).toString());
    const QPoint at = target->rect().center();
    const auto taken = [](const QDropEvent& event) { return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction; };
    drag_taken result;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(target, &enter);
    result.enter = taken(enter);
    QDragMoveEvent move(at + QPoint(1, 1), offered, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(target, &move);
    result.move = taken(move);
    QDropEvent drop(at + QPoint(1, 1), offered, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(target, &drop);
    result.drop = taken(drop);
    return result;
}

// What the user does to the window; an action that opens dialogs first sets
// the answers that reply to them.
using answers_ptr = std::unique_ptr<dialog_answers>;
using user_action = void (*)(TavimorMainW&, answers_ptr&);

// What an empty form holds: nothing but the years, at their lowest.
InstrumentRecord empty_form() {
    // Needed for comparisons with snapshot().typed, where an untouched form already has three
    // years.
    return form_records::with({}, {{"pub_year_1", "1789"}, {"pub_year_2", "1789"}, {"pub_year_3", "1789"}});
}

// A form that passes every check and raises no question.
InstrumentRecord valid_record() {
    // The mandatory values satisfy the checks, and the five lists added here would otherwise raise
    // a question each. Generate then goes straight to the save dialog, so tests that use this
    // record need to answer that dialog alone.
    return form_records::with(form_records::mandatory_record(), {{"microscopy_imaging", "macroscopic"},
                                                                 {"source", "Globar-IR"},
                                                                 {"source_wavelength", "MIR"},
                                                                 {"spectral_analyzer_1", "KBr/Ge beamsplitter"},
                                                                 {"detector_1", "DTGS-KBr"}});
}

// Answers the row question of a workbook: picks the item `chosen`, or
// cancels when it is empty; notes the question's text.
class row_answer : public QObject {
public:
    explicit row_answer(QString chosen) : chosen(std::move(chosen)) {
        connect(&timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible() || dialog->property("answered").toBool()) return;
            dialog->setProperty("answered", true);
            seen << dialog->labelText() << dialog->comboBoxItems();
            if (this->chosen.isEmpty()) return dialog->reject();
            dialog->setTextValue(this->chosen);
            dialog->accept();
        });
        timer.start(5);
    }
    QStringList seen;

private:
    QString chosen;
    QTimer timer;
};

// A workbook of the records, as tavimor-cli writes an inventory.
QByteArray workbook_of(const std::vector<InstrumentRecord>& records) {
    const tavimor::xlsx_write_result workbook = tavimor::xlsx_inventory(records);
    if (!workbook) qFatal("%s", workbook.error.c_str());
    return QByteArray::fromStdString(workbook.bytes);
}

InstrumentRecord named_record(const char* name) {
    return form_records::with(valid_record(), {{"name", name}});
}

} // namespace

// QTest stores columns as QVariant, which needs these declarations. They specialize a Qt template,
// so they stand outside the unnamed namespace and before the first test that fetches such a
// column.
Q_DECLARE_METATYPE(user_action)
Q_DECLARE_METATYPE(QList<dialog_answers::answer>)

class test_form_files : public QObject {
    Q_OBJECT

    std::unique_ptr<TavimorMainW> window;
    std::unique_ptr<QTemporaryDir> dir;

    // The full path of a file in this test's temporary folder.
    QString path(const QString& name) const { return dir->filePath(name); }
    // The text in the status bar: empty, "modified", a file's name, or the name followed by a dash
    // and "modified".
    QString status() const { return named<QLabel>(*window, "file_status")->text(); }

    // Runs `action` while `answers` reply to the dialogs it opens; returns what they saw.
    template <class Action>
    QStringList answered(QList<answer> answers, Action action) {
        // The answers must be in place before the action starts, because a modal dialog holds up
        // the action until something replies to it. The report is taken after the action has
        // returned and covers the dialogs of that action alone.
        dialog_answers user(std::move(answers));
        action();
        return user.report();
    }

    // A form with the entries record shown and then edited by the user.
    void edited_form() {
        // show_record fills the form as the program does; the key typed afterwards is what counts
        // as the user's edit. No file is opened, so the unsaved-changes question has no name to
        // show.
        window->show_record(form_records::entries_record());
        QTest::keyClicks(named<QLineEdit>(*window, "source_power"), "0");
        QVERIFY(window->file_state().modified);
    }

private slots:
    // As the form's entry does.
    void initTestCase() { keep_file_name_bytes(); }
    void init() { QVERIFY(open_window_in_temp_folder(dir, window)); }
    void cleanup() { close_window_in_temp_folder(dir, window); }

    void file_menu_comes_before_help() {
        const QList<QAction*> menus = window->menuBar()->actions();
        QCOMPARE(menus.size(), 4);
        QCOMPARE(menus[0]->text(), QString("&File"));
        QCOMPARE(menus[1]->text(), QString("&Edit"));
        QCOMPARE(menus[2]->text(), QString("&View"));
        QCOMPARE(menus[3]->text(), QString("&Help"));
        QStringList entries;
        for (QAction* action : menus[0]->menu()->actions()) {
            if (action->isSeparator()) continue;
            entries << action->text() + " " + action->shortcut().toString(QKeySequence::PortableText);
            QVERIFY2(!action->statusTip().isEmpty(), qPrintable(action->text()));
        }
        QCOMPARE(entries, (QStringList{"&New Ctrl+N", "&Open... Ctrl+O", "Open &Recent ", "&Save draft Ctrl+S",
                                       "Save draft &as... Ctrl+Shift+S", "&Generate... Ctrl+G",
                                       "&Export import package... Ctrl+E", "&Quit Ctrl+Q"}));

        // The file's status stays beside a menu entry's tip.
        QVERIFY(window->open_path(example("worked_example.xml")));
        QMenu* file = menus[0]->menu();
        window->menuBar()->setActiveAction(menus[0]);
        QTRY_VERIFY(file->isVisible());
        file->setActiveAction(file->actions()[1]);
        QCOMPARE(window->statusBar()->currentMessage(), file->actions()[1]->statusTip());
        QVERIFY(named<QLabel>(*window, "file_status")->isVisible());
        QCOMPARE(status(), QString("worked_example.xml"));
        file->close();
    }

    // Each key works while the user types in any kind of field.
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("entry");  // among the File menu's actions, separators left out
        QTest::addColumn<QList<answer>>("answers");
        const QList<answer> cancel = {dialog_answers::cancel_file()};
        QTest::newRow("Ctrl+N") << int(Qt::CTRL | Qt::Key_N) << 0 << QList<answer>{};
        QTest::newRow("Ctrl+O") << int(Qt::CTRL | Qt::Key_O) << 1 << cancel;
        QTest::newRow("Ctrl+S") << int(Qt::CTRL | Qt::Key_S) << 3 << cancel;
        QTest::newRow("Ctrl+Shift+S") << int(Qt::CTRL | Qt::SHIFT | Qt::Key_S) << 4 << cancel;
        QTest::newRow("Ctrl+Q") << int(Qt::CTRL | Qt::Key_Q) << 7 << QList<answer>{};
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(int, entry);
        QFETCH(QList<answer>, answers);
        QList<QAction*> actions;
        for (QAction* action : window->menuBar()->actions().first()->menu()->actions())
            if (!action->isSeparator()) actions << action;
        for (const char* field : {"name", "comments", "pub_year_1", "source"}) {
            // A file dialog, or Quit, took the window's activity.
            window->show();
            QWidget* focused = named<QWidget>(*window, field);
            QVERIFY(show_tab(*window, tab_of(*named<QTabWidget>(*window, "tabWidget"), focused)));
            focused->setFocus();
            QSignalSpy triggered(actions[entry], &QAction::triggered);
            const QStringList seen = answered(answers, [&] {
                QTest::keyClick(focused->focusProxy() ? focused->focusProxy() : focused,
                                Qt::Key(key & ~Qt::KeyboardModifierMask),
                                Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
            });
            QVERIFY2(triggered.count() == 1, field);
            QCOMPARE(seen.size(), answers.size());
        }
    }

    // The modified flag after what the user did, and whether closing asks.
    void modified_flag_data() {
        QTest::addColumn<user_action>("action");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QString>("status");
        QTest::newRow("untouched") << user_action([](TavimorMainW&, answers_ptr&) {}) << false << "";
        QTest::newRow("typing a name") << user_action([](TavimorMainW& w, answers_ptr&) {
            QTest::keyClicks(named<QLineEdit>(w, "name"), "V");
        }) << true << "modified";
        QTest::newRow("typing a comment") << user_action([](TavimorMainW& w, answers_ptr&) {
            QTest::keyClicks(named<QTextEdit>(w, "lab_current_comment"), "c");
        }) << true << "modified";
        QTest::newRow("choosing in a list") << user_action([](TavimorMainW& w, answers_ptr&) {
            QTest::keyClick(named<QComboBox>(w, "detector_2"), Qt::Key_Down);
        }) << true << "modified";
        QTest::newRow("typing in an Other field") << user_action([](TavimorMainW& w, answers_ptr&) {
            QTest::keyClicks(w.source_wavelength_other, "5");
        }) << true << "modified";
        QTest::newRow("stepping a year") << user_action([](TavimorMainW& w, answers_ptr&) {
            QTest::keyClick(named<QSpinBox>(w, "pub_year_3"), Qt::Key_Up);
        }) << true << "modified";
        // Undone back to the state at start: nothing to save.
        QTest::newRow("typing then undoing") << user_action([](TavimorMainW& w, answers_ptr&) {
            QTest::keyClicks(named<QLineEdit>(w, "name"), "V");
            QTest::keyClick(named<QLineEdit>(w, "name"), Qt::Key_Z, Qt::ControlModifier);
        }) << false << "";
        QTest::newRow("moving through tabs and fields") << user_action([](TavimorMainW& w, answers_ptr&) {
            for (int i = 0; i < 9; ++i) QTest::keyClick(&w, Qt::Key_Tab, Qt::ControlModifier);
            named<QWidget>(w, "link_url_2")->setFocus();
            QTest::keyClick(named<QWidget>(w, "link_url_2"), Qt::Key_Tab);
        }) << false << "";
        QTest::newRow("Generate stopped by a check") << user_action([](TavimorMainW& w, answers_ptr&) {
            named<QPushButton>(w, "fill_btn")->click();
            QCOMPARE(take_boxes(&w).size(), 1);
        }) << false << "";
        QTest::newRow("opening a document") << user_action([](TavimorMainW& w, answers_ptr&) {
            QVERIFY(w.open_path(example("worked_example.xml")));
        }) << false << "worked_example.xml";
        // The question names no document: Save writes a new draft, never over it.
        QTest::newRow("editing an opened document") << user_action([](TavimorMainW& w, answers_ptr&) {
            QVERIFY(w.open_path(example("worked_example.xml")));
            QTest::keyClicks(named<QTextEdit>(w, "comments"), "x");
        }) << true << "worked_example.xml \u2014 modified";
        QTest::newRow("editing an opened draft") << user_action([](TavimorMainW& w, answers_ptr&) {
            QVERIFY(w.open_path(example("minimal.json")));
            QTest::keyClicks(named<QTextEdit>(w, "comments"), "x");
        }) << true << "minimal.json \u2014 modified";
        QTest::newRow("New after an edit") << user_action([](TavimorMainW& w, answers_ptr& user) {
            QVERIFY(w.open_path(example("minimal.json")));
            QTest::keyClicks(named<QLineEdit>(w, "name"), "V");
            user = std::make_unique<dialog_answers>(QList<answer>{dialog_answers::button(QMessageBox::Discard)});
            QVERIFY(w.new_form());
        }) << false << "";
        QTest::newRow("saving a draft") << user_action([](TavimorMainW& w, answers_ptr& user) {
            QTest::keyClicks(named<QLineEdit>(w, "name"), "V");
            user = std::make_unique<dialog_answers>(QList<answer>{dialog_answers::file("saved.json")});
            QVERIFY(w.save_draft());
        }) << false << "saved.json";
        QTest::newRow("editing after saving a draft") << user_action([](TavimorMainW& w, answers_ptr& user) {
            user = std::make_unique<dialog_answers>(QList<answer>{dialog_answers::file("saved")});
            QVERIFY(w.save_draft_as());
            QTest::keyClicks(named<QLineEdit>(w, "name"), "V");
        }) << true << "saved.tavimor.json \u2014 modified";
        QTest::newRow("Generate saved the document") << user_action([](TavimorMainW& w, answers_ptr& user) {
            QVERIFY(w.open_path(example("minimal.json")));
            w.show_record(valid_record());
            QTest::keyClicks(named<QLineEdit>(w, "name"), "V");
            user = std::make_unique<dialog_answers>(QList<answer>{dialog_answers::file("generated.xml")});
            named<QPushButton>(w, "fill_btn")->click();
            const QStringList boxes = take_boxes(&w);
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].startsWith("Info: The XML was saved!\n") && boxes[0].endsWith("generated.xml"),
                     qPrintable(boxes[0]));
        }) << false << "minimal.json";
        QTest::newRow("Generate cancelled at the save dialog")
            << user_action([](TavimorMainW& w, answers_ptr& user) {
                   w.show_record(valid_record());
                   QTest::keyClicks(named<QLineEdit>(w, "name"), "V");
                   user = std::make_unique<dialog_answers>(QList<answer>{dialog_answers::cancel_file()});
                   named<QPushButton>(w, "fill_btn")->click();
               })
            << true << "modified";
        QTest::newRow("a file that cannot be opened") << user_action([](TavimorMainW& w, answers_ptr&) {
            QVERIFY(!w.open_path("missing.json"));
            QCOMPARE(take_boxes(&w).size(), 1);
        }) << false << "";
    }
    void modified_flag() {
        QFETCH(user_action, action);
        QFETCH(bool, modified);
        QFETCH(QString, status);
        answers_ptr user;
        action(*window, user);
        if (user) QVERIFY2(user->faults.isEmpty(), qPrintable(user->faults.join("; ")));
        user.reset();
        QCOMPARE(window->file_state().modified, modified);
        QCOMPARE(this->status(), status);
        QCOMPARE(window->windowTitle(), QString("KORVEL Instrument XML template v0.83"));

        // Closing asks exactly when the form is modified; Cancel keeps it open.
        QList<answer> cancel;
        if (modified) cancel << dialog_answers::button(QMessageBox::Cancel);
        const QStringList seen = answered(cancel, [this] { window->close(); });
        QCOMPARE(seen, modified ? QStringList{question("closing", window->file_state().draft_path)} : QStringList());
        QCOMPARE(window->isVisible(), modified);
    }

    // Save, Discard and Cancel, for each way of leaving the form's input.
    void unsaved_changes_question_data() {
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QList<answer>>("answers");
        QTest::addColumn<bool>("left");
        QTest::addColumn<bool>("saved");
        const answer save = dialog_answers::button(QMessageBox::Save);
        const answer discard = dialog_answers::button(QMessageBox::Discard);
        const answer cancel = dialog_answers::button(QMessageBox::Cancel);
        const answer draft = dialog_answers::file("draft.json");
        const answer other_file = dialog_answers::file(example("minimal.json"));
        // Four ways of leaving times four answers give sixteen rows.
        for (const char* leave : {"close", "new", "open", "drop"}) {
            // Open asks for the file first, so that the question can name it.
            const bool opens = QByteArray(leave) == "open";
            // Puts the chosen file in front of the other answers for "open". A drop already brings
            // its file, so it needs no file dialog, and its answers start with the question.
            const auto after = [&](QList<answer> answers) { return opens ? QList<answer>{other_file} + answers : answers; };
            // The form has no draft yet, so Save leads to a second dialog for the file. Cancelling
            // that one, in the next row, must also cancel the leaving, or the edit would be lost.
            QTest::newRow(qPrintable(QString("%1, save").arg(leave)))
                << leave << after({save, draft}) << true << true;
            QTest::newRow(qPrintable(QString("%1, save cancelled").arg(leave)))
                << leave << after({save, dialog_answers::cancel_file()}) << false << false;
            QTest::newRow(qPrintable(QString("%1, discard").arg(leave))) << leave << after({discard}) << true << false;
            QTest::newRow(qPrintable(QString("%1, cancel").arg(leave))) << leave << after({cancel}) << false
                                                                        << false;
        }
    }
    void unsaved_changes_question() {
        QFETCH(QString, leave);
        QFETCH(QList<answer>, answers);
        QFETCH(bool, left);
        QFETCH(bool, saved);
        edited_form();
        const QStringList before = fields_shown(*window);
        // Taken before leaving, because New, Open and a drop replace the contents, while the saved
        // draft has to hold what was typed before.
        const InstrumentRecord typed = window->snapshot().typed;
        const int dialogs = answers.size();
        dialog_answers user(answers);
        if (leave == "close") window->close();
        if (leave == "new") window->new_form();
        if (leave == "open") window->open_file();
        // The drop returns before the file is opened, so the test waits until the expected number
        // of dialogs has been seen. The other three ways are finished when their call returns.
        if (leave == "drop") {
            QVERIFY(drop_urls(window.get(), {QUrl::fromLocalFile(example("minimal.json"))}));
            QTRY_COMPARE(user.seen.size(), dialogs);
        }
        QVERIFY2(user.faults.isEmpty(), qPrintable(user.faults.join("; ")));
        // The words the question uses for each way of leaving. Open and drop give the name of the
        // file to be opened.
        const QMap<QString, QString> actions = {{"close", "closing"},
                                                {"new", "starting a new form"},
                                                {"open", "opening minimal.json"},
                                                {"drop", "opening minimal.json"}};
        // For Open the file dialog comes first, at index 0, and the question is second. No file
        // was shown, so the general wording is expected.
        QCOMPARE(user.seen.at(leave == "open" ? 1 : 0), question(actions[leave]));
        QCOMPARE(take_boxes(window.get()), QStringList());

        // A draft.json that was not written reads as an empty array, so one comparison covers both
        // cases: the right contents, or no file.
        QCOMPARE(file_bytes(path("draft.json")), saved ? as_draft(typed) : QByteArray());
        // If the user stayed, nothing may have changed: the texts, the list states and the flag
        // are as before.
        if (!left) {
            QVERIFY(window->isVisible());
            QCOMPARE(fields_shown(*window), before);
            QVERIFY(window->file_state().modified);
            return;
        }
        if (leave == "close") {
            QVERIFY(!window->isVisible());
            return;
        }
        // A new form has its three years at 1789. Opening shows the example with its empty years
        // filled in the same way.
        const InstrumentRecord expected = leave == "new" ? empty_form() : example_shown("minimal.json");
        QCOMPARE(form_records::differences(window->snapshot().typed, expected), QStringList());
        QVERIFY(!window->file_state().modified);
    }

    // A malformed or foreign file: an error naming the file and the reason
    // (with the line where there is one); the form stays as it was.
    void unreadable_file_leaves_the_form_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");  // a part of the message after the path
        const QByteArray document = file_bytes(example("worked_example.xml"));
        QTest::newRow("document cut short") << "cut.xml" << document.left(document.size() / 2) << ": line ";
        QTest::newRow("another kind of XML") << "page.xml" << QByteArray("<?xml version='1.0'?>\n<html><body/></html>\n")
                                            << ": ";
        QTest::newRow("DOCTYPE") << "doctype.xml"
                                 << QByteArray("<?xml version='1.0'?>\n<!DOCTYPE import [<!ENTITY a 'b'>]>\n<import/>")
                                 << ": ";
        QTest::newRow("JSON in an .xml file") << "draft.xml" << QByteArray("{\"name\": \"x\"}") << ": line 1, column 1";
        QTest::newRow("malformed draft") << "bad.json" << QByteArray("{\n  \"name\": \n}")
                                         << ": not a valid draft: line 3, column 1";
        QTest::newRow("draft with a value of the wrong type") << "type.json" << QByteArray("{\"name\": 3}")
                                                              << "value of \"name\" must be a string";
        QTest::newRow("draft not an object") << "list.json" << QByteArray("[\"x\"]") << "a JSON object";
        QTest::newRow("no suffix, neither kind") << "notes" << QByteArray("name: x\n")
                                                 << ": neither an instrument document (XML) nor a draft (JSON)";
        QTest::newRow("no suffix, empty") << "empty" << QByteArray(" \n") << ": the file is empty";
#ifdef Q_OS_WIN
        QTest::newRow("missing") << "missing.json" << QByteArray() << ": File not found.";
#else
        QTest::newRow("missing") << "missing.json" << QByteArray() << ": No such file or directory";
#endif
        // Refused by their kind, before anything could wait on them or read without end.
        QTest::newRow("a folder") << "folder.xml" << QByteArray() << ": a folder, not a regular file";
#ifndef Q_OS_WIN
        QTest::newRow("a named pipe") << "fifo.json" << QByteArray() << ": a named pipe, not a regular file";
        QTest::newRow("a socket") << "socket.xml" << QByteArray() << ": a socket, not a regular file";
        QTest::newRow("/dev/zero") << "/dev/zero" << QByteArray() << ": a device, not a regular file";
        QTest::newRow("a link to /dev/null") << "null.xml" << QByteArray() << ": a device, not a regular file";
#endif
        QTest::newRow("too large") << "huge.json" << QByteArray()
                                   << ": the file is larger than 64 MiB, the most a document may be";
    }
    void unreadable_file_leaves_the_form() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString file = name.startsWith('/') ? name : path(name);
        QVERIFY(make_special_file(file));
        if (!bytes.isEmpty() || name == "empty") QVERIFY(write_file(file, bytes));
        if (name == "huge.json") {
            // Sparse: one byte over the limit costs no disk.
            QFile huge(file);
            QVERIFY(huge.open(QIODevice::WriteOnly) && huge.write("{") == 1);
            QVERIFY(huge.resize(qint64(64) * 1024 * 1024 + 1));
        }
        QVERIFY(window->open_path(example("worked_example.xml")));
        QTest::keyClicks(named<QLineEdit>(*window, "name"), " 2");
        const QStringList before = fields_shown(*window);
        const form_file_state state = window->file_state();

        QVERIFY(!window->open_path(file));
        const QStringList boxes = take_boxes(window.get());
        QCOMPARE(boxes.size(), 1);
        const QString expected_start = cannot_open + QDir::toNativeSeparators(file) + ": ";
        const bool whole_reason = reason.startsWith(": not") || reason.endsWith("regular file") ||
                                  reason.endsWith("directory");
        QVERIFY2(boxes[0].startsWith(expected_start) && boxes[0].size() > expected_start.size() + 3 &&
                     boxes[0].contains(reason) && (!whole_reason || boxes[0].endsWith(reason)),
                 qPrintable(boxes[0]));
        QCOMPARE(fields_shown(*window), before);
        QCOMPARE(window->file_state().shown_path, state.shown_path);
        QVERIFY(window->file_state().modified);
        QCOMPARE(status(), QString("worked_example.xml \u2014 modified"));
    }

    // Only records open: JSON of another kind (no key of the record, more
    // than half its keys unknown, or no object) is refused with an error
    // naming the file, and the form keeps what it held; a record with a few
    // keys more opens with them listed. The same by every way in.
    void json_kinds_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal");  // after "<path>: "; empty: opened
        QTest::addColumn<int>("findings");     // listed when opened
        const struct {
            const char* kind;
            QByteArray bytes;
            QString refusal;
            int findings;
        } kinds[] = {
            {"record", R"({"name": "Vertex", "technique": "transmission"})", "", 0},
            {"few unknown keys", R"({"name": "Vertex", "technique": "transmission", "comments": "c", "serial": "A-1"})",
             "", 1},
            {"half unknown keys", R"({"name": "Vertex", "technique": "transmission", "serial": "A-1", "x": [1]})", "",
             2},
            {"mostly unknown keys",
             R"({"name": "tavimor-web", "version": "1.0.0", "private": true, "scripts": {"build": "make"}})",
             "JSON, but no draft: 3 of its 4 keys are no value of the form", 0},
            {"no key of the record", R"({"version": "1.0.0"})",
             "JSON, but no draft: none of its keys is a value of the form", 0},
            {"empty object", "{}", "JSON, but no draft: none of its keys is a value of the form", 0},
            {"array", R"(["name"])", "a record must be a JSON object, not an array", 0},
            {"number", "42", "a record must be a JSON object, not a whole number", 0},
        };
        for (const QString way : {"tavimor FILE", "Open...", "drop"})
            for (const auto& kind : kinds)
                QTest::newRow(qPrintable(way + ", " + kind.kind)) << way << kind.bytes << kind.refusal << kind.findings;
    }
    void json_kinds() {
        QFETCH(QString, way);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        QFETCH(int, findings);
        QVERIFY(window->open_path(example("worked_example.xml")));
        QTest::keyClicks(named<QLineEdit>(*window, "name"), " 2");
        const QStringList before = fields_shown(*window);
        const QString file = path("package.json");
        QVERIFY(write_file(file, bytes));

        // Asked first about the unsaved input: Discard.
        const answer discard = dialog_answers::button(QMessageBox::Discard);
        dialog_answers user(way == "Open..." ? QList<answer>{dialog_answers::file(file), discard} : QList<answer>{discard});
        if (way == "tavimor FILE") window->open_path_asking(file);
        if (way == "Open...") window->open_file();
        if (way == "drop") QVERIFY(drop_urls(window.get(), {QUrl::fromLocalFile(file)}));
        QTRY_COMPARE(user.report().size(), way == "Open..." ? 2 : 1);
        if (refusal.isEmpty()) {
            QTRY_COMPARE(window->file_state().shown_path, file);
            QCOMPARE(window->snapshot().typed.technique, std::string("transmission"));
            const QStringList boxes = take_boxes(window.get());
            QCOMPARE(boxes.size(), findings > 0 ? 1 : 0);
            if (findings > 0) QCOMPARE(boxes[0].count(": no field of the form holds it; left out"), findings);
            return;
        }
        QTRY_VERIFY(window->findChild<QMessageBox*>() != nullptr);
        QCOMPARE(take_boxes(window.get()), QStringList{cannot_open + QDir::toNativeSeparators(file) + ": " + refusal});
        QCOMPARE(fields_shown(*window), before);
        // Compared as whole paths: Windows names the source folder with its drive.
        QCOMPARE(QFileInfo(window->file_state().shown_path).absoluteFilePath(),
                 QFileInfo(example("worked_example.xml")).absoluteFilePath());
        QVERIFY(window->file_state().modified);
    }

    // Save draft rewrites a .json record Tavimor did not write only after
    // asking once; one whose bytes are the form's draft or tavimor-cli's
    // record of what it holds is the form's own. Asked also through Save in
    // the unsaved-changes question.
    void not_written_by_tavimor_data() {
        QTest::addColumn<QString>("writer");  // "hand", "form" or "cli"
        QTest::addColumn<QString>("way");     // "Save draft" or "New" (answered Save)
        QTest::addColumn<QList<answer>>("answers");
        QTest::addColumn<QString>("written");  // the file that then holds the form's draft; empty: none
        const answer save = dialog_answers::button(QMessageBox::Save);
        QTest::newRow("by hand, Replace") << "hand" << "Save draft"
                                          << QList<answer>{dialog_answers::button(QMessageBox::Yes)} << "record.json";
        QTest::newRow("by hand, Save as...") << "hand" << "Save draft"
                                             << QList<answer>{save, dialog_answers::file("copy")}
                                             << "copy.tavimor.json";
        QTest::newRow("by hand, Cancel") << "hand" << "Save draft"
                                         << QList<answer>{dialog_answers::button(QMessageBox::Cancel)} << "";
        QTest::newRow("by hand, Save before New, Cancel")
            << "hand" << "New" << QList<answer>{save, dialog_answers::button(QMessageBox::Cancel)} << "";
        QTest::newRow("the form's draft") << "form" << "Save draft" << QList<answer>{} << "record.json";
        QTest::newRow("tavimor-cli's record") << "cli" << "Save draft" << QList<answer>{} << "record.json";
    }
    void not_written_by_tavimor() {
        QFETCH(QString, writer);
        QFETCH(QString, way);
        QFETCH(QList<answer>, answers);
        QFETCH(QString, written);
        const InstrumentRecord record = form_records::mandatory_record();
        const QByteArray bytes =
            writer == "hand" ? QByteArray(R"({"name": "Vertex 70v", "instrument_type": "FTIR spectrometer",
 "technique": "transmission", "technique_name": "FTIR", "lab_current_acronym": "LAB", "comments": "by hand"})")
            : writer == "form" ? as_draft(record)
                               : QByteArray::fromStdString(tavimor::record_to_json(record));
        const QString file = path("record.json");
        QVERIFY(write_file(file, bytes));
        QVERIFY(window->open_path(file));
        QCOMPARE(take_boxes(window.get()), QStringList());
        QTest::keyClicks(named<QLineEdit>(*window, "source_power"), "0");

        const QStringList seen = answered(answers, [&] {
            const bool done = way == "New" ? window->new_form() : window->save_draft();
            QCOMPARE(done, !written.isEmpty());
        });
        QStringList expected;
        if (way == "New") expected << question("starting a new form", file);
        if (writer == "hand") expected << "Save Draft: record.json was not written by Tavimor; replace it with a draft?";
        if (written.startsWith("copy")) expected << "Save Draft: record.json";
        QCOMPARE(seen, expected);
        if (written != "record.json") QCOMPARE(file_bytes(file), bytes);
        if (written.isEmpty()) {
            QVERIFY(window->file_state().modified);
            QCOMPARE(window->snapshot().typed.source_power, std::string("0"));
            return;
        }
        QCOMPARE(file_bytes(path(written)), as_draft(window->snapshot().typed));
        QCOMPARE(window->file_state().draft_path, path(written));
        // Asked once: the draft is the form's own now.
        QTest::keyClicks(named<QLineEdit>(*window, "source_power"), "1");
        QCOMPARE(answered({}, [&] { QVERIFY(window->save_draft()); }), QStringList());
        QCOMPARE(file_bytes(path(written)), as_draft(window->snapshot().typed));
    }

    // The one "already exists, replace?" question, asked when the suffix the
    // form adds names a file the dialog did not ask about: No opens the
    // dialog again on that name, for each of its users alike.
    void replace_question_no_asks_again_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("existing");
        QTest::newRow("Generate") << "Generate" << "report.xml";
        QTest::newRow("Save draft as...") << "Save draft as..." << "report.tavimor.json";
        QTest::newRow("Save draft of recovered input") << "recovered" << "report.tavimor.json";
    }
    void replace_question_no_asks_again() {
        QFETCH(QString, user);
        QFETCH(QString, existing);
        QVERIFY(write_file(path(existing), "old\n"));
        if (user == "recovered") {
            // As Recover leaves the form: modified, with no file.
            form_file_state unsaved;
            unsaved.modified = true;
            window->model().load(valid_record(), unsaved);
        } else {
            window->show_record(valid_record());
        }
        const QString caption = user == "Generate" ? "Save File: " : "Save Draft: ";
        const QStringList seen = answered(
            {dialog_answers::file("report"), dialog_answers::button(QMessageBox::No), dialog_answers::cancel_file()},
            [&] {
                if (user == "Generate") window->generate();
                if (user == "Save draft as...") QVERIFY(!window->save_draft_as());
                if (user == "recovered") QVERIFY(!window->save_draft());
            });
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[1], caption + existing + " already exists.\nDo you want to replace it?");
        QCOMPARE(seen[2], caption + existing);
        QCOMPARE(file_bytes(path(existing)), QByteArray("old\n"));
        QCOMPARE(take_boxes(window.get()), QStringList());
        QCOMPARE(window->file_state().draft_path, QString());
    }

    // A draft file without any write bit is kept, also for root, and Save
    // draft offers another name: Save as... opens the dialog on the refused
    // name; the file keeps its bytes and mode.
    void read_only_draft_offers_another_name_data() {
        QTest::addColumn<QString>("way");    // "Save draft" or "Save draft as..."
        QTest::addColumn<QString>("other");  // the name given after the refusal; empty: Cancel
        QTest::newRow("Save draft, another name") << "Save draft" << "other";
        QTest::newRow("Save draft, cancelled") << "Save draft" << "";
        QTest::newRow("Save draft as..., another name") << "Save draft as..." << "other";
    }
    void read_only_draft_offers_another_name() {
        QFETCH(QString, way);
        QFETCH(QString, other);
        const QString file = path("record.json");
        const QByteArray bytes = as_draft(form_records::mandatory_record());
        QVERIFY(write_file(file, bytes));
        QVERIFY(window->open_path(file));
        QTest::keyClicks(named<QLineEdit>(*window, "source_power"), "0");
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

        QList<answer> answers;
        QStringList expected;
        // Save draft as... first: the dialog on the draft, and its own question about replacing it.
        if (way == "Save draft as...") {
            answers << dialog_answers::file(file) << dialog_answers::button(QMessageBox::Yes);
            expected << "Save Draft: record.json" << "Save Draft: record.json already exists.\nDo you want to replace it?";
        }
        answers << dialog_answers::button(other.isEmpty() ? QMessageBox::Cancel : QMessageBox::Save);
        expected << "Error!: The draft could not be saved!\n" + QDir::toNativeSeparators(file) +
                        ": read-only; not replaced\nSave under another name?";
        if (!other.isEmpty()) {
            answers << dialog_answers::file(other);
            expected << "Save Draft: record.json";
        }
        const QStringList seen = answered(answers, [&] {
            QCOMPARE(way == "Save draft" ? window->save_draft() : window->save_draft_as(), !other.isEmpty());
        });
        QCOMPARE(seen, expected);
        QCOMPARE(take_boxes(window.get()), QStringList());
        QCOMPARE(file_bytes(file), bytes);
        // Still without a write bit (the user's bits say what this user, maybe root, may do).
        QCOMPARE(QFileInfo(file).permissions() &
                     (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        if (other.isEmpty()) {
            QVERIFY(window->file_state().modified);
            QCOMPARE(window->file_state().draft_path, file);
            return;
        }
        const QString saved = path(other + ".tavimor.json");
        QCOMPARE(file_bytes(saved), as_draft(window->snapshot().typed));
        QCOMPARE(window->file_state().draft_path, saved);
        QVERIFY(!window->file_state().modified);
    }

    // Every way into the form refuses a file that is no regular file, or is
    // gone, before it asks about unsaved input: one error naming the path and
    // the reason, and the form keeps what it held. Each row's file was a draft
    // opened once, so that Open Recent lists it, and was replaced since. Open...
    // takes what its dialog returns: never a folder or a missing name.
    void refused_by_every_way_in_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        const QList<QPair<QString, QString>> kinds = {
#ifndef Q_OS_WIN
            {"fifo", "a named pipe, not a regular file"},
            {"null", "a device, not a regular file"},
#endif
            {"folder", "a folder, not a regular file"},
            {"missing", "No such file or directory"}};
        for (const QString way : {"Open", "drop", "Open Recent"}) {
            for (const auto& [kind, reason] : kinds) {
                if (way == "Open" && (kind == "folder" || kind == "missing")) continue;
                QTest::newRow(qPrintable(way + ", " + kind)) << way << kind << reason;
            }
        }
    }
    void refused_by_every_way_in() {
        QFETCH(QString, way);
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString file = path(kind + ".json");
        QVERIFY(write_file(file, file_bytes(example("minimal.json"))));
        QVERIFY(window->open_path(file));
        edited_form();
        auto* recent = window->findChild<QMenu*>("recent_menu");
        emit recent->aboutToShow();
        QVERIFY(QFile::remove(file));
        QVERIFY(make_special_file(file));
        const QStringList before = fields_shown(*window);

        dialog_answers user(way == "Open" ? QList<answer>{dialog_answers::file(file)} : QList<answer>{});
        if (way == "Open") QVERIFY(!window->open_file());
        if (way == "drop") QVERIFY(drop_urls(window.get(), {QUrl::fromLocalFile(file)}));
        if (way == "Open Recent") recent->actions().first()->trigger();
        const auto box_shown = [this] {
            const QList<QMessageBox*> boxes = window->findChildren<QMessageBox*>();
            return std::any_of(boxes.cbegin(), boxes.cend(), [](const QMessageBox* box) { return box->isVisible(); });
        };
        QTRY_VERIFY(box_shown());
        QCOMPARE(take_boxes(window.get()), QStringList{cannot_open + QDir::toNativeSeparators(file) + ": " + reason});
        // The file dialog alone; no question about the unsaved input.
        QCOMPARE(user.report().size(), way == "Open" ? 1 : 0);
        QCOMPARE(fields_shown(*window), before);
        QCOMPARE(window->file_state().shown_path, file);
        QVERIFY(window->file_state().modified);
    }

    // A name whose bytes are no UTF-8 opens by every way in, and Save draft
    // writes to that very file, not to one named after U+FFFD.
    void names_of_any_bytes_open_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("open_path, as tavimor FILE") << "open_path";
        QTest::newRow("Open") << "Open";
        QTest::newRow("drop") << "drop";
    }
    void names_of_any_bytes_open() {
        QFETCH(QString, way);
#ifdef Q_OS_WIN
        QSKIP("Windows names files in UTF-16, never in bytes of no encoding");
#endif
        // Made and looked at by its bytes, as another program would.
        const QByteArray folder = QFile::encodeName(dir->path());
        const std::string bytes = (folder + "/\xFF\xFE.json").toStdString();
        {
            std::ofstream made(bytes, std::ios::binary);
            made << file_bytes(example("minimal.json")).toStdString();
            QVERIFY(made.flush());
        }
        const QString file = QFile::decodeName(QByteArray::fromStdString(bytes));

        // The last answer: Replace, when Save draft asks about the hand-written record.
        const answer replace = dialog_answers::button(QMessageBox::Yes);
        dialog_answers user(way == "Open" ? QList<answer>{dialog_answers::file(file), replace} : QList<answer>{replace});
        if (way == "open_path") QVERIFY(window->open_path(file));
        if (way == "Open") QVERIFY(window->open_file());
        if (way == "drop") {
            const QUrl url = QUrl::fromEncoded("file://" + folder.toPercentEncoding("/") + "/%FF%FE.json");
            QVERIFY(drop_urls(window.get(), {url}));
        }
        QTRY_COMPARE(window->file_state().shown_path, file);
        QCOMPARE(take_boxes(window.get()), QStringList());
        QCOMPARE(named<QLineEdit>(*window, "name")->text(), QString("Lumen RS-2"));

        QTest::keyClicks(named<QLineEdit>(*window, "name"), " 2");
        QVERIFY(window->save_draft());
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.toStdString()))
            names.push_back(entry.path().string());
        QCOMPARE(names, std::vector<std::string>{bytes});
        std::ifstream saved(bytes, std::ios::binary);
        const std::string draft((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
        QVERIFY2(draft.find("\"Lumen RS-2 2\"") != std::string::npos, draft.c_str());
    }

    // A draft with keys the form does not know opens; the keys are listed as findings.
    void draft_with_unknown_keys_opens() {
        const QString file = path("newer.json");
        QVERIFY(write_file(file, "{\"serial_number\": \"A-1\", \"name\": \"Vertex\", \"extra\": {\"a\": [1]}, "
                                 "\"technique\": \"transmission\"}"));
        QVERIFY(window->open_path(file));
        QCOMPARE(window->snapshot().typed.name, std::string("Vertex"));
        QCOMPARE(take_boxes(window.get()),
                 QStringList{"Warning: newer.json was opened, but the form cannot hold all of it:\n"
                             "\u2022 serial_number: no field of the form holds it; left out\n"
                             "\u2022 extra: no field of the form holds it; left out\n\n"
                             "Generate writes what the form shows."});
        // Save draft asks where, rather than write the file again without those keys.
        QCOMPARE(window->file_state().draft_path, QString());
    }

    // A file holding values the form cannot show or keys it does not know is
    // never written again without them: after an edit, Save draft asks for a
    // new name, and the file opened stays byte for byte. The new draft is the
    // form's draft from then on.
    void save_draft_keeps_what_the_form_cannot_show_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const InstrumentRecord base = form_records::entries_record();
        const auto draft_with = [&](const char* value, const char* text) {
            return as_draft(form_records::with(base, {{value, text}}));
        };
        QTest::newRow("technique not in the list") << "d.json" << draft_with("technique", "Raman");
        QTest::newRow("microscopy imaging not in the list") << "d.json" << draft_with("microscopy_imaging", "nano");
        QTest::newRow("year 1788") << "d.json" << draft_with("pub_year_2", "1788");
        QTest::newRow("year 3001") << "d.json" << draft_with("pub_year_1", "3001");
        QTest::newRow("year with a letter") << "d.json" << draft_with("pub_year_3", "2001a");
        QTest::newRow("carriage return in a text box") << "d.json" << draft_with("comments", "a\r\nb");
        QTest::newRow("unknown key") << "d.json" << as_draft(base).replace("{\n", "{\n  \"serial_number\": \"A-1\",\n");
        // Opened under the name Save draft as would suggest: another is suggested.
        QTest::newRow("unknown key, under the suggested name")
            << "" << as_draft(base).replace("{\n", "{\n  \"serial_number\": \"A-1\",\n");
        QTest::newRow("document with a value not in a list")
            << "d.xml" << filled(form_records::with(base, {{"technique", "Raman"}}));
    }
    void save_draft_keeps_what_the_form_cannot_show() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        if (name.isEmpty()) {
            const InstrumentRecord named_after = tavimor::parse_record_draft(bytes.toStdString()).record;
            name = suggested_name_in(dir->path(), named_after, tavimor::draft_suffix);
        }
        QVERIFY(write_file(path(name), bytes));
        QVERIFY(window->open_path(path(name)));
        QCOMPARE(take_boxes(window.get()).size(), 1);
        QTest::keyClicks(named<QLineEdit>(*window, "source_power"), "0");

        // Cancelled: nothing written. Given a name: a new draft there.
        const InstrumentRecord shown = window->snapshot().record;
        const QString uid_name = suggested_name_in(dir->path(), shown, tavimor::draft_suffix);
        const QString suggested =
            "Save Draft: " +
            (name == uid_name ? suggested_name_in(dir->path(), shown, "-2" + std::string(tavimor::draft_suffix))
                              : uid_name);
        QCOMPARE(answered({dialog_answers::cancel_file()}, [this] { QVERIFY(!window->save_draft()); }),
                 QStringList{suggested});
        QCOMPARE(file_bytes(path(name)), bytes);
        QCOMPARE(answered({dialog_answers::file("kept")}, [this] { QVERIFY(window->save_draft()); }),
                 QStringList{suggested});
        QCOMPARE(file_bytes(path(name)), bytes);
        const QString written = with_draft_suffix(path("kept"));
        QCOMPARE(file_bytes(written), as_draft(window->snapshot().typed));
        QCOMPARE(window->file_state().draft_path, written);
        QVERIFY(!window->file_state().modified);
        QTest::keyClicks(named<QLineEdit>(*window, "source_power"), "0");
        QCOMPARE(answered({}, [this] { QVERIFY(window->save_draft()); }), QStringList());
        QCOMPARE(file_bytes(path(name)), bytes);
    }

    // What the form cannot carry is listed in one box, the reader's findings
    // first; the form holds the rest.
    void findings_are_shown_data() {
        QTest::addColumn<int>("extra_elements");
        QTest::addColumn<bool>("details");
        QTest::newRow("a few") << 1 << false;
        QTest::newRow("more than the box lists") << 20 << true;
        QTest::newRow("more than the reader keeps") << 150 << true;
        QTest::newRow("far more than the reader keeps") << 1500 << true;
    }
    void findings_are_shown() {
        QFETCH(int, extra_elements);
        QFETCH(bool, details);
        InstrumentRecord record = form_records::entries_record();
        record.technique = "Raman";  // no entry of its list
        const QString file = path("edited.xml");
        QVERIFY(write_file(file, with_unknown_elements(record, extra_elements)));

        QVERIFY(window->open_path(file));
        QList<QMessageBox*> boxes;
        for (QMessageBox* box : window->findChildren<QMessageBox*>())
            if (box->isVisible()) boxes << box;
        QCOMPARE(boxes.size(), 1);
        QMessageBox* box = boxes.first();
        QCOMPARE(box->windowTitle(), QString("Warning"));
        QCOMPARE(box->text(), QString("edited.xml was opened, but the form cannot hold all of it:"));
        const QStringList lines = box->informativeText().split('\n');
        QVERIFY2(lines.first().startsWith("\u2022 ") && lines.first().contains("extra_0"), qPrintable(lines.first()));
        const int technique_line = lines.indexOf(QRegularExpression("^\u2022 Technique \\(1 Description\\): \"Raman\".*"));
        QCOMPARE(technique_line >= 0, !details);
        QCOMPARE(!box->detailedText().isEmpty(), details);
        // The reader keeps a hundred findings of a kind; the others count among those not listed.
        const int kept = std::min(extra_elements, 100);
        if (details) {
            QCOMPARE(lines.at(12), QString("... and %1 more (Show Details...)").arg(extra_elements + 1 - 12));
            // Show Details lists what the reader kept (at most a thousand) and counts the rest.
            QStringList listed = box->detailedText().split('\n');
            QVERIFY2(listed.first().contains("extra_0"), qPrintable(listed.first()));
            if (kept < extra_elements)
                QCOMPARE(listed.takeLast(), QString("... and %1 more: tavimor-cli read edited.xml lists them all")
                                                .arg(extra_elements - kept));
            QCOMPARE(listed.size(), kept + 1);
            QVERIFY(listed.last().startsWith("Technique (1 Description)"));
        }
        QCOMPARE(lines.last(), QString("Generate writes what the form shows."));
        box->close();

        InstrumentRecord shown = tavimor::read_instrument_document(filled(record).toStdString()).record;
        shown.technique.clear();
        QCOMPARE(form_records::differences(window->snapshot().record, shown), QStringList());
        QVERIFY(!window->file_state().modified);
    }

    // Every example and every document of the reader's edge table, opened
    // and generated again: the same document, unless the form cannot hold
    // the record (it says so when opening) or a check stops Generate.
    void open_then_generate_writes_the_same_document_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("outcome");  // "same", "findings" or "check fails"
        // The XML example is compared with its own bytes. The rows made from drafts and records
        // are compared with the document the core writes for them.
        QTest::newRow("worked_example.xml") << example("worked_example.xml")
                                            << file_bytes(example("worked_example.xml")) << "same";
        for (const char* name : {"worked_example.json", "sample_record.json", "minimal.json", "incomplete.json"}) {
            const tavimor::record_parse_result draft = tavimor::parse_record_json(file_bytes(example(name)).toStdString());
            QVERIFY(draft);
            QTest::newRow(name) << example(name) << filled(draft.record)
                                << (QByteArray(name) == "incomplete.json" ? "check fails" : "same");
        }
        // What the form does with the edge records it cannot write back as they are.
        const QMap<QString, QString> outcomes = {
            {"nothing at all", "check fails"},                           // no name
            {"white space values", "check fails"},                       // a name of blanks
            {"gaps in every group", "check fails"},                      // a documentation without its file
            {"every group full", "findings"},                            // values no list without Other holds
            {"carriage returns in plain text and in CDATA", "findings"},  // text boxes keep no carriage return
            {"first author with a year holding _", "findings"},           // not a year
        };
        // A record not named in the table above is expected to come out the same, so a new edge
        // record is tested without a change here. The file name stays empty, because each test
        // writes its document into its own folder.
        for (const auto& [name, record] : test_records::edge_records())
            QTest::newRow(qPrintable(QString("edge: ") + name)) << QString() << filled(record)
                                                                << outcomes.value(name, "same");
    }
    void open_then_generate_writes_the_same_document() {
        QFETCH(QString, file);
        QFETCH(QByteArray, expected);
        QFETCH(QString, outcome);
        if (file.isEmpty()) {
            // The edge records exist only in memory. The document expected in the end is also the
            // one that is opened.
            file = path("edge.xml");
            QVERIFY(write_file(file, expected));
        }
        QVERIFY(window->open_path(file));
        const QStringList boxes = take_boxes(window.get());
        QCOMPARE(boxes.size(), outcome == "findings" ? 1 : 0);
        // The form shows less than the document holds, so the documents would differ; the warning
        // is all there is to test.
        if (outcome == "findings") {
            QVERIFY2(boxes[0].startsWith("Warning: "), qPrintable(boxes[0]));
            return;
        }
        const form_snapshot form = window->snapshot();
        // Opening an incomplete document is allowed and shows no box; the check stops it later, at
        // Generate.
        QCOMPARE(bool(check_form(form)), outcome == "same");
        if (outcome != "same") return;
        QList<answer> answers;
        // The number of questions is taken from the same snapshot, and each is answered with Yes.
        // The save dialog comes after them, so its answer has to be the last.
        for (std::size_t i = 0; i < questions_for(form).size(); ++i) answers << dialog_answers::button(QMessageBox::Yes);
        answers << dialog_answers::file(path("generated.xml"));
        const QStringList seen = answered(answers, [this] { named<QPushButton>(*window, "fill_btn")->click(); });
        QCOMPARE(seen.size(), answers.size());
        QCOMPARE(take_boxes(window.get()),
                 QStringList{"Info: The XML was saved!\n" + QDir::toNativeSeparators(path("generated.xml"))});
        // Compared byte for byte, so layout and order count as well as values.
        QCOMPARE(file_bytes(path("generated.xml")), expected);
    }

    // Every draft the form saves is one tavimor-cli takes as the form does: a
    // publication left alone (its year box at 1789, no author) is no
    // publication to validate or generate, and generate writes the document
    // Generate writes; a year the user set without an author is kept, and
    // validate asks for the author.
    void drafts_pass_every_command_data() {
        QTest::addColumn<QStringList>("authors");  // typed into pub_name_N; "" left alone
        QTest::addColumn<QList<int>>("years");     // set in pub_year_N; 0 left alone
        QTest::addColumn<QStringList>("saved");    // pub_year_1..3 as the draft holds them
        QTest::addColumn<QString>("refusal");      // what validate answers; empty: valid
        QTest::newRow("no publication") << QStringList{"", "", ""} << QList<int>{0, 0, 0} << QStringList{"", "", ""}
                                        << "";
        QTest::newRow("one") << QStringList{"Doe", "", ""} << QList<int>{2001, 0, 0}
                             << QStringList{"2001", "", ""} << "";
        QTest::newRow("two") << QStringList{"Doe", "Smith", ""} << QList<int>{2001, 1999, 0}
                             << QStringList{"2001", "1999", ""} << "";
        QTest::newRow("three") << QStringList{"Doe", "Smith", "van der kolm"} << QList<int>{2001, 1999, 3000}
                               << QStringList{"2001", "1999", "3000"} << "";
        QTest::newRow("author, year left at 1789") << QStringList{"", "Smith", ""} << QList<int>{0, 0, 0}
                                                   << QStringList{"", "1789", ""} << "";
        QTest::newRow("year set, no author")
            << QStringList{"Doe", "", ""} << QList<int>{2001, 0, 2020} << QStringList{"2001", "", "2020"}
            << "Publication 3 first author name is mandatory if publication 3 year if filled! Please, fill or empty "
               "both fields. Focus on pub_name_3\n";
    }
    void drafts_pass_every_command() {
        QFETCH(QStringList, authors);
        QFETCH(QList<int>, years);
        QFETCH(QStringList, saved);
        QFETCH(QString, refusal);
        QVERIFY(window->show_record(test_records::minimal_record()).empty());
        for (int n = 1; n <= 3; ++n) {
            const QString key = QString::number(n);
            if (!authors[n - 1].isEmpty()) QTest::keyClicks(named<QLineEdit>(*window, "pub_name_" + key), authors[n - 1]);
            if (years[n - 1] != 0) named<QSpinBox>(*window, "pub_year_" + key)->setValue(years[n - 1]);
        }
        QCOMPARE(answered({dialog_answers::file("draft")}, [this] { QVERIFY(window->save_draft_as()); }).size(), 1);
        const QString draft = path("draft.tavimor.json");
        const tavimor::record_parse_result read = tavimor::parse_record_json(file_bytes(draft).toStdString());
        QVERIFY2(read, read.error.c_str());
        QCOMPARE((QStringList{QString::fromStdString(read.record.pub_year_1), QString::fromStdString(read.record.pub_year_2),
                              QString::fromStdString(read.record.pub_year_3)}),
                 saved);

        const auto run = [this](const QStringList& arguments) {
            QProcess cli;
            cli.setWorkingDirectory(dir->path());
            cli.start(TAVIMOR_CLI, arguments);
            if (!cli.waitForFinished(10000) || cli.exitStatus() != QProcess::NormalExit) qFatal("tavimor-cli did not finish");
            // Without the warnings of the database's rules (a later author's blanks), which refuse nothing.
            QStringList lines = QString::fromUtf8(cli.readAllStandardOutput() + cli.readAllStandardError()).split('\n');
            lines.erase(std::remove_if(lines.begin(), lines.end(),
                                       [](const QString& line) { return line.contains(": warning: "); }),
                        lines.end());
            return std::make_pair(cli.exitCode(), lines.join('\n'));
        };
        const auto [validate_code, validate_output] = run({"validate", draft});
        QCOMPARE(validate_output, refusal);
        QCOMPARE(validate_code, refusal.isEmpty() ? 0 : 1);
        QVERIFY(QDir(dir->path()).mkpath("out"));
        const auto [generate_code, generate_output] = run({"generate", draft, "--out-dir", "out"});
        QCOMPARE(generate_code, refusal.isEmpty() ? 0 : 1);
        const QFileInfoList written = QDir(path("out")).entryInfoList(QDir::Files);
        if (!refusal.isEmpty()) {
            QCOMPARE(written.size(), 0);
            return;
        }
        QCOMPARE(written.size(), 1);
        QCOMPARE(file_bytes(written[0].filePath()), filled(window->snapshot().record));
        // Opened again, a year the draft leaves empty shows 1789, and the form holds the draft whole.
        QVERIFY(window->new_form());
        QVERIFY(window->open_path(draft));
        QCOMPARE(take_boxes(window.get()), QStringList());
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(named<QSpinBox>(*window, "pub_year_" + QString::number(n))->value(), years[n - 1] != 0 ? years[n - 1] : 1789);
        QCOMPARE(window->file_state().draft_path, QFileInfo(draft).absoluteFilePath());
    }

    // A draft holds the fields as typed; opened and saved again, it is the same file.
    void drafts_round_trip_data() {
        QTest::addColumn<InstrumentRecord>("record");
        for (const auto& [name, record] : form_records::all()) QTest::newRow(name) << record;
        QTest::newRow("blanks around stripped values")
            << form_records::with(form_records::mandatory_record(),
                                  {{"name", "  Vertex "}, {"lab_current_acronym", " LAB"}, {"lab_previous_1_acronym", "\tP "}});
        QTest::newRow("empty form") << empty_form();
    }
    void drafts_round_trip() {
        QFETCH(InstrumentRecord, record);
        QVERIFY(window->show_record(record).empty());
        QCOMPARE(answered({dialog_answers::file("draft")}, [this] { QVERIFY(window->save_draft_as()); }).size(), 1);
        const QByteArray saved = file_bytes(path("draft.tavimor.json"));
        QCOMPARE(saved, as_draft(record));
        QCOMPARE(status(), QString("draft.tavimor.json"));

        QVERIFY(window->new_form());
        QVERIFY(window->open_path(path("draft.tavimor.json")));
        QCOMPARE(take_boxes(window.get()), QStringList());
        QCOMPARE(form_records::differences(window->snapshot().typed, record), QStringList());
        // Save draft writes to the draft opened, without a dialog (a draft
        // another program changed is asked about: test_file_watch).
        QVERIFY(QFile::remove(path("draft.tavimor.json")));
        QCOMPARE(answered({}, [this] { QVERIFY(window->save_draft()); }), QStringList());
        QCOMPARE(file_bytes(path("draft.tavimor.json")), saved);
    }

    // A workbook opens like a draft: one record row is shown, of several the
    // user picks one; a workbook without a record, or one the reader refuses,
    // leaves the form as it was. Save draft then asks for a name.
    void workbooks_open_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("chosen");   // the row picked; empty: Cancel
        QTest::addColumn<QStringList>("asked");  // the row question and its rows
        QTest::addColumn<QString>("shown");    // the name the form shows after
        QTest::addColumn<QString>("error");    // the reason given, after "<path>: "
        const QByteArray three = workbook_of({named_record("Alpha"), named_record("Beta"), named_record("Gamma")});
        const QStringList rows = {"rows.XLSX holds 3 records. Which one should the form show?",
                                  "Row 2: Alpha", "Row 3: Beta", "Row 4: Gamma"};
        QTest::newRow("one row") << workbook_of({named_record("Alpha")}) << "" << QStringList() << "Alpha" << "";
        QTest::newRow("three rows, the second picked") << three << "Row 3: Beta" << rows << "Beta" << "";
        QTest::newRow("three rows, cancelled") << three << "" << rows << "Before" << "";
        QTest::newRow("no record row") << workbook_of({}) << "" << QStringList() << "Before"
                                       << "the workbook holds no record row";
        QTest::newRow("refused") << QByteArray("PK\x03\x04 no archive") << "" << QStringList() << "Before"
                                 << "*";
    }
    void workbooks_open() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, chosen);
        QFETCH(QStringList, asked);
        QFETCH(QString, shown);
        QFETCH(QString, error);
        QVERIFY(window->show_record(named_record("Before")).empty());
        QVERIFY(write_file(path("rows.XLSX"), bytes));
        {
            row_answer user(chosen);
            QCOMPARE(window->open_path(path("rows.XLSX")), shown != "Before");
            QCOMPARE(user.seen, asked);
        }
        QCOMPARE(QString::fromStdString(window->snapshot().typed.name), shown);
        const QStringList boxes = take_boxes(window.get());
        if (error.isEmpty()) {
            QCOMPARE(boxes, QStringList());
        } else {
            // The reader's own reason for a refused workbook, whatever its words.
            const QString start = cannot_open + QDir::toNativeSeparators(path("rows.XLSX")) + ": ";
            QCOMPARE(boxes.size(), 1);
            QVERIFY2(boxes[0].startsWith(start) && boxes[0].size() > start.size(), qPrintable(boxes[0]));
            if (error != "*") QCOMPARE(boxes[0], start + error);
        }
        if (shown != "Before") {
            QCOMPARE(window->file_state().draft_path, QString());
            QCOMPARE(answered({dialog_answers::cancel_file()}, [this] { QVERIFY(!window->save_draft()); }).size(), 1);
        }
    }

    // Saved as a workbook and opened again, the form holds the same record.
    void workbooks_round_trip_data() { drafts_round_trip_data(); }
    void workbooks_round_trip() {
        QFETCH(InstrumentRecord, record);
        QVERIFY(window->show_record(record).empty());
        const bool empty = form_records::differences(record, empty_form()).isEmpty();
        QCOMPARE(answered({dialog_answers::file("sheet.xlsx")}, [&] { QCOMPARE(window->save_draft_as(), !empty); }).size(), 1);
        if (empty) {
            // A workbook row without a value is no record: nothing is written that could not be opened.
            QCOMPARE(take_boxes(window.get()),
                     QStringList("Error!: The draft could not be saved!\n" + QDir::toNativeSeparators(path("sheet.xlsx")) +
                                 ": the form is empty, and a workbook holds no empty record"));
            QVERIFY(!QFile::exists(path("sheet.xlsx")));
            return;
        }
        QVERIFY(file_bytes(path("sheet.xlsx")).startsWith("PK\x03\x04"));
        QCOMPARE(window->file_state().draft_path, QString());

        QVERIFY(window->new_form());
        QVERIFY(window->open_path(path("sheet.xlsx")));
        QCOMPARE(take_boxes(window.get()), QStringList());
        QCOMPARE(form_records::differences(window->snapshot().typed, record), QStringList());
    }

    // Save draft as: the name it suggests, the suffix it adds, the file it will not replace unasked.
    void save_draft_as_data() {
        QTest::addColumn<QString>("opened");     // a file opened first, in a folder "docs"
        QTest::addColumn<QString>("typed");      // typed in the dialog
        QTest::addColumn<QString>("suggested");  // the name the dialog shows
        QTest::addColumn<QString>("written");    // relative to the working folder; empty: nothing
        QTest::addColumn<QList<answer>>("more");  // answers after the dialog's
        QTest::newRow("new form") << "" << "d" << "INSTRU_SPECTROMETRE_A&B_RAMAN_SCATTERING_IPAG.tavimor.json" << "d.tavimor.json"
                                  << QList<answer>{};
        QTest::newRow("plain JSON name kept") << "" << "d.json" << "INSTRU_SPECTROMETRE_A&B_RAMAN_SCATTERING_IPAG.tavimor.json"
                                              << "d.json" << QList<answer>{};
        QTest::newRow("suffix in capitals kept") << "" << "d.JSON" << "INSTRU_SPECTROMETRE_A&B_RAMAN_SCATTERING_IPAG.tavimor.json"
                                                 << "d.JSON" << QList<answer>{};
        QTest::newRow("name with a dot") << "" << "v1.5" << "INSTRU_SPECTROMETRE_A&B_RAMAN_SCATTERING_IPAG.tavimor.json"
                                         << "v1.5.tavimor.json" << QList<answer>{};
        QTest::newRow("beside the opened document")
            << "docs/doc.xml" << "d" << "INSTRU_SPECTROMETRE_A&B_RAMAN_SCATTERING_IPAG.tavimor.json" << "docs/d.tavimor.json"
            << QList<answer>{};
        QTest::newRow("the opened draft's name") << "docs/old.json" << "d" << "old.json" << "docs/d.tavimor.json"
                                                 << QList<answer>{};
        // No opens the dialog again on the name with its suffix, as Generate's does.
        QTest::newRow("suffix added to an existing name, kept")
            << "" << "existing" << "INSTRU_SPECTROMETRE_A&B_RAMAN_SCATTERING_IPAG.tavimor.json" << ""
            << QList<answer>{dialog_answers::button(QMessageBox::No), dialog_answers::cancel_file()};
        QTest::newRow("suffix added to an existing name, replaced")
            << "" << "existing" << "INSTRU_SPECTROMETRE_A&B_RAMAN_SCATTERING_IPAG.tavimor.json" << "existing.tavimor.json"
            << QList<answer>{dialog_answers::button(QMessageBox::Yes)};
    }
    void save_draft_as() {
        QFETCH(QString, opened);
        QFETCH(QString, typed);
        QFETCH(QString, suggested);
        QFETCH(QString, written);
        QFETCH(QList<answer>, more);
        QVERIFY(QDir(dir->path()).mkdir("docs"));
        QVERIFY(write_file(path("existing.tavimor.json"), "old"));
        const InstrumentRecord record = form_records::entries_record();
        if (!opened.isEmpty()) {
            QVERIFY(write_file(path(opened), opened.endsWith(".xml") ? filled(record) : as_draft(record)));
            QVERIFY(window->open_path(path(opened)));
        } else {
            window->show_record(record);
        }
        const QStringList seen = answered(QList<answer>{dialog_answers::file(typed)} + more,
                                          [&] { QCOMPARE(window->save_draft_as(), !written.isEmpty()); });
        QCOMPARE(seen.first(), "Save Draft: " + suggested);
        QCOMPARE(seen.size(), 1 + more.size());
        if (!more.isEmpty()) QCOMPARE(seen[1], QString("Save Draft: existing.tavimor.json already exists.\nDo you want to replace it?"));
        if (more.size() > 1) QCOMPARE(seen[2], QString("Save Draft: existing.tavimor.json"));
        if (written.isEmpty()) {
            QCOMPARE(file_bytes(path("existing.tavimor.json")), QByteArray("old"));
            return;
        }
        QCOMPARE(file_bytes(path(written)), as_draft(window->snapshot().typed));
        QCOMPARE(window->file_state().draft_path, path(written));
    }

    // A draft that cannot be written: the error names it, and nothing is lost.
    // A name longer than the file system takes is suggested cut to fit, with its ".tavimor.json".
    void save_draft_as_suggests_a_name_that_fits() {
        InstrumentRecord record = form_records::entries_record();
        record.name = std::string(300, 'N');
        window->show_record(record);
        const QStringList seen = answered({dialog_answers::file("d")}, [&] { QVERIFY(window->save_draft_as()); });
        const QString suggested = seen.first().mid(QStringLiteral("Save Draft: ").size());
        QVERIFY2(suggested.startsWith("INSTRU_NNNN") && suggested.endsWith(".tavimor.json"), qPrintable(suggested));
        QVERIFY(suggested.toUtf8().size() <= max_file_name_bytes(dir->path()));
    }

    // The folder in the path does not exist, so writing fails after the user has chosen Save.
    // Closing must stop there: the window stays open, one error names the file, and the form is
    // still modified. Otherwise the failed save would lose the edit.
    void failed_draft_save_keeps_the_window() {
        edited_form();
        const QString target = path("missing-folder/draft.json");
        const QStringList seen = answered({dialog_answers::button(QMessageBox::Save), dialog_answers::file(target)},
                                          [this] { window->close(); });
        QCOMPARE(seen.size(), 2);
        QVERIFY(window->isVisible());
        const QStringList boxes = take_boxes(window.get());
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith("Error!: The draft could not be saved!\n" + QDir::toNativeSeparators(target)),
                 qPrintable(boxes[0]));
        QVERIFY(window->file_state().modified);
    }

    // A draft larger than the form and tavimor-cli open again is not written
    // over the one opened: the error says why, the old draft stays as it was
    // and the form stays modified. A control character is six bytes in JSON.
    void draft_past_the_read_bound_is_not_written() {
        const InstrumentRecord record = form_records::entries_record();
        QVERIFY(write_file(path("old.json"), as_draft(record)));
        QVERIFY(window->open_path(path("old.json")));
        // In lines, as a text box lays them out quickly: 79 controls and a line end are 476 bytes of JSON.
        const int lines = int(tavimor::max_file_size / 476) + 1;
        named<QTextEdit>(*window, "comments")->setPlainText((QString(79, QChar(1)) + '\n').repeated(lines));
        const std::size_t size = tavimor::record_to_json(window->snapshot().typed).size();
        QVERIFY(size > tavimor::max_file_size);
        QCOMPARE(answered({}, [this] { QVERIFY(!window->save_draft()); }), QStringList());
        QCOMPARE(take_boxes(window.get()),
                 QStringList{"Error!: The draft could not be saved!\n" + QDir::toNativeSeparators(path("old.json")) +
                             QString(": the file would be %1 bytes, larger than 64 MiB, the most the form and "
                                     "tavimor-cli open again")
                                 .arg(size)});
        QCOMPARE(file_bytes(path("old.json")), as_draft(record));
        QVERIFY(window->file_state().modified);
    }

    void new_form_is_a_fresh_form() {
        // Taken from the window as it starts, so New is compared with a real fresh form and not
        // with a list of expected values.
        const QStringList fresh = fields_shown(*window);
        QVERIFY(window->open_path(example("worked_example.xml")));
        // Moves away from the first tab, so that the return to index 0 is the work of new_form.
        // The opened document is unedited, which is why no question comes up.
        window->findChild<QTabWidget*>("tabWidget")->setCurrentIndex(5);
        QVERIFY(window->new_form());
        QCOMPARE(fields_shown(*window), fresh);
        QCOMPARE(window->findChild<QTabWidget*>("tabWidget")->currentIndex(), 0);
        QCOMPARE(status(), QString());
        // An old draft path left here would make the next Save draft overwrite the earlier file
        // with the new form.
        QCOMPARE(window->file_state().draft_path, QString());
    }

    // A file dropped on the window or on a field is opened; a field does not
    // take its path as text. Anything but one local file is refused.
    void drops() {
        QVERIFY(drop_urls(named<QLineEdit>(*window, "name"), {QUrl::fromLocalFile(example("minimal.json"))}));
        // The drop is accepted first and the file opened a little later, so the status is waited
        // for.
        QTRY_COMPARE(status(), QString("minimal.json"));
        // The field shows the instrument's name from the draft, so the path offered as text was
        // not inserted.
        QCOMPARE(named<QLineEdit>(*window, "name")->text(), QString("Lumen RS-2"));

        QTextEdit* comments = named<QTextEdit>(*window, "comments");
        // In a QTextEdit the viewport is the widget under the mouse, so the drop has to be sent
        // there to take the way a real one does.
        QVERIFY(drop_urls(comments->viewport(), {QUrl::fromLocalFile(example("worked_example.xml"))}));
        QTRY_COMPARE(status(), QString("worked_example.xml"));
        QCOMPARE(comments->toPlainText(), QString("AT&T cell"));

        QVERIFY(drop_urls(window.get(), {QUrl::fromLocalFile(example("minimal.json"))}));
        QTRY_COMPARE(status(), QString("minimal.json"));

        // A web address and two files at once are refused at the drag itself, so no drop event is
        // sent.
        QVERIFY(!drop_urls(window.get(), {QUrl("https://example.org/a.xml")}));
        QVERIFY(!drop_urls(window.get(), {QUrl::fromLocalFile(example("minimal.json")),
                                          QUrl::fromLocalFile(example("worked_example.xml"))}));
        // A refused drop is handled at once; whatever it queued has run after this.
        QCoreApplication::processEvents();
        QCOMPARE(status(), QString("minimal.json"));
    }

    // A dropped file is taken as a copy whatever the source proposes, so the
    // source never deletes it; a source that offers no copy is refused, and
    // the field under the pointer takes no path either.
    void drop_actions_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("offered");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("taken");
        const int all = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
        QTest::newRow("copy, move and link") << "" << all << int(Qt::NoModifier) << true;
        // Shift proposes a move.
        QTest::newRow("copy, move and link, move proposed, on a field") << "name" << all << int(Qt::ShiftModifier) << true;
        QTest::newRow("copy and move, move proposed") << "" << int(Qt::CopyAction | Qt::MoveAction)
                                                      << int(Qt::ShiftModifier) << true;
        QTest::newRow("copy only") << "" << int(Qt::CopyAction) << int(Qt::NoModifier) << true;
        QTest::newRow("move only") << "" << int(Qt::MoveAction) << int(Qt::NoModifier) << false;
        QTest::newRow("move only, on a field") << "name" << int(Qt::MoveAction) << int(Qt::NoModifier) << false;
        QTest::newRow("link only") << "" << int(Qt::LinkAction) << int(Qt::NoModifier) << false;
        QTest::newRow("move and link, on a field") << "name" << int(Qt::MoveAction | Qt::LinkAction)
                                                   << int(Qt::NoModifier) << false;
    }
    void drop_actions() {
        QFETCH(QString, target);
        QFETCH(int, offered);
        QFETCH(int, modifiers);
        QFETCH(bool, taken);
        QWidget* over = target.isEmpty() ? window.get() : named<QWidget>(*window, target);
        const drag_taken result = drag_file(over, example("minimal.json"), Qt::DropActions(offered),
                                            Qt::KeyboardModifiers(modifiers));
        const Qt::DropAction expected = taken ? Qt::CopyAction : Qt::IgnoreAction;
        QCOMPARE(result.enter, expected);
        QCOMPARE(result.move, expected);
        QCOMPARE(result.drop, expected);
        if (taken) {
            QTRY_COMPARE(status(), QString("minimal.json"));
        } else {
            QCoreApplication::processEvents();
            QCOMPARE(status(), QString());
        }
        QCOMPARE(named<QLineEdit>(*window, "name")->text(), QString(taken ? "Lumen RS-2" : ""));
    }
};

TAVIMOR_GUI_TEST_MAIN(test_form_files)
#include "test_form_files.moc"
