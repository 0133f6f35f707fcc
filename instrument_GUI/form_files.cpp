// SPDX-License-Identifier: MIT
// Files in the form: reading documents and drafts, writing drafts, and the
// File menu's work on the form's model.
#include "instrument_GUI/form_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "instrument_GUI/file_watch.h"
#include "instrument_GUI/form_checks.h"
#include "instrument_GUI/form_access.h"
#include "instrument_GUI/generate_and_save.h"
#include "instrument_GUI/message_boxes.h"
#include "instrument_GUI/regular_files.h"
#include "instrument_core/reader.h"
#include "instrument_core/record_json.h"
#include "instrument_core/size_bound.h"
#include "instrument_core/text_rules.h"
#include "instrument_core/xlsx_reader.h"
#include "instrument_core/xlsx_template.h"

namespace {

// The unsaved-changes question for each leaving, in the order of `leaving`:
// when Save asks for a new draft's name (a new form, an opened document),
// and when it writes the form's draft, named.
constexpr const char* discard_questions[][2] = {
    {QT_TRANSLATE_NOOP("MainWindow", "Save changes as a new draft before starting a new form?"),
     QT_TRANSLATE_NOOP("MainWindow", "Save the changes to %1 as a draft before starting a new form?")},
    {QT_TRANSLATE_NOOP("MainWindow", "Save changes as a new draft before opening %1?"),
     QT_TRANSLATE_NOOP("MainWindow", "Save the changes to %1 as a draft before opening %2?")},
    {QT_TRANSLATE_NOOP("MainWindow", "Save changes as a new draft before closing?"),
     QT_TRANSLATE_NOOP("MainWindow", "Save the changes to %1 as a draft before closing?")},
};

// The findings box lists this many lines; Show Details lists up to
// findings_detailed and counts the rest, so that a document with millions of
// findings does not hold the form in text layout.
constexpr int findings_shown = 12;
constexpr int findings_detailed = 1000;

QString shown_path(const QString& path) { return QDir::toNativeSeparators(path); }

// What a file is: its suffix says, else the first character after a
// byte-order mark and white space ('<' a document, '{' a draft).
std::optional<form_file_kind> kind_of(const QString& path, std::string_view bytes) {
    if (tavimor::is_xlsx_input(path.toStdString()) || tavimor::looks_like_workbook(bytes))
        return form_file_kind::workbook;
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0) return form_file_kind::document;
    if (suffix.compare(QLatin1String("json"), Qt::CaseInsensitive) == 0) return form_file_kind::draft;
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (bytes.substr(0, bom.size()) == bom) bytes.remove_prefix(bom.size());
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return std::nullopt;
    if (bytes[first] == '<') return form_file_kind::document;
    if (bytes[first] == '{') return form_file_kind::draft;
    return std::nullopt;
}

// A file's bytes, or why they cannot be read.
struct file_bytes : form_outcome {
    QByteArray bytes;
};

// The whole file, or the reason it cannot be read. Only a regular file is
// read (regular_files.h), and at most one byte more than the reader takes,
// so a huge file costs no more.
file_bytes read_limited(const QString& path) {
    file_bytes read;
    QFile file;
    if (form_outcome opened = open_regular_file(file, path); !opened) {
        static_cast<form_outcome&>(read) = std::move(opened);
        return read;
    }
    const auto limit = static_cast<qint64>(tavimor::max_document_size);
    if (file.isSequential() || file.size() <= limit) {
        while (read.bytes.size() <= limit) {
            const QByteArray chunk = file.read(std::min(limit + 1 - read.bytes.size(), qint64(1) << 20));
            if (chunk.isEmpty()) break;
            read.bytes += chunk;
        }
        if (file.error() != QFileDevice::NoError) {
            read.fail(tavimor::result_status::failed, file.errorString());
            return read;
        }
        if (read.bytes.size() <= limit) return read;
    }
    read.bytes.clear();
    read.fail(tavimor::result_status::too_large,
              QCoreApplication::translate("MainWindow", "the file is larger than %1 MiB, the most a document may be")
                  .arg(tavimor::max_document_size >> 20));
    return read;
}

