// Generate and save: the Generate button's slot. Reads the form, runs the
// checks and the confirmations (form_checks.h), fills the template through
// the core and writes the document where the user asks.
#include "instrument_GUI/generate_and_save.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>

#include <string>

#include "instrument_GUI/form_checks.h"
#include "instrument_GUI/main_window.h"
#include "instrument_core/filler.h"
#include "instrument_core/record.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"

QString save_document(const QString& path, const std::string& bytes) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) &&
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()) &&
        file.commit())
        return {};
    const QString shown_path = QDir::toNativeSeparators(path);
    const QString reason = file.errorString();
    return reason.contains(shown_path) ? reason : shown_path + QLatin1String(": ") + reason;
}

void TavimorMainW::fill_xml_function() {
    const form_snapshot form = snapshot();
    if (const form_check_result check = check_form(form); !check) {
        show_field(check.field);
        dialog_critical(check.description());
        return;
    }
    for (const form_question& question : questions_for(form)) {
        const auto answer = QMessageBox::question(this, QCoreApplication::translate("MainWindow", "Message"),
                                                  question.description(), QMessageBox::Yes | QMessageBox::No,
                                                  QMessageBox::Yes);
        if (answer == QMessageBox::No) {
            show_field(question.field);
            return;
        }
    }

    const tavimor::InstrumentRecord& record = form.record;
    const std::string document = tavimor::xml_parse_and_fill(tavimor::instrument_template, record);
    const QString suggested = QString::fromStdString(
        tavimor::instrument_uid(record.name, record.technique, record.lab_current_acronym));

    const QString path = QFileDialog::getSaveFileName(this, QCoreApplication::translate("MainWindow", "Save File"),
                                                      suggested,
                                                      QCoreApplication::translate("MainWindow", "Text Files (*.xml)"));
    if (path.isEmpty()) return;

    if (const QString reason = save_document(path, document); !reason.isEmpty()) {
        dialog_critical(QCoreApplication::translate("MainWindow", "The XML could not be saved!") + QLatin1Char('\n') +
                        reason);
        return;
    }
    note_saved();
    dialog_ok(QCoreApplication::translate("MainWindow", "The XML was saved!"));
}
