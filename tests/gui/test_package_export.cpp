// SPDX-License-Identifier: MIT
// The documentations' PDFs in the form: the chooser in each file field and
// File > Export import package, end to end with the real dialogs answered.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "dialog_answers.h"
#include "form_records.h"
#include "form_window.h"
#include "instrument_GUI/form_files.h"
#include "instrument_GUI/main_window.h"
#include "instrument_core/filler.h"
#include "instrument_core/import_package.h"
#include "instrument_core/template.h"
#include "own_home.h"

namespace {

using answer = dialog_answers::answer;

const QByteArray manual_pdf = "%PDF-1.7\nmanual\n%%EOF\n";
const QByteArray guide_pdf = "%PDF-1.4\nguide\n%%EOF\n";
const QByteArray sheet_pdf = "%PDF-2.0\nsheet\n%%EOF\n";

const char* const file_fields[] = {"documentation_file_1", "documentation_file_2", "documentation_file_3"};

}  // namespace

class test_package_export : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TavimorMainW> window;

    QString path(const QString& name) const { return dir->filePath(name); }

    bool put(const QString& name, const QByteArray& bytes) const {
        return QDir().mkpath(QFileInfo(path(name)).absolutePath()) && write_file(path(name), bytes);
    }

    template <class Action>
    QStringList answered(QList<answer> answers, Action action) {
        dialog_answers user(std::move(answers));
        action();
        return user.report();
    }

    // The File menu's entry whose text starts with `text`.
    QAction* file_entry(const QString& text) const {
        for (QAction* action : window->menuBar()->actions().first()->menu()->actions())
            if (action->text().startsWith(text)) return action;
        return nullptr;
    }

    // A form of every group filled and nothing Generate asks about, opened from a draft in "draft/" (the
    // folder its files are looked for in), with a documentation for each
    // file named in `files` and no other.
    bool open_draft(const QStringList& files) {
        tavimor::InstrumentRecord record = form_records::entries_record();
        // Years Generate asks no question about.
        record.pub_year_1 = "2001";
        record.pub_year_2 = "2010";        for (std::size_t i = 0; i < tavimor::documentation_pairs.size(); ++i) {
            const tavimor::value_pair& pair = tavimor::documentation_pairs[i];
            const bool given = int(i) < files.size();
            record.*pair.first = given ? "Documentation " + std::to_string(i + 1) : std::string();
            record.*pair.second = given ? files[int(i)].toStdString() : std::string();
        }
        return QDir().mkpath(path("draft")) && save_draft_file(path("draft/form.tavimor.json"), record) &&
               window->open_path(path("draft/form.tavimor.json"));
    }

private slots:
    void init() { QVERIFY(open_window_in_temp_folder(dir, window)); }
    void cleanup() {
        take_boxes(window.get());
        close_window_in_temp_folder(dir, window);
    }

    // Each file field holds its chooser inside it; its key works while the
    // field has the keyboard, and so does a click; a cancelled dialog leaves
    // the field as it was.
    void chooser_data() {
        QTest::addColumn<int>("documentation");
        QTest::addColumn<bool>("by_key");
        QTest::addColumn<bool>("cancelled");
        for (int n = 1; n <= 3; ++n) {
            QTest::addRow("documentation %d by F4", n) << n << true << false;
            QTest::addRow("documentation %d by click", n) << n << false << false;
        }
        QTest::newRow("cancelled") << 2 << true << true;
    }
    void chooser() {
        QFETCH(int, documentation);
        QFETCH(bool, by_key);
        QFETCH(bool, cancelled);
        QVERIFY(put("picked/Über manual.pdf", manual_pdf));
        auto* field = named<QLineEdit>(*window, file_fields[documentation - 1]);
        field->setText("typed.pdf");
        auto* choose = named<QAction>(*window, QString(file_fields[documentation - 1]) + "_choose");
        QVERIFY(choose);
        QVERIFY(field->actions().contains(choose));
        QVERIFY2(choose->toolTip().contains("F4"), qPrintable(choose->toolTip()));

        QVERIFY(show_tab(*window, tab_of(*named<QTabWidget>(*window, "tabWidget"), field)));
        const QRect before = field->geometry();
        field->setFocus();
        const QList<answer> answers{cancelled ? dialog_answers::cancel_file()
                                              : dialog_answers::file(path("picked/Über manual.pdf"))};
        const QStringList seen = answered(answers, [&] {
            if (by_key)
                QTest::keyClick(field, Qt::Key_F4);
            else
                choose->trigger();
        });
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen[0].startsWith(QString("Choose documentation %1's PDF file").arg(documentation)), qPrintable(seen[0]));
        const int index = documentation - 1;
        QCOMPARE(field->text(), cancelled ? QString("typed.pdf") : QString("Über manual.pdf"));
        QCOMPARE(window->model().chosen_files()[std::size_t(index)],
                 cancelled ? QString() : path("picked/Über manual.pdf"));
        QCOMPARE(field->geometry(), before);
        QCOMPARE(window->focusWidget(), field);
        // Opening a file forgets where files were chosen.
        QVERIFY(open_draft({}));
        QCOMPARE(window->model().chosen_files()[std::size_t(index)], QString());
    }

    // Ctrl+E: a file chosen in its field, one beside the draft, one asked
    // for; the contents and sizes shown, then the path asked; the zip holds
    // Generate's document and the three files (Python's zipfile, unzip -t).
    void export_writes_the_package() {
        QVERIFY(put("picked/manual.pdf", manual_pdf));
        QVERIFY(put("draft/guide.pdf", guide_pdf));
        QVERIFY(put("elsewhere/sheet.pdf", sheet_pdf));
        QVERIFY(open_draft({"manual.pdf", "guide.pdf", "sheet.pdf"}));
        answered({dialog_answers::file(path("picked/manual.pdf"))}, [&] {
            named<QAction>(*window, "documentation_file_1_choose")->trigger();
        });
        QAction* entry = file_entry("&Export import package");
        QVERIFY(entry);
        QCOMPARE(entry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));

        const QString zip = path("out/package");  // the suffix is added
        QVERIFY(QDir().mkpath(path("out")));
        const QStringList seen = answered(
            {dialog_answers::file(path("elsewhere/sheet.pdf")), dialog_answers::button(QMessageBox::Save),
             dialog_answers::file(zip)},
            [&] {
                // The file dialog took the window's activity.
                QWidget* typing = named<QLineEdit>(*window, "name");
                QVERIFY(show_tab(*window, tab_of(*named<QTabWidget>(*window, "tabWidget"), typing)));
                typing->setFocus();
                QTest::keyClick(typing, Qt::Key_E, Qt::ControlModifier);
            });
        QCOMPARE(seen.size(), 3);
        QVERIFY2(seen[0].startsWith("Where is documentation 3's file sheet.pdf?"), qPrintable(seen[0]));
        for (const char* shown : {"The import package will hold:", "INSTRU_SPECTROMETRE_",
                                  "manual.pdf", "guide.pdf", "sheet.pdf", "Total"})
            QVERIFY2(seen[1].contains(shown), qPrintable(seen[1]));
        QVERIFY2(seen[2].startsWith("Export import package: INSTRU_"), qPrintable(seen[2]));
        QVERIFY2(seen[2].endsWith(".zip"), qPrintable(seen[2]));
        const QStringList boxes = take_boxes(window.get());
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith("Info: The import package was saved!\n" + QDir::toNativeSeparators(zip + ".zip")),
                 qPrintable(boxes[0]));

        // The document is the one Generate writes for the form.
        const tavimor::fill_result filled =
            tavimor::xml_parse_and_fill_checked(tavimor::instrument_template, window->snapshot().record);
        QVERIFY(filled);
        QVERIFY(write_file(path("expected.xml"), QByteArray::fromStdString(filled.document)));
        const QString document_name =
            QString::fromStdString(tavimor::package_document_name(window->snapshot().record));
