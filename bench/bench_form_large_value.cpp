// SPDX-License-Identifier: MIT
// Copyright (c) The Tavimor developers
//
// The form with one large value: its peak memory against the size of the
// document it opens, and the cost of a keystroke while the value is in it.
//
// Each case runs in a child process of its own, on the offscreen platform:
// the child shows the window with both side panels (the preview visible),
// resets its peak resident size to its current one (/proc/self/clear_refs),
// opens a document whose comments or technique name is the large value (as
// File > Open does), lets the panels show it, types one character into the
// value and one into the instrument name, lets the preview catch up (a large
// form's preview waits for a pause in the typing), and reads its peak (VmHWM). The
// figure is that peak less the resident size before the open, over the
// document's size; the open is timed until the panels have shown it. Then it times keystrokes (QTest::keyClick, until the
// event loop has run the model's update and painted both panels): in the
// name, beside the value; the preview's catch-up once the typing paused
// (a large form's preview waits for it); and at the end of the value itself.
// Values: lines of 79 characters, and one line without a line end.
//
// Goals: peak at most 8 x the document for 1 MB and 30 MB values; a
// keystroke beside a 30 MB value at most 16 ms (one frame). The last line
// is the worst of both against its goal.
//
// Usage: bench_form_large_value [MIB...] (default 1 30)
//        bench_form_large_value --case N MIB (case N alone, in this process:
//        for a profiler such as heaptrack or perf)
#include <QApplication>
#include <QDockWidget>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/child_memory.h"
#include "bench/form_bench.h"
#include "instrument_GUI/freed_memory.h"
#include "instrument_GUI/main_window.h"
#include "instrument_GUI/preview_panel.h"
#include "instrument_core/filler.h"
#include "instrument_core/template.h"
#include "instrument_core/validation.h"

namespace {

using tavimor::InstrumentRecord;
using tavimor::record_value;

struct value_case {
    const char* title;
    record_value value;
    const char* widget;
    bool lines;
};

const value_case cases[] = {
    {"comments, lines of 80", &InstrumentRecord::comments, "comments", true},
    {"comments, one line", &InstrumentRecord::comments, "comments", false},
    {"technique name, one line", &InstrumentRecord::technique_name, "technique_name", false},
};

std::string large_value(std::size_t bytes, bool lines) {
    const std::string piece = lines ? std::string(79, 'x') + '\n' : std::string("plain text ");
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes) text += piece;
    return text;
}

// What a child measured; a negative peak when it failed.
struct measured {
    double peak = -1;
    double document = 0;
    double open_ms = 0;
    double beside_ms = 0;
    double beside_max_ms = 0;
    double catch_up_ms = 0;
    double inside_ms = 0;
};

// Lets the event loop run the model's update and paint what changed.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

measured run_child(const value_case& c, const QString& path, double document_size) {
    int argc = 1;
    char name[] = "bench_form_large_value";
    char* argv[] = {name, nullptr};
    // The form's own start: freed memory goes back to the system.
    return_freed_memory_promptly();
    // The recovery draft's writes go to a test folder, not the user's.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    auto window = std::make_unique<TavimorMainW>();
    window->resize(1366, 740);
    for (QDockWidget* dock : window->findChildren<QDockWidget*>()) dock->show();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) return {};
    settle();

    child_memory::reset_peak();
    const long before = child_memory::status_kib("VmRSS");
    QElapsedTimer opening;
    opening.start();
    if (!window->open_path(path)) return {};
    settle();
    const double open_ms = double(opening.nsecsElapsed()) / 1e6;
    auto* field = window->findChild<QTextEdit*>(c.widget);
    auto* beside = window->findChild<QLineEdit*>("name");
    field->setFocus();
    field->moveCursor(QTextCursor::End);
    QTest::keyClick(field, Qt::Key_Y);
    settle();
    beside->setFocus();
    beside->end(false);
    QTest::keyClick(beside, Qt::Key_A);
    settle();
    // A large form's preview follows once the typing pauses: its catch-up
    // is part of the peak.
    QTest::qSleep(preview_panel::large_form_delay_ms + 50);
    settle();
    measured result;
    result.peak = double(child_memory::status_kib("VmHWM") - before) * 1024.0;
    result.document = document_size;
    result.open_ms = open_ms;

    const auto [median, largest] = form_bench::timed(40, [&](int i) {
        QTest::keyClick(beside, i % 2 == 0 ? Qt::Key_B : Qt::Key_Backspace);
        settle();
    });
    result.beside_ms = median;
    result.beside_max_ms = largest;
    // The preview of a large form catches up once the typing pauses: the
    // pause is waited out, then its update timed.
    std::vector<double> catch_ups;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(beside, i % 2 == 0 ? Qt::Key_B : Qt::Key_Backspace);
        settle();
        QTest::qSleep(preview_panel::large_form_delay_ms + 50);
        QElapsedTimer clock;
        clock.start();
        settle();
        catch_ups.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(catch_ups.begin(), catch_ups.end());
    result.catch_up_ms = catch_ups[catch_ups.size() / 2];
    // Into the value itself: up to 10 keystrokes, fewer once 5 s are spent.
    field->setFocus();
    field->moveCursor(QTextCursor::End);
    std::vector<double> inside;
    QElapsedTimer spent;
    spent.start();
    for (int i = 0; i < 10 && spent.elapsed() < 5000; ++i) {
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(field, i % 2 == 0 ? Qt::Key_Z : Qt::Key_Backspace);
        settle();
        inside.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(inside.begin(), inside.end());
    result.inside_ms = inside[inside.size() / 2];
    return result;
}

