// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// Files changed elsewhere: two forms on one draft, in each save order and
// with each answer of the second; another program changing, replacing or
// removing the file shown; the form's own writes, which are never told; a
// file shown again by undo and redo, against what the form knew of it.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include <array>
#include <memory>

#include "dialog_answers.h"
#include "form_records.h"
#include "form_window.h"
#include "instrument_GUI/file_watch.h"
#include "instrument_GUI/form_history.h"
#include "instrument_GUI/form_files.h"
#include "instrument_GUI/notice_bar.h"
#include "instrument_core/record_json.h"
#include "own_home.h"

namespace {

using answer = dialog_answers::answer;

const QString changed_text = QStringLiteral("v1.json was changed by another program.");
const QString removed_text = QStringLiteral("v1.json was removed by another program.");

// What the form's bar says; empty while it is hidden.
QString bar_text(const TavimorMainW& window) {
    auto* bar = window.findChild<notice_bar*>(QStringLiteral("file_changed_notice_bar"));
    if (bar == nullptr) return QStringLiteral("no bar");
    return bar->isVisible() ? bar->text_line()->text() : QString();
}

QPushButton* bar_button(const TavimorMainW& window, const char* name) {
    return window.findChild<QPushButton*>(QLatin1String(name));
}

// The draft at `path` as a record; an empty record when it cannot be read.
tavimor::InstrumentRecord draft_at(const QString& path) {
    return tavimor::parse_record_json(file_bytes(path).toStdString()).record;
}

// Lets the watch hear every report the system has for it, and look at the disk.
void settle() {
    QTest::qWait(100);
    QCoreApplication::processEvents();
}

// Writes `bytes` at `path` as an editor that saves atomically does: a new file renamed over the old.
bool replace_by_rename(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Does to the file at `path` what another program does: "in place" writes
// `bytes` there, "rename" and "same bytes" put them there by a rename,
// "remove" removes the file; anything else does nothing. True when done.
bool as_another_program(const QString& how, const QString& path, const QByteArray& bytes) {
    if (how == "in place") return write_file(path, bytes);
    if (how == "rename" || how == "same bytes") return replace_by_rename(path, bytes);
    if (how == "remove") return QFile::remove(path);
    return true;
}

const tavimor::InstrumentRecord first_record = form_records::with(form_records::mandatory_record(),
                                                                  {{"comments", "as saved at first"}});
const QString first_comments = QString::fromStdString(first_record.comments);
const QString first_technique = QString::fromStdString(first_record.technique_name);

// Replaces the text of `box` by typing `text` into it, as the user does.
void retype(QTextEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

} // namespace

class test_file_watch : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::array<std::unique_ptr<TavimorMainW>, 2> windows;

    QString path(const QString& name) const { return dir->filePath(name); }

    // Runs `action` while `answers` reply to the dialogs it opens; returns what they saw.
    template <class Action>
    QStringList answered(QList<answer> answers, Action action) {
        dialog_answers user(std::move(answers));
        action();
        return user.report();
    }

    // Opens v1.json, a draft the form wrote, in `count` windows.
    bool open_in_windows(int count) {
        if (!save_draft_file(path("v1.json"), first_record)) return false;
        for (int i = 0; i < count; ++i) {
            windows[std::size_t(i)] = std::make_unique<TavimorMainW>();
            windows[std::size_t(i)]->show();
            if (!QTest::qWaitForWindowExposed(windows[std::size_t(i)].get())) return false;
            if (!windows[std::size_t(i)]->open_path(path("v1.json"))) return false;
        }
        return true;
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid() && QDir::setCurrent(dir->path()));
    }
    void cleanup() {
        for (auto& window : windows) {
            if (window) window->model().set_file({});  // closes without the unsaved-changes question
            window.reset();
        }
        QDir::setCurrent(QDir::tempPath());
        dir.reset();
    }