#ifdef Q_OS_WIN
        QSKIP("the independent reader of the zip, Python's zipfile, runs in the Linux suite");
#endif
        QProcess check;
        check.start("python3", {TAVIMOR_SOURCE_DIR "/tests/packages/check_zip.py", zip + ".zip", document_name,
                                path("expected.xml"), "manual.pdf", path("picked/manual.pdf"), "guide.pdf",
                                path("draft/guide.pdf"), "sheet.pdf", path("elsewhere/sheet.pdf")});
        QVERIFY(check.waitForFinished(30000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
    }

    // A package with a problem is not written: the error names each
    // documentation and file, and the first one's field takes the keyboard.
    void export_refuses_bad_files_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("focused");
        QTest::newRow("a text file named .pdf")
            << QStringList{"manual.pdf", "notes.pdf"}
            << QStringList{"Documentation 2 (notes.pdf): not a PDF file (it does not begin with %PDF-)."} << 2;
        QTest::newRow("../x.pdf") << QStringList{"../x.pdf"}
                                  << QStringList{"Documentation 1 (../x.pdf): not a plain file name: it holds a "
                                                 "folder separator."}
                                  << 1;
        QTest::newRow("one name for two files")
            << QStringList{"manual.pdf", "guide.pdf", "manual.pdf"}
            << QStringList{"Documentation 3 (manual.pdf): documentation 1 names this file name, or one differing "
                           "only in case, for a different file."}
            << 3;
    }
    void export_refuses_bad_files() {
        QFETCH(QStringList, names);
        QFETCH(QStringList, messages);
        QFETCH(int, focused);
        QVERIFY(put("draft/manual.pdf", manual_pdf));
        QVERIFY(put("draft/guide.pdf", guide_pdf));
        QVERIFY(put("draft/notes.pdf", "notes, no PDF\n"));
        QVERIFY(put("x.pdf", manual_pdf));
        QVERIFY(put("picked/manual.pdf", sheet_pdf));
        QVERIFY(open_draft(names));
        // Documentation 3, when given, takes its file from elsewhere.
        if (names.size() == 3) window->model().set_chosen_file(2, path("picked/manual.pdf"));
        const QStringList seen = answered({}, [&] { file_entry("&Export import package")->trigger(); });
        QCOMPARE(seen, QStringList());
        QCOMPARE(take_boxes(window.get()),
                 QStringList{"Error!: The import package could not be made!\n" + messages.join('\n')});
        QCOMPARE(window->focusWidget(), named<QWidget>(*window, file_fields[focused - 1]));
        QVERIFY(QDir(path("draft")).entryList({"*.zip"}).isEmpty());
    }

    // Generate's checks come first: an empty form stops at them, before any
    // file is looked for; a file not found and not given stops quietly.
    void export_stops_where_generate_stops() {
        answered({}, [&] { file_entry("&Export import package")->trigger(); });
        const QStringList boxes = take_boxes(window.get());
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].startsWith("Error!: Instrument name is mandatory!"), qPrintable(boxes[0]));

        QVERIFY(open_draft({"lost.pdf"}));
        const QStringList seen =
            answered({dialog_answers::cancel_file()}, [&] { file_entry("&Export import package")->trigger(); });
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen[0].startsWith("Where is documentation 1's file lost.pdf?"), qPrintable(seen[0]));
        QCOMPARE(take_boxes(window.get()), QStringList());
    }
};

TAVIMOR_GUI_TEST_MAIN(test_package_export)
#include "test_package_export.moc"
