// Generate and save: the Generate button's slot. Reads the form, runs the
// checks and the confirmations, fills the template through the core and
// writes the document where the user asks.
#include "instrument_GUI/generate_and_save.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QSaveFile>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>

#include <array>
#include <string>

#include "instrument_GUI/choice_lists.h"
#include "instrument_GUI/form_access.h"
#include "instrument_GUI/line_edit_clickable.h"
#include "instrument_GUI/main_window.h"
#include "instrument_core/filler.h"
#include "instrument_core/record.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"
#include "ui_mw.h"

namespace {

// Tab indices of the pages that hold the checked and questioned fields.
enum form_tab { description_tab = 0, location_tab = 1, technical_tab = 2, analyzers_tab = 3,
                detectors_tab = 4, docs_tab = 5, links_tab = 7 };

// How a check decides that its field fails.
enum class check_rule {
    empty_stripped,   // the field's text is empty once stripped
    empty,            // the field's text is empty
    list_unset,       // the list shows its placeholder, or "Other..." with an empty Other field
    needs_partner,    // the partner is filled and the field is empty
    pair_incomplete,  // exactly one of field and partner is empty; the empty one is blamed
};

// One check of the form: rule, fields, the text shown and the page of the field.
// For the mandatory rules the text is the field's label, followed by mandatory_phrase.
struct form_check {
    check_rule rule;
    const char* field;
    const char* partner;
    const char* text;
    int tab;
};

constexpr const char* mandatory_phrase = QT_TRANSLATE_NOOP("MainWindow", " is mandatory! Please, fill this field.");
constexpr const char* previous_lab_message = QT_TRANSLATE_NOOP(
    "MainWindow",
    "The previous laboratory acronym is mandatory if its comment is filled in!\n"
    "Please, fill in the acronym of the laboratory or empty its comment.");
constexpr const char* documentation_message = QT_TRANSLATE_NOOP(
    "MainWindow", "Documentation name and filename are mandatory together!\nPlease, fill in or empty both fields.");
constexpr const char* link_message = QT_TRANSLATE_NOOP(
    "MainWindow", "Link name and URL are mandatory together!\nPlease, fill in or empty both fields.");

// The checks in the order they run; the first failure is the one reported.
constexpr form_check form_checks[] = {
    {check_rule::empty_stripped, "name", nullptr, QT_TRANSLATE_NOOP("MainWindow", "Instrument name"), description_tab},
    {check_rule::list_unset, "instrument_type", nullptr, QT_TRANSLATE_NOOP("MainWindow", "Instrument type"),
     description_tab},
    {check_rule::list_unset, "technique", nullptr, QT_TRANSLATE_NOOP("MainWindow", "Instrument technique"),
     description_tab},
    {check_rule::empty, "technique_name", nullptr, QT_TRANSLATE_NOOP("MainWindow", "Technique name"), description_tab},
    {check_rule::empty, "lab_current_acronym", nullptr, QT_TRANSLATE_NOOP("MainWindow", "Current laboratory acronym"),
     location_tab},
    {check_rule::needs_partner, "lab_previous_1_acronym", "lab_previous_1_comment", previous_lab_message, location_tab},
    {check_rule::needs_partner, "lab_previous_2_acronym", "lab_previous_2_comment", previous_lab_message, location_tab},
    {check_rule::pair_incomplete, "documentation_name_1", "documentation_file_1", documentation_message, docs_tab},
    {check_rule::pair_incomplete, "documentation_name_2", "documentation_file_2", documentation_message, docs_tab},
    {check_rule::pair_incomplete, "documentation_name_3", "documentation_file_3", documentation_message, docs_tab},
    {check_rule::pair_incomplete, "link_name_1", "link_url_1", link_message, links_tab},
    {check_rule::pair_incomplete, "link_name_2", "link_url_2", link_message, links_tab},
    {check_rule::pair_incomplete, "link_name_3", "link_url_3", link_message, links_tab},
};

// How a confirmation decides that it is asked.
enum class question_rule {
    lists_unset,  // every listed list shows its placeholder
    power_empty,  // the technique needs a source power and the field is empty
};

// One confirmation: rule, fields (the first is focused on No), text and page.
struct form_question {
    question_rule rule;
    std::array<const char*, 4> fields;
    const char* text;
    int tab;
};

// The confirmations in the order they are asked.
constexpr form_question form_questions[] = {
    {question_rule::lists_unset, {"microscopy_imaging"},
     QT_TRANSLATE_NOOP("MainWindow", "Are you sure to leave microscopy imaging empty?"), technical_tab},
    {question_rule::lists_unset, {"source"}, QT_TRANSLATE_NOOP("MainWindow", "Are you sure to leave source empty?"),
     technical_tab},
    {question_rule::lists_unset, {"source_wavelength"},
     QT_TRANSLATE_NOOP("MainWindow", "Are you sure to leave source wavelength empty?"), technical_tab},
    {question_rule::power_empty, {"source_power"},
     QT_TRANSLATE_NOOP("MainWindow", "Are you sure to leave source power empty?"), technical_tab},
    {question_rule::lists_unset, {"spectral_analyzer_1", "spectral_analyzer_2", "spectral_analyzer_3",
                                  "spectral_analyzer_4"},
     QT_TRANSLATE_NOOP("MainWindow", "Are you sure to leave no information about spectral analyzers?"),
     analyzers_tab},
    {question_rule::lists_unset, {"detector_1", "detector_2", "detector_3"},
     QT_TRANSLATE_NOOP("MainWindow", "Are you sure to leave no information about detectors?"), detectors_tab},
};

// The only record values that are stripped before they reach the record.
constexpr const char* stripped_values[] = {"name", "lab_current_acronym", "lab_previous_1_acronym",
                                           "lab_previous_2_acronym"};

// Read access to the form's fields (and Other fields) by object name, below
// the central widget, so boxes kept from earlier presses are not searched.
class form_reader {
public:
    explicit form_reader(QWidget* root) : root(root) {}

