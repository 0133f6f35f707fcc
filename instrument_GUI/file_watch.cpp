// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
#include "instrument_GUI/file_watch.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>

#include "instrument_GUI/form_files.h"
#include "instrument_GUI/form_state.h"
#include "instrument_GUI/message_boxes.h"
#include "instrument_GUI/notice_bar.h"

namespace {

// Reports of one change (a rename reports the file and its folder) come
// within this many milliseconds; they are looked at together.
constexpr int settle_ms = 20;

// The form in which path_ and the keys of own_files_ are held, so that a relative and an absolute
// spelling meet in one entry. Symbolic links are not resolved. Empty stays empty and means no
// file.
QString absolute(const QString& path) { return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath(); }

} // namespace

file_print print_of(const QString& path, const file_print& known) {
    const QFileInfo info(path);
    file_print print;
    // A folder at the path counts as no file, like a missing one.
    if (!info.exists() || !info.isFile()) return print;
    print.exists = true;
    print.size = info.size();
    print.modified = info.lastModified();
    // Spares reading the whole file at each look: the hash is taken over while size and time stand
    // still.
    if (known.exists && known.size == print.size && known.modified == print.modified) {
        print.hash = known.hash;
        return print;
    }
    // Tells contents apart; nobody is expected to forge a file to match it.
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Md5);
    // A file that cannot be read keeps an empty hash, which equals no real one, so it differs from
    // a print taken when it was readable.
    if (file.open(QIODevice::ReadOnly) && hash.addData(&file)) print.hash = hash.result();
    return print;
}

// Each report restarts the single-shot timer, so the look comes when reports have paused: with
// reports at 0 and 15 ms it comes at about 35 ms. Being a child of the model is what lets
// watch_of() find the watch.
file_watch::file_watch(form_state& model) : QObject(&model), model_(model) {
    settle_.setSingleShot(true);
    settle_.setInterval(settle_ms);
    connect(&settle_, &QTimer::timeout, this, &file_watch::look);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, QOverload<>::of(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, QOverload<>::of(&QTimer::start));
    connect(&model_, &form_state::file_changed, this, &file_watch::follow_model);
    follow_model();
}

bool file_watch::to_tell() const {
    // Keep mine silences certain bytes, not the state: after keeping B the bar stays quiet while
    // the disk holds B, and speaks again when it holds C.
    return state_ != disk_state::same && !(kept_ && kept_->same_bytes(seen_));
}

void file_watch::follow_model() {
    const QString shown = absolute(model_.file().shown_path);
    // Saving to the file already shown ends here; note_own() has taken its new print.
    if (shown == path_) return;
    path_ = shown;
    // A file the form read or wrote before is what the form knew of it, not
    // what it holds now: another program's change since is told at once.
    const auto known = own_files_.find(path_);
    // A file the form has no record of is taken as it is now, so the comparison below starts out
    // equal.
    own_ = path_.isEmpty() ? file_print() : known != own_files_.end() ? known->second.print : print_of(path_);
    seen_ = own_;
    // Keep mine holds until the file changes again, also after the form showed another.
    kept_ = known != own_files_.end() ? known->second.kept : std::nullopt;
    state_ = disk_state::same;
    rearm();
    // Compares the remembered print with the disk. The watch is set before this, so a change made
    // in between is still reported.
    check_now();
    // Sent even when the state is unchanged, because it now concerns another file.
    emit state_changed();
}

void file_watch::rearm() {
    // A watch follows the file it was set on, which a rename replaces: set again on what the path names now.
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
    if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
    if (path_.isEmpty()) return;
    // The folder tells when the file comes back after a removal or a rename.
    watcher_.addPath(QFileInfo(path_).absolutePath());
    // A missing file cannot be watched; when the folder reports its return, look() comes here
    // again and adds it.
    if (QFileInfo::exists(path_)) watcher_.addPath(path_);
}

void file_watch::look() {
    rearm();
    check_now();
}

file_watch::disk_state file_watch::check_now() {
    if (path_.isEmpty()) return state_;
    // Taken before seen_, kept_ and state_ change below, since to_tell() depends on all three.
    const bool told = to_tell();
    const disk_state before = state_;
    seen_ = print_of(path_, seen_);
    if (!seen_.exists) {
        state_ = disk_state::removed;
    } else if (seen_.same_bytes(own_)) {
        // Written again with the bytes the form knows: nothing to tell.
        state_ = disk_state::same;
        // The bytes are equal but the time may be new; taking it over keeps the stored prints
        // current. Keep mine ends too, so a later change is told even if it brings back the bytes
        // once kept.
        own_ = seen_;
        kept_.reset();
        if (const auto known = own_files_.find(path_); known != own_files_.end()) {
            known->second.print = own_;
            known->second.kept.reset();
        }
    } else {
        state_ = disk_state::changed;
    }
    // The state alone is not enough: when kept bytes B give way to C it stays `changed`, yet the
    // bar must come back.
    if (state_ != before || to_tell() != told) emit state_changed();
    return state_;
}