// Writes the document of a record holding the large value at `path`; returns its size.
double write_document(const value_case& c, std::size_t bytes, const QString& path) {
    InstrumentRecord record = tavimor::sample_record();
    record.*c.value = large_value(bytes, c.lines);
    const std::string document = tavimor::xml_parse_and_fill(tavimor::instrument_template, record);
    std::ofstream(path.toStdString(), std::ios::binary) << document;
    return double(document.size());
}

// Writes the document, then measures it in a child.
measured measure(const value_case& c, std::size_t bytes, const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("large.xml"));
    const double document_size = write_document(c, bytes, path);
    return child_memory::in_child<measured>([&] { return run_child(c, path, document_size); });
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    if (!dir.isValid()) return 1;
    if (argc == 4 && std::string(argv[1]) == "--case") {
        const value_case& c = cases[std::stoul(argv[2]) % std::size(cases)];
        const QString path = dir.filePath(QStringLiteral("large.xml"));
        const measured m = run_child(c, path, write_document(c, std::stoul(argv[3]) << 20, path));
        std::printf("%s: peak %.1f MiB, open %.0f ms, keystroke beside %.2f ms, catch-up %.2f ms, inside %.2f ms\n",
                    c.title, m.peak / (1 << 20), m.open_ms, m.beside_ms, m.catch_up_ms, m.inside_ms);
        return m.peak < 0;
    }
    std::vector<std::size_t> mib;
    for (int i = 1; i < argc; ++i) mib.push_back(std::stoul(argv[i]));
    if (mib.empty()) mib = {1, 30};
    std::sort(mib.begin(), mib.end());

    double worst_ratio = 0;
    double worst_beside = 0;
    for (const value_case& c : cases)
        for (std::size_t size : mib) {
            const measured m = measure(c, size << 20, dir);
            if (m.peak < 0) {
                std::printf("%-26s %3zu MiB: the child failed\n", c.title, size);
                return 1;
            }
            std::printf("%-26s %3zu MiB: peak %.2f x the document (%.1f MiB); open %.0f ms; keystroke beside "
                        "median %.2f ms (max %.2f), the preview's catch-up %.2f ms, keystroke inside %.2f ms\n",
                        c.title, size, m.peak / m.document, m.peak / (1 << 20), m.open_ms, m.beside_ms,
                        m.beside_max_ms, m.catch_up_ms, m.inside_ms);
            std::fflush(stdout);
            worst_ratio = std::max(worst_ratio, m.peak / m.document);
            worst_beside = std::max(worst_beside, m.beside_ms);
        }
    std::printf("worst peak %.2f x the document (goal <= 8), worst keystroke beside the value %.2f ms (goal <= 16): "
                "at most %.2f x its goal\n",
                worst_ratio, worst_beside, std::max(worst_ratio / 8.0, worst_beside / 16.0));
    return 0;
}
