// SPDX-License-Identifier: MIT
// Generate and save: the Generate button's work. Takes the form's facts from
// its model (the checks and the confirmations), fills the template with
// their record through the core and writes the document where the user asks.
#include "instrument_GUI/generate_and_save.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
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

#include "instrument_GUI/form_access.h"
#include "instrument_GUI/file_watch.h"
#include "instrument_GUI/form_state.h"
#include "instrument_GUI/message_boxes.h"
#include "instrument_GUI/recent_files.h"
#include "instrument_GUI/status_details.h"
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
// values differently from the form, and each such value, as Open's findings
// name them. The values are named in the bar while they fit there, else
// counted; its tooltip and a click on it list them all.
struct not_kept_texts {
    const char* named;  // %1: the values
    const char* one;    // a single value, too long for the bar
    const char* many;   // %1: how many
};
constexpr not_kept_texts not_kept_modified = {
    QT_TRANSLATE_NOOP("MainWindow", "Written differently; the form stays modified: %1"),
    QT_TRANSLATE_NOOP("MainWindow", "Written differently; the form stays modified: one value; click here to see it"),
    QT_TRANSLATE_NOOP("MainWindow", "Written differently; the form stays modified: %1 values; click here to list them"),
};
// The same when the form's input was already saved (a draft holds it as typed).
constexpr not_kept_texts not_kept_saved = {
    QT_TRANSLATE_NOOP("MainWindow", "Written differently: %1"),
    QT_TRANSLATE_NOOP("MainWindow", "Written differently: one value; click here to see it"),
    QT_TRANSLATE_NOOP("MainWindow", "Written differently: %1 values; click here to list them"),
};
constexpr const char* changed_value_text = QT_TRANSLATE_NOOP("MainWindow", "%1 (%2): \"%3\" is written \"%4\"");
constexpr const char* not_read_back_text =
    QT_TRANSLATE_NOOP("MainWindow", "The document could not be read back, so the form stays modified: %1");

// Shows in the status bar what the document, as written, holds differently
// from the form's record; false, showing nothing, when it holds every value
// as the form has it.
bool show_not_kept(QStatusBar* bar, const form_state& model, const tavimor::InstrumentRecord& record,
                   const std::string& document) {
    const tavimor::document_read_result read = tavimor::read_instrument_document(document);
    if (!read) {
        if (bar != nullptr) bar->showMessage(tr_mw(not_read_back_text).arg(QString::fromStdString(read.description())));
        return true;
    }
    const std::vector<tavimor::changed_value> changed = tavimor::values_not_kept(record, read.record);
    if (changed.empty()) return false;
    if (bar == nullptr) return true;
    QStringList named;
    for (const tavimor::changed_value& value : changed) {
        named << tr_mw(changed_value_text)
                     .arg(model.binding().field_title(value.value), model.binding().tab_name(value.value),
                          QString::fromStdString(record.*value.value), QString::fromStdString(value.written));
    }
    const not_kept_texts& texts = model.file().modified ? not_kept_modified : not_kept_saved;
    const QString summary = changed.size() == 1 ? tr_mw(texts.one) : tr_mw(texts.many).arg(changed.size());
    show_status_details(bar, tr_mw(texts.named).arg(named.join(QStringLiteral("; "))), summary, named);
    return true;
}

// Why the core made no document, as the user reads it.
QString fill_failure_reason(tavimor::result_status status) {
    if (status == tavimor::result_status::out_of_memory)
        return QCoreApplication::translate("MainWindow", "Out of memory.");
    return QCoreApplication::translate("MainWindow", "Internal error.");
}


} // namespace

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
    const QString suggested = suggested_name_in(QDir::currentPath(), facts->form.record, tavimor::document_suffix);

    const QString chosen = ask_save_path(window, document_dialog, suggested);
    if (chosen.isEmpty()) return;
    QString caveat;
    const QString path = save_asking(window, document_dialog, chosen, *document,
                                     QT_TRANSLATE_NOOP("MainWindow", "The XML could not be saved!"), &caveat);
    if (path.isEmpty()) return;
    // The form's own write, should it replace the file the form shows.
    note_own_file(model, path, own_access::written);
    // The form's input is saved only when the document holds all of it:
    // Open would give back what the form has now.
    auto* main = qobject_cast<QMainWindow*>(window);
    if (!show_not_kept(main != nullptr ? main->statusBar() : nullptr, model, facts->form.record, *document))
        model.mark_saved(QFileInfo(path).absoluteFilePath());
    note_recent_file(path);
    show_info(window, QCoreApplication::translate("MainWindow", "The XML was saved!") + QLatin1Char('\n') +
                          wrappable_path(path) + (caveat.isEmpty() ? QString() : QLatin1Char('\n') + caveat));
}
