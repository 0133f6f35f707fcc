// SPDX-License-Identifier: MIT
// Shared by the form's benchmarks: the offscreen platform unless the caller
// chose one, timing in rounds, results in nanoseconds so that QtTest prints
// every digit (it prints whole units), and the ratio each bench is for on
// the last line.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace form_bench {

// Median and largest time of `rounds` calls of work(i), in milliseconds,
// each round after an untimed prepare(i).
template <class Prepare, class Work>
std::pair<double, double> timed_after(int rounds, Prepare prepare, Work work) {
    std::vector<double> times;
    QElapsedTimer clock;
    for (int i = 0; i < rounds; ++i) {
        prepare(i);
        clock.start();
        work(i);
        times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// The same with nothing to prepare.
template <class Work>
std::pair<double, double> timed(int rounds, Work work) {
    return timed_after(rounds, [](int) {}, work);
}

// printf-style text, for a bench's last line.
template <typename... Values>
std::string line(const char* format, Values... values) {
    char text[200];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// Gives QtTest a time in milliseconds as its result, without losing decimals.
inline void report_ms(double ms) { QTest::setBenchmarkResult(ms * 1e6, QTest::WalltimeNanoseconds); }

// Runs the bench, then prints its last_line(): the ratio it exists for.
template <class Bench>
int run(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Bench bench;
    const int failed = QTest::qExec(&bench, argc, argv);
    std::printf("%s\n", bench.last_line().c_str());
    return failed;
}

}  // namespace form_bench
