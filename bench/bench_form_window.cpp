// SPDX-License-Identifier: MIT
// Cost of opening the form: constructing TavimorMainW and showing it, on the
// offscreen platform. Goal: at most 60 ms per window; the last line is the
// median against it. Also prints the process's peak resident memory with one
// window shown.
#include <QApplication>
#include <QTest>

#include <sys/resource.h>

#include <string>

#include "bench/form_bench.h"
#include "instrument_GUI/main_window.h"

class bench_form_window : public QObject {
    Q_OBJECT

    double window_ms = 0;

public:
    std::string last_line() const {
        return form_bench::line("construct and show: median %.2f ms = %.2f x the 60 ms goal", window_ms,
                                window_ms / 60.0);
    }

private slots:
    void construct_and_show() {
        const auto [median, largest] = form_bench::timed(20, [](int) {
            TavimorMainW window;
            window.setWindowFlags(title_bar_flags);
            window.show();
            QApplication::processEvents();
        });
        qInfo("construct and show: median %.2f ms, max %.2f ms (goal: at most 60 ms)", median, largest);
        window_ms = median;
        form_bench::report_ms(median);
    }

    void peak_memory_with_window_shown() {
        TavimorMainW window;
        window.setWindowFlags(title_bar_flags);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        qInfo("peak RSS with the window shown: %ld KiB", usage.ru_maxrss);
    }
};

int main(int argc, char** argv) { return form_bench::run<bench_form_window>(argc, argv); }

#include "bench_form_window.moc"