    // Two forms on v1.json; both edit, one saves, then the other, which is
    // told at once and asked before it replaces what the first saved. No
    // answer loses either side's work without the user choosing it.
    void two_forms_on_one_draft_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<QString>("then");
        // v1.json at the end: its comments and technique name.
        QTest::addColumn<QString>("comments");
        QTest::addColumn<QString>("technique_name");
        // The form that saved first is told that the second replaced v1.json.
        QTest::addColumn<bool>("first_told");
        const QString firsts = QStringLiteral("the first's comment");
        const QString seconds = QStringLiteral("the second's name");
        for (const int first : {0, 1}) {
            const QByteArray order = first == 0 ? "A then B: " : "B then A: ";
            QTest::newRow(order + "replace") << first << "replace" << first_comments << seconds << true;
            QTest::newRow(order + "save as") << first << "save as" << firsts << first_technique << false;
            QTest::newRow(order + "cancel") << first << "cancel" << firsts << first_technique << false;
            QTest::newRow(order + "reload, edit, save") << first << "reload" << firsts << seconds << true;
            QTest::newRow(order + "keep mine, save, replace") << first << "keep mine" << first_comments << seconds
                                                              << true;
        }
    }
    void two_forms_on_one_draft() {
        QFETCH(int, first);
        QFETCH(QString, then);
        QFETCH(QString, comments);
        QFETCH(QString, technique_name);
        QFETCH(bool, first_told);
        QVERIFY(open_in_windows(2));
        TavimorMainW& one = *windows[std::size_t(first)];
        TavimorMainW& other = *windows[std::size_t(1 - first)];
        retype(one.findChild<QTextEdit*>(QStringLiteral("comments")), QStringLiteral("the first's comment"));
        auto* technique = other.findChild<QTextEdit*>(QStringLiteral("technique_name"));
        retype(technique, QStringLiteral("the second's name"));

        QCOMPARE(answered({}, [&] { QVERIFY(one.save_draft()); }), QStringList());
        QTRY_COMPARE(bar_text(other), changed_text);
        QCOMPARE(other.statusBar()->currentMessage(), changed_text);
        // scripts/screenshots.sh keeps a picture of the bar.
        if (first == 0 && then == "replace" && qEnvironmentVariableIsSet("TAVIMOR_SHOTS_DIR"))
            other.grab().save(qEnvironmentVariable("TAVIMOR_SHOTS_DIR") + QLatin1String("/file_changed_bar.png"));
        QVERIFY(other.file_state().modified);
        settle();
        QCOMPARE(bar_text(one), QString());

        const QString question =
            "Save Draft: v1.json was changed by another program since this form opened or saved it.\n"
            "Replace it with the form's draft?";
        if (then == "replace") {
            QCOMPARE(answered({dialog_answers::button(QMessageBox::Yes)}, [&] { QVERIFY(other.save_draft()); }),
                     QStringList{question});
        } else if (then == "save as") {
            QCOMPARE(answered({dialog_answers::button(QMessageBox::Save), dialog_answers::file(path("v2.json"))},
                              [&] { QVERIFY(other.save_draft()); }),
                     (QStringList{question, "Save Draft: v1.json"}));
            QCOMPARE(QString::fromStdString(draft_at(path("v2.json")).technique_name), QString("the second's name"));
            QCOMPARE(QString::fromStdString(draft_at(path("v2.json")).comments), first_comments);
        } else if (then == "cancel") {
            QCOMPARE(answered({dialog_answers::button(QMessageBox::Cancel)}, [&] { QVERIFY(!other.save_draft()); }),
                     QStringList{question});
            QVERIFY(other.file_state().modified);
            QCOMPARE(bar_text(other), changed_text);
        } else if (then == "reload") {
            QTest::mouseClick(bar_button(other, "reload_button"), Qt::LeftButton);
            QCOMPARE(other.findChild<QTextEdit*>(QStringLiteral("comments"))->toPlainText(), QString("the first's comment"));
            QCOMPARE(technique->toPlainText(), first_technique);
            QVERIFY(!other.file_state().modified);
            QCOMPARE(bar_text(other), QString());
            retype(technique, QStringLiteral("the second's name"));
            QCOMPARE(answered({}, [&] { QVERIFY(other.save_draft()); }), QStringList());
        } else if (then == "keep mine") {
            QTest::mouseClick(bar_button(other, "keep_mine_button"), Qt::LeftButton);
            QCOMPARE(bar_text(other), QString());
            QCOMPARE(technique->toPlainText(), QString("the second's name"));
            QVERIFY(other.file_state().modified);
            settle();
            QCOMPARE(bar_text(other), QString());
            QCOMPARE(answered({dialog_answers::button(QMessageBox::Yes)}, [&] { QVERIFY(other.save_draft()); }),
                     QStringList{question});
        }
        QCOMPARE(QString::fromStdString(draft_at(path("v1.json")).comments), comments);
        QCOMPARE(QString::fromStdString(draft_at(path("v1.json")).technique_name), technique_name);
        settle();
        if (then != "cancel") QCOMPARE(bar_text(other), QString());
        QCOMPARE(bar_text(one), first_told ? changed_text : QString());
    }

    // What another program does to the file shown, step by step with Keep
    // mine between: the bar tells each change that leaves other bytes, and
    // only those, also after a rename replaced the file watched.
    void other_programs_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("written in place") << QStringList{"in place", "in place"}
                                          << QStringList{changed_text, changed_text};
        QTest::newRow("replaced by a rename twice") << QStringList{"rename", "rename"}
                                                    << QStringList{changed_text, changed_text};
        QTest::newRow("replaced by a rename, then written in place") << QStringList{"rename", "in place"}
                                                                     << QStringList{changed_text, changed_text};
        QTest::newRow("removed") << QStringList{"remove"} << QStringList{removed_text};
        QTest::newRow("removed, then written again") << QStringList{"remove", "in place", "in place"}
                                                     << QStringList{removed_text, changed_text, changed_text};
        QTest::newRow("written again with the same bytes") << QStringList{"same bytes", "same bytes"}
                                                           << QStringList{QString(), QString()};
    }
    void other_programs() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, told);
        QVERIFY(open_in_windows(1));
        TavimorMainW& window = *windows[0];
        const QByteArray own = file_bytes(path("v1.json"));
        for (int step = 0; step < steps.size(); ++step) {
            const QByteArray other = own + QByteArray(step + 1, ' ');
            QVERIFY(as_another_program(steps[step], path("v1.json"), steps[step] == "same bytes" ? own : other));
            if (told[step].isEmpty()) {
                settle();
                QCOMPARE(bar_text(window), QString());
                continue;
            }
            QTRY_COMPARE(bar_text(window), told[step]);
            QCOMPARE(bar_button(window, "reload_button")->isVisible(), told[step] == changed_text);
            QTest::mouseClick(bar_button(window, "keep_mine_button"), Qt::LeftButton);
            QCOMPARE(bar_text(window), QString());
        }
        // Saving a removed file writes it again without a question; a changed one asks.
        const QList<answer> answers = told.last() == changed_text
                                          ? QList<answer>{dialog_answers::button(QMessageBox::Yes)}
                                          : QList<answer>();
        QCOMPARE(answered(answers, [&] { QVERIFY(window.save_draft()); }).size(), answers.size());
        QCOMPARE(draft_at(path("v1.json")).comments, first_record.comments);
        settle();
        QCOMPARE(bar_text(window), QString());
    }

    // The form's own writes and reads of the file it shows are never told,
    // however the file is replaced; an edit by another program after them is.
    void own_writes_untold_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("save draft after an edit") << "edit, save";
        QTest::newRow("save draft, unchanged") << "save";
        QTest::newRow("save draft as the same name") << "save as";
        QTest::newRow("open again") << "open";
    }
    void own_writes_untold() {
        QFETCH(QString, how);
        QVERIFY(open_in_windows(1));
        TavimorMainW& window = *windows[0];
        for (int round = 0; round < 3; ++round) {
            if (how == "edit, save") {
                QTest::keyClicks(window.findChild<QLineEdit*>(QStringLiteral("source_power")), QStringLiteral("1"));
                QVERIFY(window.save_draft());
            }
            if (how == "save") QVERIFY(window.save_draft());
            if (how == "save as") {
                const QStringList seen = answered({dialog_answers::file(path("v1.json")),
                                                   dialog_answers::button(QMessageBox::Yes)},
                                                  [&] { QVERIFY(window.save_draft_as()); });
                QCOMPARE(seen.size(), 2);
            }
            if (how == "open") QVERIFY(window.open_path(path("v1.json")));
            settle();
            QCOMPARE(bar_text(window), QString());
        }
        QVERIFY(write_file(path("v1.json"), "{}"));
        QTRY_COMPARE(bar_text(window), changed_text);
    }

    // Undoing Open shows the earlier file again, and redoing it the later:
    // each is compared with what the form last read or wrote of it, so what
    // another program did to it meanwhile is told at once (the form's own
    // write is not), and Save draft asks before replacing it.
    void undo_shows_a_file_again_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("told");
        QTest::newRow("unchanged") << "nothing" << QString();
        QTest::newRow("written in place") << "in place" << changed_text;
        QTest::newRow("replaced by a rename") << "rename" << changed_text;
        QTest::newRow("removed") << "remove" << removed_text;
        QTest::newRow("written again with the same bytes") << "same bytes" << QString();
        QTest::newRow("saved over by this form") << "save as" << QString();
    }
    void undo_shows_a_file_again() {
        QFETCH(QString, meanwhile);
        QFETCH(QString, told);
        QVERIFY(open_in_windows(1));
        TavimorMainW& window = *windows[0];
        const QByteArray own = file_bytes(path("v1.json"));
        QVERIFY(save_draft_file(path("v2.json"), form_records::mandatory_record()));
        QVERIFY(window.open_path(path("v2.json")));
        QVERIFY(as_another_program(meanwhile, path("v1.json"), meanwhile == "same bytes" ? own : own + ' '));
        if (meanwhile == "save as") {
            QCOMPARE(answered({dialog_answers::file(path("v1.json")), dialog_answers::button(QMessageBox::Yes)},
                              [&] { QVERIFY(window.save_draft_as()); })
                         .size(),
                     2);
        }
        settle();
        QCOMPARE(bar_text(window), QString());

        // v2.json, or v1.json once the form saved there.
        const QString later = window.file_state().shown_path;
        for (int round = 0; round < 2; ++round) {
            window.history().undo();
            QCOMPARE(window.file_state().shown_path, path("v1.json"));
            // At once, before any report of the system.
            QCOMPARE(bar_text(window), told);
            settle();
            QCOMPARE(bar_text(window), told);
            window.history().redo();
            QCOMPARE(window.file_state().shown_path, later);
            QCOMPARE(bar_text(window), QString());
        }
        window.history().undo();
        const QList<answer> asked = told == changed_text ? QList<answer>{dialog_answers::button(QMessageBox::Cancel)}
                                                         : QList<answer>();
        QCOMPARE(answered(asked, [&] { QCOMPARE(window.save_draft(), asked.isEmpty()); }).size(), asked.size());
    }

    // Keep mine holds until the file changes again, also once undo has
    // shown another file and then this one again; Save draft still asks.
    void keep_mine_outlasts_undo_data() {
        QTest::addColumn<bool>("changed_again");
        QTest::addColumn<QString>("told");
        QTest::newRow("unchanged since") << false << QString();
        QTest::newRow("changed again meanwhile") << true << changed_text;
    }
    void keep_mine_outlasts_undo() {
        QFETCH(bool, changed_again);
        QFETCH(QString, told);
        QVERIFY(open_in_windows(1));
        TavimorMainW& window = *windows[0];
        const QByteArray own = file_bytes(path("v1.json"));
        QVERIFY(write_file(path("v1.json"), own + ' '));
        QTRY_COMPARE(bar_text(window), changed_text);
        QTest::mouseClick(bar_button(window, "keep_mine_button"), Qt::LeftButton);
        QVERIFY(save_draft_file(path("v2.json"), form_records::mandatory_record()));
        QVERIFY(window.open_path(path("v2.json")));
        if (changed_again) QVERIFY(write_file(path("v1.json"), own + "  "));
        for (int round = 0; round < 2; ++round) {
            window.history().undo();
            QCOMPARE(bar_text(window), told);
            window.history().redo();
        }
        window.history().undo();
        QCOMPARE(answered({dialog_answers::button(QMessageBox::Cancel)}, [&] { QVERIFY(!window.save_draft()); }).size(),
                 1);
    }

    // Reload through the bar, then undo and redo: undone, the form is back
    // where it stood before Reload (its input as it was, the bar telling the
    // change, Save draft asking), unless it wrote the file itself since.
    void undoing_reload_data() {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("told");
        QTest::addColumn<bool>("modified");
        QTest::newRow("undone") << QStringList{"undo"} << changed_text << false;
        QTest::newRow("undone and redone") << QStringList{"undo", "redo"} << QString() << false;
        QTest::newRow("undone twice, redone twice") << QStringList{"undo", "redo", "undo", "redo"} << QString() << false;
        QTest::newRow("saved after, undone") << QStringList{"edit", "save", "undo", "undo"} << QString() << true;
    }
    void undoing_reload() {
        QFETCH(QStringList, actions);
        QFETCH(QString, told);
        QFETCH(bool, modified);
        QVERIFY(open_in_windows(1));
        TavimorMainW& window = *windows[0];
        auto* comments = window.findChild<QTextEdit*>(QStringLiteral("comments"));
        QVERIFY(write_file(path("v1.json"), QByteArray::fromStdString(draft_json(
                                                 form_records::with(first_record, {{"comments", "another's"}})))));
        QTRY_COMPARE(bar_text(window), changed_text);
        QTest::mouseClick(bar_button(window, "reload_button"), Qt::LeftButton);
        QCOMPARE(comments->toPlainText(), QString("another's"));
        QCOMPARE(bar_text(window), QString());
        for (const QString& action : actions) {
            if (action == "undo") window.history().undo();
            if (action == "redo") window.history().redo();
            if (action == "edit") retype(window.findChild<QTextEdit*>(QStringLiteral("technique_name")), "edited");
            if (action == "save") QCOMPARE(answered({}, [&] { QVERIFY(window.save_draft()); }), QStringList());
        }
        QCOMPARE(bar_text(window), told);
        QCOMPARE(window.file_state().modified, modified);
        settle();
        QCOMPARE(bar_text(window), told);
        // Save draft asks exactly when the bar tells: nothing of the other side goes unasked.
        const QList<answer> asked = told.isEmpty() ? QList<answer>()
                                                   : QList<answer>{dialog_answers::button(QMessageBox::Cancel)};
        QCOMPARE(answered(asked, [&] { QCOMPARE(window.save_draft(), asked.isEmpty()); }).size(), asked.size());
    }

    // Generate over the document the form shows is the form's own write too.
    void generate_over_the_shown_document_untold() {
        QVERIFY(write_file(path("doc.xml"), file_bytes(QStringLiteral(TAVIMOR_SOURCE_DIR "/examples/worked_example.xml"))));
        windows[0] = std::make_unique<TavimorMainW>();
        TavimorMainW& window = *windows[0];
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.open_path(path("doc.xml")));
        auto* comments = window.findChild<QTextEdit*>(QStringLiteral("comments"));
        comments->setFocus();
        comments->moveCursor(QTextCursor::End);
        QTest::keyClicks(comments, QStringLiteral(", edited"));
        QList<answer> answers;
        for (std::size_t i = 0; i < window.model().facts()->questions.size(); ++i)
            answers << dialog_answers::button(QMessageBox::Yes);
        answers << dialog_answers::file(path("doc.xml")) << dialog_answers::button(QMessageBox::Yes);
        const QByteArray before = file_bytes(path("doc.xml"));
        QCOMPARE(answered(answers, [&] { QVERIFY(window.generate()); }).size(), answers.size());
        QVERIFY(file_bytes(path("doc.xml")) != before);
        settle();
        QCOMPARE(bar_text(window), QString());
        QVERIFY(write_file(path("doc.xml"), before));
        QTRY_COMPARE(bar_text(window), QString("doc.xml was changed by another program."));
    }
};

TAVIMOR_GUI_TEST_MAIN(test_file_watch)
#include "test_file_watch.moc"
