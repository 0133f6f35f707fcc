// SPDX-License-Identifier: MIT
// One write of the recovery draft for the sample record (goal at most 2 ms):
// the form's share (the model's facts handed to the writer thread), and,
// apart, the writer's share (the record turned into JSON, a temporary file
// flushed to disk and renamed over the draft), which never holds the form. The write runs
// from the draft's timer, outside any key's handling; the bench also shows
// that keystrokes into the form write nothing.
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "bench/form_bench.h"
#include "instrument_GUI/main_window.h"
#include "instrument_GUI/recovery_draft.h"
#include "instrument_core/record_json.h"
#include "instrument_core/validation.h"

class bench_form_recovery : public QObject {
    Q_OBJECT

    double form_ms = 0;
    double disk_ms = 0;

public:
    std::string last_line() const {
        return form_bench::line("one recovery write: %.3f ms in the form (goal 2 ms), %.3f ms on the writer thread "
                                "(JSON and disk): %.3f x its goal",
                                form_ms, disk_ms, form_ms / 2.0);
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void one_write() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("draft.json"));
        const tavimor::InstrumentRecord record = tavimor::sample_record();
        QVERIFY(write_recovery_file(path, tavimor::record_to_json(record)));
        disk_ms = form_bench::timed(50, [&](int) {
            QVERIFY(write_recovery_file(path, tavimor::record_to_json(record)));
        }).first;
    }

    // The form's share: the window's own draft, written as its timer does.
    void form_share() {
        TavimorMainW window;
        window.show();
        window.show_record(tavimor::sample_record());
        window.model().load(tavimor::sample_record(), {QString(), QString(), true});
        form_ms = form_bench::timed(200, [&](int) { window.recovery().write_now(); }).first;
        window.recovery().wait_for_writes();
        form_bench::report_ms(form_ms);
    }

    // Keys reach the form and no write happens while they do.
    void keystroke_writes_nothing() {
        TavimorMainW window;
        window.show();
        QSignalSpy written(&window.recovery(), &recovery_draft::written);
        auto* name = window.findChild<QLineEdit*>(QStringLiteral("name"));
        for (int i = 0; i < 50; ++i) QTest::keyClick(name, Qt::Key_A);
        QCOMPARE(written.count(), 0);
    }
};

int main(int argc, char** argv) { return form_bench::run<bench_form_recovery>(argc, argv); }

#include "bench_form_recovery.moc"
