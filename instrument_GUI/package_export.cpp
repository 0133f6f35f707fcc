// SPDX-License-Identifier: MIT
// Choosing the documentations' files and exporting the import package: the
// package's checks and zip come from the core (import_package.h); this file
// asks, shows and writes.
#include "instrument_GUI/package_export.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QStringList>
#include <QStyle>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "instrument_GUI/form_access.h"
#include "instrument_GUI/form_state.h"
#include "instrument_GUI/generate_and_save.h"
#include "instrument_GUI/message_boxes.h"
#include "instrument_core/record.h"
#include "instrument_core/shown_text.h"

namespace {

using tavimor::package_problem;
using tavimor::package_problem_kind;

constexpr const char* pdf_filter = QT_TRANSLATE_NOOP("MainWindow", "PDF files (*.pdf)");

// A path as the core takes it (UTF-8 on Windows, the file system's bytes elsewhere).
std::string core_path(const QString& path) {
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path).toStdString();
#else
    return QFile::encodeName(path).toStdString();
#endif
}

QLineEdit* file_field(const form_state& model, std::size_t index) {
    return model.binding().field(tavimor::documentation_pairs[index].second).line;
}

// The folder of the draft or document the form shows; empty for a new form.
QString beside_folder(const form_state& model) {
    const QString& shown = model.file().shown_path;
    return shown.isEmpty() ? QString() : QFileInfo(shown).absolutePath();
}

// Where a file dialog for documentation `index` opens: where its file was
// chosen, else beside the draft or document, else the working folder.
QString start_folder(const form_state& model, std::size_t index) {
    if (const QString& chosen = model.chosen_files()[index]; !chosen.isEmpty()) return QFileInfo(chosen).absolutePath();
    const QString beside = beside_folder(model);
    return beside.isEmpty() ? QDir::currentPath() : beside;
}

tavimor::package_sources sources_of(const form_state& model) {
    tavimor::package_sources sources;
    for (std::size_t i = 0; i < sources.chosen.size(); ++i) sources.chosen[i] = core_path(model.chosen_files()[i]);
    const QString beside = beside_folder(model);
    if (!beside.isEmpty()) sources.beside_folder = core_path(beside);
    return sources;
}

// Asks where the file of a documentation not found lies; empty when cancelled.
QString ask_for_missing(QWidget* window, const form_state& model, const package_problem& problem) {
    const QString caption = QCoreApplication::translate("MainWindow", "Where is documentation %1's file %2?")
                                .arg(QString::number(problem.documentation),
                                     QString::fromStdString(tavimor::shown_text(problem.file)));
    const std::size_t index = problem.documentation - 1;
    const QString start = QDir(start_folder(model, index)).filePath(QString::fromStdString(problem.file));
    return QFileDialog::getOpenFileName(window, caption, start, tr_mw(pdf_filter));
}

// The plan of the package for the form's facts, every file not found asked
// for. Nothing when the user cancelled; `renamed` when a file given has
// another name than its field held, which the field now holds.
std::optional<tavimor::package_plan> plan_asking(QWidget* window, form_state& model, const form_facts& facts,
                                                 const std::string& document, bool& renamed) {
    const tavimor::InstrumentRecord& record = facts.form.record;
    const std::vector<std::string> warnings = tavimor::package_warnings(record);
    for (;;) {
        tavimor::package_plan plan = tavimor::plan_package(record, document, sources_of(model), warnings);
        bool asked = false;
        for (const package_problem& problem : plan.problems) {
            if (problem.kind != package_problem_kind::not_found) continue;
            const QString path = ask_for_missing(window, model, problem);
            if (path.isEmpty()) return std::nullopt;
            const std::size_t index = problem.documentation - 1;
            model.set_chosen_file(index, path);
            const QString name = QFileInfo(path).fileName();
            if (name != QString::fromStdString(problem.file)) {
                file_field(model, index)->setText(name);
                renamed = true;
            }
            asked = true;
        }
        if (!asked || renamed) return plan;
    }
}

// The box that lists what the package will hold, with each size and the
// warnings; true when the user chose to save it.
bool confirm_contents(QWidget* window, const tavimor::package_plan& plan) {
    const QLocale locale;
    const auto row = [&](const std::string& name, std::uint64_t bytes) {
        return QStringLiteral("<tr><td>%1</td><td align=\"right\">&nbsp;&nbsp;%2</td></tr>")
            .arg(QString::fromStdString(tavimor::shown_text(name)).toHtmlEscaped(),
                 locale.formattedDataSize(qint64(bytes)));
    };
    QString text = QStringLiteral("<p>") +
                   QCoreApplication::translate("MainWindow", "The import package will hold:").toHtmlEscaped() +
                   QStringLiteral("</p><table>");
    std::uint64_t total = plan.document.size();
    text += row(plan.document_name, plan.document.size());
    for (const tavimor::package_member& member : plan.members) {
        text += row(member.name, member.size);
        total += member.size;
    }
    text += QStringLiteral("<tr><td><b>%1</b></td><td align=\"right\"><b>%2</b></td></tr></table>")
                .arg(QCoreApplication::translate("MainWindow", "Total").toHtmlEscaped(),
                     locale.formattedDataSize(qint64(total)));
    QStringList warnings;
    for (const package_problem& problem : plan.problems)
        if (problem.warning()) warnings << QStringLiteral("<li>%1</li>").arg(problem_for_user(problem).toHtmlEscaped());
    if (!warnings.isEmpty())
        text += QStringLiteral("<p>") +
                QCoreApplication::translate("MainWindow", "The database may refuse these values:").toHtmlEscaped() +
                QStringLiteral("</p><ul>") + warnings.join(QString()) + QStringLiteral("</ul>");
    const std::unique_ptr<QMessageBox> box(
        make_question(window, form_question_kind::export_package, text, QMessageBox::Save));
    box->setObjectName(QStringLiteral("package_contents"));
    return box->exec() == QMessageBox::Save;
}

}  // namespace

