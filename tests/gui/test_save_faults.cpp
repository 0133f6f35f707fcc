// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Tavimor developers
//
// Saves that fail half-way, through the form's own code: Save draft,
// Generate and the recovery draft, each over a file written before, with
// files smaller and larger than the 16 KiB a buffered writer holds back
// until it closes (where a full disk's error used to be lost). The faults
// come from tests/failing_writes.cpp (write, sync, link or rename failing
// with ENOSPC, EDQUOT or EIO, loaded with LD_PRELOAD by main() below) and
// from a real full disk: a 64 KiB tmpfs, mounted in a mount namespace of
// the test's own (as root; skipped otherwise). Each case: the old file
// stays byte for byte, one error names the path and the reason, the form
// is still modified, and no temporary file is left beside it.
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include "dialog_answers.h"
#include "form_records.h"
#include "form_window.h"
#include "instrument_GUI/main_window.h"
#include "instrument_GUI/recovery_draft.h"
#include "instrument_core/filler.h"
#include "instrument_core/record_json.h"
#include "instrument_core/template.h"
#include "own_home.h"
#include "translation_marker.h"

namespace {

// Set by main(): whether this process has mounts of its own, and why not.
bool private_mounts = false;
QString no_private_mounts;

// What the user saves.
enum class file_kind { draft, document, recovery };

// A fault of the shim ("<calls>:<error>"), or full_disk.
const QString full_disk = QStringLiteral("full disk");

// A form that passes every check and asks nothing, its comment `size` bytes long.
tavimor::InstrumentRecord saved_record(int size) {
    return form_records::with(form_records::mandatory_record(), {{"microscopy_imaging", "macroscopic"},
                                                                 {"source", "Globar-IR"},
                                                                 {"source_wavelength", "MIR"},
                                                                 {"spectral_analyzer_1", "KBr/Ge beamsplitter"},
                                                                 {"detector_1", "DTGS-KBr"},
                                                                 {"comments", QString(size, 'c')}});
}

// Everything in a folder, hidden files included.
QStringList entries(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Fills the file system of `folder` until a write fails with ENOSPC.
bool fill_disk(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder + "/filler").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// The reason the user reads for a fault.
QString reason_of(const QString& fault) {
    const QString error = fault == full_disk ? QStringLiteral("ENOSPC") : fault.section(':', 1);
    const int code = error == "ENOSPC" ? ENOSPC : error == "EDQUOT" ? EDQUOT : EIO;
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

Q_DECLARE_METATYPE(file_kind)

class test_save_faults : public QObject {
    Q_OBJECT

    std::unique_ptr<TavimorMainW> window;
    std::unique_ptr<QTemporaryDir> dir;
    QString mounted;  // the tmpfs of the case, if any

    // The folder the saved file is in, as the system names it.
    QString folder_for(file_kind kind) const {
        const QString folder = kind == file_kind::recovery ? QFileInfo(window->recovery().path()).path()
                                                           : dir->path() + "/disk";
        QDir().mkpath(folder);
        return QFileInfo(folder).canonicalFilePath();
    }

private slots:
    void initTestCase() {
        QVERIFY2(::dlsym(RTLD_DEFAULT, "tavimor_failing_writes_loaded") != nullptr,
                 "the failing-writes library is not loaded");
    }
    void init() { QVERIFY(open_window_in_temp_folder(dir, window)); }
    void cleanup() {
        qunsetenv("TAVIMOR_FAIL_WRITES");
        // The tmpfs goes first: the temporary folder holding its mount point
        // cannot be removed while it is mounted, and was left behind.
        if (!mounted.isEmpty()) ::umount2(QFile::encodeName(mounted).constData(), MNT_DETACH);
        mounted.clear();
        close_window_in_temp_folder(dir, window);
        QDir(recovery_draft::default_folder()).removeRecursively();
    }

    void failed_save_loses_nothing_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<file_kind>("kind");
        QTest::addColumn<int>("size");  // of the comment, so of the file
        const QString faults[] = {"write:ENOSPC", "write:EDQUOT", "write:EIO", "sync:EIO",
                                  "link:ENOSPC",  "rename:EIO",   full_disk};
        const QPair<const char*, file_kind> kinds[] = {
            {"draft", file_kind::draft}, {"document", file_kind::document}, {"recovery draft", file_kind::recovery}};
        const QPair<const char*, int> sizes[] = {{"1 KiB", 1000}, {"24 KiB", 24000}};
        for (const QString& fault : faults)
            for (const auto& kind : kinds)
                for (const auto& size : sizes)
                    QTest::addRow("%s, %s, %s", qPrintable(fault), kind.first, size.first)
                        << fault << kind.second << size.second;
    }
    void failed_save_loses_nothing() {
        QFETCH(QString, fault);
        QFETCH(file_kind, kind);
        QFETCH(int, size);
        if (fault == full_disk && !private_mounts) QSKIP(qPrintable(no_private_mounts));
        const QString folder = folder_for(kind);
        if (fault == full_disk) {
            QVERIFY2(::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") == 0,
                     std::strerror(errno));
            mounted = folder;
        }

        // The file saved before: a draft or document opened from it, or the
        // first recovery draft of a form opened from a draft elsewhere.
        const tavimor::InstrumentRecord record = saved_record(size);
        const QString opened = kind == file_kind::document ? folder + "/saved.xml"
                               : kind == file_kind::draft  ? folder + "/saved.json"
                                                           : dir->filePath("elsewhere.json");
        QVERIFY(write_file(opened, QByteArray::fromStdString(
                                       kind == file_kind::document
                                           ? tavimor::xml_parse_and_fill(tavimor::instrument_template, record)
                                           : tavimor::record_to_json(record))));
        QVERIFY(window->open_path(opened));
        auto* name = named<QLineEdit>(*window, "name");
        QTest::keyClicks(name, "X");
        QSignalSpy written(&window->recovery(), &recovery_draft::written);
        const QString path = kind == file_kind::recovery ? window->recovery().path() : opened;
        if (kind == file_kind::recovery) {
            window->recovery().write_now();
            QVERIFY(written.wait(5000));
            QCOMPARE(written.takeFirst().first().toString(), QString());
            QTest::keyClicks(name, "Y");
        }
        const QByteArray old = file_bytes(path);
        QVERIFY(!old.isEmpty());
        QVERIFY(old.size() > size);

        if (fault == full_disk) {
            QVERIFY(fill_disk(folder));
        } else {
            qputenv("TAVIMOR_FAIL_WRITES_UNDER", QFile::encodeName(folder));
            qputenv("TAVIMOR_FAIL_WRITES", fault.toLatin1());
        }
        QString error;
        switch (kind) {
        case file_kind::draft:
            QVERIFY(!window->save_draft());
            break;
        case file_kind::document: {
            // The save dialog gets the file, and its question about replacing it Yes.
            dialog_answers user({dialog_answers::file(path), dialog_answers::button(QMessageBox::Yes)});
            window->generate();
            QCOMPARE(user.report(), QStringList({"Save File: INSTRU_VERTEX_70VX_TRANSMISSION_GEOLAB.xml",
                                                 "Save File: saved.xml already exists.\nDo you want to replace it?"}));
            break;
        }
        case file_kind::recovery:
            window->recovery().write_now();
            QVERIFY(written.wait(5000));
            error = written.takeFirst().first().toString();
            break;
        }
        qunsetenv("TAVIMOR_FAIL_WRITES");

        const QStringList boxes = take_boxes(window.get());
        if (kind != file_kind::recovery) {
            QCOMPARE(boxes.size(), 1);
            const QString title = kind == file_kind::draft ? "Error!: The draft could not be saved!\n"
                                                           : "Error!: The XML could not be saved!\n";
            QVERIFY2(boxes[0].startsWith(title), qPrintable(boxes[0]));
            error = boxes[0].mid(title.size());
        } else {
            QCOMPARE(boxes, QStringList());
        }
        QVERIFY2(error.startsWith(QDir::toNativeSeparators(path) + ": ") && error.endsWith(reason_of(fault)),
                 qPrintable(error));
        QCOMPARE(file_bytes(path), old);
        QVERIFY(window->file_state().modified);
        QStringList expected = {QFileInfo(path).fileName()};
        if (kind == file_kind::recovery) expected << QFileInfo(path).completeBaseName() + ".lock";
        if (fault == full_disk) expected << "filler";
        expected.sort();
        QCOMPARE(entries(folder), expected);
    }

    // What the user reads of a failed write, in their language: the words of
    // the writer's step and the system's reason are the form's own texts
    // (marked here by a translator that marks every text it gives). A folder
    // that cannot be synced after the new file took the name leaves that
    // file in place: the form says so, in the command-line tool's words, and
    // the input counts as saved.
    void write_messages_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<file_kind>("kind");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("box");  // %1: the path
        const QString synced_not = "%1: written and in place, but its folder could not be synced (" +
                                   reason_of("foldersync:EIO") + "), so it may not survive a power cut";
        QTest::newRow("full disk, draft, translated")
            << "write:ENOSPC" << file_kind::draft << true
            << "#Error!: #The draft could not be saved!\n%1: #cannot write: #No space left on device";
        QTest::newRow("quota, document, translated")
            << "write:EDQUOT" << file_kind::document << true
            << "#Error!: #The XML could not be saved!\n%1: #cannot write: #Disk quota exceeded";
        QTest::newRow("folder not synced, draft") << "foldersync:EIO" << file_kind::draft << false
                                                  << "Info: " + synced_not;
        QTest::newRow("folder not synced, document")
            << "foldersync:EIO" << file_kind::document << false << "Info: The XML was saved!\n%1\n" + synced_not;
        QTest::newRow("folder not synced, document, translated")
            << "foldersync:EIO" << file_kind::document << true
            << "#Info: #The XML was saved!\n%1\n%1: #written and in place, but its folder could not be synced "
               "(#Input/output error), so it may not survive a power cut";
    }
    void write_messages() {
        QFETCH(QString, fault);
        QFETCH(file_kind, kind);
        QFETCH(bool, marked);
        QFETCH(QString, box);
        const QString folder = folder_for(kind);
        const QString path = folder + (kind == file_kind::draft ? "/saved.json" : "/saved.xml");
        const tavimor::InstrumentRecord record = saved_record(100);
        QVERIFY(write_file(path, QByteArray::fromStdString(kind == file_kind::document
                                                                ? tavimor::xml_parse_and_fill(tavimor::instrument_template, record)
                                                                : tavimor::record_to_json(record))));
        QVERIFY(window->open_path(path));
        QTest::keyClicks(named<QLineEdit>(*window, "name"), "X");
        const QByteArray old = file_bytes(path);
        const bool written = fault.startsWith("foldersync");

        marking_translator marker;
        if (marked) QCoreApplication::installTranslator(&marker);
        qputenv("TAVIMOR_FAIL_WRITES_UNDER", QFile::encodeName(folder));
        qputenv("TAVIMOR_FAIL_WRITES", fault.toLatin1());
        if (kind == file_kind::draft) {
            QCOMPARE(window->save_draft(), written);
        } else {
            dialog_answers user({dialog_answers::file(path), dialog_answers::button(QMessageBox::Yes)});
            window->generate();
            QCOMPARE(user.report().size(), 2);
        }
        qunsetenv("TAVIMOR_FAIL_WRITES");
        QCoreApplication::removeTranslator(&marker);

        QCOMPARE(QStringList(take_boxes(window.get())), QStringList{box.arg(QDir::toNativeSeparators(path))});
        QCOMPARE(file_bytes(path) == old, !written);
        QCOMPARE(window->file_state().modified, !written);
        QCOMPARE(entries(folder), QStringList{QFileInfo(path).fileName()});
    }
};

// The test runs again with the failing-writes library loaded, then, where
// the system allows, in a mount namespace of its own, so that its tmpfs
// mounts are seen by nobody else and go with it.
int main(int argc, char** argv) {
    if (std::getenv("TAVIMOR_SAVE_FAULTS_CHILD") == nullptr) {
        ::setenv("TAVIMOR_SAVE_FAULTS_CHILD", "1", 1);
        std::string preload = TAVIMOR_FAILING_WRITES;
        if (const char* others = std::getenv("LD_PRELOAD")) preload += std::string(":") + others;
        ::setenv("LD_PRELOAD", preload.c_str(), 1);
        // A sanitizer's run-time wants to come first; here it comes second.
        std::string asan = "verify_asan_link_order=0";
        if (const char* options = std::getenv("ASAN_OPTIONS")) asan = std::string(options) + ":" + asan;
        ::setenv("ASAN_OPTIONS", asan.c_str(), 1);
        ::execv("/proc/self/exe", argv);
        std::perror("test_save_faults: cannot run itself again");
        return 1;
    }
    if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
        private_mounts = true;
    else
        no_private_mounts = QStringLiteral("a full disk needs root and a mount namespace of its own (%1)")
                                .arg(QString::fromLocal8Bit(std::strerror(errno)));
    const own_home home("test_save_faults");
    QApplication app(argc, argv);
    test_save_faults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_save_faults.moc"