// Says that a file could not be opened, and why: "<path>: <reason>".
void show_cannot_open(QWidget* window, const QString& description) {
    show_error(window, QCoreApplication::translate("MainWindow", "The file could not be opened!") +
                           QLatin1Char('\n') + description);
}

// Lists what the form could not take from the file `name`, in a box that
// does not block. Owned by the window until closed, like the other boxes;
// plain text, whatever the file holds. `not_kept` more were counted by the
// reader but not kept; they count among those not listed.
void show_findings(QWidget* window, const QString& name, const QStringList& findings, std::size_t not_kept) {
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QCoreApplication::translate("MainWindow", "Warning"));
    box->setTextFormat(Qt::PlainText);
    box->setText(QCoreApplication::translate("MainWindow", "%1 was opened, but the form cannot hold all of it:").arg(name));
    QStringList lines;
    for (const QString& finding : findings.mid(0, findings_shown)) lines << QStringLiteral("\u2022 ") + finding;
    const qulonglong not_listed = qulonglong(std::max(0, findings.size() - findings_shown)) + not_kept;
    if (not_listed > 0) {
        lines << QCoreApplication::translate("MainWindow", "... and %1 more (Show Details...)").arg(not_listed);
        QStringList detailed = findings.mid(0, findings_detailed);
        // Those past the first thousand and those the reader only counted.
        const qulonglong not_detailed = qulonglong(std::max(0, findings.size() - findings_detailed)) + not_kept;
        if (not_detailed > 0) {
            // One arg() call for both, so that a "%1" in the file name stays as it is.
            detailed << QCoreApplication::translate("MainWindow", "... and %1 more: tavimor-cli read %2 lists them all")
                            .arg(QString::number(not_detailed), name);
        }
        box->setDetailedText(detailed.join(QLatin1Char('\n')));
    }
    lines << QString() << QCoreApplication::translate("MainWindow", "Generate writes what the form shows.");
    box->setInformativeText(lines.join(QLatin1Char('\n')));
    box->show();
}

// Whether a draft of `bytes` may be written, or why not: "<path>: <reason>".
form_outcome draft_refusal(const QString& path, const std::string& bytes) {
    // A draft the form and tavimor-cli would refuse to open is not written.
    if (!tavimor::fits_read_bound(bytes.size()))
        return form_failure(tavimor::result_status::too_large,
                            shown_path(path) + QLatin1String(": ") + too_large_to_open_again(bytes.size()));
    return {};
}

// True for a name ending in ".xlsx", in any case: Save draft writes a workbook.
bool is_workbook_name(const QString& path) {
    return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
}

// The bytes of a draft of `typed` at `path`: a one-row workbook for a name
// ending in ".xlsx", else JSON. Fails with why none is written, "<path>: <reason>".
form_outcome draft_bytes(const QString& path, const tavimor::InstrumentRecord& typed, std::string& bytes) {
    if (is_workbook_name(path)) {
        tavimor::InstrumentRecord record = typed;
        for (const tavimor::record_value year : untouched_years(typed)) (record.*year).clear();
        // A row without a value is no record: such a workbook could not be opened again.
        const auto has_value = [&record](const tavimor::record_field& field) { return !(record.*field.member).empty(); };
        if (std::none_of(tavimor::record_fields.begin(), tavimor::record_fields.end(), has_value))
            return form_failure(tavimor::result_status::invalid,
                                shown_path(path) + QLatin1String(": ") +
                                    QCoreApplication::translate("MainWindow",
                                                                "the form is empty, and a workbook holds no empty record"));
        tavimor::xlsx_write_result workbook = tavimor::xlsx_inventory({record});
        if (!workbook)
            return form_failure(workbook.status,
                                shown_path(path) + QLatin1String(": ") + QString::fromStdString(workbook.error));
        bytes = std::move(workbook.bytes);
    } else {
        bytes = draft_json(typed);
    }
    return draft_refusal(path, bytes);
}

