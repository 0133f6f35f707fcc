// SPDX-License-Identifier: MIT
// Cost of the form's binding on a window that is shown: snapshot() (every
// field read into a record; goal at most 1 ms), show_record() (every field
// set from a record, the form's half of opening a document), opening a
// document file into the form as File > Open does (read, parse, show_record;
// goal at most 20 ms), and one edit with the tab markers that follow it (goal
// at most 1 ms a keystroke). The last line is the largest of the three
// figures against its goal.
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/form_bench.h"
#include "instrument_GUI/form_files.h"
#include "instrument_GUI/main_window.h"
#include "instrument_core/filler.h"
#include "instrument_core/template.h"
#include "tests/gui/form_records.h"

class bench_form_binding : public QObject {
    Q_OBJECT

    std::unique_ptr<TavimorMainW> window;
    double snapshot_ms = 0;
    double edit_ms = 0;
    double open_ms = 0;

public:
    std::string last_line() const {
        return form_bench::line(
            "snapshot() %.3f ms, one edit %.3f ms (goal 1 ms), opening a document %.3f ms (goal 20 ms): "
            "at most %.3f x its goal",
            snapshot_ms, edit_ms, open_ms, std::max({snapshot_ms / 1.0, edit_ms / 1.0, open_ms / 20.0}));
    }

private slots:
    void initTestCase() {
        window = std::make_unique<TavimorMainW>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanupTestCase() { window.reset(); }

    void snapshot() {
        QVERIFY(window->show_record(form_records::entries_record()).empty());
        const auto [median, largest] =
            form_bench::timed(2000, [this](int) { QVERIFY(!window->snapshot().record.name.empty()); });
        qInfo("snapshot(): median %.3f ms, max %.3f ms (goal: at most 1 ms)", median, largest);
        snapshot_ms = median;
        form_bench::report_ms(median);
    }

    // Alternates between a full record and an empty one, so every field changes each time.
    void show_record() {
        const tavimor::InstrumentRecord full = form_records::other_record();
        const tavimor::InstrumentRecord empty;
        const auto [median, largest] = form_bench::timed(200, [&](int i) { window->show_record(i % 2 == 0 ? full : empty); });
        qInfo("show_record(): median %.3f ms, max %.3f ms", median, largest);
        form_bench::report_ms(median);
    }

    // The name emptied and filled in turn, so the first tab's marker comes
    // and goes with every edit: a snapshot, every check, the tab icons.
    void edit_with_tab_markers() {
        QVERIFY(window->show_record(form_records::mandatory_record()).empty());
        auto* name = window->findChild<QLineEdit*>("name");
        const QString text = name->text();
        const auto [median, largest] = form_bench::timed(2000, [&](int i) {
            name->setText(i % 2 == 0 ? QString() : text);
            window->model().flush();
        });
        qInfo("one edit with tab markers: median %.3f ms, max %.3f ms (goal: at most 1 ms)", median, largest);
        edit_ms = median;
        form_bench::report_ms(median);
    }

    // Alternates between two documents with every group filled, so every
    // field changes each time; the file is read from disk each time.
    void open_document() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList paths;
        for (const auto& record : {form_records::entries_record(), form_records::other_record()}) {
            paths << dir.filePath(QString("document_%1.xml").arg(paths.size()));
            QFile file(paths.back());
            const std::string document = tavimor::xml_parse_and_fill(tavimor::instrument_template, record);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(document.data(), qint64(document.size())) > 0);
        }
        for (const QString& path : paths) QVERIFY(read_form_file(path) && read_form_file(path).findings.isEmpty());

        const auto [read_median, read_largest] =
            form_bench::timed(200, [&](int i) { QVERIFY(read_form_file(paths[i % 2])); });
        qInfo("read_form_file(): median %.3f ms, max %.3f ms", read_median, read_largest);
        const auto [median, largest] = form_bench::timed(200, [&](int i) { QVERIFY(window->open_path(paths[i % 2])); });
        qInfo("open_path() (read + show_record): median %.3f ms, max %.3f ms (goal: at most 20 ms)", median, largest);
        open_ms = median;
        form_bench::report_ms(median);
    }
};

int main(int argc, char** argv) { return form_bench::run<bench_form_binding>(argc, argv); }

#include "bench_form_binding.moc"
