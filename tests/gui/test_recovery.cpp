// SPDX-License-Identifier: MIT
// Recovery after a crash: a form killed with unsaved input leaves a draft
// that the next form offers and shows, modified and unsaved, exactly as it
// was; a clean end leaves nothing; two forms at once never take each
// other's draft. Typing with short pauses is written within the longest
// delay; a folder that takes no draft is said in the window until it does;
// a draft that cannot be read whole is kept aside and what it holds offered.
// Runs in Qt's test mode, never in the user's folders.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialog_answers.h"
#include "form_records.h"
#include "form_window.h"
#include "instrument_GUI/form_binding.h"
#include "instrument_GUI/form_files.h"
#include "instrument_GUI/generate_and_save.h"
#include "instrument_GUI/main_window.h"
#include "instrument_GUI/recovery_draft.h"
#include "instrument_core/record_json.h"
#include "own_home.h"

Q_DECLARE_METATYPE(std::vector<qint64>)

namespace {

// The record the killed form holds: every list, group and year in use.
tavimor::InstrumentRecord typed_record() { return form_records::entries_record(); }

// Answers the recovery question with the button whose text is `answer`, once it
// opens; notes the window it belongs to in `over` when given.
void answer_recovery(const QString& answer, QString* seen, QWindow** over = nullptr) {
    QTimer::singleShot(20, [answer, seen, over] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return answer_recovery(answer, seen, over);
        if (over != nullptr) *over = box->windowHandle()->transientParent();
        *seen = box->text();
        if (!box->informativeText().isEmpty()) *seen += QLatin1Char('\n') + box->informativeText();
        // scripts/screenshots.sh keeps a picture of the question.
        if (qEnvironmentVariableIsSet("TAVIMOR_SHOTS_DIR"))
            box->grab().save(qEnvironmentVariable("TAVIMOR_SHOTS_DIR") + QLatin1String("/recovery_question.png"));
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove(QLatin1Char('&')) == answer) return button->click();
    });
}

// A clock that moves only when told, and keeps when each call it was set for ran.
struct fake_clock final : recovery_clock {
    qint64 now = 0;
    std::optional<qint64> due;
    std::function<void()> call;
    std::vector<qint64> ran;

    qint64 now_ms() const override { return now; }
    void call_at(qint64 when_ms, std::function<void()> what) override {
        due = std::max(when_ms, now);
        call = std::move(what);
    }
    void cancel() override {
        due.reset();
        call = nullptr;
    }
    // Moves the time on by `ms`, running each call that falls due meanwhile at its time.
    void advance(qint64 ms) {
        const qint64 end = now + ms;
        while (due && *due <= end) {
            now = *due;
            due.reset();
            std::function<void()> what = std::move(call);
            ran.push_back(now);
            what();
        }
        now = end;
    }
};

// Lets the writes begun end and their results reach the form.
void settle(TavimorMainW& window) {
    window.recovery().wait_for_writes();
    QCoreApplication::processEvents();
}

} // namespace

class test_recovery : public QObject {
    Q_OBJECT

