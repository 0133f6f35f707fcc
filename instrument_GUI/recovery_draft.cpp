// SPDX-License-Identifier: MIT
#include "instrument_GUI/recovery_draft.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStringList>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>
#include <vector>

#include "instrument_GUI/form_files.h"
#include "instrument_GUI/form_state.h"
#include "instrument_GUI/generate_and_save.h"
#include "instrument_GUI/message_boxes.h"
#include "instrument_GUI/notice_bar.h"
#include "instrument_core/record_json.h"

namespace {

// A recovery draft's name, unlike a draft's of the File menu: <id>.json.
constexpr const char* recovery_suffix = ".json";
constexpr const char* lock_suffix = ".lock";
// Beside the drafts: those that could not be read, each with its reason.
constexpr const char* damaged_folder = "damaged";
constexpr const char* reason_suffix = ".reason.txt";

// The form's clock: the steady clock of Qt's timers and one timer of the form's thread.
class steady_clock final : public recovery_clock {
public:
    steady_clock() {
        started_.start();
        timer_.setSingleShot(true);
        // A coarse timer may fire 5 % late, a quarter of a second of the longest delay.
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Taken first: the call may set the next one.
            std::function<void()> due = std::move(due_);
            due_ = nullptr;
            if (due) due();
        });
    }
    qint64 now_ms() const override { return started_.elapsed(); }
    void call_at(qint64 when_ms, std::function<void()> due) override {
        due_ = std::move(due);
        timer_.start(int(std::max<qint64>(0, when_ms - now_ms())));
    }
    void cancel() override {
        timer_.stop();
        due_ = nullptr;
    }

private:
    QElapsedTimer started_;
    QTimer timer_;
    std::function<void()> due_;
};

// Whether a file can be written in `folder`, or why not in the system's
// words (a full disk, no permission). QLockFile tells no reason.
form_outcome writable(const QString& folder) {
    QTemporaryFile probe(folder + QLatin1String("/.probe-XXXXXX"));
    if (!probe.open() || probe.write("x", 1) != 1 || !probe.flush())
        return form_failure(tavimor::result_status::failed, probe.errorString());
    return {};
}

// A lock is stale only when its owner is gone, however long it has run.
std::unique_ptr<QLockFile> lock_at(const QString& path) {
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    return lock;
}

// A name no other form of this or another process uses at the same time.
QString unique_id() {
    static std::atomic<int> forms{0};
    return QStringLiteral("%1-%2-%3")
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch())
        .arg(forms++);
}

} // namespace

form_outcome write_recovery_file(const QString& path, const std::string& bytes) { return save_document(path, bytes); }

orphan_recovery find_orphan_recovery(const QString& folder) {
    const QFileInfoList drafts = QDir(folder).entryInfoList({QLatin1String("*") + QLatin1String(recovery_suffix)},
                                                            QDir::Files, QDir::Time);
    for (const QFileInfo& draft : drafts) {
        const QString lock_path = folder + QLatin1Char('/') + draft.completeBaseName() + QLatin1String(lock_suffix);
        // Taken only to see that it is free: a running form holds its own.
        std::unique_ptr<QLockFile> lock = lock_at(lock_path);
        if (!lock->tryLock(0)) continue;
        lock->unlock();
        return {draft.absoluteFilePath(), lock_path, draft.lastModified()};
    }
    return {};
}

QString recovery_draft::default_folder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1String("/recovery");
}

recovery_draft::recovery_draft(QMainWindow* window, form_state& model, const QString& folder)
    : QObject(window),
      window_(window),
      model_(model),
      folder_(folder),
      own_clock_(std::make_unique<steady_clock>()),
      clock_(own_clock_.get()) {
    const QString id = unique_id();
    path_ = folder_ + QLatin1Char('/') + id + QLatin1String(recovery_suffix);
    writer_.setMaxThreadCount(1);
    // Each edit, or each new file state, sets the write's time again.
    connect(&model_, &form_state::updated, this, &recovery_draft::follow_file_state);
    connect(&model_, &form_state::file_changed, this, &recovery_draft::follow_file_state);
    connect(this, &recovery_draft::written, this, &recovery_draft::note_result);
}

recovery_draft::~recovery_draft() {
    clock_->cancel();
    remove_file();
    release_recovered();
}

void recovery_draft::wait_for_writes() { writer_.waitForDone(); }

void recovery_draft::set_clock(recovery_clock* clock) {
    clock_->cancel();
    clock_ = clock != nullptr ? clock : own_clock_.get();
    first_unwritten_.reset();
    if (model_.file().modified) schedule();
}

void recovery_draft::set_folder(const QString& folder) {
    remove_file();
    folder_ = folder;
    path_ = folder_ + QLatin1Char('/') + QFileInfo(path_).fileName();
}