void add_file_choosers(QWidget* window, form_state& model) {
    const QIcon icon = window->style()->standardIcon(QStyle::SP_DialogOpenButton);
    const QString key = QKeySequence(choose_file_key).toString(QKeySequence::NativeText);
    for (std::size_t i = 0; i < tavimor::documentation_pairs.size(); ++i) {
        QLineEdit* field = file_field(model, i);
        auto* choose = new QAction(icon, QCoreApplication::translate("MainWindow", "Choose file..."), field);
        choose->setObjectName(field->objectName() + QLatin1String("_choose"));
        choose->setToolTip(QCoreApplication::translate("MainWindow", "Choose the PDF file (%1)").arg(key));
        // The key works while the field has the keyboard, in any of the three.
        choose->setShortcut(QKeySequence(choose_file_key));
        choose->setShortcutContext(Qt::WidgetShortcut);
        field->addAction(choose, QLineEdit::TrailingPosition);
        QObject::connect(choose, &QAction::triggered, window,
                         [window, &model, i] { choose_documentation_file(window, model, i); });
    }
}

bool choose_documentation_file(QWidget* window, form_state& model, std::size_t index) {
    QLineEdit* field = file_field(model, index);
    const QString path = QFileDialog::getOpenFileName(
        window, QCoreApplication::translate("MainWindow", "Choose documentation %1's PDF file").arg(index + 1),
        start_folder(model, index), tr_mw(pdf_filter));
    field->setFocus(Qt::OtherFocusReason);
    if (path.isEmpty()) return false;
    model.set_chosen_file(index, path);
    field->setText(QFileInfo(path).fileName());
    return true;
}

QString problem_for_user(const package_problem& problem) {
    package_problem shown = problem;
    // The fault of a name is one of the core's texts, translated here.
    if (problem.kind == package_problem_kind::not_plain_name) shown.detail = tr_mw(problem.detail.c_str()).toStdString();
    return QString::fromStdString(shown.description(tr_mw(tavimor::problem_text(problem.kind)).toStdString()));
}

// The package's save dialog: a name typed without a suffix gets ".zip".
const save_dialog package_dialog = {
    QT_TRANSLATE_NOOP("MainWindow", "Export import package"), QT_TRANSLATE_NOOP("MainWindow", "Zip files (*.zip)"),
    [](const QString& path) { return with_suffix(path, tavimor::package_suffix); }, form_question_kind::replace_document};

void export_package(QWidget* window, form_state& model) {
    std::optional<tavimor::package_plan> plan;
    std::shared_ptr<const form_facts> facts;
    // Again from the checks when a file given for a documentation changed its
    // field: the document names the new file.
    for (bool renamed = true; renamed;) {
        renamed = false;
        facts = passed_generate_checks(window, model);
        if (!facts) return;
        std::optional<std::string> document = generated_document(window, *facts);
        if (!document) return;
        plan = plan_asking(window, model, *facts, *document, renamed);
        if (!plan) return;
    }
    if (!plan->ok()) {
        QStringList lines;
        for (const package_problem& problem : plan->problems)
            if (!problem.warning()) lines << problem_for_user(problem);
        const package_problem& first = *std::find_if(plan->problems.begin(), plan->problems.end(),
                                                     [](const package_problem& p) { return !p.warning(); });
        model.show_field(tavimor::documentation_pairs[first.documentation - 1].second);
        show_error(window, QCoreApplication::translate("MainWindow", "The import package could not be made!") +
                               QLatin1Char('\n') + lines.join(QLatin1Char('\n')));
        return;
    }
    if (!confirm_contents(window, *plan)) return;

    const QString folder = beside_folder(model).isEmpty() ? QDir::currentPath() : beside_folder(model);
    const QString suggested =
        QDir(folder).filePath(suggested_name_in(folder, facts->form.record, tavimor::package_suffix));
    const QString path = ask_save_path(window, package_dialog, suggested);
    if (path.isEmpty()) return;

    std::string zip_error;
    const save_outcome saved = write_document(path, tavimor::package_producer(*plan, zip_error));
    if (!saved) {
        // The zip's own failure, or the system's reason the writer gave.
        const QString why = zip_error.empty() ? saved.description()
                                              : QDir::toNativeSeparators(path) + QLatin1String(": ") +
                                                    QString::fromStdString(zip_error);
        show_error(window, QCoreApplication::translate("MainWindow", "The import package could not be saved!") +
                               QLatin1Char('\n') + why);
        return;
    }
    show_info(window, QCoreApplication::translate("MainWindow", "The import package was saved!") + QLatin1Char('\n') +
                          wrappable_path(path) + (saved.caveat.isEmpty() ? QString() : QLatin1Char('\n') + saved.caveat));
}