// Writes the form as a draft at `path` (or, should that file be read-only,
// under another name the user gives) and makes it the form's draft.
bool write_draft(QMainWindow* window, form_state& model, const QString& chosen) {
    model.flush();
    constexpr const char* failed = QT_TRANSLATE_NOOP("MainWindow", "The draft could not be saved!");
    const bool workbook = is_workbook_name(chosen);
    std::string bytes;
    if (const form_outcome made = draft_bytes(chosen, model.facts()->form.typed, bytes); !made) {
        show_error(window, tr_mw(failed) + QLatin1Char('\n') + made.description());
        return false;
    }
    QString caveat;
    const QString path = save_asking(window, draft_dialog, chosen, bytes, failed, &caveat);
    if (path.isEmpty()) return false;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The form's own write, told before the file state names the file.
    note_own_file(model, absolute, own_access::written);
    // A workbook is no draft that Save draft writes again: it asks for a name.
    model.set_file({absolute, workbook ? QString() : absolute, false});
    window->statusBar()->showMessage(
        QCoreApplication::translate("MainWindow", "Draft saved: %1").arg(shown_path(absolute)), 5000);
    if (!caveat.isEmpty()) show_info(window, caveat);
    return true;
}

} // namespace

form_file_result read_form_file(const QString& path) {
    // Nothing of a file that could not be read reaches the caller.
    // The status, and the place for a draft or document, come from the read
    // that failed; the text names the file.
    const auto failed = [&path](const QString& reason, tavimor::result_status status = tavimor::result_status::invalid,
                                std::size_t line = 0, std::size_t column = 0) {
        form_file_result failure;
        failure.fail(status, shown_path(path) + QLatin1String(": ") + reason);
        failure.line = line;
        failure.column = column;
        return failure;
    };
    const file_bytes read = read_limited(path);
    if (!read) return failed(read.description(), read.status);
    const std::string_view text(read.bytes.constData(), std::size_t(read.bytes.size()));
    const std::optional<form_file_kind> kind = kind_of(path, text);
    if (!kind) {
        return failed(text.find_first_not_of(" \t\r\n") == std::string_view::npos
                          ? QCoreApplication::translate("MainWindow", "the file is empty")
                          : QCoreApplication::translate("MainWindow",
                                                        "neither an instrument document (XML) nor a draft (JSON)"));
    }

    form_file_result result;
    result.kind = *kind;
    if (result.kind == form_file_kind::workbook) {
        tavimor::xlsx_read_result workbook = tavimor::read_xlsx_records(text);
        if (!workbook) return failed(QString::fromStdString(workbook.error), workbook.status);
        for (tavimor::xlsx_row& row : workbook.rows) {
            // A row the reader refuses refuses the workbook, as tavimor-cli
            // would not generate from it either.
            if (!row.parsed) {
                return failed(QStringLiteral("%1!%2: %3")
                                  .arg(QString::fromStdString(workbook.sheet), QString::number(row.row),
                                       QString::fromStdString(row.parsed.error)),
                              row.parsed.status, row.parsed.line, row.parsed.column);
            }
            for (const std::string& warning : row.warnings)
                result.findings << QString::fromStdString(workbook.sheet) + QLatin1Char('!') +
                                       QString::number(row.row) + QLatin1String(": ") +
                                       QString::fromStdString(warning);
            result.rows.push_back({row.row, std::move(row.parsed.record)});
        }
        if (result.rows.empty())
            return failed(QCoreApplication::translate("MainWindow", "the workbook holds no record row"));
        if (result.rows.size() == 1) {
            result.record = std::move(result.rows.front().record);
            result.rows.clear();
        }
        return result;
    }
    if (result.kind == form_file_kind::draft) {
        // Keys the form does not know are listed, as unknown elements of a document are.
        tavimor::record_draft_result draft = tavimor::parse_record_draft(text);
        if (!draft && draft.line > 0) {
            return failed(QCoreApplication::translate("MainWindow", "not a valid draft: line %1, column %2")
                              .arg(draft.line)
                              .arg(draft.column),
                          draft.status, draft.line, draft.column);
        }
        if (!draft) return failed(QString::fromStdString(draft.error), draft.status);
        if (!tavimor::holds_a_record(draft)) {
            const std::size_t unknown = draft.unknown_keys.size() + draft.unknown_keys_not_kept;
            if (draft.record_keys == 0)
                return failed(QCoreApplication::translate("MainWindow",
                                                          "JSON, but no draft: none of its keys is a value of the form"));
            return failed(QCoreApplication::translate("MainWindow",
                                                      "JSON, but no draft: %1 of its %2 keys are no value of the form")
                              .arg(unknown)
                              .arg(unknown + draft.record_keys));
        }
        // Tavimor's bytes for the record: the form's draft, or tavimor-cli's
        // record (which keeps a year the form would save as the empty text).
        // Both hold every key, so any other draft is told without writing it
        // again (a 30 MiB draft takes 145 ms more to compare).
        result.written_by_tavimor = draft.record_keys == tavimor::record_fields.size() &&
                                    draft.unknown_keys.empty() && draft.unknown_keys_not_kept == 0 &&
                                    (draft_json(draft.record) == text ||
                                     tavimor::record_to_json(draft.record) == text);
        result.record = std::move(draft.record);
        for (const std::string& key : draft.unknown_keys) {
            result.findings << unknown_key_finding(QString::fromStdString(key));
        }
        result.findings_not_kept = draft.unknown_keys_not_kept;
        return result;
    }
    tavimor::document_read_result document = tavimor::read_instrument_document(text);
    if (!document)
        return failed(QString::fromStdString(document.description()), document.status, document.line, document.column);
    result.record = std::move(document.record);
    for (const std::string& finding : document.findings) result.findings << QString::fromStdString(finding);
    result.findings_not_kept = document.findings_not_kept();
    return result;
}

