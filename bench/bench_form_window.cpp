// Cost of opening the form: constructing TavimorMainW and showing it, on the
// offscreen platform. Goal: at most 60 ms per window. Also prints the
// process's peak resident memory with one window shown.
#include <QApplication>
#include <QTest>

#include <sys/resource.h>

#include "instrument_GUI/main_window.h"

class bench_form_window : public QObject {
    Q_OBJECT

private slots:
    void construct_and_show() {
        QBENCHMARK {
            TavimorMainW window;
            window.setWindowFlags(title_bar_flags);
            window.show();
            QApplication::processEvents();
        }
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

int main(int argc, char** argv) {
    // The benchmark needs no display; a platform given by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench_form_window bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_form_window.moc"
