// SPDX-License-Identifier: MIT
// Recovery after a crash: a copy of the unsaved input, kept on disk while
// the form runs, offered again when the form that wrote it ended without a
// clean end (a crash, a power cut, a killed process).
//
// recovery_draft observes the form's model (form_state.h) and never changes
// it while the user types: while the file state says "modified", it writes
// the model's snapshot as a draft (the File menu's format) two seconds after
// the last edit, and at most five seconds after the first edit not yet
// written however fast the typing, atomically, into
//   <application data folder>/recovery/<id>.json
// where <id> names this running form; a lock file <id>.lock beside it,
// held for the form's whole run (QLockFile), tells other forms that its
// owner is alive. A write that fails is tried again five seconds later (or
// at the next edit's delay); meanwhile failure() holds the notice the window
// shows, until a write works again. When the file state turns unmodified
// (saved, opened, New, discarded) and when the form ends cleanly, the file is
// removed, so drafts never pile up. At start, a draft whose lock is free (its
// owner is gone) is offered: "Recover the input from <date time> that was not
// saved?" Recover loads it as a modified, unsaved form and keeps it, locked,
// until the input is saved or dropped, or, when the form showed all of it,
// until this form's own draft holds it; Discard removes it.
// A draft that cannot be read whole is never removed: it is moved with the
// reason into damaged/ beside the drafts, and what can be read of it is
// offered. The delays run on a recovery_clock, which a test replaces.
#pragma once

#include <QDateTime>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "instrument_GUI/form_outcome.h"
#include "instrument_core/record.h"

class QBoxLayout;
class QLabel;
class QMainWindow;
class form_state;

// Writes the bytes as a recovery draft at `path` as every file of the form
// is written (save_document): synced in full before it replaces the last
// one. On failure the error names the path and the reason.
form_outcome write_recovery_file(const QString& path, const std::string& bytes);

// A recovery draft left by a form that is no longer running.
struct orphan_recovery {
    QString path;         // the draft; empty when there is none
    QString lock_path;    // its lock, free now
    QDateTime written;    // when it was last written
    explicit operator bool() const { return !path.isEmpty(); }
};

// The newest recovery draft in `folder` whose owner is gone.
orphan_recovery find_orphan_recovery(const QString& folder);

// The time the draft's delays run on: a steady clock and a timer of the
// form's thread, or a test's own.
class recovery_clock {
public:
    virtual ~recovery_clock() = default;
    // Milliseconds on a clock that never goes back.
    virtual qint64 now_ms() const = 0;
    // Runs `due` once at `when_ms` (at once when that has passed), in place
    // of the call set before.
    virtual void call_at(qint64 when_ms, std::function<void()> due) = 0;
    // Forgets the call set before.
    virtual void cancel() = 0;
};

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
    // Longest delay from the first edit not yet written to the write, so
    // that typing with short pauses is written too.
    static constexpr int max_write_delay_ms = 5000;
    // Delay from a failed write to the next try when no edit comes first.
    static constexpr int retry_delay_ms = 5000;

    // Runs the delays on `clock` (which outlives this) from now on; null for
    // the form's own.
    void set_clock(recovery_clock* clock);
    // Keeps this form's draft in `folder` from now on; the one written so far is removed.
    void set_folder(const QString& folder);
    // The folder of the drafts.
    QString folder() const { return folder_; }
    // The notice while recovery drafts cannot be written: "Recovery copies
    // cannot be written to <folder>: <reason>"; empty while they can.
    QString failure() const { return failure_; }

    // Offers a draft left by a form that is gone, if there is one; true when
    // the user chose Recover and the form now shows it.
    bool offer_orphan();
    // Writes the draft now when the form is modified: the record is turned
    // into JSON and written on a thread of its own, so that neither a large
    // value nor waiting for the disk holds the form.
    void write_now();
    // Waits until the writes begun have ended.
    void wait_for_writes();

signals:
    // The draft was written (or failed to be, with the reason).
    void written(const QString& failure);
    // failure() changed.
    void failure_changed();

private:
    void follow_file_state();
    // Sets the write's time for an edit (or a failed write) at the clock's now.
    void schedule();
    void note_result(const QString& reason);
    void remove_file();
    void release_recovered();
    // Moves a draft that cannot be read aside with its reason and offers what can be read of it.
    bool offer_damaged(const orphan_recovery& orphan, const QString& reason, const tavimor::InstrumentRecord& readable);

    QMainWindow* window_;
    form_state& model_;
    QString folder_;
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    std::unique_ptr<recovery_clock> own_clock_;
    recovery_clock* clock_;
    // When the first edit not yet written came; empty while none waits.
    std::optional<qint64> first_unwritten_;
    QString failure_;
    // One writer thread, so writes and the removal keep their order.
    QThreadPool writer_;
    // The draft recovered at start and its lock, held while it may hold
    // input no other file has: values the form could not show, or the input
    // before this form's own draft is written.
    QString recovered_path_;
    std::unique_ptr<QLockFile> recovered_lock_;
    // The form showed every value of the recovered draft.
    bool recovered_whole_ = false;
};

// Shows the draft's failure() in `window`: a line inserted into `layout` at
// `index` while it lasts, and once in the status bar when it begins.
QLabel* add_recovery_notice(QMainWindow* window, QBoxLayout* layout, int index, const recovery_draft& draft);
