// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// Typing with a value of 1 MB in a single-line field (the instrument name,
// which the identifiers are built from): one keystroke at the end of that
// value, and one in another single-line field beside it, each until the
// form has settled (the model's update, the tab markers, the checks list),
// with the preview hidden as at start and with it shown. Goal: median at
// most 16 ms, one frame. Beside them, the yardstick: the same keystroke in a
// QLineEdit of its own holding the same value. The last line is the slowest
// median against the goal, and the yardstick.
#include <QDockWidget>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/form_bench.h"
#include "instrument_GUI/line_window.h"
#include "instrument_GUI/main_window.h"

class bench_form_long_line : public QObject {
    Q_OBJECT

    std::unique_ptr<TavimorMainW> window;
    double worst_ms = 0;
    double bare_ms = 0;
    QString worst_case;

    // Lets the event loop run the model's update and paint what follows it.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    QLineEdit* field(const char* name) { return window->findChild<QLineEdit*>(QLatin1String(name)); }

    // Median of 40 keystrokes (a letter, then Backspace) into `typed`, the
    // end of its text, with the cursor there.
    double keystrokes(QLineEdit* typed) {
        typed->setFocus();
        typed->end(false);
        const auto [median, largest] = form_bench::timed(40, [&](int i) {
            QTest::keyClick(typed, i % 2 == 0 ? Qt::Key_A : Qt::Key_Backspace);
            settle();
        });
        qInfo("%s: median %.3f ms, max %.3f ms", qPrintable(typed->objectName()), median, largest);
        return median;
    }

public:
    std::string last_line() const {
        return form_bench::line("one keystroke with a 1 MB value in a single-line field, slowest (%s) %.3f ms (goal 16 "
                                "ms); a QLineEdit alone %.3f ms",
                                qPrintable(worst_case), worst_ms, bare_ms);
    }

private slots:
    void initTestCase() {
        window = std::make_unique<TavimorMainW>();
        window->resize(1366, 740);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QString value;
        value.reserve(1 << 20);
        while (value.size() < (1 << 20)) value += QStringLiteral("Lumen RS-2 ");
        value.truncate(1 << 20);
        field("name")->setFocus();
        field("name")->insert(value);
        settle();
        QCOMPARE(line_value(field("name")).size(), 1 << 20);
    }
    void cleanupTestCase() { window.reset(); }

    // The yardstick: a QLineEdit of its own, outside the form, holding the same value.
    void bare_line_edit() {
        QLineEdit bare;
        bare.setObjectName(QStringLiteral("a QLineEdit alone"));
        bare.resize(field("name")->size());
        bare.setFont(field("name")->font());
        // As long as the form's own fields take.
        bare.setMaxLength(field("name")->maxLength());
        bare.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bare));
        bare.setText(line_value(field("name")));
        QCOMPARE(bare.text().size(), 1 << 20);
        bare_ms = keystrokes(&bare);
        form_bench::report_ms(bare_ms);
    }

    void keystroke_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("preview");
        QTest::newRow("into the 1 MB value") << "name" << false;
        QTest::newRow("beside it") << "instrument_type_other" << false;
        QTest::newRow("into the 1 MB value, preview shown") << "name" << true;
        QTest::newRow("beside it, preview shown") << "instrument_type_other" << true;
    }
    void keystroke() {
        QFETCH(QString, typed);
        QFETCH(bool, preview);
        window->findChild<QDockWidget*>(QStringLiteral("preview_dock"))->setVisible(preview);
        settle();
        const double median = keystrokes(field(qPrintable(typed)));
        if (median > worst_ms) {
            worst_ms = median;
            worst_case = QString::fromLatin1(QTest::currentDataTag());
        }
        QCOMPARE(line_value(field("name")).size(), 1 << 20);
        form_bench::report_ms(median);
    }
};

int main(int argc, char** argv) { return form_bench::run<bench_form_long_line>(argc, argv); }

#include "bench_form_long_line.moc"
