// Recovery after a crash: a form killed with unsaved input leaves a draft
// that the next form offers and shows, modified and unsaved, exactly as it
// was; a clean end leaves nothing; two forms at once never take each
// other's draft. Runs in Qt's test mode, never in the user's folders.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>

#include "form_records.h"
#include "form_window.h"
#include "instrument_GUI/form_binding.h"
#include "instrument_GUI/main_window.h"
#include "instrument_GUI/recovery_draft.h"

namespace {

// The record the killed form holds: every list, group and year in use.
tavimor::InstrumentRecord typed_record() { return form_records::entries_record(); }

// Answers the recovery question with the button whose text is `answer`, once it opens.
void answer_recovery(const QString& answer, QString* seen) {
    QTimer::singleShot(20, [answer, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return answer_recovery(answer, seen);
        *seen = box->text();
        // scripts/screenshots.sh keeps a picture of the question.
        if (qEnvironmentVariableIsSet("TAVIMOR_SHOTS_DIR"))
            box->grab().save(qEnvironmentVariable("TAVIMOR_SHOTS_DIR") + QLatin1String("/recovery_question.png"));
        for (QAbstractButton* button : box->buttons())
            if (button->text() == answer) return button->click();
    });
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

        TavimorMainW window;
        window.show();
        QString seen;
        answer_recovery(answer, &seen);
        const bool recovered = window.offer_recovery();
        QCOMPARE(recovered, answer == QLatin1String("Recover"));
        QVERIFY2(seen.startsWith("Recover the input from ") && seen.endsWith(" that was not saved?"), qPrintable(seen));
        if (recovered) {
            QCOMPARE(form_records::differences(window.snapshot().typed, typed_record()), QStringList());
            QVERIFY(window.file_state().modified);
            QCOMPARE(window.file_state().shown_path, QString());
            // Its own draft holds it now, and is the only one.
            window.recovery().wait_for_writes();
            QCOMPARE(drafts(), QStringList{QFileInfo(window.recovery().path()).fileName()});
        } else {
            const TavimorMainW fresh;
            QCOMPARE(form_records::differences(window.snapshot().typed, fresh.snapshot().typed), QStringList());
            QCOMPARE(drafts(), QStringList());
        }
        // Nothing more to offer.
        QVERIFY(!window.offer_recovery());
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
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--hold-recovery") == 0) {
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
