// SPDX-License-Identifier: MIT
// Generate and save: the Generate button's work. Takes the form's facts from
// its model (the checks and the confirmations), fills the template with
// their record through the core and writes the document where the user asks.
#include "instrument_GUI/generate_and_save.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include "instrument_GUI/form_access.h"
#include "instrument_GUI/file_watch.h"
#include "instrument_GUI/form_state.h"
#include "instrument_GUI/message_boxes.h"
#include "instrument_GUI/recent_files.h"
#include "instrument_core/atomic_write.h"
#include "instrument_core/file_names.h"
#include "instrument_core/filler.h"
#include "instrument_core/kept_values.h"
#include "instrument_core/reader.h"
#include "instrument_core/record.h"
#include "instrument_core/size_bound.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"

namespace {

// What the status bar says after Generate wrote a document that holds some
// values differently from the form, and each such value, as Open's findings name them.
constexpr const char* not_kept_text =
    QT_TRANSLATE_NOOP("MainWindow", "Written differently; the form stays modified: %1");
// The same when the form's input was already saved (a draft holds it as typed).
constexpr const char* not_kept_saved_text = QT_TRANSLATE_NOOP("MainWindow", "Written differently: %1");
constexpr const char* changed_value_text = QT_TRANSLATE_NOOP("MainWindow", "%1 (%2): \"%3\" is written \"%4\"");
constexpr const char* more_changed_text = QT_TRANSLATE_NOOP("MainWindow", "and %1 more");
constexpr const char* not_read_back_text =
    QT_TRANSLATE_NOOP("MainWindow", "The document could not be read back, so the form stays modified: %1");
// The status bar names this many values; the rest are counted.
constexpr std::size_t changed_values_named = 3;

// What the document, as written, holds differently from the form's record,
// for the status bar; empty when it holds every value as the form has it.
QString not_kept_message(const form_state& model, const tavimor::InstrumentRecord& record,
                         const std::string& document) {
    const tavimor::document_read_result read = tavimor::read_instrument_document(document);
    if (!read) return tr_mw(not_read_back_text).arg(QString::fromStdString(read.description()));
    const std::vector<tavimor::changed_value> changed = tavimor::values_not_kept(record, read.record);
    if (changed.empty()) return {};
    QStringList named;
    for (std::size_t i = 0; i < changed.size() && i < changed_values_named; ++i) {
        const tavimor::record_value value = changed[i].value;
        named << tr_mw(changed_value_text)
                     .arg(model.binding().field_title(value), model.binding().tab_name(value),
                          QString::fromStdString(record.*value), QString::fromStdString(changed[i].written));
    }
    if (changed.size() > changed_values_named)
        named << tr_mw(more_changed_text).arg(changed.size() - changed_values_named);
    const char* text = model.file().modified ? not_kept_text : not_kept_saved_text;
    return tr_mw(text).arg(named.join(QStringLiteral("; ")));
}

// Why the core made no document, as the user reads it.
QString fill_failure_reason(tavimor::fill_status status) {
    if (status == tavimor::fill_status::out_of_memory)
        return QCoreApplication::translate("MainWindow", "Out of memory.");
    return QCoreApplication::translate("MainWindow", "Internal error.");
}


} // namespace

QString ask_save_path(QWidget* parent, const QString& caption, QString suggested, const QString& filter,
                      const char* suffix) {
    for (;;) {
        const QString chosen = QFileDialog::getSaveFileName(parent, caption, suggested, filter);
        if (chosen.isEmpty()) return {};
        const QString path = with_suffix(chosen, suffix);
        if (path == chosen || !QFileInfo::exists(path)) return path;
        const QString question =
            QCoreApplication::translate("MainWindow", "%1 already exists.\nDo you want to replace it?")
                .arg(QDir::toNativeSeparators(path));
        if (ask(parent, form_question_kind::replace_document, question, QMessageBox::No) == QMessageBox::Yes)
            return path;
        suggested = path;
    }
}

QString wrappable_path(const QString& path) {
    QString shown = QDir::toNativeSeparators(path);
    static const QString after = QStringLiteral("/\\_.");
    for (int i = shown.size() - 1; i >= 0; --i)
        if (after.contains(shown[i])) shown.insert(i + 1, QChar(0x200B));
    return shown;
}

QString too_large_to_open_again(std::size_t bytes) {
    return QCoreApplication::translate(
               "MainWindow",
               "the file would be %1 bytes, larger than %2 MiB, the most the form and tavimor-cli open again")
        .arg(qulonglong(bytes))
        .arg(tavimor::max_file_size >> 20);
}

QString save_document(const QString& path, std::string_view bytes) {
    return save_document(path, [bytes](tavimor::file_sink& sink) { return sink.write_at(0, bytes); });
}

QString save_document(const QString& path, const tavimor::file_producer& produce) {
    // A link is followed to the file it names, which is replaced; the link stays.
    QString target = QFileInfo(path).absoluteFilePath();
    for (int depth = 0; depth < 40 && QFileInfo(target).isSymLink(); ++depth)
        target = QFileInfo(target).symLinkTarget();
    const QFileInfo written(target);
#ifdef Q_OS_WIN
    const auto native = [](const QString& text) { return QDir::toNativeSeparators(text).toStdString(); };
    const auto shown = [](const std::string& text) { return QString::fromStdString(text); };
#else
    const auto native = [](const QString& text) { return QFile::encodeName(text).toStdString(); };
    const auto shown = [](const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); };
