// SPDX-License-Identifier: MIT
// Cost of the side panels following the form, on a window showing both:
// one edit of the sample record until the checks list and the preview show
// the new state, the preview's colouring included (goal: median at most
// 16 ms, one frame, and the update alone, the line edit's own work for the
// keystroke left out, at most 5 x one snapshot() + fill on the same run);
// and one keystroke while a value of 1 MB is in the form, typed elsewhere
// and into that value itself. The last line is the edit against both goals.
#include <QDockWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <memory>
#include <string>

#include "bench/form_bench.h"
#include "instrument_GUI/form_files.h"
#include "instrument_GUI/main_window.h"
#include "instrument_GUI/preview_panel.h"
#include "instrument_core/filler.h"
#include "instrument_core/template.h"

class bench_form_panels : public QObject {
    Q_OBJECT

    std::unique_ptr<TavimorMainW> window;
    double fill_ms = 0;
    double edit_ms = 0;
    double update_ms = 0;

    // Lets the event loop run the model's update and paint both panels.
    static void settle() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    preview_panel* preview() { return window->findChild<preview_panel*>(); }

public:
    std::string last_line() const {
        return form_bench::line("one keystroke until both panels show it %.3f ms (goal 16 ms); its update without "
                                "painting %.3f ms against snapshot() + fill %.3f ms: %.1f x (goal 5 x)",
                                edit_ms, update_ms, fill_ms, fill_ms > 0 ? update_ms / fill_ms : 0.0);
    }

private slots:
    void initTestCase() {
        window = std::make_unique<TavimorMainW>();
        window->resize(1366, 740);
        for (QDockWidget* dock : window->findChildren<QDockWidget*>()) dock->show();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->open_path(QStringLiteral(TAVIMOR_SOURCE_DIR "/examples/sample_record.json")));
        settle();
    }
    void cleanupTestCase() { window.reset(); }

    void snapshot_and_fill() {
        const auto [median, largest] = form_bench::timed(500, [this](int) {
            const std::string document =
                tavimor::xml_parse_and_fill(tavimor::instrument_template, window->snapshot().record);
            QVERIFY(!document.empty());
        });
        qInfo("snapshot() + fill: median %.3f ms, max %.3f ms", median, largest);
        fill_ms = median;
        form_bench::report_ms(median);
    }

    // A keystroke in the name, typed and taken back in turn: the preview's
    // name element and identifier change. First the keystroke with its
    // update, and the update alone (model, lists, preview text and
    // colouring), then with the event loop painting
    // what changed, then the same with both panels hidden (the form's own
    // share of the frame); last, the name emptied and filled in turn, so that
    // a stop also comes and goes in the checks list and above the preview.
    void edit_until_panels_show_it() {
        auto* name = window->findChild<QLineEdit*>("name");
        const QString text = name->text();
        name->setFocus();
        name->end(false);
        const auto keystroke = [&](int i) {
            if (i % 2 == 0) name->insert(QStringLiteral("a"));
            else name->backspace();
        };
        const auto [typed_update, typed_update_max] = form_bench::timed(300, [&](int i) {
            keystroke(i);
            window->model().flush();
        });
        qInfo("one keystroke and the panels' update without painting: median %.3f ms, max %.3f ms", typed_update,
              typed_update_max);
        // The update alone: the line edit's own work for the keystroke (its
        // text layout, its signals) is no part of it.
        const auto [update, update_max] =
            form_bench::timed_after(300, keystroke, [&](int) { window->model().flush(); });
        qInfo("the panels' update after one keystroke, without painting: median %.3f ms, max %.3f ms", update,
              update_max);
        update_ms = update;
        settle();
        const auto [median, largest] = form_bench::timed(300, [&](int i) {
            keystroke(i);
            settle();
        });
        QCOMPARE(preview()->shown_text(), QString::fromStdString(tavimor::xml_parse_and_fill(
                                        tavimor::instrument_template, window->snapshot().record)));
        qInfo("one keystroke until both panels show it: median %.3f ms, max %.3f ms (goal: at most 16 ms)", median,
              largest);
        edit_ms = median;
        form_bench::report_ms(median);

        for (QDockWidget* dock : window->findChildren<QDockWidget*>()) dock->hide();
        settle();
        const auto [hidden_update, hidden_update_max] = form_bench::timed(300, [&](int i) {
            keystroke(i);
            window->model().flush();
        });
        qInfo("the same keystroke's update with both panels hidden: median %.3f ms, max %.3f ms", hidden_update,
              hidden_update_max);
        const auto [hidden, hidden_max] = form_bench::timed(300, [&](int i) {
            keystroke(i);
            settle();
        });
        qInfo("the same keystroke with both panels hidden: median %.3f ms, max %.3f ms", hidden, hidden_max);
        for (QDockWidget* dock : window->findChildren<QDockWidget*>()) dock->show();
        settle();

        const auto [stop, stop_max] = form_bench::timed(100, [&](int i) {
            name->setText(i % 2 == 0 ? QString() : text);
            settle();
        });
        qInfo("the name emptied or filled until both panels show it: median %.3f ms, max %.3f ms", stop, stop_max);
    }

    // A value of 1 MB in the comments, in lines of 80 characters; a
    // keystroke in another field, then one at the end of the value itself.
    void edit_with_a_1mb_value() {
        auto* comments = window->findChild<QTextEdit*>("comments");
        QString value;
        while (value.size() < (1 << 20)) value += QString(79, QLatin1Char('x')) + QLatin1Char('\n');
        comments->setPlainText(value);
        settle();
        auto* name = window->findChild<QLineEdit*>("name");
        const auto [elsewhere, elsewhere_max] = form_bench::timed(40, [&](int i) {
            if (i % 2 == 0) name->insert(QStringLiteral("a"));
            else name->backspace();
            settle();
        });
        qInfo("one keystroke elsewhere with a 1 MB value: median %.3f ms, max %.3f ms", elsewhere, elsewhere_max);
        comments->moveCursor(QTextCursor::End);
        const auto [inside, inside_max] = form_bench::timed(40, [&](int) {
            comments->insertPlainText(QStringLiteral("y"));
            settle();
        });
        qInfo("one keystroke into the 1 MB value: median %.3f ms, max %.3f ms", inside, inside_max);
        // The preview follows the edits once typing pauses (a large form's
        // preview waits for that): it shows the document with the large value
        // cut after its first shown_value_limit bytes (all ASCII here).
        const QString document = QString::fromStdString(
            tavimor::xml_parse_and_fill(tavimor::instrument_template, window->snapshot().record));
        const int value_start = document.indexOf(QString(79, QLatin1Char('x')));
        const int value_end = document.indexOf(QLatin1String("</"), value_start);
        const QString head = document.left(value_start + int(preview_panel::shown_value_limit));
        const QString tail = document.mid(value_end);
        QTRY_VERIFY(preview()->shown_text().startsWith(head) && preview()->shown_text().endsWith(tail));
        form_bench::report_ms(inside);
    }
};

int main(int argc, char** argv) { return form_bench::run<bench_form_panels>(argc, argv); }

#include "bench_form_panels.moc"