    QString folder() const { return recovery_draft::default_folder(); }
    QStringList drafts() const { return QDir(folder()).entryList({QStringLiteral("*.json")}, QDir::Files); }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QDir(folder()).removeRecursively();
    }
    void cleanup() { QDir(folder()).removeRecursively(); }

    // Killed with unsaved input, then started again: Recover shows the same
    // snapshot, modified and with no file; Discard leaves an empty form.
    // Either way the orphan is gone and nothing piles up.
    void recover_after_kill_data() {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Recover") << "Recover";
        QTest::newRow("Discard") << "Discard";
    }
    void recover_after_kill() {
        QFETCH(QString, answer);
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("--hold-recovery")});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        QVERIFY(child.waitForReadyRead(20000));
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("written"));
        child.kill();
        QVERIFY(child.waitForFinished(5000));
        QCOMPARE(drafts().size(), 1);

        // Another form is in front: the question still opens over its own.
        TavimorMainW other;
        TavimorMainW window;
        window.show();
        other.show();
        QApplication::setActiveWindow(&other);
        QString seen;
        QWindow* over = nullptr;
        answer_recovery(answer, &seen, &over);
        const bool recovered = window.offer_recovery();
        QCOMPARE(recovered, answer == QLatin1String("Recover"));
        QVERIFY2(seen.startsWith("Recover the input from ") && seen.endsWith(" that was not saved?"), qPrintable(seen));
        QCOMPARE(over, window.windowHandle());
        if (recovered) {
            QCOMPARE(form_records::differences(window.snapshot().typed, typed_record()), QStringList());
            QVERIFY(window.file_state().modified);
            QCOMPARE(window.file_state().shown_path, QString());
            // Its own draft holds it now, and is the only one.
            window.recovery().wait_for_writes();
            QTRY_COMPARE(drafts(), QStringList{QFileInfo(window.recovery().path()).fileName()});
        } else {
            const TavimorMainW fresh;
            QCOMPARE(form_records::differences(window.snapshot().typed, fresh.snapshot().typed), QStringList());
            QCOMPARE(drafts(), QStringList());
        }
        // Nothing more to offer.
        QVERIFY(!window.offer_recovery());
    }

    // A recovered draft holding what the form cannot show stays, locked, until
    // the input is saved (Save draft asks for a name), dropped or the form
    // ends cleanly; one the form shows whole goes once the form's own draft
    // holds it. What the form cannot show is listed.
    void recovered_draft_kept_until_saved_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QString>("ending");  // "save", "new form" (Discard) or "clean end"
        const auto draft_with = [](const char* value, const char* text) {
            return QByteArray::fromStdString(
                tavimor::record_to_json(form_records::with(typed_record(), {{value, text}})));
        };
        QTest::newRow("shown whole") << draft_with("name", "Vertex") << true << "";
        QTest::newRow("technique not in the list") << draft_with("technique", "Raman") << false << "save";
        QTest::newRow("microscopy imaging not in the list") << draft_with("microscopy_imaging", "nano") << false
                                                            << "new form";
        QTest::newRow("year 1788") << draft_with("pub_year_1", "1788") << false << "clean end";
        QTest::newRow("year 3001") << draft_with("pub_year_2", "3001") << false << "save";
        QTest::newRow("year with a letter") << draft_with("pub_year_3", "2001a") << false << "save";
        QTest::newRow("unknown key") << draft_with("name", "Vertex").replace("{\n", "{\n  \"serial\": \"A-1\",\n")
                                     << false << "save";
    }
    void recovered_draft_kept_until_saved() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        QFETCH(QString, ending);
        QVERIFY(QDir().mkpath(folder()));
        const QString orphan = folder() + QStringLiteral("/left-behind.json");
        {
            QFile file(orphan);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        }
        auto window = std::make_unique<TavimorMainW>();
        window->show();
        QString seen;
        answer_recovery(QStringLiteral("Recover"), &seen);
        QVERIFY(window->offer_recovery());
        const QStringList boxes = take_boxes(window.get());
        QCOMPARE(boxes.size(), whole ? 0 : 1);
        if (!whole) {
            QVERIFY2(boxes[0].startsWith("Warning: The recovered input was opened, but the form cannot hold all of "
                                         "it:\n\u2022 "),
                     qPrintable(boxes[0]));
        }
        window->recovery().wait_for_writes();
        const QString own = QFileInfo(window->recovery().path()).fileName();
        if (whole) {
            QTRY_COMPARE(drafts(), QStringList{own});
            return;
        }
        QCoreApplication::processEvents();
        QStringList both{QStringLiteral("left-behind.json"), own};
        both.sort();
        QCOMPARE(drafts(), both);
        QCOMPARE(file_bytes(orphan), bytes);
        // Held by this form: a second form does not offer it.
        QVERIFY(!TavimorMainW().offer_recovery());

        QTemporaryDir saved;
        if (ending == QLatin1String("save")) {
            dialog_answers user({dialog_answers::file(saved.filePath(QStringLiteral("kept")))});
            QVERIFY(window->save_draft());
            const QString suggested = suggested_name_in(QDir::currentPath(), window->snapshot().record, tavimor::draft_suffix);
            QCOMPARE(user.report(), QStringList{"Save Draft: " + suggested});
            QVERIFY(QFile::exists(with_draft_suffix(saved.filePath(QStringLiteral("kept")))));
        } else if (ending == QLatin1String("new form")) {
            dialog_answers user({dialog_answers::button(QMessageBox::Discard)});
            QVERIFY(window->new_form());
            QCOMPARE(user.report().size(), 1);
        } else {
            window.reset();
        }
        QCOMPARE(drafts(), QStringList());
    }

    // Two forms at once: each writes its own draft, neither offers the other's,
    // and each end removes its own.
    void two_forms_at_once() {
        auto first = std::make_unique<TavimorMainW>();
        TavimorMainW second;
        for (TavimorMainW* window : {first.get(), &second}) {
            window->show();
            QTest::keyClicks(window->findChild<QLineEdit*>(QStringLiteral("name")), QStringLiteral("Vertex"));
            QVERIFY(window->file_state().modified);
            window->model().flush();
            window->recovery().write_now();
            window->recovery().wait_for_writes();
        }
        QCOMPARE(drafts().size(), 2);
        QVERIFY(!first->offer_recovery());
        QVERIFY(!second.offer_recovery());
        first.reset();
        QCOMPARE(drafts(), QStringList{QFileInfo(second.recovery().path()).fileName()});
    }

    // The draft is written two seconds after the last edit, and however
    // fast the typing at most five seconds after the first edit not yet
    // written; each write holds what was typed until then.
    void write_delays_data() {
        QTest::addColumn<int>("gap_ms");
        QTest::addColumn<int>("edits");
        QTest::addColumn<std::vector<qint64>>("writes");
        QTest::newRow("one edit") << 0 << 1 << std::vector<qint64>{2000};
        QTest::newRow("every 3 s") << 3000 << 3 << std::vector<qint64>{2000, 5000, 8000};
        QTest::newRow("every 1.9 s") << 1900 << 6 << std::vector<qint64>{5000, 10700};
        QTest::newRow("every 0.5 s for 26 s")
            << 500 << 53 << std::vector<qint64>{5000, 10000, 15000, 20000, 25000, 28000};
    }
    void write_delays() {
        QFETCH(int, gap_ms);
        QFETCH(int, edits);
        QFETCH(std::vector<qint64>, writes);
        fake_clock clock;
        TavimorMainW window;
        window.show();
        window.recovery().set_clock(&clock);
        QSignalSpy written(&window.recovery(), &recovery_draft::written);
        auto* name = window.findChild<QLineEdit*>(QStringLiteral("name"));
        for (int i = 0; i < edits; ++i) {
            if (i > 0) clock.advance(gap_ms);
            QTest::keyClick(name, Qt::Key_A);
            window.model().flush();
        }
        clock.advance(60000);
        QCOMPARE(clock.ran, writes);
        settle(window);
        QCOMPARE(written.count(), int(writes.size()));
        for (const QList<QVariant>& result : written) QCOMPARE(result.first().toString(), QString());
        QFile draft(window.recovery().path());
        QVERIFY(draft.open(QIODevice::ReadOnly));
        QCOMPARE(tavimor::parse_record_draft(draft.readAll().toStdString()).record.name,
                 std::string(std::size_t(edits), 'a'));
    }

    // A folder that takes no draft is said once in the status bar and in a
    // line of the window that stays; the write is tried again without an
    // edit, and the line goes once a write works.
    void unwritable_folder_data() {
        QTest::addColumn<bool>("draft_blocked");
        QTest::addColumn<QString>("reason");
        QTest::newRow("folder under a file") << false << "Not a directory";
        QTest::newRow("a folder in the draft's place") << true << "";
    }
    void unwritable_folder() {
        QFETCH(bool, draft_blocked);
        QFETCH(QString, reason);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        fake_clock clock;
        TavimorMainW window;
        window.show();
        recovery_draft& recovery = window.recovery();
        recovery.set_clock(&clock);
        const QString blocker = draft_blocked ? root.filePath(QStringLiteral("recovery/")) +
                                                    QFileInfo(recovery.path()).fileName()
                                              : root.filePath(QStringLiteral("file"));
        if (draft_blocked) {
            QVERIFY(QDir().mkpath(blocker + QLatin1String("/inside")));
        } else {
            QFile file(blocker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString folder = draft_blocked ? root.filePath(QStringLiteral("recovery"))
                                             : blocker + QLatin1String("/recovery");
        recovery.set_folder(folder);
        auto* notice = window.findChild<QLabel*>(QStringLiteral("recovery_notice"));
        QVERIFY(notice != nullptr);
        QVERIFY(notice->isHidden());

        // Typed into a field, as the user does: the tabs, not focused, keep their gaps out of the status bar.
        QApplication::setActiveWindow(&window);
        auto* name = window.findChild<QLineEdit*>(QStringLiteral("name"));
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Vertex"));
        window.model().flush();
        clock.advance(recovery_draft::write_delay_ms);
        settle(window);
        const QString said = recovery.failure();
        const QString start = "Recovery copies cannot be written to " + QDir::toNativeSeparators(folder) + ": ";
        QVERIFY2(said.startsWith(start) && said.size() > start.size() && said.endsWith(reason), qPrintable(said));
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->text(), said);
        QCOMPARE(window.statusBar()->currentMessage(), said);
        QVERIFY(window.file_state().modified);

        // Tried again with no edit; said in the status bar only once.
        window.statusBar()->clearMessage();
        clock.advance(recovery_draft::retry_delay_ms);
        settle(window);
        QCOMPARE(clock.ran.size(), std::size_t(2));
        QCOMPARE(recovery.failure(), said);
        QVERIFY(notice->isVisible());
        QCOMPARE(window.statusBar()->currentMessage(), QString());

        if (draft_blocked) {
            QVERIFY(QDir(blocker).removeRecursively());
        } else {
            QVERIFY(QFile::remove(blocker));
        }
        clock.advance(recovery_draft::retry_delay_ms);
        settle(window);
        QCOMPARE(recovery.failure(), QString());
        QVERIFY(notice->isHidden());
        QVERIFY(QFile::exists(recovery.path()));
    }

    // A draft that cannot be read whole is never removed: it is moved into
    // damaged/ with its reason, and the question names both and offers the
    // values that can be read. It is not offered again.
    void damaged_draft_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<tavimor::InstrumentRecord>("readable");
        QTest::addColumn<QString>("answer");
        const std::string whole = tavimor::record_to_json(typed_record());
        const std::size_t source = whole.find("\"source\": \"") + 14;
        // Cut inside the source's value: it and every value after it are lost.
        tavimor::InstrumentRecord before_source = typed_record();
        const std::size_t first_lost = tavimor::value_index(&tavimor::InstrumentRecord::source);
        for (std::size_t i = first_lost; i < tavimor::record_fields.size(); ++i)
            before_source.*(tavimor::record_fields[i].member) = std::string();
        const std::string year = "\"pub_year_1\": " + typed_record().pub_year_1;
        std::string wrong_type = whole;
        wrong_type.replace(wrong_type.find(year), year.size(), "\"pub_year_1\": 2000.5");
        QTest::newRow("cut short") << QByteArray::fromStdString(whole.substr(0, source + 3))
                                   << "malformed JSON at line " << before_source << "Recover";
        QTest::newRow("trailing bytes") << QByteArray::fromStdString(whole + "}\n") << "malformed JSON at line "
                                        << typed_record() << "Do Not Recover";
        QTest::newRow("wrong type") << QByteArray::fromStdString(wrong_type)
                                    << "value of \"pub_year_1\" must be a string or a whole number, not a number "
                                       "with a fraction"
                                    << form_records::with(typed_record(), {{"pub_year_1", ""}}) << "Recover";
        QTest::newRow("empty") << QByteArray() << "the file is empty" << tavimor::InstrumentRecord() << "OK";
    }
    void damaged_draft() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        QFETCH(tavimor::InstrumentRecord, readable);
        QFETCH(QString, answer);
        QVERIFY(QDir().mkpath(folder()));
        const QString orphan = folder() + QLatin1String("/4242-1-0.json");
        const QString aside = folder() + QLatin1String("/damaged/4242-1-0.json");
        {
            QFile file(orphan);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), qint64(bytes.size()));
        }

        TavimorMainW window;
        window.show();
        QString seen;
        answer_recovery(answer, &seen);
        const bool recovered = window.offer_recovery();
        QCOMPARE(recovered, answer == QLatin1String("Recover"));
        QVERIFY2(seen.contains(": " + reason) && seen.contains(QDir::toNativeSeparators(aside)), qPrintable(seen));
        QCOMPARE(seen.contains("Nothing in it can be recovered."), answer == QLatin1String("OK"));

        QVERIFY(!QFile::exists(orphan));
        QFile kept(aside);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes);
        QFile why(folder() + QLatin1String("/damaged/4242-1-0.reason.txt"));
        QVERIFY(why.open(QIODevice::ReadOnly));
        QVERIFY2(QString::fromUtf8(why.readAll()).contains(": " + reason), qPrintable(why.fileName()));

        // What was not read shows as in a new form.
        const TavimorMainW fresh;
        tavimor::InstrumentRecord shown = fresh.snapshot().typed;
        for (const tavimor::record_field& field : tavimor::record_fields)
            if (recovered && !(readable.*field.member).empty()) shown.*field.member = readable.*field.member;
        const QStringList differences = form_records::differences(window.snapshot().typed, shown);
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
        QCOMPARE(window.file_state().modified, recovered);
        window.recovery().wait_for_writes();
        QCOMPARE(drafts(), recovered ? QStringList{QFileInfo(window.recovery().path()).fileName()} : QStringList());
        QVERIFY(!window.offer_recovery());
    }

    // The draft follows the file state: written some time after an edit,
    // removed when the input is saved or dropped.
    void draft_follows_the_file_state() {
        TavimorMainW window;
        window.show();
        QSignalSpy written(&window.recovery(), &recovery_draft::written);
        QTest::keyClicks(window.findChild<QLineEdit*>(QStringLiteral("name")), QStringLiteral("Vertex"));
        QCOMPARE(written.count(), 0);  // not while typing
        QVERIFY(written.wait(recovery_draft::write_delay_ms + 2000));
        QCOMPARE(written.first().first().toString(), QString());
        QVERIFY(QFile::exists(window.recovery().path()));
        window.model().load({}, {});  // New, or a file opened, or a draft saved
        QVERIFY(!QFile::exists(window.recovery().path()));
        QCOMPARE(drafts(), QStringList());
    }
};

// `--hold-recovery`: the form that gets killed. It types the record, writes
// its recovery draft, says so and waits.
int main(int argc, char** argv) {
    const bool holding = argc > 1 && std::strcmp(argv[1], "--hold-recovery") == 0;
    // The killed form inherits the test's home, and finds its drafts there.
    std::optional<own_home> home;
    if (!holding) home.emplace("test_recovery");
    QApplication app(argc, argv);
    if (holding) {
        QStandardPaths::setTestModeEnabled(true);
        TavimorMainW window;
        window.show();
        window.model().load(typed_record(), {QString(), QString(), true});
        window.recovery().write_now();
        window.recovery().wait_for_writes();
        std::printf("written\n");
        std::fflush(stdout);
        return app.exec();
    }
    test_recovery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_recovery.moc"