#endif
    // Replacing is what the user chose; a read-only file is still refused.
    const tavimor::write_result result = tavimor::write_file_atomically(native(target), produce, true);
    if (result.ok()) return {};
    // The writer names the file or its folder; the message names the path
    // the user chose, then the reason.
    std::string_view reason = result.error;
    for (const std::string& named : {native(target), native(written.absolutePath())}) {
        if (reason.substr(0, named.size() + 2) == named + ": ") {
            reason.remove_prefix(named.size() + 2);
            break;
        }
    }
    return QDir::toNativeSeparators(path) + QLatin1String(": ") + shown(std::string(reason));
}

int max_file_name_bytes(const QString& folder) {
#ifdef Q_OS_UNIX
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    if (limit > 0) return int(std::min<long>(limit, default_name_max));
#else
    Q_UNUSED(folder);
#endif
    return default_name_max;
}

QString suggested_file_name(const QString& uid, int max_bytes, const char* suffix_text) {
    const std::string name = tavimor::shortened_file_name(uid.toStdString(), static_cast<std::size_t>(std::max(max_bytes, 0)),
                                                          suffix_text);
    return QString::fromStdString(name);
}

QString suggested_name_in(const QString& folder, const tavimor::InstrumentRecord& record, const char* suffix) {
    // The name every file system takes (file_names.h); the document keeps the UID as it is.
    const std::string uid = tavimor::instrument_uid(record.name, record.technique, record.lab_current_acronym);
    return suggested_file_name(QString::fromStdString(tavimor::file_name_safe(uid)), max_file_name_bytes(folder),
                               suffix);
}

QString with_suffix(const QString& path, const char* suffix) {
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const auto letter_or_digit = [](QChar c) { return c.isLetterOrNumber(); };
    const bool has_suffix =
        dot > 0 && dot + 1 < name.size() && std::all_of(name.begin() + dot + 1, name.end(), letter_or_digit);
    if (name.isEmpty() || has_suffix) return path;
    // "notes." becomes "notes.xml", not "notes..xml".
    return (name.endsWith(QLatin1Char('.')) ? path.chopped(1) : path) + QLatin1String(suffix);
}

QString with_document_suffix(const QString& path) { return with_suffix(path, document_suffix); }

std::shared_ptr<const form_facts> passed_generate_checks(QWidget* window, form_state& model) {
    model.flush();
    // The facts stay as they are while the questions wait for answers.
    std::shared_ptr<const form_facts> facts = model.facts();
    if (!facts->stops.empty()) {
        const form_check_result& check = facts->stops.front();
        model.show_field(check.field);
        show_error(window, check.description());
        return nullptr;
    }
    for (const form_question& question : facts->questions) {
        const auto answer = ask(window, form_question_kind::before_generate, question.description(),
                                // Enter writes no year that nobody chose.
                                question.publication != 0 ? QMessageBox::No : QMessageBox::Yes);
        if (answer == QMessageBox::No) {
            model.show_field(question.field);
            return nullptr;
        }
    }
    return facts;
}

std::optional<std::string> generated_document(QWidget* window, const form_facts& facts) {
    // Filled again from the same record, so memory that runs out now is told now.
    tavimor::fill_result filled = tavimor::xml_parse_and_fill_checked(tavimor::instrument_template, facts.form.record);
    if (!filled) {
        show_error(window, QCoreApplication::translate("MainWindow", "The XML could not be generated!") +
                               QLatin1Char('\n') + fill_failure_reason(filled.status));
        return std::nullopt;
    }
    // A document the form and tavimor-cli would refuse to open is not offered for saving.
    if (!tavimor::fits_read_bound(filled.document.size())) {
        show_error(window, QCoreApplication::translate("MainWindow", "The XML could not be generated!") +
                               QLatin1Char('\n') + too_large_to_open_again(filled.document.size()));
        return std::nullopt;
    }
    return std::move(filled.document);
}

void generate_and_save(QWidget* window, form_state& model) {
    const std::shared_ptr<const form_facts> facts = passed_generate_checks(window, model);
    if (!facts) return;
    const std::optional<std::string> document = generated_document(window, *facts);
    if (!document) return;
    // The dialog opens in the working folder; a longer name would be refused there without a word.
    const QString suggested = suggested_name_in(QDir::currentPath(), facts->form.record, document_suffix);

    const QString path =
        ask_save_path(window, QCoreApplication::translate("MainWindow", "Save File"), suggested,
                      QCoreApplication::translate("MainWindow", "Text Files (*.xml)"), document_suffix);
    if (path.isEmpty()) return;

    if (const QString reason = save_document(path, *document); !reason.isEmpty()) {
        show_error(window, QCoreApplication::translate("MainWindow", "The XML could not be saved!") +
                               QLatin1Char('\n') + reason);
        return;
    }
    // The form's own write, should it replace the file the form shows.
    note_own_file(model, path);
    // The form's input is saved only when the document holds all of it:
    // Open would give back what the form has now.
    const QString not_kept = not_kept_message(model, facts->form.record, *document);
    if (not_kept.isEmpty()) {
        model.mark_saved();
    } else if (auto* main = qobject_cast<QMainWindow*>(window)) {
        main->statusBar()->showMessage(not_kept);
    }
    note_recent_file(path);
    show_info(window, QCoreApplication::translate("MainWindow", "The XML was saved!") + QLatin1Char('\n') +
                          wrappable_path(path));
}
