#include "instrument_GUI/recovery_draft.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include <atomic>

#include "instrument_GUI/form_state.h"
#include "instrument_GUI/generate_and_save.h"
#include "instrument_core/record_json.h"

namespace {

constexpr const char* draft_suffix = ".json";
constexpr const char* lock_suffix = ".lock";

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

QString write_recovery_file(const QString& path, const std::string& bytes) { return save_document(path, bytes); }

orphan_recovery find_orphan_recovery(const QString& folder) {
    const QFileInfoList drafts = QDir(folder).entryInfoList({QLatin1String("*") + QLatin1String(draft_suffix)},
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
    : QObject(window), window_(window), model_(model), folder_(folder) {
    const QString id = unique_id();
    path_ = folder_ + QLatin1Char('/') + id + QLatin1String(draft_suffix);
    writer_.setMaxThreadCount(1);
    timer_.setSingleShot(true);
    timer_.setInterval(write_delay_ms);
    connect(&timer_, &QTimer::timeout, this, &recovery_draft::write_now);
    // Each edit, or each new file state, starts the delay again.
    connect(&model_, &form_state::updated, this, &recovery_draft::follow_file_state);
    connect(&model_, &form_state::file_changed, this, &recovery_draft::follow_file_state);
}

recovery_draft::~recovery_draft() { remove_file(); }

void recovery_draft::wait_for_writes() { writer_.waitForDone(); }

void recovery_draft::follow_file_state() {
    if (model_.file().modified) {
        timer_.start();
    } else {
        timer_.stop();
        remove_file();
    }
}

void recovery_draft::write_now() {
    timer_.stop();
    if (!model_.file().modified) return;
    if (!lock_) {
        // Taken at the first write, so a form that is never edited leaves nothing.
        if (!QDir().mkpath(folder_)) {
            emit written(QDir::toNativeSeparators(folder_) + QLatin1String(": cannot be created"));
            return;
        }
        lock_ = lock_at(folder_ + QLatin1Char('/') + QFileInfo(path_).completeBaseName() +
                        QLatin1String(lock_suffix));
        if (!lock_->tryLock(0)) {
            lock_.reset();
            emit written(QDir::toNativeSeparators(path_) + QLatin1String(": its lock is held"));
            return;
        }
    }
    model_.flush();
    std::string bytes = tavimor::record_to_json(model_.facts()->form.typed);
    // The destructor waits for the writer, so `this` outlives the write.
    writer_.start([this, path = path_, bytes = std::move(bytes)] {
        const QString failure = write_recovery_file(path, bytes);
        QMetaObject::invokeMethod(this, [this, failure] { emit written(failure); }, Qt::QueuedConnection);
    });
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

    QFile file(orphan.path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const tavimor::record_draft_result draft =
        tavimor::parse_record_draft(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    const auto forget = [&] {
        QFile::remove(orphan.path);
        lock->unlock();
        QFile::remove(orphan.lock_path);
    };
    if (!draft) {
        // Cut short by the crash itself: nothing in it can be shown.
        forget();
        return false;
    }

    QMessageBox box(QMessageBox::Question, QCoreApplication::translate("MainWindow", "Recovery"),
                    QCoreApplication::translate("MainWindow", "Recover the input from %1 that was not saved?")
                        .arg(QLocale().toString(orphan.written, QLocale::ShortFormat)),
                    QMessageBox::NoButton, window_);
    QPushButton* recover = box.addButton(QCoreApplication::translate("MainWindow", "Recover"), QMessageBox::AcceptRole);
    box.addButton(QCoreApplication::translate("MainWindow", "Discard"), QMessageBox::DestructiveRole);
    box.setDefaultButton(recover);
    box.exec();
    const bool recovered = box.clickedButton() == recover;
    if (recovered) {
        // Shown as typed and not saved anywhere: the form is modified, with no file.
        form_file_state unsaved;
        unsaved.modified = true;
        model_.load(draft.parsed.record, unsaved);
        // This form's own draft holds it from now on.
        write_now();
    }
    forget();
    return recovered;
}
