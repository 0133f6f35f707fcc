// SPDX-License-Identifier: MIT
// Saving from the form: the one writer of documents, drafts and recovery
// drafts, the save dialog with its one "already exists, replace?" question,
// the answer to a read-only target, and the names a dialog suggests. Generate
// and Save draft (as...) go through save_asking(); the recovery draft writes
// through save_document() alone, since it never asks.
#pragma once

#include <QString>

#include <cstddef>
#include <string_view>

#include "instrument_GUI/form_outcome.h"
#include "instrument_GUI/message_boxes.h"
#include "instrument_core/atomic_write.h"
#include "instrument_core/file_names.h"
#include "instrument_core/record.h"

class QWidget;

// A save dialog of the form: its caption and file types (untranslated,
// context "MainWindow"), the suffix it gives a name typed without one, and
// the question it asks when that name is taken.
struct save_dialog {
    const char* caption;
    const char* filter;
    QString (*with_suffix)(const QString& path);
    form_question_kind replace_question;
};

// `path` with `suffix` added when its file name has no suffix of its own (a
// final dot followed by letters or digits only, as in "notes.txt"). Only the
// file name counts: a dot in a folder name is no suffix.
QString with_suffix(const QString& path, std::string_view suffix);

// with_suffix(path, the document suffix).
QString with_document_suffix(const QString& path);

// `path` with the draft suffix added unless it already ends in ".json" or
// ".xlsx" (in any case), so that a draft the user names plain JSON, or a
// workbook, keeps that name.
QString with_draft_suffix(const QString& path);

// Generate's dialog and Save draft's.
extern const save_dialog document_dialog;
extern const save_dialog draft_dialog;

// `path` as the user reads it in a message, with an invisible break
// opportunity (U+200B) after each folder separator, underscore and dot, so
// that a long path wraps in a message box instead of being cut.
QString wrappable_path(const QString& path);

// Why a document or draft of `bytes` bytes is not written: past the bound
// of what the form and tavimor-cli read (size_bound.h), it could not be
// opened again.
QString too_large_to_open_again(std::size_t bytes);

// One write of the form: when nothing was written, the error naming the
// path and the reason in the user's language, with the writer's status
// (read_only for a read-only file there, which was kept); for a file written
// and in place whose folder could not be synced, a caveat saying so.
struct save_outcome : form_outcome {
    QString caveat;
};

// Writes what `produce` makes straight into the new file at `path`
// (atomic_write.h), as save_document() writes its bytes.
save_outcome write_document(const QString& path, const tavimor::file_producer& produce);

// Writes the bytes unchanged to `path`, replacing any file there, as the
// command-line tool writes (the core's atomic_write.h): the new file is
// written and synced in full before it takes the name, so a failed write
// (full disk, quota, I/O error) leaves a file already there byte for byte.
// A read-only file is not replaced, also for root; a replaced file keeps its
// permission bits; a link is followed. On failure the error reads
// "<path>: <reason>" and the status is the writer's (read_only for a file
// kept since it is read-only).
form_outcome save_document(const QString& path, std::string_view bytes);

// Asks where to save, in `dialog` starting from `suggested`; empty on Cancel.
// The dialog asks before replacing the name it returns; a suffix it adds may
// name another file that exists, and then the form asks "<name> already
// exists. Do you want to replace it?" itself (the dialog's replace_question):
// No opens the dialog again on that name.
QString ask_save_path(QWidget* window, const save_dialog& dialog, QString suggested);

// Writes `bytes` to `path` (save_document), and gives any caveat of the
// write to `caveat`. A read-only file there is kept,
// and the user is offered another name: Save as... opens `dialog` on the
// refused name, Cancel gives up. Any other failure is shown in an error box
// that begins with `failed` (untranslated, context "MainWindow"). Returns
// the path written, empty when nothing was written.
QString save_asking(QWidget* window, const save_dialog& dialog, QString path, std::string_view bytes,
                    const char* failed, QString* caveat = nullptr);

// The longest file name, in bytes, that the file system of `folder` takes.
int max_file_name_bytes(const QString& folder);

// The file name a save dialog suggests: `uid` followed by `suffix`, the uid
// shortened by whole characters so that the name takes at most `max_bytes`
// bytes (and UTF-16 units) on disk.
QString suggested_file_name(const QString& uid, int max_bytes,
                            std::string_view suffix = tavimor::document_suffix);

// The instrument UID of the record followed by `suffix`, shortened to what
// the file system of `folder` takes: a name the save dialog can always use.
QString suggested_name_in(const QString& folder, const tavimor::InstrumentRecord& record, std::string_view suffix);
