// Recovery after a crash: a copy of the unsaved input, kept on disk while
// the form runs, offered again when the form that wrote it ended without a
// clean end (a crash, a power cut, a killed process).
//
// recovery_draft observes the form's model (form_state.h) and never changes
// it while the user types: while the file state says "modified", it writes
// the model's snapshot as a draft (the File menu's format) some two seconds
// after the last edit, atomically, into
//   <application data folder>/recovery/<id>.json
// where <id> names this running form; a lock file <id>.lock beside it,
// held for the form's whole run (QLockFile), tells other forms that its
// owner is alive. When the file state turns unmodified (saved, opened, New,
// discarded) and when the form ends cleanly, the file is removed, so drafts
// never pile up. At start, a draft whose lock is free (its owner is gone) is
// offered: "Recover the input from <date time> that was not saved?"
// Recover loads it as a modified, unsaved form; Discard removes it.
#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <memory>
#include <string>

#include "instrument_core/record.h"

class QMainWindow;
class form_state;

// Writes the bytes as a recovery draft at `path` as every file of the form
// is written (save_document): synced in full before it replaces the last
// one. Returns the empty text on success, else the path and the reason.
QString write_recovery_file(const QString& path, const std::string& bytes);

// A recovery draft left by a form that is no longer running.
struct orphan_recovery {
    QString path;         // the draft; empty when there is none
    QString lock_path;    // its lock, free now
    QDateTime written;    // when it was last written
    explicit operator bool() const { return !path.isEmpty(); }
};

// The newest recovery draft in `folder` whose owner is gone.
orphan_recovery find_orphan_recovery(const QString& folder);

class recovery_draft : public QObject {
    Q_OBJECT

public:
    // Watches `model` and keeps its recovery draft in `folder` (by default
    // the recovery folder of the application data folder); owned by `window`.
    recovery_draft(QMainWindow* window, form_state& model, const QString& folder = default_folder());
    // A clean end: the draft is removed and the lock freed.
    ~recovery_draft() override;

    // The recovery folder of the user's application data folder.
    static QString default_folder();
    // This form's draft.
    QString path() const { return path_; }
    // Delay from the last edit to the write.
    static constexpr int write_delay_ms = 2000;

    // Offers a draft left by a form that is gone, if there is one; true when
    // the user chose Recover and the form now shows it.
    bool offer_orphan();
    // Writes the draft now when the form is modified: the record is turned
    // into JSON here, the file written on a thread of its own, so that
    // waiting for the disk never holds the form.
    void write_now();
    // Waits until the writes begun have ended.
    void wait_for_writes();

signals:
    // The draft was written (or failed to be, with the reason).
    void written(const QString& failure);

private:
    void follow_file_state();
    void remove_file();

    QMainWindow* window_;
    form_state& model_;
    QString folder_;
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    QTimer timer_;
    // One writer thread, so writes and the removal keep their order.
    QThreadPool writer_;
};