QString unknown_key_finding(const QString& key) {
    return QCoreApplication::translate("MainWindow", "%1: no field of the form holds it; left out").arg(key);
}

void show_file_findings(QWidget* window, const QString& name, const QStringList& findings, std::size_t not_kept) {
    show_findings(window, name, findings, not_kept);
}

std::vector<tavimor::record_value> untouched_years(const tavimor::InstrumentRecord& typed) {
    std::vector<tavimor::record_value> years;
    for (const tavimor::value_pair& publication : tavimor::publication_pairs)
        if ((typed.*publication.first).empty() && typed.*publication.second == std::to_string(year_box_start))
            years.push_back(publication.second);
    return years;
}

std::string draft_json(const tavimor::InstrumentRecord& typed) {
    return tavimor::record_to_json(typed, untouched_years(typed));
}

form_outcome save_draft_file(const QString& path, const tavimor::InstrumentRecord& record) {
    std::string bytes;
    if (form_outcome made = draft_bytes(path, record, bytes); !made) return made;
    return save_document(path, bytes);
}

bool confirm_discard(QMainWindow* window, form_state& model, leaving why, const QString& opened) {
    if (!model.file().modified) return true;
    // Named only when Save writes to it: an opened document, or a draft the
    // form cannot hold whole, is never written over, so naming it would mislead.
    const QString shown = QFileInfo(model.file().draft_path).fileName();
    const QString opening = QFileInfo(opened).fileName();
    const bool named = !shown.isEmpty();
    QString text = tr_mw(discard_questions[std::size_t(why)][named ? 1 : 0]);
    // One arg() call for both names, so that a "%1" in a file name stays as it is.
    if (named && why == leaving::opening) {
        text = text.arg(shown, opening);
    } else if (named || why == leaving::opening) {
        text = text.arg(named ? shown : opening);
    }
    const auto answer = ask(window, form_question_kind::unsaved_changes, text, QMessageBox::Save);
    switch (answer) {
    case QMessageBox::Save: return save_draft(window, model);
    case QMessageBox::Discard: return true;
    default: return false;
    }
}

bool new_form(QMainWindow* window, form_state& model) {
    if (!confirm_discard(window, model, leaving::new_form)) return false;
    model.load({}, {});
    return true;
}

bool open_file(QMainWindow* window, form_state& model) {
    // The file is chosen first, so that the question can name it.
    const QString path = QFileDialog::getOpenFileName(
        window, QCoreApplication::translate("MainWindow", "Open File"), QFileInfo(model.file().shown_path).path(),
        QCoreApplication::translate("MainWindow", "Instrument documents, drafts and workbooks (*.xml *.json *.xlsx);;All files (*)"));
    return !path.isEmpty() && open_path_asking(window, model, path);
}

