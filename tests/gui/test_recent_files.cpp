// SPDX-License-Identifier: MIT
// File > Open Recent: the last documents and drafts opened or saved, newest
// first, at most eight, files gone left out, Clear list; an entry opens its
// file. Runs in Qt's test mode, never with the user's settings.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "form_window.h"
#include "instrument_GUI/file_names.h"
#include "instrument_GUI/form_files.h"
#include "instrument_GUI/main_window.h"
#include "instrument_GUI/recent_files.h"
#include "own_home.h"

class test_recent_files : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<TavimorMainW> window;

    QString path(const QString& name) const { return dir->filePath(name); }
    QString example(const char* name) const { return QStringLiteral(TAVIMOR_SOURCE_DIR "/examples/") + name; }

    // The menu's entries as shown, Clear list included, with whether it is enabled.
    QStringList shown_entries() {
        auto* recent = window->findChild<QMenu*>(QStringLiteral("recent_menu"));
        // The menu is not really opened here, so its signal is sent by hand to let the entries be
        // brought up to date. A file deleted since the last time is noticed only if the menu is
        // refreshed.
        emit recent->aboutToShow();
        QStringList entries;
        for (QAction* action : recent->actions())
            if (!action->isSeparator()) entries << action->text() + (action->isEnabled() ? "" : " (off)");
        return entries;
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        // As the form's entry does.
        keep_file_name_bytes();
    }
    void init() {
        clear_recent_files();
        QVERIFY(open_window_in_temp_folder(dir, window));
    }
    void cleanup() { close_window_in_temp_folder(dir, window); }

    void list_follows_files_data() {
        QTest::addColumn<int>("files");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("none") << 0 << QStringList() << QStringList{"&Clear list (off)"};
        QTest::newRow("three, newest first") << 3 << QStringList()
                                             << QStringList{"&1 d2.json", "&2 d1.json", "&3 d0.json", "&Clear list"};
        // Numbers are given to the files that remain: without d1.json, d0.json moves up from 3 to
        // 2.
        QTest::newRow("a file gone") << 3 << QStringList{"d1.json"}
                                     << QStringList{"&1 d2.json", "&2 d0.json", "&Clear list"};
        // d0 to d9 are opened in that order, so the two oldest, d0 and d1, drop out.
        QTest::newRow("eight kept of ten")
            << 10 << QStringList()
            << QStringList{"&1 d9.json", "&2 d8.json", "&3 d7.json", "&4 d6.json", "&5 d5.json", "&6 d4.json",
                           "&7 d3.json", "&8 d2.json", "&Clear list"};
    }
    void list_follows_files() {
        QFETCH(int, files);
        QFETCH(QStringList, removed);
        QFETCH(QStringList, expected);
        const QByteArray draft = file_bytes(example("minimal.json"));
        for (int i = 0; i < files; ++i) {
            const QString name = path(QStringLiteral("d%1.json").arg(i));
            QVERIFY(write_file(name, draft));
            QVERIFY(window->open_path(name));
        }
        // Removed only after all were opened, so the list has held them.
        for (const QString& name : removed) QVERIFY(QFile::remove(path(name)));
        QCOMPARE(shown_entries(), expected);
    }

    // Opening one again moves it first; an entry opens its file; Clear list empties.
    void entries_open_and_clear() {
        const QByteArray draft = file_bytes(example("minimal.json"));
        QVERIFY(write_file(path("a.json"), draft));
        QVERIFY(window->open_path(path("a.json")));
        QVERIFY(window->open_path(example("worked_example.xml")));
        // Three openings give two entries: a.json moves from second place to first instead of
        // appearing twice.
        QVERIFY(window->open_path(path("a.json")));
        QCOMPARE(shown_entries(), (QStringList{"&1 a.json", "&2 worked_example.xml", "&Clear list"}));
        auto* recent = window->findChild<QMenu*>(QStringLiteral("recent_menu"));
        // File entries come first in the menu, so index 1 is the second file. The call to
        // shown_entries above has just filled the menu.
        recent->actions().at(1)->trigger();
        QCOMPARE(QFileInfo(window->file_state().shown_path).fileName(), QStringLiteral("worked_example.xml"));
        recent->actions().last()->trigger();
        QCOMPARE(shown_entries(), QStringList{"&Clear list (off)"});
        // Proof that test mode took effect: the settings lie outside the user's own configuration
        // folder.
        QVERIFY(!settings_file_path().startsWith(QDir::homePath() + "/.config/"));
    }

    // Only opening or saving puts a file first: an edit, typing back to the
    // saved text or undoing to it leaves the list as another form left it.
    void only_open_and_save_put_a_file_first_data() {
        QTest::addColumn<QString>("steps");  // a: type a letter, b: take it back, u: undo, s: save draft
        QTest::addColumn<QString>("first");
        QTest::newRow("an edit") << "a" << "b.json";
        QTest::newRow("typed back to the saved text") << "ab" << "b.json";
        QTest::newRow("undone to the saved state") << "au" << "b.json";
        QTest::newRow("saved") << "as" << "a.json";
        QTest::newRow("saved unchanged") << "aus" << "a.json";
    }
    void only_open_and_save_put_a_file_first() {
        QFETCH(QString, steps);
        QFETCH(QString, first);
        // A draft the form wrote, which Save draft replaces without a question.
        QVERIFY(save_draft_file(path("a.json"), window->snapshot().record));
        QVERIFY(window->open_path(path("a.json")));
        QVERIFY(write_file(path("b.json"), file_bytes(example("minimal.json"))));
        note_recent_file(path("b.json"));  // as another form opening b.json
        auto* name = named<QLineEdit>(*window, QStringLiteral("name"));
        name->setFocus();
        name->end(false);
        for (const QChar step : steps) {
            if (step == 'a') name->insert(QStringLiteral("a"));
            if (step == 'b') name->backspace();
            if (step == 'u') window->findChild<QAction*>(QStringLiteral("undo_action"))->trigger();
            if (step == 's') QVERIFY(window->save_draft());
            window->model().flush();
        }
        QCOMPARE(QFileInfo(recent_files().value(0)).fileName(), first);
    }

    // A name whose bytes are no UTF-8 stays in the list as it is, and its entry opens it.
    void names_of_any_bytes_are_kept() {
        const QString file = QFile::decodeName(QFile::encodeName(dir->path()) + "/\xFF\xFE.json");
        QVERIFY(write_file(file, file_bytes(example("minimal.json"))));
        QVERIFY(window->open_path(file));
        QVERIFY(window->new_form());
        QCOMPARE(recent_files(), QStringList{file});
        QCOMPARE(shown_entries().first(), "&1 " + QFileInfo(file).fileName());
        window->findChild<QMenu*>(QStringLiteral("recent_menu"))->actions().first()->trigger();
        QCOMPARE(window->file_state().shown_path, file);
    }
};

TAVIMOR_GUI_TEST_MAIN(test_recent_files)
#include "test_recent_files.moc"
