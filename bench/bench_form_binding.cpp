// Cost of the form's binding on a window that is shown: snapshot() (every
// field read into a record; goal at most 1 ms), and show_record() (every
// field set from a record, the form's half of opening a document).
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include "instrument_GUI/main_window.h"

namespace {

// A record that fills every field, with Other values in half of the lists.
tavimor::InstrumentRecord full_record() {
    tavimor::InstrumentRecord r;
    r.lab_current_acronym = "IPAG";
    r.lab_current_comment = "since 2010\nsecond line";
    r.lab_previous_1_acronym = "OLD";
    r.lab_previous_1_comment = "2001-2009";
    r.lab_previous_2_acronym = "LPG";
    r.lab_previous_2_comment = "before";
    r.instrument_type = "my own type";
    r.name = "Vertex 70v";
    r.technique = "Raman scattering";
    r.technique_name = "Raman micro-spectroscopy";
    r.microscopy_imaging = "micro-imaging";
    r.optical_accessory = "custom cell";
    r.source = "He-Ne laser";
    r.source_wavelength = "633 nm";
    r.source_power = "5 mW";
    r.spectral_analyzer_1 = "CaF2 beamsplitter";
    r.spectral_analyzer_2 = "my grating";
    r.spectral_analyzer_3 = "no";
    r.spectral_analyzer_4 = "prism";
    r.detector_1 = "CCD";
    r.detector_2 = "eye";
    r.detector_3 = "Si";
    r.documentation_name_1 = "Manual";
    r.documentation_file_1 = "manual.pdf";
    r.documentation_name_2 = "Guide";
    r.documentation_file_2 = "guide.pdf";
    r.documentation_name_3 = "Sheet";
    r.documentation_file_3 = "sheet.pdf";
    r.link_name_1 = "Site";
    r.link_url_1 = "https://example.org/a";
    r.link_name_2 = "Wiki";
    r.link_url_2 = "https://example.org/b";
    r.link_name_3 = "Data";
    r.link_url_3 = "https://example.org/c";
    r.pub_name_1 = "Smith";
    r.pub_year_1 = "1999";
    r.pub_name_2 = "Doe";
    r.pub_year_2 = "2005";
    r.pub_name_3 = "Roe";
    r.pub_year_3 = "2020";
    r.comments = "comments\non two lines";
    return r;
}

// Median and largest of `rounds` timings of `work`, in milliseconds.
template <class Work>
std::pair<double, double> timed(int rounds, Work work) {
    std::vector<double> times;
    QElapsedTimer clock;
    for (int i = 0; i < rounds; ++i) {
        clock.start();
        work(i);
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

}  // namespace

class bench_form_binding : public QObject {
    Q_OBJECT

    std::unique_ptr<TavimorMainW> window;

private slots:
    void initTestCase() {
        window = std::make_unique<TavimorMainW>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanupTestCase() { window.reset(); }

    void snapshot() {
        QVERIFY(window->show_record(full_record()).empty());
        const auto [median, largest] = timed(2000, [this](int) { QVERIFY(!window->snapshot().record.name.empty()); });
        qInfo("snapshot(): median %.3f ms, max %.3f ms (goal: at most 1 ms)", median, largest);
        QTest::setBenchmarkResult(median, QTest::WalltimeMilliseconds);
    }

    // Alternates between a full record and an empty one, so every field changes each time.
    void show_record() {
        const tavimor::InstrumentRecord full = full_record();
        const tavimor::InstrumentRecord empty;
        const auto [median, largest] = timed(200, [&](int i) { window->show_record(i % 2 == 0 ? full : empty); });
        qInfo("show_record(): median %.3f ms, max %.3f ms", median, largest);
        QTest::setBenchmarkResult(median, QTest::WalltimeMilliseconds);
    }
};

int main(int argc, char** argv) {
    // The benchmark needs no display; a platform given by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bench_form_binding bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_form_binding.moc"
