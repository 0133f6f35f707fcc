// SPDX-License-Identifier: MIT
// Undo and redo of the whole form: each kind of step is undone to the state
// before it and redone to the state after it, file state and modified mark
// included; the modified mark follows where each state is saved, through
// the window's own actions (the status bar, the closing question and Save
// draft's target agreeing); a new edit
// drops what could be redone; typing runs merge as in a text editor; Ctrl+Z
// in a field undoes its own typing first; the Edit menu names the step; and
// a step beside a large value holds a few bytes.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "dialog_answers.h"
#include "form_records.h"
#include "form_window.h"
#include "instrument_GUI/form_files.h"
#include "instrument_GUI/form_history.h"
#include "instrument_GUI/line_edit_clickable.h"
#include "instrument_GUI/recovery_draft.h"
#include "instrument_GUI/value_text_box.h"
#include "instrument_core/record_json.h"
#include "own_home.h"

namespace {

using form_records::with;
using form_action = std::function<void(TavimorMainW&)>;
using answer = dialog_answers::answer;

// Runs `action` while `answers` reply to the dialogs it opens; returns what they saw.
QStringList answered(QList<answer> answers, const std::function<void()>& action) {
    dialog_answers user(std::move(answers));
    action();
    return user.report();
}

QString example(const char* name) { return QStringLiteral(TAVIMOR_SOURCE_DIR "/examples/") + name; }

// What the form shows and where it stands with files.
struct form_seen {
    tavimor::InstrumentRecord typed;
    std::array<list_choice, tavimor::record_fields.size()> lists{};
    QString shown_path;
    QString draft_path;
    bool modified = false;
    // Where the user chose the documentations' files.
    std::array<QString, tavimor::documentation_pairs.size()> chosen{};
};

form_seen seen(TavimorMainW& w) {
    w.model().flush();
    const auto facts = w.model().facts();
    return {facts->form.typed, facts->form.lists, w.file_state().shown_path, w.file_state().draft_path,
            w.file_state().modified, w.model().chosen_files()};
}

// Why `actual` is not `expected`; empty when it is.
QString mismatch(const form_seen& actual, const form_seen& expected) {
    QStringList found = form_records::differences(actual.typed, expected.typed);
    if (actual.lists != expected.lists) found << "list choices";
    if (actual.shown_path != expected.shown_path) found << "shown " + actual.shown_path + " != " + expected.shown_path;
    if (actual.draft_path != expected.draft_path) found << "draft " + actual.draft_path + " != " + expected.draft_path;
    if (actual.chosen != expected.chosen) found << "documentation files chosen";
    return found.join("; ");
}

void type_into(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClicks(field, text);
}

// Clicks the button `answer` of the recovery question once it opens.
void answer_recovery(const QString& answer) {
    QTimer::singleShot(20, [answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return answer_recovery(answer);
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove('&') == answer) return button->click();
    });
}

// `piece` repeated to at least `bytes` bytes of UTF-8: beyond 64 KiB, a
// text box shows it in pieces, a line longer than a piece in joined ones.
QString repeated(const QString& piece, int bytes) {
    const int size = piece.toUtf8().size();
    return piece.repeated((bytes + size - 1) / size);
}

// The text box's cursor put at the start of its document's paragraph `number`.
void put_cursor_at_paragraph(QTextEdit* box, int number) {
    QTextCursor cursor(box->document()->findBlockByNumber(number));
    box->setTextCursor(cursor);
    box->setFocus();
}

// The longest paragraph of the form's text boxes, in UTF-16 units.
int longest_paragraph(TavimorMainW& w) {
    int longest = 0;
    for (const bound_field& field : w.model().binding().fields()) {
        if (field.text == nullptr) continue;
        for (QTextBlock block = field.text->document()->begin(); block.isValid(); block = block.next())
            longest = std::max(longest, block.length());
    }
    return longest;
}

} // namespace

Q_DECLARE_METATYPE(form_action)