    QWidget* widget(const char* name) const { return form_child<QWidget>(root, name); }

    // Text of a line edit, plain text of a text edit, decimal value of a spin
    // box, entry shown by a list.
    QString text(const char* name) const {
        const QWidget* field = widget(name);
        if (auto* line = qobject_cast<const QLineEdit*>(field)) return line->text();
        if (auto* edit = qobject_cast<const QTextEdit*>(field)) return edit->toPlainText();
        if (auto* spin = qobject_cast<const QSpinBox*>(field)) return QString::number(spin->value());
        if (auto* list = qobject_cast<const QComboBox*>(field)) return list->currentText();
        return {};
    }

    int index(const char* name) const { return list(name)->currentIndex(); }

    // True when the list shows "Other..." while its Other field is empty.
    bool other_chosen_but_empty(const char* name) const {
        const QLineEdit* other = other_field(name);
        return other != nullptr && index(name) == other_index(name) && other->text().isEmpty();
    }

    // The list's value: empty at the placeholder, the Other field's text
    // (unstripped) at "Other...", else the entry shown. The placeholder of
    // the type and technique lists never gets here: their checks refuse it.
    QString list_value(const char* name) const {
        const int at = index(name);
        if (at == 0) return {};
        if (const QLineEdit* other = other_field(name); other != nullptr && at == other_index(name))
            return other->text();
        return list(name)->currentText();
    }

private:
    QComboBox* list(const char* name) const { return form_child<QComboBox>(root, name); }

    static int other_index(const char* name) {
        for (const form_field& entry : form_fields)
            if (qstrcmp(entry.name, name) == 0 && entry.list != nullptr) return entry.list->other_index;
        return -1;
    }

    const QLineEdit* other_field(const char* name) const {
        if (other_index(name) < 0) return nullptr;
        return root->findChild<QLineEditClickable*>(QLatin1String(name) + QLatin1String(other_suffix));
    }

