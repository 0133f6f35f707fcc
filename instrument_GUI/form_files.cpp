// Files in the form: reading documents and drafts, writing drafts, and the
// window's File menu, unsaved-changes question, close event and drops.
#include "instrument_GUI/form_files.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "instrument_GUI/form_access.h"
#include "instrument_GUI/generate_and_save.h"
#include "instrument_GUI/main_window.h"
#include "instrument_core/reader.h"
#include "instrument_core/record_json.h"
#include "instrument_core/text_rules.h"
#include "ui_mw.h"

namespace {

// One entry of the File menu. Each key is set explicitly: the platform's
// standard Save As key is empty on some desktops.
struct file_action {
    const char* text;
    const char* tip;
    // The entry's key, and a second one or 0.
    int keys[2];
    bool (TavimorMainW::*run)();
    bool separated_above = false;
};

constexpr file_action file_actions[] = {
    {QT_TRANSLATE_NOOP("MainWindow", "&New"), QT_TRANSLATE_NOOP("MainWindow", "Start again from an empty form"),
     {Qt::CTRL | Qt::Key_N}, &TavimorMainW::new_form},
    {QT_TRANSLATE_NOOP("MainWindow", "&Open..."),
     QT_TRANSLATE_NOOP("MainWindow", "Open an instrument document (.xml) or a draft (.json)"), {Qt::CTRL | Qt::Key_O},
     &TavimorMainW::open_file},
    {QT_TRANSLATE_NOOP("MainWindow", "&Save draft"),
     QT_TRANSLATE_NOOP("MainWindow", "Save the form as it is, complete or not, to finish it later"),
     {Qt::CTRL | Qt::Key_S}, &TavimorMainW::save_draft, true},
    {QT_TRANSLATE_NOOP("MainWindow", "Save draft &as..."),
     QT_TRANSLATE_NOOP("MainWindow", "Save the form as a draft under a new name"), {Qt::CTRL | Qt::SHIFT | Qt::Key_S},
     &TavimorMainW::save_draft_as},
    {QT_TRANSLATE_NOOP("MainWindow", "&Generate..."),
     QT_TRANSLATE_NOOP("MainWindow", "Check the form and save it as an XML file, as the button below does"),
     {Qt::CTRL | Qt::Key_G, Qt::CTRL | Qt::Key_Return}, &TavimorMainW::generate, true},
    {QT_TRANSLATE_NOOP("MainWindow", "&Quit"), QT_TRANSLATE_NOOP("MainWindow", "Close the window"),
     {Qt::CTRL | Qt::Key_Q}, &QWidget::close, true},
};

// The unsaved-changes question for each leaving, in the order of `leaving`:
// without and with the name of the file the form shows.
constexpr const char* discard_questions[][2] = {
    {QT_TRANSLATE_NOOP("MainWindow", "Save changes as a draft before starting a new form?"),
     QT_TRANSLATE_NOOP("MainWindow", "Save the changes to %1 as a draft before starting a new form?")},
    {QT_TRANSLATE_NOOP("MainWindow", "Save changes as a draft before opening %1?"),
     QT_TRANSLATE_NOOP("MainWindow", "Save the changes to %1 as a draft before opening %2?")},
    {QT_TRANSLATE_NOOP("MainWindow", "Save changes as a draft before closing?"),
     QT_TRANSLATE_NOOP("MainWindow", "Save the changes to %1 as a draft before closing?")},
};

// The findings box lists this many lines; Show Details lists them all.
constexpr int findings_shown = 12;

QString shown_path(const QString& path) { return QDir::toNativeSeparators(path); }

// What a file is: its suffix says, else the first character after a
// byte-order mark and white space ('<' a document, '{' a draft).
std::optional<form_file_kind> kind_of(const QString& path, std::string_view bytes) {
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

// The whole file, or the reason it cannot be read. Reads at most one byte
// more than the reader takes, so a huge or endless file costs no more.
std::optional<QByteArray> read_limited(const QString& path, QString& reason) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return std::nullopt;
    }
    const auto limit = static_cast<qint64>(tavimor::max_document_size);
    QByteArray bytes;
    if (file.isSequential() || file.size() <= limit) {
        while (bytes.size() <= limit) {
            const QByteArray chunk = file.read(std::min(limit + 1 - bytes.size(), qint64(1) << 20));
            if (chunk.isEmpty()) break;
            bytes += chunk;
        }
        if (file.error() != QFileDevice::NoError) {
            reason = file.errorString();
            return std::nullopt;
        }
        if (bytes.size() <= limit) return bytes;
    }
    reason = QCoreApplication::translate("MainWindow", "the file is larger than %1 MiB, the most a document may be")
                 .arg(tavimor::max_document_size >> 20);
    return std::nullopt;
}

