// Files in the form: opening instrument documents and drafts, saving drafts,
// and knowing whether the form holds input that no file has yet.
//
// read_form_file() reads a file without touching the form: an instrument
// document through the core's reader, a draft (a record as JSON, the format
// tavimor-cli takes) through the core's JSON reading. The window shows the
// record only when the file could be read, so a malformed or foreign file
// leaves the form as it was. save_draft_file() writes the form's record as a
// draft, atomically. form_file_state is what the status bar shows and what the
// unsaved-changes question asks about. The window's File menu, its close event
// and its drop handling are TavimorMainW members defined in form_files.cpp.
#pragma once

#include <QString>
#include <QStringList>

#include "instrument_core/record.h"

// What a file holds.
enum class form_file_kind {
    document,  // an instrument document, XML
    draft,     // a record as JSON
};

// A file read for the form: its record and the reader's findings, or why it could not be read.
struct form_file_result {
    form_file_kind kind = form_file_kind::document;
    tavimor::InstrumentRecord record;
    // What the document holds that a record cannot carry, one line each.
    QStringList findings;
    // "<path>: <reason>", with the line and column where the reader names them; empty when read.
    QString error;

    explicit operator bool() const { return error.isEmpty(); }
    // The error for the user.
    QString description() const { return error; }
};

// Reads an instrument document or a draft. A name ending in ".xml" or ".json"
// says which it is; otherwise the first character does ('<' or '{').
form_file_result read_form_file(const QString& path);

// Writes the record as a draft at `path`, atomically. Returns the empty text
// on success, else the system's reason with the path.
QString save_draft_file(const QString& path, const tavimor::InstrumentRecord& record);

// Suffix of the draft files the form writes.
inline constexpr const char* draft_suffix = ".json";

// `path` with draft_suffix added unless it already ends in it (in any case).
QString with_draft_suffix(const QString& path);

// Where the form stands with files.
struct form_file_state {
    // The file last opened or saved as a draft, absolute; empty for a new form.
    QString shown_path;
    // Where Save draft writes without asking; empty until the form has a draft.
    QString draft_path;
    // The user changed the form since the last New, Open, draft save or saved document.
    bool modified = false;

    // For the status bar: the file's name and "modified", as they apply.
    QString status_text() const;
};