    QWidget* root;
};

// The field that fails the check, or nullptr when the check passes.
const char* failing_field(const form_check& check, const form_reader& form) {
    switch (check.rule) {
    case check_rule::empty_stripped:
        return form.text(check.field).trimmed().isEmpty() ? check.field : nullptr;
    case check_rule::empty:
        return form.text(check.field).isEmpty() ? check.field : nullptr;
    case check_rule::list_unset:
        return form.index(check.field) == 0 || form.other_chosen_but_empty(check.field) ? check.field : nullptr;
    case check_rule::needs_partner:
        return !form.text(check.partner).isEmpty() && form.text(check.field).isEmpty() ? check.field : nullptr;
    case check_rule::pair_incomplete: {
        const bool field_empty = form.text(check.field).isEmpty();
        if (field_empty == form.text(check.partner).isEmpty()) return nullptr;
        return field_empty ? check.field : check.partner;
    }
    }
    return nullptr;
}

QString check_message(const form_check& check) {
    switch (check.rule) {
    case check_rule::needs_partner:
    case check_rule::pair_incomplete:
        return tr_mw(check.text);
    default:
        return tr_mw(check.text) + tr_mw(mandatory_phrase);
    }
}

bool question_applies(const form_question& question, const form_reader& form) {
    if (question.rule == question_rule::power_empty) {
        // The same techniques that make the source power recommended.
        const QString technique = form.text("technique");
        for (const int needing : source_power_recommended_techniques)
            if (technique == tr_mw(technique_entries.entries[needing])) return form.text(question.fields[0]).isEmpty();
        return false;
    }
    for (const char* list : question.fields)
        if (list != nullptr && form.index(list) != 0) return false;
    return true;
}

// The record of the form's values: lists turned into values, four values stripped.
tavimor::InstrumentRecord read_record(const form_reader& form) {
    tavimor::InstrumentRecord record;
    for (const form_field& entry : form_fields) {
        const tavimor::record_field* target = tavimor::find_record_field(entry.name);
        if (target == nullptr) qFatal("The form field %s is no record value", entry.name);
        QString value = entry.kind == field_kind::combo_box ? form.list_value(entry.name) : form.text(entry.name);
        for (const char* stripped : stripped_values)
            if (qstrcmp(stripped, entry.name) == 0) value = value.trimmed();
        record.*(target->member) = value.toStdString();
    }
    return record;
}

// Why the core made no document, as the user reads it.
QString fill_failure_reason(tavimor::fill_status status) {
    if (status == tavimor::fill_status::out_of_memory)
        return QCoreApplication::translate("MainWindow", "Out of memory.");
    return QCoreApplication::translate("MainWindow", "Internal error.");
}

}  // namespace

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
    const form_reader form(ui->centralwidget);
    auto show_field = [&](int tab, const char* field) {
        ui->tabWidget->setCurrentIndex(tab);
        form.widget(field)->setFocus();
    };

    for (const form_check& check : form_checks) {
        if (const char* field = failing_field(check, form)) {
            show_field(check.tab, field);
            dialog_critical(check_message(check));
            return;
        }
    }

    for (const form_question& question : form_questions) {
        if (!question_applies(question, form)) continue;
        const auto answer =
            QMessageBox::question(this, QCoreApplication::translate("MainWindow", "Message"), tr_mw(question.text),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer == QMessageBox::No) {
            show_field(question.tab, question.fields[0]);
            return;
        }
    }

    const tavimor::InstrumentRecord record = read_record(form);
    const tavimor::fill_result filled = tavimor::xml_parse_and_fill_checked(tavimor::instrument_template, record);
    if (!filled) {
        dialog_critical(QCoreApplication::translate("MainWindow", "The XML could not be generated!") +
                        QLatin1Char('\n') + fill_failure_reason(filled.status));
        return;
    }
    const QString suggested = QString::fromStdString(
        tavimor::instrument_uid(record.name, record.technique, record.lab_current_acronym));

    const QString path = QFileDialog::getSaveFileName(this, QCoreApplication::translate("MainWindow", "Save File"),
                                                      suggested,
                                                      QCoreApplication::translate("MainWindow", "Text Files (*.xml)"));
    if (path.isEmpty()) return;

    if (const QString reason = save_document(path, filled.document); !reason.isEmpty()) {
        dialog_critical(QCoreApplication::translate("MainWindow", "The XML could not be saved!") + QLatin1Char('\n') +
                        reason);
        return;
    }
    dialog_ok(QCoreApplication::translate("MainWindow", "The XML was saved!"));
}
