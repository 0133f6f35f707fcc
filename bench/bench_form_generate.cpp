// SPDX-License-Identifier: MIT
// Time from a press of Generate to the save dialog being shown, on a form
// that passes every check and raises no question. The dialog is cancelled
// as soon as it shows, so no user wait is included. Runs on the offscreen
// platform unless the caller chose one. The last line is the median against
// the 100 ms within which a response feels immediate to a user.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench/form_bench.h"
#include "instrument_GUI/main_window.h"

namespace {

// Notes when a save dialog shows and cancels it right after.
class dialog_catcher : public QObject {
public:
    QElapsedTimer clock;
    qint64 shown_after_ns = -1;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            if (auto* dialog = qobject_cast<QFileDialog*>(watched)) {
                shown_after_ns = clock.nsecsElapsed();
                QMetaObject::invokeMethod(dialog, &QFileDialog::reject, Qt::QueuedConnection);
            }
        }
        return false;
    }
};

template <typename T>
T* field(QWidget* window, const char* name) {
    return window->findChild<T*>(QLatin1String(name));
}

}  // namespace

class bench_form_generate : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TavimorMainW> window;
    dialog_catcher catcher;
    double dialog_ms = 0;

public:
    std::string last_line() const {
        return form_bench::line("press -> save dialog shown: median %.2f ms = %.2f x 100 ms", dialog_ms,
                                dialog_ms / 100.0);
    }

private:
    // One press; returns the milliseconds until the dialog showed.
    double press() {
        catcher.shown_after_ns = -1;
        catcher.clock.start();
        field<QPushButton>(window.get(), "fill_btn")->click();
        return catcher.shown_after_ns / 1e6;
    }

private slots:
    void initTestCase() {
        dir = std::make_unique<QTemporaryDir>();
        QDir::setCurrent(dir->path());
        window = std::make_unique<TavimorMainW>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        field<QLineEdit>(window.get(), "name")->setText("Vertex 70v");
        field<QComboBox>(window.get(), "instrument_type")->setCurrentIndex(1);
        field<QComboBox>(window.get(), "technique")->setCurrentIndex(1);
        field<QTextEdit>(window.get(), "technique_name")->setPlainText("FTIR transmission");
        field<QLineEdit>(window.get(), "lab_current_acronym")->setText("LAB");
        for (const char* list : {"microscopy_imaging", "source", "source_wavelength", "spectral_analyzer_1",
                                "detector_1"})
            field<QComboBox>(window.get(), list)->setCurrentIndex(1);
        qApp->installEventFilter(&catcher);
    }
    void cleanupTestCase() {
        qApp->removeEventFilter(&catcher);
        window.reset();
        QDir::setCurrent(QDir::tempPath());
    }

    // Median time from the press to the dialog shown, over warm presses.
    void generate_to_dialog() {
        const double first = press();
        QVERIFY2(first >= 0, "the save dialog did not show");
        std::vector<double> times;
        for (int i = 0; i < 40; ++i) times.push_back(press());
        std::sort(times.begin(), times.end());
        QVERIFY(times.front() >= 0);
        qInfo("press -> save dialog shown: first %.2f ms, median %.2f ms, max %.2f ms", first,
              times[times.size() / 2], times.back());
        dialog_ms = times[times.size() / 2];
        form_bench::report_ms(dialog_ms);
    }

    // The whole press: checks, document, dialog shown and cancelled.
    void generate_round_trip() {
        const auto [median, largest] = form_bench::timed(20, [this](int) { press(); });
        qInfo("whole press: median %.2f ms, max %.2f ms", median, largest);
        form_bench::report_ms(median);
    }
};

int main(int argc, char** argv) { return form_bench::run<bench_form_generate>(argc, argv); }
#include "bench_form_generate.moc"