void file_watch::note_own(const QString& path, own_access access) {
    const QString noted = absolute(path);
    if (noted.isEmpty()) return;
    const auto before = own_files_.find(noted);
    // Copied before the entry is overwritten below, so that replaced_by_last() can hand out the
    // earlier knowledge.
    replaced_ = before != own_files_.end() ? std::optional<own_file>(before->second) : std::nullopt;
    own_file& known = own_files_[noted];
    known.print = print_of(noted, known.print);
    known.generation = ++generations_;
    known.access = access;
    known.kept.reset();
    // Another file is only recorded; follow_model() finds the entry once the model shows that
    // file.
    if (noted != path_) return;
    own_ = known.print;
    seen_ = own_;
    kept_.reset();
    state_ = own_.exists ? disk_state::same : disk_state::removed;
    // The form's own save replaces the file by a rename, so the watch must be set on the new one.
    rearm();
    emit state_changed();
}

std::optional<own_file> file_watch::own_file_of(const QString& path) const {
    const auto known = own_files_.find(absolute(path));
    if (known == own_files_.end()) return std::nullopt;
    // A copy, which later reads and writes of the form do not alter.
    return known->second;
}

// Unlike note_own(), this takes no new print: the old knowledge is put back and then compared with
// the disk. The entry regains its old generation while generations_ keeps counting, so no number
// is given out twice.
void file_watch::restore_own(const QString& path, const own_file& known) {
    const QString restored = absolute(path);
    if (restored.isEmpty()) return;
    own_files_[restored] = known;
    if (restored != path_) return;
    own_ = known.print;
    seen_ = own_;
    kept_ = known.kept;
    state_ = disk_state::same;
    check_now();
    emit state_changed();
}

void file_watch::keep_mine() {
    kept_ = seen_;
    // Kept in the entry as well, so the choice survives showing another file and coming back.
    // state_ stays as it is, which is why Save draft still asks.
    if (const auto known = own_files_.find(path_); known != own_files_.end()) known->second.kept = kept_;
    emit state_changed();
}

file_watch* watch_of(form_state& model) { return model.findChild<file_watch*>(QString(), Qt::FindDirectChildrenOnly); }

void note_own_file(form_state& model, const QString& path, own_access access) {
    if (file_watch* watch = watch_of(model)) watch->note_own(path, access);
}

changed_answer ask_if_changed_elsewhere(QWidget* window, form_state& model, const QString& path) {
    file_watch* watch = watch_of(model);
    // The disk is looked at now, as a report may still be waiting for the timer. The state is
    // tested rather than to_tell(), so Keep mine does not skip the question. A removed file needs
    // none, as there is nothing to overwrite.
    if (watch == nullptr || watch->path().isEmpty() || absolute(path) != watch->path() ||
        watch->check_now() != file_watch::disk_state::changed)
        return changed_answer::replace;
    const QString question = QCoreApplication::translate("MainWindow",
                                                         "%1 was changed by another program since this form opened "
                                                         "or saved it.\nReplace it with the form's draft?")
                                 .arg(QFileInfo(path).fileName());
    // Neither side's work is lost by pressing Enter.
    return ask_replace_or_save_as(window, form_question_kind::changed_elsewhere, question);
}

// The handlers hold `watch` and `window` by reference or pointer, so both must live as long as the
// bar's buttons can be clicked.
notice_bar* add_file_changed_bar(QMainWindow* window, QBoxLayout* layout, int index, file_watch& watch) {
    auto* bar = new notice_bar(window, layout, index, QStringLiteral("file_changed_notice"));
    QPushButton* reload = bar->add_button(QCoreApplication::translate("MainWindow", "&Reload"));
    reload->setObjectName(QStringLiteral("reload_button"));
    reload->setToolTip(QCoreApplication::translate("MainWindow", "Show the file as it is now, in place of the form's values"));
    QPushButton* keep = bar->add_button(QCoreApplication::translate("MainWindow", "&Keep mine"));
    keep->setObjectName(QStringLiteral("keep_mine_button"));
    keep->setToolTip(QCoreApplication::translate("MainWindow", "Keep the form's values; Save draft asks before replacing the file"));
    QObject::connect(&watch, &file_watch::state_changed, bar, [window, bar, reload, &watch] {
        if (!watch.to_tell()) return bar->say(QString());
        const QString name = QFileInfo(watch.path()).fileName();
        const bool removed = watch.state() == file_watch::disk_state::removed;
        const QString text =
            removed ? QCoreApplication::translate("MainWindow", "%1 was removed by another program.").arg(name)
                    : QCoreApplication::translate("MainWindow", "%1 was changed by another program.").arg(name);
        // A removed file cannot be opened again, which leaves Keep mine as the choice.
        reload->setVisible(!removed);
        // Said in the status bar too, where a screen reader hears it.
        if (bar->text_line()->text() != text || bar->isHidden()) window->statusBar()->showMessage(text, 10000);
        // Comes last because the test above needs the text the bar had before.
        bar->say(text);
    });
    QObject::connect(reload, &QPushButton::clicked, bar, [window, &watch] {
        // The path is read at the click, so it is the file shown then.
        open_path(window, watch.model(), watch.path());
    });
    QObject::connect(keep, &QPushButton::clicked, &watch, &file_watch::keep_mine);
    return bar;
}
