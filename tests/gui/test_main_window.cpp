// SPDX-License-Identifier: MIT
// The main window as the user meets it: title bar, Help menu, About box,
// the two message boxes and the program's entry.
#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QProcess>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTranslator>

#include <fstream>
#include <memory>

#include "instrument_GUI/file_names.h"
#include "instrument_GUI/main_window.h"
#include "instrument_GUI/recent_files.h"
#include "own_home.h"
#include "translation_marker.h"

#include <cerrno>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// The literals join into one paragraph with no line breaks, as about_box compares it with a single
// text block.
const QString closing_paragraph = QStringLiteral(
    "In case of a bug, please report it and specify your operating system, provide a detailed "
    "description of the problem with screenshots and the files used and produced, if possible. "
    "Your contribution matters to make it better!");

// Finds boxes at any depth below the window, open or not, so the count equals the open boxes only
// because closed ones are deleted.
QList<QMessageBox*> boxes_of(const QWidget& window) { return window.findChildren<QMessageBox*>(); }

} // namespace

class test_main_window : public QObject {
    Q_OBJECT

    std::unique_ptr<TavimorMainW> window;

    // Starts the form on the offscreen platform with `file` (its bytes) as its argument.
    static bool start_form(QProcess& form, const QByteArray& file) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        form.setProcessEnvironment(env);
        form.start(QCoreApplication::applicationDirPath() + "/../../instrument_GUI/tavimor", {QFile::decodeName(file)});
        return form.waitForStarted();
    }