void recovery_draft::follow_file_state() {
    if (model_.file().modified) {
        schedule();
    } else {
        clock_->cancel();
        first_unwritten_.reset();
        remove_file();
        release_recovered();
    }
}

void recovery_draft::schedule() {
    const qint64 now = clock_->now_ms();
    if (!first_unwritten_) first_unwritten_ = now;
    clock_->call_at(std::min(now + write_delay_ms, *first_unwritten_ + max_write_delay_ms), [this] { write_now(); });
}

void recovery_draft::note_result(const QString& reason) {
    // Once this form's own draft holds all of a recovered one, the recovered one is no longer needed.
    if (reason.isEmpty() && recovered_whole_) release_recovered();
    QString notice;
    if (!reason.isEmpty()) {
        // The reason may begin with the path, which the notice names already.
        QString why = reason;
        for (const QString& named : {path_, folder_}) {
            const QString prefix = QDir::toNativeSeparators(named) + QLatin1String(": ");
            if (why.startsWith(prefix)) why.remove(0, prefix.size());
        }
        notice = QCoreApplication::translate("MainWindow", "Recovery copies cannot be written to %1: %2")
                     .arg(QDir::toNativeSeparators(folder_), why);
        // Tried again later, unless an edit waits for its write already.
        if (model_.file().modified && !first_unwritten_) {
            first_unwritten_ = clock_->now_ms();
            clock_->call_at(*first_unwritten_ + retry_delay_ms, [this] { write_now(); });
        }
    }
    if (notice == failure_) return;
    failure_ = notice;
    emit failure_changed();
}

void recovery_draft::write_now() {
    clock_->cancel();
    first_unwritten_.reset();
    if (!model_.file().modified) return;
    if (!lock_) {
        // Taken at the first write, so a form that is never edited leaves nothing.
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::u8path(folder_.toStdString()), error);
        if (error) {
            emit written(QDir::toNativeSeparators(folder_) + QLatin1String(": ") +
                         QString::fromLocal8Bit(error.message().c_str()));
            return;
        }
        lock_ = lock_at(folder_ + QLatin1Char('/') + QFileInfo(path_).completeBaseName() +
                        QLatin1String(lock_suffix));
        if (!lock_->tryLock(0)) {
            const bool held = lock_->error() == QLockFile::LockFailedError;
            lock_.reset();
            QString why = held ? QCoreApplication::translate("MainWindow",
                                                             "the lock of this form's copy is held by another")
                               : writable(folder_).description();
            if (why.isEmpty()) why = QCoreApplication::translate("MainWindow", "its lock file cannot be created");
            emit written(why);
            return;
        }
    }
    model_.flush();
    // The record is turned into JSON on the writer's thread too: for values
    // of megabytes that takes longer than a keystroke may (200 ms for 30 MB).
    // The facts it holds are never changed; the destructor waits for the
    // writer, so `this` outlives the write.
    writer_.start([this, path = path_, facts = model_.facts()] {
        const QString failure = write_recovery_file(path, draft_json(facts->form.typed)).description();
        QMetaObject::invokeMethod(this, [this, failure] { emit written(failure); }, Qt::QueuedConnection);
    });
}

void recovery_draft::release_recovered() {
    if (!recovered_lock_) return;
    QFile::remove(recovered_path_);
    recovered_lock_->unlock();
    recovered_lock_.reset();
    recovered_path_.clear();
}

void recovery_draft::remove_file() {
    // A write still running would bring the file back.
    writer_.waitForDone();
    if (!lock_) return;
    QFile::remove(path_);
    lock_->unlock();
    lock_.reset();
}