bool open_path_asking(QMainWindow* window, form_state& model, const QString& path) {
    // Nothing to ask about before a file that cannot be opened anyway.
    if (const form_outcome regular = regular_file_refusal(path); !regular) {
        show_cannot_open(window, shown_path(path) + QLatin1String(": ") + regular.description());
        return false;
    }
    return confirm_discard(window, model, leaving::opening, path) && open_path(window, model, path);
}

bool open_path(QMainWindow* window, form_state& model, const QString& path) {
    form_file_result file = read_form_file(path);
    if (!file) {
        show_cannot_open(window, file.description());
        return false;
    }
    if (!file.rows.empty()) {
        // Several records: the user picks one row; Cancel keeps the form.
        QStringList items;
        for (const workbook_row& row : file.rows)
            items << QCoreApplication::translate("MainWindow", "Row %1: %2")
                         .arg(QString::number(row.row), QString::fromStdString(row.record.name));
        bool chosen = false;
        const QString item = QInputDialog::getItem(
            window, QCoreApplication::translate("MainWindow", "Choose a Row"),
            QCoreApplication::translate("MainWindow", "%1 holds %2 records. Which one should the form show?")
                .arg(QFileInfo(path).fileName(), QString::number(file.rows.size())),
            items, 0, false, &chosen);
        if (!chosen) return false;
        file.record = std::move(file.rows[std::size_t(items.indexOf(item))].record);
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The form's own read, told before the file state names the file.
    note_own_file(model, absolute, own_access::read);
    QStringList findings = file.findings;
    for (const show_finding& finding : model.load(file.record, {absolute, QString(), false}))
        findings << finding.description;
    // Only a draft the form holds whole is the target of Save draft: one with
    // keys the form dropped or values its fields cannot show would be written
    // again without them, so Save draft asks for a new name instead.
    if (file.kind == form_file_kind::draft && findings.isEmpty() && file.findings_not_kept == 0)
        model.set_file({absolute, absolute, false, !file.written_by_tavimor});
    if (!findings.isEmpty()) show_findings(window, QFileInfo(path).fileName(), findings, file.findings_not_kept);
    return true;
}

bool save_draft(QMainWindow* window, form_state& model) {
    const QString draft = model.file().draft_path;
    if (draft.isEmpty()) return save_draft_as(window, model);
    // A draft that no Tavimor wrote, or that another program changed since,
    // is replaced only when the user says so: one question, the first that applies.
    const replace_answer answer =
        model.file().draft_from_elsewhere
            ? ask_replace_or_save_as(
                  window, form_question_kind::not_written_here,
                  QCoreApplication::translate("MainWindow", "%1 was not written by Tavimor; replace it with a draft?")
                      .arg(QFileInfo(draft).fileName()))
            : ask_if_changed_elsewhere(window, model, draft);
    switch (answer) {
    case replace_answer::replace: return write_draft(window, model, draft);
    case replace_answer::save_as: return save_draft_as(window, model);
    case replace_answer::cancel: break;
    }
    return false;
}

bool save_draft_as(QMainWindow* window, form_state& model) {
    model.flush();
    const form_file_state& files = model.file();
    QString suggested = files.draft_path;
    if (suggested.isEmpty()) {
        // Beside the file shown, else in the working folder, where the dialog opens.
        const QDir folder = files.shown_path.isEmpty() ? QDir::current() : QFileInfo(files.shown_path).dir();
        const tavimor::InstrumentRecord& record = model.facts()->form.record;
        suggested = folder.filePath(suggested_name_in(folder.path(), record, tavimor::draft_suffix));
        // Never the file opened, which the form declined to write over: "-2" and on are added.
        for (int n = 2; !files.shown_path.isEmpty() && QFileInfo(suggested) == QFileInfo(files.shown_path); ++n) {
            const std::string suffix = "-" + std::to_string(n) + std::string(tavimor::draft_suffix);
            suggested = folder.filePath(suggested_name_in(folder.path(), record, suffix));
        }
    }
    const QString path = ask_save_path(window, draft_dialog, suggested);
    return !path.isEmpty() && write_draft(window, model, path);
}