// Lists what the form could not take from the file `name`, in a box that
// does not block. Owned by the window until closed, like the other boxes;
// plain text, whatever the file holds.
void show_findings(QWidget* window, const QString& name, const QStringList& findings) {
    auto* box = new QMessageBox(window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QCoreApplication::translate("MainWindow", "Warning"));
    box->setTextFormat(Qt::PlainText);
    box->setText(QCoreApplication::translate("MainWindow", "%1 was opened, but the form cannot hold all of it:").arg(name));
    QStringList lines;
    for (const QString& finding : findings.mid(0, findings_shown)) lines << QStringLiteral("\u2022 ") + finding;
    if (findings.size() > findings_shown) {
        lines << QCoreApplication::translate("MainWindow", "... and %1 more (Show Details...)")
                     .arg(findings.size() - findings_shown);
        box->setDetailedText(findings.join(QLatin1Char('\n')));
    }
    lines << QString() << QCoreApplication::translate("MainWindow", "Generate writes what the form shows.");
    box->setInformativeText(lines.join(QLatin1Char('\n')));
    box->show();
}

} // namespace

form_file_result read_form_file(const QString& path) {
    // Nothing of a file that could not be read reaches the caller.
    const auto failed = [&path](const QString& reason) {
        form_file_result failure;
        failure.error = shown_path(path) + QLatin1String(": ") + reason;
        return failure;
    };
    QString reason;
    const std::optional<QByteArray> bytes = read_limited(path, reason);
    if (!bytes) return failed(reason);
    const std::string_view text(bytes->constData(), std::size_t(bytes->size()));
    const std::optional<form_file_kind> kind = kind_of(path, text);
    if (!kind) {
        return failed(text.find_first_not_of(" \t\r\n") == std::string_view::npos
                          ? QCoreApplication::translate("MainWindow", "the file is empty")
                          : QCoreApplication::translate("MainWindow",
                                                        "neither an instrument document (XML) nor a draft (JSON)"));
    }

    form_file_result result;
    result.kind = *kind;
    if (result.kind == form_file_kind::draft) {
        // Keys the form does not know are listed, as unknown elements of a document are.
        tavimor::record_parse_result draft = tavimor::parse_record_json(text, false, tavimor::unknown_keys::collect);
        if (!draft && draft.line > 0) {
            return failed(QCoreApplication::translate("MainWindow", "not a valid draft: line %1, column %2")
                              .arg(draft.line)
                              .arg(draft.column));
        }
        if (!draft) return failed(QString::fromStdString(draft.error));
        result.record = std::move(draft.record);
        for (const std::string& key : draft.unknown_keys) {
            result.findings << QCoreApplication::translate("MainWindow", "%1: no field of the form holds it; left out")
                                   .arg(QString::fromStdString(key));
        }
        return result;
    }
    tavimor::document_read_result document = tavimor::read_instrument_document(text);
    if (!document) return failed(QString::fromStdString(document.description()));
    result.record = std::move(document.record);
    for (const std::string& finding : document.findings) result.findings << QString::fromStdString(finding);
    return result;
}

QString save_draft_file(const QString& path, const tavimor::InstrumentRecord& record) {
    return save_document(path, tavimor::record_to_json(record));
}

QString with_draft_suffix(const QString& path) {
    return path.endsWith(QLatin1String(draft_suffix), Qt::CaseInsensitive) ? path : path + QLatin1String(draft_suffix);
}

QString form_file_state::status_text() const {
    QStringList parts;
    if (!shown_path.isEmpty()) parts << QFileInfo(shown_path).fileName();
    if (modified) parts << QCoreApplication::translate("MainWindow", "modified");
    return parts.join(QStringLiteral(" \u2014 "));
}

void TavimorMainW::build_files() {
    QMenu* menu = menuBar()->addMenu(QCoreApplication::translate("MainWindow", "&File"));
    for (const file_action& entry : file_actions) {
        if (entry.separated_above) menu->addSeparator();
        QAction* action = menu->addAction(tr_mw(entry.text));
        QList<QKeySequence> keys;
        for (const int key : entry.keys)
            if (key != 0) keys << QKeySequence(key);
        action->setShortcuts(keys);
        action->setStatusTip(tr_mw(entry.tip));
        connect(action, &QAction::triggered, this, entry.run);
    }

    file_status = new QLabel(this);
    file_status->setObjectName(QStringLiteral("file_status"));
    statusBar()->addPermanentWidget(file_status);
    connect(this, &TavimorMainW::form_edited, this, [this] {
        if (files.modified) return;
        form_file_state state = files;
        state.modified = true;
        set_file_state(state);
    });

    // A field that takes dropped text would insert a dropped file's path;
    // the window takes files from them first.
    setAcceptDrops(true);
    for (QWidget* child : centralWidget()->findChildren<QWidget*>())
        if (child->acceptDrops()) child->installEventFilter(this);
    set_file_state({});
}

void TavimorMainW::set_file_state(form_file_state state) {
    files = std::move(state);
    file_status->setText(files.status_text());
    file_status->setToolTip(shown_path(files.shown_path));
}

void TavimorMainW::note_saved() {
    form_file_state state = files;
    state.modified = false;
    set_file_state(state);
}