private slots:
    // As the form's entry does, so that an argument keeps its bytes.
    void initTestCase() { keep_file_name_bytes(); }
    void init() {
        window = std::make_unique<TavimorMainW>();
        window->setWindowFlags(title_bar_flags);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void cleanup() { window.reset(); }

    void title_and_title_bar() {
        QCOMPARE(window->windowTitle(), QStringLiteral("KORVEL Instrument XML template v0.83"));
        const Qt::WindowFlags flags = window->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(window->isWindow());
    }

    // The Help menu comes last, after File, Edit and View (test_form_files): the
    // help on the field (test_field_help), What's This, then About.
    void help_menu_ends_with_about() {
        const QList<QAction*> menus = window->menuBar()->actions();
        QCOMPARE(menus.size(), 4);
        QCOMPARE(menus.last()->text(), QStringLiteral("&Help"));
        QMenu* help = menus.last()->menu();
        QVERIFY(help != nullptr);
        QStringList entries;
        for (const QAction* entry : help->actions()) entries << entry->text();
        QCOMPARE(entries, (QStringList{"&Help on this field", "What's &This?", QString(), "&About"}));
        QCOMPARE(help->actions().first()->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(help->actions().at(1)->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_F1));
        QAction* about = help->actions().last();
        QCOMPARE(about->text(), QStringLiteral("&About"));
        QCOMPARE(about->statusTip(), QStringLiteral("About The App"));

        // Highlighting the entry in the open menu puts its tip in the window's
        // status bar (empty while the keyboard is in a field, not on the tab bar).
        window->findChild<QWidget*>("comments")->setFocus();
        QVERIFY(window->statusBar()->currentMessage().isEmpty());
        window->menuBar()->setActiveAction(menus.last());
        QTRY_VERIFY(help->isVisible());
        help->setActiveAction(about);
        QCOMPARE(window->statusBar()->currentMessage(), QStringLiteral("About The App"));
    }

    void about_box() {
        window->menuBar()->actions().last()->menu()->actions().last()->trigger();
        const QList<QMessageBox*> boxes = boxes_of(*window);
        QCOMPARE(boxes.size(), 1);
        QMessageBox* box = boxes.first();
        QCOMPARE(box->windowTitle(), QStringLiteral("Info"));
        QCOMPARE(box->icon(), QMessageBox::Information);
        QVERIFY(box->text().startsWith(QStringLiteral("<b>Tavimor: instrument</b> v0.83")));
        QVERIFY(Qt::mightBeRichText(box->text()));

        // As shown: first line, at least five more paragraphs, closing one last.
        QTextDocument shown;
        shown.setHtml(box->text());
        QCOMPARE(shown.firstBlock().text(), QStringLiteral("Tavimor: instrument v0.83"));
        QVERIFY(shown.blockCount() >= 7);
        QCOMPARE(shown.lastBlock().text(), closing_paragraph);
        QVERIFY(shown.toPlainText().contains(
            QStringLiteral("For any questions and bug reports, please, mail at ")));
        QVERIFY(shown.toPlainText().contains(QStringLiteral("example.org")));
    }

    void message_boxes_data() {
        QTest::addColumn<bool>("error");
        QTest::addColumn<QString>("title");
        // The icon travels as an int, so the enum needs no metatype registration; the comparison
        // casts the box's icon the same way.
        QTest::addColumn<int>("icon");
        QTest::newRow("dialog_ok") << false << "Info" << int(QMessageBox::Information);
        QTest::newRow("dialog_critical") << true << "Error!" << int(QMessageBox::Critical);
    }

    void message_boxes() {
        QFETCH(bool, error);
        QFETCH(QString, title);
        QFETCH(int, icon);
        const QString message = QStringLiteral("A message with <i>no</i> markup at its start");
        // Returning here at all shows the call does not wait for the user.
        if (error) {
            window->dialog_critical(message);
        } else {
            window->dialog_ok(message);
        }
        const QList<QMessageBox*> boxes = boxes_of(*window);
        QCOMPARE(boxes.size(), 1);
        QMessageBox* box = boxes.first();
        QVERIFY(box->isVisible());
        QCOMPARE(box->parentWidget(), window.get());
        QCOMPARE(box->windowTitle(), title);
        QCOMPARE(int(box->icon()), icon);
        QCOMPARE(box->text(), message);
        QCOMPARE(box->buttons().size(), 1);
        // Modal: while it is open the window takes no input.
        QVERIFY(box->windowModality() != Qt::NonModal);
        QCOMPARE(QApplication::activeModalWidget(), box);

        // Each call opens a box of its own.
        window->dialog_ok(message);
        // The first box is still open, so a count of 2 shows it was neither reused nor replaced.
        QCOMPARE(boxes_of(*window).size(), 2);
    }

    void boxes_are_deleted_when_closed() {
        window->dialog_ok(QStringLiteral("saved"));
        window->dialog_critical(QStringLiteral("failed"));
        const QList<QMessageBox*> boxes = boxes_of(*window);
        QCOMPARE(boxes.size(), 2);
        // QPointer turns null when the box is deleted, where a plain pointer would dangle. For the
        // same reason the list is fetched again below instead of reusing boxes.
        QPointer<QMessageBox> first = boxes.first();
        first->buttons().first()->click();
        // Polling runs the event loop, which a deferred deletion needs before it can happen.
        QTRY_VERIFY(first.isNull());
        QCOMPARE(boxes_of(*window).size(), 1);
        // The second box is closed by keyboard, to cover the other way out. Escape works because a
        // message box treats its only button as the escape button.
        QTest::keyClick(boxes_of(*window).first(), Qt::Key_Escape);
        QTRY_VERIFY(boxes_of(*window).isEmpty());
    }

    void texts_go_through_the_form_context() {
        window.reset();
        marking_translator marker;
        QCoreApplication::installTranslator(&marker);
        TavimorMainW marked;
        QCoreApplication::removeTranslator(&marker);
        QVERIFY(marked.windowTitle().startsWith(QStringLiteral("#KORVEL Instrument XML template v")));
        QAction* help = marked.menuBar()->actions().last();
        QCOMPARE(help->text(), QStringLiteral("#&Help"));
        QCOMPARE(help->menu()->actions().last()->statusTip(), QStringLiteral("#About The App"));
        QCOMPARE(help->menu()->actions().first()->text(), QStringLiteral("#&Help on this field"));
    }

    void command_line_reaches_nothing() {
        // Were the arguments passed to Qt, it would look for this platform and abort.
#ifdef Q_OS_WIN
        const QString program = QCoreApplication::applicationDirPath() + "/../../instrument_GUI/tavimor.exe";
#else
        const QString program = QCoreApplication::applicationDirPath() + "/../../instrument_GUI/tavimor";
#endif
        QVERIFY2(QFile::exists(program), qPrintable(program));
        QProcess form;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        form.setProcessEnvironment(env);
        form.start(program, {QStringLiteral("-platform"), QStringLiteral("no-such-platform")});
        QVERIFY(form.waitForStarted());
        QVERIFY2(!form.waitForFinished(1500), form.readAllStandardError().constData());
        form.kill();
        form.waitForFinished();
    }

    // `tavimor fifo.json`: the form refuses a named pipe by its kind and never
    // opens it, so it does not wait in open() for a writer before its window
    // shows. Were it waiting, a writer opening without waiting would find it
    // as a reader; it finds none while the form runs.
    void command_line_pipe_is_never_opened() {
#ifdef Q_OS_WIN
        QSKIP("named pipes in a folder are a POSIX kind of file");
#else
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray fifo = QFile::encodeName(dir.filePath("fifo.json"));
        QVERIFY(::mkfifo(fifo.constData(), 0600) == 0);
        QProcess form;
        QVERIFY(start_form(form, fifo));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 2000) {
            const int writer = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) ::close(writer);
            QVERIFY2(writer < 0 && errno == ENXIO, "the form opened the pipe");
            QCOMPARE(form.state(), QProcess::Running);
            QTest::qWait(20);
        }
        form.kill();
        form.waitForFinished();
#endif
    }

    // `tavimor FILE` with a name whose bytes are no UTF-8: the form opens
    // that file, and notes it in its settings' recent files, which this test
    // shares with it.
    void command_line_name_of_any_bytes_opens() {
#ifdef Q_OS_WIN
        QSKIP("Windows names files in UTF-16, never in bytes of no encoding");
#else
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray bytes = QFile::encodeName(dir.path()) + "/\xFF\xFE.json";
        {
            std::ofstream made(bytes.toStdString(), std::ios::binary);
            made << "{\"name\": \"Lumen\"}";
            QVERIFY(made.flush());
        }
        clear_recent_files();
        QProcess form;
        QVERIFY(start_form(form, bytes));
        QTRY_COMPARE(recent_files(), QStringList{QFile::decodeName(bytes)});
        QCOMPARE(form.state(), QProcess::Running);
        form.kill();
        form.waitForFinished();
        clear_recent_files();
#endif
    }
};

TAVIMOR_GUI_TEST_MAIN(test_main_window)
#include "test_main_window.moc"
