// SPDX-License-Identifier: MIT
// Files in the form: opening instrument documents and drafts, saving drafts,
// and knowing whether the form holds input that no file has yet.
//
// read_form_file() reads a file without touching the form: an instrument
// document through the core's reader, a draft (a record as JSON, the format
// tavimor-cli takes) through the core's JSON reading; only a regular file
// (regular_files.h), so that a pipe or a device never holds the form. The window shows the
// record only when the file could be read, so a malformed or foreign file
// leaves the form as it was. save_draft_file() writes the form's record as a
// draft, atomically. The File menu's entries and the unsaved-changes question
// are plain functions of the window (for dialogs) and the form's model
// (form_state.h), which holds the file state they change.
#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <string>
#include <vector>

#include "instrument_GUI/form_outcome.h"
#include "instrument_GUI/form_state.h"
#include "instrument_GUI/save_files.h"
#include "instrument_core/record.h"

class QMainWindow;
class QWidget;

// What a file holds.
enum class form_file_kind {
    document,  // an instrument document, XML
    draft,     // a record as JSON
    workbook,  // records as rows of a spreadsheet (.xlsx)
};

// One record row of a workbook: its row number on the sheet and its record.
struct workbook_row {
    std::size_t row = 0;
    tavimor::InstrumentRecord record;
};

// A file read for the form: its record and the reader's findings, or why it
// could not be read: "<path>: <reason>", the reason naming the line and
// column where the reader gives them (as do line and column).
struct form_file_result : form_outcome {
    form_file_kind kind = form_file_kind::document;
    tavimor::InstrumentRecord record;
    // What the document holds that a record cannot carry, one line each.
    QStringList findings;
    // How many more findings were counted without being kept (the
    // reader's past a hundred of a kind, a draft's unknown keys past a hundred).
    std::size_t findings_not_kept = 0;
    // A draft whose bytes are those Tavimor writes for its record: the
    // form's draft_json or tavimor-cli's record_to_json, unchanged since.
    bool written_by_tavimor = false;
    // A workbook of several record rows: each of them, for the user to
    // choose one; `record` is then empty.
    std::vector<workbook_row> rows;
};

// Reads an instrument document, a draft or a workbook. A name ending in
// ".xml", ".json" or ".xlsx" (any case) says which it is; otherwise the bytes
// do (a zip archive, '<' or '{'). A workbook is read by the core's reader,
// as tavimor-cli reads it: one record row gives the record, several give
// `rows`, none or a row the reader refuses give the error. JSON of
// another kind (the core's holds_a_record: no key of the record, or mostly
// keys it does not know) is refused like a malformed draft.
form_file_result read_form_file(const QString& path);

// The finding for a key of a draft that is no value of the record.
QString unknown_key_finding(const QString& key);

// Lists what the form could not take from `name` (a file's name, or what
// else the form was filled from), in a box that does not block; `not_kept`
// more were counted but not kept.
void show_file_findings(QWidget* window, const QString& name, const QStringList& findings, std::size_t not_kept);

// The years of `typed` (the form's values as its fields hold them) that only
// the year box put there: a publication without an author whose box still
// shows year_box_start. A draft holds them as the empty text, so that every
// command of tavimor-cli takes it as the form does; opened, the box shows
// year_box_start again.
std::vector<tavimor::record_value> untouched_years(const tavimor::InstrumentRecord& typed);

// `typed` as the JSON of a draft: record_to_json without the untouched years.
std::string draft_json(const tavimor::InstrumentRecord& typed);

// Writes the record (the form's typed values) as a draft at `path`,
// atomically. On failure the error is the system's reason with the path.
form_outcome save_draft_file(const QString& path, const tavimor::InstrumentRecord& record);

// The File menu's work. Each asks through dialogs parented to `window`,
// changes the form only through `model`, and returns true when it did its
// work. New and Open, like closing, first ask to save unsaved input as a draft.

// What the user is about to do when the form asks about unsaved changes.
enum class leaving { new_form, opening, closing };

// When the form is modified, asks whether to save it as a draft before `why`
// (opening the file `opened`), naming the draft Save would write; true when the
// caller may go on (saved or discarded), false on Cancel or a failed save.
bool confirm_discard(QMainWindow* window, form_state& model, leaving why, const QString& opened = QString());
// Empties the form, as at start.
bool new_form(QMainWindow* window, form_state& model);
// Asks for a document or draft and opens it.
bool open_file(QMainWindow* window, form_state& model);
// Opens the file as open_path() does, first asking whether to save unsaved
// input; a file that is missing or no regular file (regular_files.h) is
// refused before the question.
bool open_path_asking(QMainWindow* window, form_state& model, const QString& path);
// Opens an instrument document or a draft into the form, without asking
// first; a file that cannot be read leaves the form as it was. Shows any
// findings. True when the file was opened.
bool open_path(QMainWindow* window, form_state& model, const QString& path);
// Saves the form as a draft to its draft file, or asks where as Save draft as.
// A draft file changed by another program since, or not written by Tavimor at
// all (draft_from_elsewhere), is replaced only when the user says so
// (Replace / Save as... / Cancel). A read-only draft file offers another name.
bool save_draft(QMainWindow* window, form_state& model);
// Asks where to save the form as a draft and saves it there.
bool save_draft_as(QMainWindow* window, form_state& model);