bool recovery_draft::offer_orphan() {
    const orphan_recovery orphan = find_orphan_recovery(folder_);
    if (!orphan) return false;
    // Held while the question is open, so a second form started meanwhile does not offer it too.
    std::unique_ptr<QLockFile> lock = lock_at(orphan.lock_path);
    if (!lock->tryLock(0)) return false;
    const auto release = [&] {
        lock->unlock();
        QFile::remove(orphan.lock_path);
    };

    QByteArray bytes;
    QString read_error;
    {
        // Closed before the draft is removed or moved: some systems refuse either for an open file.
        QFile file(orphan.path);
        if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
        if (file.error() != QFileDevice::NoError) read_error = file.errorString();
    }
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    const tavimor::record_draft_result draft = tavimor::parse_record_draft(text);
    if (!draft || !read_error.isEmpty()) {
        const QString reason = !read_error.isEmpty() ? read_error
                               : tavimor::is_blank_json(text)
                                   ? QCoreApplication::translate("MainWindow", "the file is empty")
                                   : QString::fromStdString(draft.error);
        const bool recovered = offer_damaged(
            orphan, reason,
            read_error.isEmpty() ? tavimor::salvage_record_draft(text).record : tavimor::InstrumentRecord());
        release();
        return recovered;
    }

    const QString question = QCoreApplication::translate("MainWindow", "Recover the input from %1 that was not saved?")
                                 .arg(QLocale().toString(orphan.written, QLocale::ShortFormat));
    if (ask(window_, form_question_kind::recover, question, QMessageBox::Yes) != QMessageBox::Yes) {
        QFile::remove(orphan.path);
        release();
        return false;
    }
    // Shown as typed and not saved anywhere: the form is modified, with no
    // file, so Save draft asks for a name.
    form_file_state unsaved;
    unsaved.modified = true;
    const std::vector<show_finding> not_shown = model_.load(draft.record, unsaved);
    // Kept, and locked so that no other form offers it, until the input is
    // saved or dropped: the form's own draft holds only what the form shows.
    recovered_path_ = orphan.path;
    recovered_lock_ = std::move(lock);
    recovered_whole_ = not_shown.empty() && draft.unknown_keys.empty() && draft.unknown_keys_not_kept == 0;
    write_now();
    QStringList findings;
    for (const std::string& key : draft.unknown_keys) findings << unknown_key_finding(QString::fromStdString(key));
    for (const show_finding& finding : not_shown) findings << finding.description;
    if (!findings.isEmpty()) {
        show_file_findings(window_, QCoreApplication::translate("MainWindow", "The recovered input"), findings,
                           draft.unknown_keys_not_kept);
    }
    return true;
}

bool recovery_draft::offer_damaged(const orphan_recovery& orphan, const QString& reason,
                                   const tavimor::InstrumentRecord& readable) {
    // Moved aside with its reason, so that it is kept but not offered again.
    const QString aside_folder = folder_ + QLatin1Char('/') + QLatin1String(damaged_folder);
    const QFileInfo draft_file(orphan.path);
    const QString aside = aside_folder + QLatin1Char('/') + draft_file.fileName();
    const QString written = QLocale().toString(orphan.written, QLocale::ShortFormat);
    QString kept = orphan.path;
    if (QDir().mkpath(aside_folder) && !QFileInfo::exists(aside) && QFile::rename(orphan.path, aside)) {
        kept = aside;
        const QString note =
            QCoreApplication::translate("MainWindow",
                                        "The input from %1 that was not saved, moved here from %2 on %3 because it "
                                        "cannot be read whole: %4")
                .arg(written, QDir::toNativeSeparators(orphan.path),
                     QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat), reason) +
            QLatin1Char('\n');
        write_recovery_file(
            aside_folder + QLatin1Char('/') + draft_file.completeBaseName() + QLatin1String(reason_suffix),
            note.toStdString());
    }

    int values = 0;
    for (const tavimor::record_field& field : tavimor::record_fields) values += !(readable.*field.member).empty();
    const QString kept_text =
        QCoreApplication::translate("MainWindow", "The file is kept in %1.").arg(QDir::toNativeSeparators(kept));
    if (values == 0) {
        QMessageBox box(
            QMessageBox::Warning, QCoreApplication::translate("MainWindow", "Recovery"),
            QCoreApplication::translate("MainWindow", "The input from %1 that was not saved cannot be read: %2")
                .arg(written, reason),
            QMessageBox::Ok, window_);
        box.setInformativeText(QCoreApplication::translate("MainWindow", "Nothing in it can be recovered.") +
                               QLatin1Char(' ') + kept_text);
        box.exec();
        return false;
    }
    const QString question =
        QCoreApplication::translate("MainWindow", "The input from %1 that was not saved cannot be read whole: %2")
            .arg(written, reason);
    const QString details = QCoreApplication::translate("MainWindow", "Recover what can be read (%1 of %2 values)?")
                                .arg(values)
                                .arg(tavimor::record_fields.size()) +
                            QLatin1Char(' ') + kept_text;
    if (ask(window_, form_question_kind::recover_damaged, question, QMessageBox::Yes, details) != QMessageBox::Yes)
        return false;
    form_file_state unsaved;
    unsaved.modified = true;
    model_.load(readable, unsaved);
    write_now();
    return true;
}

QLabel* add_recovery_notice(QMainWindow* window, QBoxLayout* layout, int index, const recovery_draft& draft) {
    auto* bar = new notice_bar(window, layout, index, QStringLiteral("recovery_notice"));
    QObject::connect(&draft, &recovery_draft::failure_changed, bar, [window, bar, &draft] {
        const QString text = draft.failure();
        // Said once in the status bar when writes begin to fail; the line stays while they do.
        if (!text.isEmpty() && bar->isHidden()) window->statusBar()->showMessage(text, 10000);
        bar->say(text);
    });
    return bar->text_line();
}
