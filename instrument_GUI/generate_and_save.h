// SPDX-License-Identifier: MIT
// Generate and save: the checks, the questions and the document come from the
// form's model (form_state.h); this file talks to the user and writes.
#pragma once

#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "instrument_core/atomic_write.h"
#include "instrument_core/record.h"

class QWidget;
class form_state;
struct form_facts;

// Generate: stops at the first failed check (showing its field and message),
// asks each question (No shows its field and stops), then asks where to save
// the document the model holds and writes it. The form counts as saved then
// only when the document, read back, holds every value as the form has it;
// otherwise it stays modified and the status bar names the values written
// differently (an author or acronym its identifier transliterates).
void generate_and_save(QWidget* window, form_state& model);

// Generate's checks and questions, as Generate runs them: the first failed
// check shows its field and message, a question answered No shows its field.
// The facts they passed, or nullptr when one stopped.
std::shared_ptr<const form_facts> passed_generate_checks(QWidget* window, form_state& model);

// The document Generate writes for the facts, or nothing after an error box
// said why none could be made.
std::optional<std::string> generated_document(QWidget* window, const form_facts& facts);

// Asks for the path to save to, starting from `suggested`. A suffix added to
// the chosen name may hit a file the dialog did not ask about: the user is
// asked before it is replaced, and No opens the dialog again.
QString ask_save_path(QWidget* parent, const QString& caption, QString suggested, const QString& filter,
                      const char* suffix);

// Suffix of the document files the form writes.
inline constexpr const char* document_suffix = ".xml";
// Longest file name assumed where the file system does not tell.
inline constexpr int default_name_max = 255;

// `path` as the user reads it in a message, with an invisible break
// opportunity (U+200B) after each folder separator, underscore and dot, so
// that a long path wraps in a message box instead of being cut.
QString wrappable_path(const QString& path);

// Why a document or draft of `bytes` bytes is not written: past the bound
// of what the form and tavimor-cli read (size_bound.h), it could not be
// opened again.
QString too_large_to_open_again(std::size_t bytes);

// Writes the bytes unchanged to `path`, replacing any file there, as the
// command-line tool writes (the core's atomic_write.h): the new file is
// written and synced in full before it takes the name, so a failed write
// (full disk, quota, I/O error) leaves a file already there byte for byte.
// A read-only file is not replaced, also for root; a replaced file keeps its
// permission bits; a link is followed. The form writes its drafts, documents
// and recovery drafts through this. Returns the empty text on success, else
// "<path>: <reason>".
QString save_document(const QString& path, std::string_view bytes);
// The same for bytes made straight into the new file (atomic_write.h).
QString save_document(const QString& path, const tavimor::file_producer& produce);

// The longest file name, in bytes, that the file system of `folder` takes.
int max_file_name_bytes(const QString& folder);

// The file name a save dialog suggests: `uid` followed by `suffix`, the uid
// shortened by whole characters so that the name takes at most `max_bytes`
// bytes (and UTF-16 units) on disk.
QString suggested_file_name(const QString& uid, int max_bytes, const char* suffix = document_suffix);

// The instrument UID of the record followed by `suffix`, shortened to what
// the file system of `folder` takes: a name the save dialog can always use.
QString suggested_name_in(const QString& folder, const tavimor::InstrumentRecord& record, const char* suffix);

// `path` with `suffix` added when its file name has no suffix of its own (a
// final dot followed by letters or digits only, as in "notes.txt"). Only the
// file name counts: a dot in a folder name is no suffix.
QString with_suffix(const QString& path, const char* suffix);

// with_suffix(path, document_suffix).
QString with_document_suffix(const QString& path);