class test_form_history : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TavimorMainW> window;

    form_history& history() { return window->history(); }

    // The undo keys pressed in `field` (the focused widget when null).
    void press_undo(QWidget* field = nullptr) {
        QTest::keyClick(field != nullptr ? field : QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    }
    void press_redo(QWidget* field = nullptr) {
        QTest::keyClick(field != nullptr ? field : QApplication::focusWidget(), Qt::Key_Z,
                        Qt::ControlModifier | Qt::ShiftModifier);
    }

private slots:
    void init() { QVERIFY(open_window_in_temp_folder(dir, window)); }
    void cleanup() {
        take_boxes(window.get());
        close_window_in_temp_folder(dir, window);
    }

    // One step of each kind: undone, the form is as before it (the file it
    // shows included), redone as after it, and undone again.
    void undo_and_redo_each_step_data() {
        QTest::addColumn<form_action>("before");
        QTest::addColumn<form_action>("edit");
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("modified_undone");
        const form_action nothing = [](TavimorMainW&) {};
        QTest::newRow("typing in a field") << nothing << form_action([](TavimorMainW& w) {
            type_into(named<QLineEdit>(w, "name"), "Spectro 70");
        }) << "typing in Name" << false;
        QTest::newRow("typing lines in a text box") << nothing << form_action([](TavimorMainW& w) {
            auto* comments = named<QTextEdit>(w, "comments");
            type_into(comments, "one");
            QTest::keyClick(comments, Qt::Key_Return);
            QTest::keyClicks(comments, "two ");
            comments->insertPlainText(QString::fromUtf8("\xc3\xa9\xf0\x9f\x94\xac"));
        }) << "typing in Comments" << false;
        QTest::newRow("typing in the middle of a text box") << form_action([](TavimorMainW& w) {
            w.model().load(with({}, {{"comments", "start end"}}), {});
        }) << form_action([](TavimorMainW& w) {
            auto* comments = named<QTextEdit>(w, "comments");
            QTextCursor cursor = comments->textCursor();
            cursor.setPosition(6);
            comments->setTextCursor(cursor);
            type_into(comments, "middle ");
            QTest::keyClick(comments, Qt::Key_Backspace);
            comments->insertPlainText(QString::fromUtf8(" \xc3\xa9"));
        }) << "typing in Comments" << false;
        // Keys across the joints of a long line: Backspace at a joint takes
        // the character before it, Delete at a piece's end the one after,
        // Return splits a joined piece.
        QTest::newRow("typing across the joints of a large line") << form_action([](TavimorMainW& w) {
            w.model().load(with({}, {{"comments", repeated(QString::fromUtf8("line \xc3\xa9\xf0\x9f\x94\xac "), 200000)}}), {});
        }) << form_action([](TavimorMainW& w) {
            auto* comments = named<QTextEdit>(w, "comments");
            put_cursor_at_paragraph(comments, 3);
            QTest::keyClicks(comments, "ab");
            for (int i = 0; i < 3; ++i) QTest::keyClick(comments, Qt::Key_Backspace);
            QTest::keyClick(comments, Qt::Key_Return);
            QTest::keyClicks(comments, "c");
            comments->moveCursor(QTextCursor::EndOfBlock);
            QTest::keyClick(comments, Qt::Key_Delete);
            QTest::keyClicks(comments, "d");
        }) << "typing in Comments" << false;
        QTest::newRow("typing between large lines") << form_action([](TavimorMainW& w) {
            w.model().load(with({}, {{"comments", repeated(QString(79, 'v') + "\n", 200000)}}), {});
        }) << form_action([](TavimorMainW& w) {
            auto* comments = named<QTextEdit>(w, "comments");
            put_cursor_at_paragraph(comments, 4);
            QTest::keyClicks(comments, "ab");
            QTest::keyClick(comments, Qt::Key_Return);
            for (int i = 0; i < 4; ++i) QTest::keyClick(comments, Qt::Key_Backspace);
        }) << "typing in Comments" << false;
        // Undone, the line comes back in joined pieces, as Open shows it.
        QTest::newRow("clearing a large line") << form_action([](TavimorMainW& w) {
            w.model().load(with({}, {{"comments", repeated("w", 200000)}}), {});
        }) << form_action([](TavimorMainW& w) {
            auto* comments = named<QTextEdit>(w, "comments");
            comments->setFocus();
            comments->selectAll();
            QTest::keyClick(comments, Qt::Key_Delete);
        }) << "typing in Comments" << false;
        QTest::newRow("a choice in a list") << nothing << form_action([](TavimorMainW& w) {
            named<QComboBox>(w, "technique")->setFocus();
            QTest::keyClick(named<QComboBox>(w, "technique"), Qt::Key_Down);
        }) << "choice of Technique" << false;
        QTest::newRow("an Other field cleared by its list") << form_action([](TavimorMainW& w) {
            w.model().load(with({}, {{"source", "my own lamp"}}), {});
        }) << form_action([](TavimorMainW& w) {
            named<QComboBox>(w, "source")->setCurrentIndex(1);
            QVERIFY(w.source_other->text().isEmpty());
        }) << "choice of Source" << false;
        QTest::newRow("typing into a gray Other field") << nothing << form_action([](TavimorMainW& w) {
            type_into(w.detector_2_other, "my own detector");
        }) << "typing in Detector 2, other value" << false;
        QTest::newRow("stepping a year") << nothing << form_action([](TavimorMainW& w) {
            auto* year = named<QSpinBox>(w, "pub_year_2");
            year->setFocus();
            for (int i = 0; i < 3; ++i) QTest::keyClick(year, Qt::Key_Up);
        }) << "change of Publication 2 year" << false;
        // Undone, Open gives back the input it replaced, unsaved, and the file
        // the form showed; a file opened is saved, as it was before Open.
        QTest::newRow("Open") << form_action([](TavimorMainW& w) {
            type_into(named<QLineEdit>(w, "name"), "typed before");
            w.model().set_chosen_file(1, "/somewhere/manual.pdf");
        }) << form_action([](TavimorMainW& w) {
            QVERIFY(w.open_path(example("worked_example.xml")));
        }) << "opening worked_example.xml" << true;
        QTest::newRow("Open over a draft") << form_action([](TavimorMainW& w) {
            QVERIFY(w.open_path(example("minimal.json")));
        }) << form_action([](TavimorMainW& w) {
            QVERIFY(w.open_path(example("worked_example.json")));
        }) << "opening worked_example.json" << false;
        QTest::newRow("New") << form_action([](TavimorMainW& w) {
            QVERIFY(w.open_path(example("worked_example.xml")));
            w.model().set_chosen_file(0, "/somewhere/manual.pdf");
        }) << form_action([](TavimorMainW& w) { QVERIFY(w.new_form()); }) << "new form" << false;
        // Undone, Recover leaves the empty form of the start, still modified:
        // the recovered input is in no file, so closing asks before it goes.
        QTest::newRow("Recover") << form_action([](TavimorMainW& w) {
            const QString draft = w.recovery().folder() + "/left-by-a-crash.json";
            QVERIFY(QDir().mkpath(w.recovery().folder()));
            QVERIFY(write_file(draft, QByteArray::fromStdString(draft_json(form_records::entries_record()))));
        }) << form_action([](TavimorMainW& w) {
            answer_recovery("Recover");
            QVERIFY(w.offer_recovery());
        }) << "recovery" << true;
    }
    void undo_and_redo_each_step() {
        QFETCH(form_action, before);
        QFETCH(form_action, edit);
        QFETCH(QString, step);
        QFETCH(bool, modified_undone);
        before(*window);
        const form_seen start = seen(*window);
        edit(*window);
        if (QTest::currentTestFailed()) return;
        const form_seen edited = seen(*window);
        QVERIFY(!mismatch(edited, start).isEmpty());
        // A text box put back shows its value in pieces as short as it had.
        const int longest = std::max(longest_paragraph(*window), 2 * value_text_box::piece_units + 1);
        const auto in_pieces = [&] {
            QVERIFY2(longest_paragraph(*window) <= longest, qPrintable(QString::number(longest_paragraph(*window))));
        };
        QCOMPARE(history().undo_text(), step);

        for (int round = 0; round < 2; ++round) {
            history().undo();
            const form_seen undone = seen(*window);
            QVERIFY2(mismatch(undone, start).isEmpty(), qPrintable(mismatch(undone, start).left(1000)));
            in_pieces();
            QCOMPARE(undone.modified, modified_undone);
            QCOMPARE(history().redo_text(), step);
            history().redo();
            const form_seen redone = seen(*window);
            QVERIFY2(mismatch(redone, edited).isEmpty(), qPrintable(mismatch(redone, edited).left(1000)));
            in_pieces();
            QCOMPARE(redone.modified, edited.modified);
        }
        // The fields' own undo begins again after the form's: it holds nothing of what was undone.
        for (const bound_field& field : window->model().binding().fields()) {
            if (field.line != nullptr) QVERIFY(!field.line->isRedoAvailable());
            if (field.text != nullptr) QVERIFY(!field.text->document()->isRedoAvailable());
        }
    }

    // The modified mark follows the state last saved, both ways.
    void undo_back_to_the_saved_state() {
        const QString draft = dir->filePath("draft.json");
        // The example as the form writes it, so that Save draft replaces it without asking.
        const tavimor::record_parse_result minimal =
            tavimor::parse_record_json(file_bytes(example("minimal.json")).toStdString());
        QVERIFY(minimal);
        QCOMPARE(save_draft_file(draft, minimal.record).description(), QString());
        QVERIFY(window->open_path(draft));
        auto* comments = named<QTextEdit>(*window, "comments");
        type_into(comments, "first");
        QVERIFY(window->file_state().modified);
        QVERIFY(window->save_draft());
        named<QWidget>(*window, "technique_name")->setFocus();
        type_into(comments, " second");
        QVERIFY(seen(*window).modified);

        const bool expected_modified[] = {false, true, false};
        history().undo();
        QCOMPARE(seen(*window).modified, expected_modified[0]);
        QCOMPARE(comments->toPlainText(), QString("first"));
        history().undo();
        QCOMPARE(seen(*window).modified, expected_modified[1]);
        QCOMPARE(comments->toPlainText(), QString());
        history().redo();
        QCOMPARE(seen(*window).modified, expected_modified[2]);
        // The recovery draft follows the mark: none while nothing is unsaved.
        QVERIFY(!QFile::exists(window->recovery().path()));
        history().redo();
        QVERIFY(seen(*window).modified);
        QCOMPARE(comments->toPlainText(), QString("first second"));
    }

    // Sequences of the window's actions, undo and redo among them, ending in
    // a state the form saved or opened, or in one no file holds (any more):
    // the modified mark, the status bar, the closing question and Save
    // draft's target all say where the form stands.
    void modified_follows_each_saved_state_data() {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<bool>("modified");
        // The file Save draft writes without asking; empty when it asks for a name.
        QTest::addColumn<QString>("target");
        QTest::newRow("Open, undone back to the draft opened before")
            << QStringList{"open v1", "open v2", "undo"} << false << "v1.json";
        QTest::newRow("Open, undone and redone") << QStringList{"open v1", "open v2", "undo", "redo"} << false
                                                 << "v2.json";
        QTest::newRow("Open, undone back to an edited draft")
            << QStringList{"open v1", "type", "open v2", "undo"} << true << "v1.json";
        QTest::newRow("Open, undone twice back to the draft as opened")
            << QStringList{"open v1", "type", "open v2", "undo", "undo"} << false << "v1.json";
        QTest::newRow("New, undone") << QStringList{"open v1", "new", "undo"} << false << "v1.json";
        QTest::newRow("New, undone and redone") << QStringList{"open v1", "new", "undo", "redo"} << false << "";
        // v1.json holds what was saved last, not the state undone to.
        QTest::newRow("Save, undo") << QStringList{"open v1", "type", "save", "undo"} << true << "v1.json";
        QTest::newRow("Save, undo, Save again") << QStringList{"open v1", "type", "save", "undo", "save"} << false
                                                << "v1.json";
        QTest::newRow("Save, undo, Save again, redo")
            << QStringList{"open v1", "type", "save", "undo", "save", "redo"} << true << "v1.json";
        QTest::newRow("Save, undo, redo") << QStringList{"open v1", "type", "save", "undo", "redo"} << false
                                          << "v1.json";
        // The form shows v2.json, which holds the edit; v1.json the state undone to.
        QTest::newRow("Save as another draft, undo") << QStringList{"open v1", "type", "save as v2", "undo"} << true
                                                     << "v2.json";
        QTest::newRow("Open, Save as over the earlier draft, undo Open")
            << QStringList{"open v1", "open v2", "save as v1", "undo"} << true << "v1.json";
        // What another program wrote is the watch's to tell: the form's own
        // knowledge of v1.json decides, as without undo.
        QTest::newRow("Open, the earlier draft changed elsewhere, undo Open")
            << QStringList{"open v1", "open v2", "change v1 elsewhere", "undo"} << false << "v1.json";
        // Undone, Reload gives back what the form knew of v1.json before it
        // (the bar tells the change again): the state opened first is saved.
        QTest::newRow("Reload, undone back to the draft as opened first")
            << QStringList{"open v1", "type", "change v1 elsewhere", "reload", "undo", "undo"} << false << "v1.json";
        QTest::newRow("Reload, undone back to the edit before it")
            << QStringList{"open v1", "type", "change v1 elsewhere", "reload", "undo"} << true << "v1.json";
        QTest::newRow("Reload, undone and redone")
            << QStringList{"open v1", "type", "change v1 elsewhere", "reload", "undo", "redo"} << false << "v1.json";
        QTest::newRow("Generate, undo, redo") << QStringList{"open v1", "type", "generate", "undo", "redo"} << false
                                              << "v1.json";
        // The document holds the state generated last.
        QTest::newRow("Generate, undo, Generate again, redo")
            << QStringList{"open v1", "type", "generate", "undo", "generate", "redo"} << true
            << "v1.json";
        QTest::newRow("Recover, undone") << QStringList{"recover", "undo"} << true << "";
    }
    void modified_follows_each_saved_state() {
        QFETCH(QStringList, actions);
        QFETCH(bool, modified);
        QFETCH(QString, target);
        for (const char* name : {"v1", "v2"}) {
            const tavimor::InstrumentRecord record = with(form_records::mandatory_record(), {{"comments", name}});
            QCOMPARE(save_draft_file(dir->filePath(QString(name) + ".json"), record).description(), QString());
        }
        auto* comments = named<QTextEdit>(*window, "comments");
        int typed = 0;
        for (const QString& action : actions) {
            if (action.startsWith("open ")) QVERIFY(window->open_path(dir->filePath(action.mid(5) + ".json")));
            if (action == "type") {
                type_into(comments, QString(" typed %1").arg(++typed));
                named<QWidget>(*window, "technique_name")->setFocus();
            }
            if (action == "save") QCOMPARE(answered({}, [&] { QVERIFY(window->save_draft()); }), QStringList());
            if (action.startsWith("save as ")) {
                const QList<answer> answers{dialog_answers::file(dir->filePath(action.mid(8) + ".json")),
                                            dialog_answers::button(QMessageBox::Yes)};
                QCOMPARE(answered(answers, [&] { QVERIFY(window->save_draft_as()); }).size(), 2);
            }
            if (action == "new") QVERIFY(window->new_form());
            if (action == "undo") history().undo();
            if (action == "redo") history().redo();
            if (action == "change v1 elsewhere")
                QVERIFY(write_file(dir->filePath("v1.json"), file_bytes(dir->filePath("v1.json")) + ' '));
            if (action == "reload") {
                QTRY_VERIFY(window->findChild<QPushButton*>("reload_button")->isVisible());
                QTest::mouseClick(window->findChild<QPushButton*>("reload_button"), Qt::LeftButton);
            }
            if (action == "generate") {
                window->model().flush();
                QList<answer> answers;
                for (std::size_t i = 0; i < window->model().facts()->questions.size(); ++i)
                    answers << dialog_answers::button(QMessageBox::Yes);
                answers << dialog_answers::file(dir->filePath("doc.xml"));
                if (QFile::exists(dir->filePath("doc.xml"))) answers << dialog_answers::button(QMessageBox::Yes);
                QCOMPARE(answered(answers, [&] { QVERIFY(window->generate()); }).size(), answers.size());
                take_boxes(window.get());
                QVERIFY(!window->file_state().modified);
            }
            if (action == "recover") {
                const QString draft = window->recovery().folder() + "/left-by-a-crash.json";
                QVERIFY(QDir().mkpath(window->recovery().folder()));
                QVERIFY(write_file(draft, QByteArray::fromStdString(draft_json(form_records::entries_record()))));
                answer_recovery("Recover");
                QVERIFY(window->offer_recovery());
            }
            if (QTest::currentTestFailed()) return;
        }
        QCOMPARE(seen(*window).modified, modified);
        QCOMPARE(named<QLabel>(*window, "file_status")->text().endsWith("modified"), modified);
        QCOMPARE(QFileInfo(window->file_state().draft_path).fileName(), target);
        if (!modified) QVERIFY(!QFile::exists(window->recovery().path()));
        // Closing asks exactly when the form is modified; Cancel keeps it.
        const QList<answer> asked = modified ? QList<answer>{dialog_answers::button(QMessageBox::Cancel)}
                                             : QList<answer>();
        QCOMPARE(answered(asked,
                          [&] { QCOMPARE(confirm_discard(window.get(), window->model(), leaving::closing), !modified); })
                     .size(),
                 asked.size());
    }

    // Save draft asks once before replacing a draft no Tavimor wrote; a
    // draft that undo or redo shows again asks again only while this form
    // has not written it since.
    void save_asks_about_a_foreign_draft_after_undo_data() {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<int>("questions");
        QTest::newRow("Open undone") << QStringList{"open v2", "undo"} << 1;
        QTest::newRow("replaced, then Open undone") << QStringList{"save", "open v2", "undo"} << 0;
        QTest::newRow("Open undone, redone, saved over it, undone")
            << QStringList{"open v2", "undo", "redo", "save as record", "undo"} << 0;
    }
    void save_asks_about_a_foreign_draft_after_undo() {
        QFETCH(QStringList, actions);
        QFETCH(int, questions);
        // The record as another program writes it: on one line.
        std::string foreign = draft_json(form_records::mandatory_record());
        foreign.erase(std::remove(foreign.begin(), foreign.end(), '\n'), foreign.end());
        QVERIFY(write_file(dir->filePath("record.json"), QByteArray::fromStdString(foreign)));
        QCOMPARE(save_draft_file(dir->filePath("v2.json"), with(form_records::mandatory_record(), {{"comments", "v2"}}))
                     .description(),
                 QString());
        QVERIFY(window->open_path(dir->filePath("record.json")));
        QVERIFY(window->file_state().draft_from_elsewhere);
        for (const QString& action : actions) {
            if (action == "open v2") QVERIFY(window->open_path(dir->filePath("v2.json")));
            if (action == "undo") history().undo();
            if (action == "redo") history().redo();
            if (action == "save")
                QCOMPARE(answered({dialog_answers::button(QMessageBox::Yes)}, [&] { QVERIFY(window->save_draft()); })
                             .size(),
                         1);
            if (action == "save as record") {
                const QList<answer> answers{dialog_answers::file(dir->filePath("record.json")),
                                            dialog_answers::button(QMessageBox::Yes)};
                QCOMPARE(answered(answers, [&] { QVERIFY(window->save_draft_as()); }).size(), 2);
            }
        }
        QCOMPARE(window->file_state().draft_path, dir->filePath("record.json"));
        QList<answer> answers;
        for (int i = 0; i < questions; ++i) answers << dialog_answers::button(QMessageBox::Cancel);
        const QStringList seen = answered(answers, [&] { QCOMPARE(window->save_draft(), questions == 0); });
        QCOMPARE(seen.size(), questions);
        for (const QString& question : seen) QVERIFY2(question.contains("not written by Tavimor"), qPrintable(question));
    }

    // An edit after undoing drops the steps that could be redone.
    void a_new_edit_drops_the_redo_steps() {
        type_into(named<QLineEdit>(*window, "name"), "Spectro");
        named<QComboBox>(*window, "technique")->setCurrentIndex(2);
        history().undo();
        QVERIFY(history().can_redo());
        type_into(named<QLineEdit>(*window, "lab_current_acronym"), "LAB");
        window->model().flush();
        QVERIFY(!history().can_redo());
        QCOMPARE(history().undo_text(), QString("typing in Current laboratory acronym"));
        history().undo();
        QCOMPARE(history().undo_text(), QString("typing in Name"));
        QCOMPARE(named<QComboBox>(*window, "technique")->currentIndex(), 0);
        history().undo();
        QVERIFY(!history().can_undo());
        QVERIFY(!seen(*window).modified);
    }

    // Typing in one field, with nothing between, is one step; leaving the
    // field, an edit elsewhere or typing elsewhere in it begins another.
    void typing_runs_data() {
        QTest::addColumn<form_action>("typing");
        QTest::addColumn<int>("steps");
        QTest::newRow("a run of keys, Backspace included") << form_action([](TavimorMainW& w) {
            auto* name = named<QLineEdit>(w, "name");
            type_into(name, "Spectrx");
            w.model().flush();
            QTest::keyClick(name, Qt::Key_Backspace);
            QCoreApplication::processEvents();
            QTest::keyClicks(name, "o 70");
        }) << 1;
        QTest::newRow("the keyboard leaves and comes back") << form_action([](TavimorMainW& w) {
            type_into(named<QLineEdit>(w, "name"), "Spectro");
            named<QWidget>(w, "technique_name")->setFocus();
            type_into(named<QLineEdit>(w, "name"), " 70");
        }) << 2;
        QTest::newRow("two fields") << form_action([](TavimorMainW& w) {
            type_into(named<QLineEdit>(w, "name"), "Spectro");
            type_into(named<QTextEdit>(w, "comments"), "x");
        }) << 2;
        QTest::newRow("elsewhere in the same text box") << form_action([](TavimorMainW& w) {
            auto* comments = named<QTextEdit>(w, "comments");
            type_into(comments, "one two");
            w.model().flush();
            comments->moveCursor(QTextCursor::Start);
            QTest::keyClicks(comments, "zero ");
        }) << 2;
        QTest::newRow("typed back to the start") << form_action([](TavimorMainW& w) {
            auto* name = named<QLineEdit>(w, "name");
            type_into(name, "ab");
            w.model().flush();
            QTest::keyClick(name, Qt::Key_Backspace);
            w.model().flush();
            QTest::keyClick(name, Qt::Key_Backspace);
        }) << 0;
    }
    void typing_runs() {
        QFETCH(form_action, typing);
        QFETCH(int, steps);
        const form_seen start = seen(*window);
        typing(*window);
        window->model().flush();
        int undone = 0;
        for (; history().can_undo() && undone <= steps; ++undone) history().undo();
        QCOMPARE(undone, steps);
        QVERIFY2(mismatch(seen(*window), start).isEmpty(), qPrintable(mismatch(seen(*window), start)));
        QVERIFY(!seen(*window).modified);
    }

    // Ctrl+Z in a field undoes its own typing while that is the form's last
    // step, then the form's steps; Ctrl+Shift+Z redoes the form's first.
    void keys_in_a_field_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("single-line field") << "link_url_1";
        QTest::newRow("text box") << "comments";
    }
    void keys_in_a_field() {
        QFETCH(QString, field);
        auto* typed_in = named<QWidget>(*window, field);
        const auto text = [typed_in] {
            if (auto* box = qobject_cast<QTextEdit*>(typed_in)) return box->toPlainText();
            return qobject_cast<QLineEdit*>(typed_in)->text();
        };
        auto* list = named<QComboBox>(*window, "microscopy_imaging");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        type_into(typed_in, "one");
        QTest::keyClick(typed_in, Qt::Key_Left);
        QTest::keyClicks(typed_in, "X");
        QCOMPARE(text(), QString("onXe"));

        // The field's own undo first: "X" alone, a key at a time as the field undoes.
        press_undo(typed_in);
        QCOMPARE(text(), QString("one"));
        QVERIFY(seen(*window).modified);
        QCOMPARE(history().undo_text(), QString("typing in ") + typed_in->accessibleName());
        press_undo(typed_in);
        QCOMPARE(text(), QString());
        // Then the form's last step, from the same field.
        press_undo(typed_in);
        QCOMPARE(list->currentIndex(), 0);
        QVERIFY(!seen(*window).modified);
        // Redo: the form's step first, then the field's own typing.
        press_redo(typed_in);
        QCOMPARE(list->currentIndex(), 1);
        press_redo(typed_in);
        QCOMPARE(text(), QString("one"));
        QVERIFY(seen(*window).modified);

        // Once the keyboard left, Ctrl+Z undoes the form's last step, whatever field has it.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        typed_in->setFocus();
        press_undo(typed_in);
        QCOMPARE(list->currentIndex(), 1);
        QCOMPARE(text(), QString("one"));
    }

    // The Edit menu's entries: greyed with nothing to do, named after the
    // step otherwise, and their keys work where no field takes them.
    void edit_menu() {
        auto* undo = window->findChild<QAction*>("undo_action");
        auto* redo = window->findChild<QAction*>("redo_action");
        QVERIFY(undo != nullptr && redo != nullptr);
        QVERIFY(!undo->isEnabled());
        QVERIFY(!redo->isEnabled());
        QCOMPARE(undo->text(), QString("&Undo"));
        QCOMPARE(undo->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Z")});
        QCOMPARE(redo->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
        type_into(named<QLineEdit>(*window, "name"), "Spectro");
        window->model().flush();
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->text(), QString("&Undo typing in Name"));
        // From a list, which has no undo of its own.
        auto* list = named<QComboBox>(*window, "technique");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(named<QLineEdit>(*window, "name")->text(), QString());
        QVERIFY(!undo->isEnabled());
        QCOMPARE(redo->text(), QString("&Redo typing in Name"));
        QTest::keyClick(list, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(named<QLineEdit>(*window, "name")->text(), QString("Spectro"));
        // From a year box, whose own text the keys would undo otherwise.
        auto* year = named<QSpinBox>(*window, "pub_year_1");
        year->setFocus();
        QTest::keyClick(year, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(named<QLineEdit>(*window, "name")->text(), QString());
        QTest::keyClick(year, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(named<QLineEdit>(*window, "name")->text(), QString("Spectro"));
    }

    // Edits of every kind, anywhere in a field, in batches of any size: each
    // undo leaves a text the field held, and all of them the text it began
    // with; redoing them all gives the last one.
    void random_edits_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("text box") << "comments";
        QTest::newRow("single-line field") << "link_url_2";
    }
    void random_edits() {
        QFETCH(QString, field);
        std::mt19937 random(20270102);
        const auto any = [&random](int below) { return int(random() % unsigned(below)); };
        auto* box = window->findChild<QTextEdit*>(field);
        auto* line = window->findChild<QLineEdit*>(field);
        QWidget* typed_in = box != nullptr ? static_cast<QWidget*>(box) : line;
        const auto text = [&] { return box != nullptr ? box->toPlainText() : line->text(); };
        const QString pieces[] = {"a", "word ", "\u00e9t\u00e9", "\U0001F52C", box != nullptr ? "two\nlines" : "two", "\n"};
        window->model().load(with({}, {{field, "start \u00e9 middle end"}}), {});
        typed_in->setFocus();
        QSet<QString> held{text()};
        const QString first = text();
        for (int edit = 0; edit < 300; ++edit) {
            const int length = box != nullptr ? box->document()->characterCount() - 1 : line->text().size();
            // Never between the two units of a character, where no user's cursor goes.
            int at = any(length + 1);
            if (at < length && text().at(at).isLowSurrogate()) ++at;
            const int kind = any(5);
            if (box != nullptr) {
                QTextCursor cursor(box->document());
                cursor.setPosition(at);
                if (kind < 2) cursor.insertText(pieces[any(int(std::size(pieces)))]);
                if (kind == 2) {
                    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, any(4) + 1);
                    cursor.removeSelectedText();
                }
                box->setTextCursor(cursor);
            } else {
                line->setCursorPosition(at);
                if (kind < 2) line->insert(pieces[any(int(std::size(pieces)) - 1)]);
                if (kind == 2) {
                    line->cursorForward(true, any(4) + 1);
                    line->del();
                }
            }
            if (kind == 3) QTest::keyClick(typed_in, any(2) == 0 ? Qt::Key_Backspace : Qt::Key_Delete);
            if (kind == 4) QTest::keyClicks(typed_in, "xy");
            if (any(3) != 0) continue;
            window->model().flush();
            held.insert(text());
        }
        window->model().flush();
        const QString last = text();
        held.insert(last);
        // Down to the record shown first, itself a step.
        while (history().undo_text().startsWith("typing in")) {
            history().undo();
            QVERIFY2(held.contains(text()), qPrintable(text()));
        }
        QCOMPARE(text(), first);
        QCOMPARE(history().undo_text(), QString("new form"));
        while (history().can_redo()) history().redo();
        QCOMPARE(text(), last);
        const std::string kept = seen(*window).typed.*tavimor::find_record_field(field.toStdString())->member;
        QCOMPARE(QString::fromStdString(kept), last);
    }

    // A step keeps what changed, never a copy of the values beside it: in
    // lines, as a text box holds a long text, or one line shown in joined pieces.
    void steps_stay_small_beside_a_large_value_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("lines of 80") << QString(79, 'v') + "\n";
        QTest::newRow("one line") << QString::fromUtf8("v\xc3\xa9\xf0\x9f\x94\xac");
    }
    void steps_stay_small_beside_a_large_value() {
        QFETCH(QString, line);
        const std::string large = repeated(line, 1 << 20).toStdString();
        const QString document = dir->filePath("large.json");
        QVERIFY(write_file(document, QByteArray::fromStdString(draft_json(with({}, {{"comments", QString::fromStdString(large)}})))));
        const std::size_t empty = history().bytes();
        QVERIFY(window->open_path(document));
        // Open over the empty form keeps the empty values it replaced.
        QVERIFY2(history().bytes() - empty < 4096, qPrintable(QString::number(history().bytes() - empty)));
        auto* comments = named<QTextEdit>(*window, "comments");
        comments->moveCursor(QTextCursor::End);
        const std::size_t opened = history().bytes();
        type_into(comments, "!");
        window->model().flush();
        QVERIFY2(history().bytes() - opened < 1024, qPrintable(QString::number(history().bytes() - opened)));
        QCOMPARE(seen(*window).typed.comments, large + "!");
        history().undo();
        QCOMPARE(seen(*window).typed.comments, large);
        history().undo();
        QCOMPARE(seen(*window).typed.comments, std::string());
        history().redo();
        QCOMPARE(seen(*window).typed.comments, large);
        QVERIFY(!seen(*window).modified);
    }
};

TAVIMOR_GUI_TEST_MAIN(test_form_history)
#include "test_form_history.moc"
