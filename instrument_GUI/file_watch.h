// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// Files changed elsewhere: the form watches the file it shows (the one it
// opened or last saved a draft to) and tells when another program changed or
// removed it, so that two forms, or a form and an editor, never overwrite
// each other's work without a word.
//
// file_watch keeps a print (size, time of change, a hash of the bytes) of
// the file as the form itself last read or wrote it, and compares the file
// on disk with it whenever the system reports a change of the file or its
// folder. The form's own writes replace the file by a rename, which ends a
// watch on the old file; every report re-arms the watch on the path. The
// form's own reads and writes are told through note_own_file(), so they
// never count as another program's; the watch keeps the print of every file
// the form read or wrote, so that a file shown again (undoing Open brings the
// earlier one back) is compared with what the form knew of it, and a change
// made meanwhile is told at once. Its bar (add_file_changed_bar) says
// "<name> was changed by another program" with Reload and Keep mine, or that
// it was removed; Save draft of a file changed elsewhere asks first
// (ask_if_changed_elsewhere).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <map>
#include <optional>

#include "instrument_GUI/message_boxes.h"

class QBoxLayout;
class QMainWindow;
class QWidget;
class form_state;
class notice_bar;

// What identifies a file's content: its size and time of change, and a hash of its bytes.
struct file_print {
    bool exists = false;
    qint64 size = -1;
    QDateTime modified;
    QByteArray hash;

    // The same bytes: a file rewritten with what it held is the same.
    bool same_bytes(const file_print& other) const {
        return exists == other.exists && size == other.size && hash == other.hash;
    }
};

// How the form came to know a file: it read it (Open, Reload) or wrote it (Save draft, Generate).
enum class own_access { read, written };

// What the form knows of a file it read or wrote: the print it took then,
// which of the form's reads and writes that was (they count up from 1) and
// which kind, and the bytes another program left there that the user chose
// Keep mine over.
struct own_file {
    file_print print;
    std::uint64_t generation = 0;
    own_access access = own_access::read;
    std::optional<file_print> kept{};
};

// The print of the file at `path`; its bytes are hashed again unless size
// and time of change equal those of `known`.
file_print print_of(const QString& path, const file_print& known = {});

class file_watch : public QObject {
    Q_OBJECT

public:
    // The file on disk against the form's own print of it.
    enum class disk_state {
        same,     // as the form last read or wrote it (or no file is shown)
        changed,  // other bytes
        removed,  // no file at the path any more
    };

    // Watches the file that `model` shows, from now on; a child of the model.
    explicit file_watch(form_state& model);

    // The form whose file this watches.
    form_state& model() const { return model_; }
    // The file watched, absolute; empty when the form shows none.
    const QString& path() const { return path_; }
    // The state as of the last look at the disk.
    disk_state state() const { return state_; }
    // Looks at the disk now, and returns the state.
    disk_state check_now();
    // Whether the bar should say the state now: the state is not `same`
    // and the user has not chosen Keep mine since the disk last changed.
    bool to_tell() const;

    // The form read or wrote `path` itself just now: what it holds is the
    // form's own. Told before the file state names it, so that the watch
    // taking it up finds it the form's own.
    void note_own(const QString& path, own_access access);
    // What the form knows of the file at `path`; none when it never read or wrote it.
    std::optional<own_file> own_file_of(const QString& path) const;
    // The generation of the form's last read or write, and what that one
    // replaced of its file (none when the form knew nothing of it before).
    std::uint64_t last_generation() const { return generations_; }
    const std::optional<own_file>& replaced_by_last() const { return replaced_; }
    // Undo and redo give back what the form knew of the file at `path`: it
    // is compared with the disk as that (the bar tells a difference at once).
    void restore_own(const QString& path, const own_file& known);
    // Keep mine: the bar goes until the file changes again; Save draft still asks.
    void keep_mine();

signals:
    // state() or to_tell() changed.
    void state_changed();

private:
    void follow_model();
    // Watches path_ (and its folder) again, on the file now at the path.
    void rearm();
    void look();

    form_state& model_;
    QFileSystemWatcher watcher_;
    // Coalesces the reports of one write (a rename reports the file and the folder).
    QTimer settle_;
    QString path_;
    // The file as the form last read or wrote it.
    file_print own_;
    // Every file the form read or wrote, by absolute path, as it last did
    // (or as undo gave back); own_ is the print of path_'s entry, if any.
    std::map<QString, own_file> own_files_;
    std::uint64_t generations_ = 0;
    std::optional<own_file> replaced_;
    // The file as last seen on disk, and as it was when the user chose Keep mine.
    file_print seen_;
    std::optional<file_print> kept_;
    disk_state state_ = disk_state::same;
};

// The watch of the form whose model is `model`; null when it has none.
file_watch* watch_of(form_state& model);

// Tells the watch of `model`, if any, that the form itself just read or wrote `path`.
void note_own_file(form_state& model, const QString& path, own_access access);

// What Save draft does with a draft that another program changed since the form read or wrote it.
using changed_answer = replace_answer;

// When `path` is the file `model` watches and it was changed on disk by
// another program, asks whether to replace it (Replace / Save as... /
// Cancel); replace otherwise, without asking.
changed_answer ask_if_changed_elsewhere(QWidget* window, form_state& model, const QString& path);

// Shows the watch's state in `window`: a bar inserted into `layout` at
// `index`, with Reload (opens the file again, as it is now) and Keep mine.
notice_bar* add_file_changed_bar(QMainWindow* window, QBoxLayout* layout, int index, file_watch& watch);
