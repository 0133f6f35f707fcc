// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// Opening a document with 1.6 million findings (unknown elements) as File >
// Open does, to the findings box shown, and Show Details pressed on it: both
// must stay within a small multiple of reading the file alone, whatever the
// number of findings. The last line is the time from Open to the box shown
// against the read alone (goal at most 1.5).
#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/form_bench.h"
#include "instrument_GUI/form_files.h"
#include "instrument_GUI/main_window.h"
#include "tests/gui/findings_documents.h"
#include "tests/gui/form_records.h"

namespace {

constexpr int findings_count = 1'600'000;

// The findings box the window shows, or null.
QMessageBox* shown_box(const QWidget& window) {
    for (QMessageBox* box : window.findChildren<QMessageBox*>())
        if (box->isVisible()) return box;
    return nullptr;
}

}  // namespace

class bench_form_findings : public QObject {
    Q_OBJECT

    std::unique_ptr<TavimorMainW> window;
    QTemporaryDir dir;
    QString path;
    double read_ms = 0;
    double open_ms = 0;
    double details_ms = 0;

public:
    std::string last_line() const {
        return form_bench::line(
            "%d findings: read %.0f ms, Open to the box shown %.0f ms, Show Details %.0f ms: Open %.2f x the "
            "read (goal <= 1.5)",
            findings_count, read_ms, open_ms, details_ms, open_ms / read_ms);
    }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        path = dir.filePath("findings.xml");
        QFile file(path);
        const QByteArray document = with_unknown_elements(form_records::entries_record(), findings_count);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(document) == document.size());
        qInfo("document: %.1f MB", document.size() / 1e6);
        window = std::make_unique<TavimorMainW>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanupTestCase() { window.reset(); }

    void read_alone() {
        const auto [median, largest] = form_bench::timed(3, [&](int) {
            const form_file_result file = read_form_file(path);
            QVERIFY2(file, qPrintable(file.description()));
            QCOMPARE(file.findings.size(), findings_count);
        });
        qInfo("read_form_file(): median %.0f ms, max %.0f ms", median, largest);
        read_ms = median;
        form_bench::report_ms(median);
    }

    // From Open to the box on the screen; then Show Details until its text is laid out.
    void open_and_details() {
        std::vector<double> opens;
        std::vector<double> details;
        QElapsedTimer clock;
        for (int round = 0; round < 3; ++round) {
            clock.start();
            QVERIFY(window->open_path(path));
            QMessageBox* box = shown_box(*window);
            QVERIFY(box != nullptr);
            QVERIFY(QTest::qWaitForWindowExposed(box));
            opens.push_back(double(clock.nsecsElapsed()) / 1e6);
            clock.start();
            for (QAbstractButton* button : box->buttons())
                if (box->buttonRole(button) == QMessageBox::ActionRole) button->click();
            auto* text = box->findChild<QTextEdit*>();
            QVERIFY(text != nullptr && text->isVisible());
            QCoreApplication::processEvents();
            details.push_back(double(clock.nsecsElapsed()) / 1e6);
            box->close();
            QCoreApplication::processEvents();
        }
        std::sort(opens.begin(), opens.end());
        std::sort(details.begin(), details.end());
        open_ms = opens[1];
        details_ms = details[1];
        qInfo("open_path() to the box shown: median %.0f ms, max %.0f ms", open_ms, opens.back());
        qInfo("Show Details: median %.0f ms, max %.0f ms", details_ms, details.back());
        form_bench::report_ms(open_ms);
    }
};

int main(int argc, char** argv) { return form_bench::run<bench_form_findings>(argc, argv); }

#include "bench_form_findings.moc"