bool TavimorMainW::confirm_discard(leaving why, const QString& opened) {
    if (!files.modified) return true;
    const std::size_t action = std::size_t(why);
    const bool named = !files.shown_path.isEmpty();
    QString text = tr_mw(discard_questions[action][named ? 1 : 0]);
    // One arg() call for both names, so that a "%1" in a file name stays as it is.
    const QString shown = QFileInfo(files.shown_path).fileName();
    const QString opening = QFileInfo(opened).fileName();
    if (named && why == leaving::opening) {
        text = text.arg(shown, opening);
    } else if (named || why == leaving::opening) {
        text = text.arg(named ? shown : opening);
    }
    const auto answer = QMessageBox::question(this, QCoreApplication::translate("MainWindow", "Message"), text,
                                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                              QMessageBox::Save);
    switch (answer) {
    case QMessageBox::Save: return save_draft();
    case QMessageBox::Discard: return true;
    default: return false;
    }
}

bool TavimorMainW::new_form() {
    if (!confirm_discard(leaving::new_form)) return false;
    show_record({});
    ui->tabWidget->setCurrentIndex(0);
    set_file_state({});
    return true;
}

bool TavimorMainW::open_file() {
    // The file is chosen first, so that the question can name it.
    const QString path = QFileDialog::getOpenFileName(
        this, QCoreApplication::translate("MainWindow", "Open File"), QFileInfo(files.shown_path).path(),
        QCoreApplication::translate("MainWindow", "Instrument documents and drafts (*.xml *.json);;All files (*)"));
    return !path.isEmpty() && confirm_discard(leaving::opening, path) && open_path(path);
}

bool TavimorMainW::open_path(const QString& path) {
    const form_file_result file = read_form_file(path);
    if (!file) {
        dialog_critical(QCoreApplication::translate("MainWindow", "The file could not be opened!") +
                        QLatin1Char('\n') + file.description());
        return false;
    }
    QStringList findings = file.findings;
    for (const show_finding& finding : show_record(file.record)) findings << finding.description;
    ui->tabWidget->setCurrentIndex(0);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // A draft holding keys the form dropped is not the target of Save draft,
    // which would write it again without them.
    const bool own_draft = file.kind == form_file_kind::draft && file.findings.isEmpty();
    set_file_state({absolute, own_draft ? absolute : QString(), false});
    if (!findings.isEmpty()) show_findings(this, QFileInfo(path).fileName(), findings);
    return true;
}

bool TavimorMainW::save_draft() { return files.draft_path.isEmpty() ? save_draft_as() : write_draft(files.draft_path); }

bool TavimorMainW::save_draft_as() {
    QString suggested = files.draft_path;
    if (suggested.isEmpty()) {
        // Beside the file shown, else in the working folder, where the dialog opens.
        const QDir folder = files.shown_path.isEmpty() ? QDir::current() : QFileInfo(files.shown_path).dir();
        suggested = folder.filePath(suggested_name_in(folder.path(), snapshot().record, draft_suffix));
    }
    const QString chosen = QFileDialog::getSaveFileName(this, QCoreApplication::translate("MainWindow", "Save Draft"),
                                                        suggested,
                                                        QCoreApplication::translate("MainWindow", "Drafts (*.json)"));
    if (chosen.isEmpty()) return false;
    // The dialog asked about replacing the name it returned, not the one with the suffix added.
    const QString path = with_draft_suffix(chosen);
    if (path != chosen && QFileInfo::exists(path)) {
        const auto answer = QMessageBox::question(
            this, QCoreApplication::translate("MainWindow", "Save Draft"),
            QCoreApplication::translate("MainWindow", "%1 already exists.\nDo you want to replace it?")
                .arg(QFileInfo(path).fileName()),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) return false;
    }
    return write_draft(path);
}

bool TavimorMainW::write_draft(const QString& path) {
    if (const QString reason = save_draft_file(path, snapshot().typed); !reason.isEmpty()) {
        dialog_critical(QCoreApplication::translate("MainWindow", "The draft could not be saved!") +
                        QLatin1Char('\n') + reason);
        return false;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    set_file_state({absolute, absolute, false});
    statusBar()->showMessage(QCoreApplication::translate("MainWindow", "Draft saved: %1").arg(shown_path(absolute)),
                             5000);
    return true;
}

void TavimorMainW::closeEvent(QCloseEvent* event) {
    if (confirm_discard(leaving::closing)) {
        event->accept();
    } else {
        event->ignore();
    }
}

bool TavimorMainW::take_drop(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->hasUrls() ? event->mimeData()->urls() : QList<QUrl>();
    if (urls.size() != 1 || !urls.first().isLocalFile()) return false;
    event->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        // Opened once the drop has ended, so the question and any box do not
        // hold the program the file came from.
        QTimer::singleShot(0, this, [this, path = urls.first().toLocalFile()] {
            if (confirm_discard(leaving::opening, path)) open_path(path);
        });
    }
    return true;
}

void TavimorMainW::dragEnterEvent(QDragEnterEvent* event) { take_drop(event); }

void TavimorMainW::dropEvent(QDropEvent* event) { take_drop(event); }

bool TavimorMainW::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (take_drop(static_cast<QDropEvent*>(event))) return true;
        break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}
