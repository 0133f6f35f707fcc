// SPDX-License-Identifier: MIT
#include "instrument_GUI/save_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <cstddef>
#include <string>

#include "instrument_GUI/form_access.h"
#include "instrument_GUI/message_boxes.h"
#include "instrument_core/atomic_write.h"
#include "instrument_core/size_bound.h"
#include "instrument_core/text_rules.h"

namespace {

// Writes a document or draft to the path the user picked and puts the writer's result into the
// user's language. save_asking() drives the sequence: write_bytes() hands the bytes to
// write_document(), which follows links, replaces the target atomically and fills a save_outcome;
// on a read-only target ask_save_path() supplies another path and the write runs again. A
// save_dialog carries the caption, filter, suffix rule and replace question, so the same loop
// serves documents and drafts. The last functions build a file name to suggest that fits the
// folder's length limit.
QString suffix_text(std::string_view suffix) { return QString::fromUtf8(suffix.data(), int(suffix.size())); }

// The writer's steps and the system's reasons in the user's language; the
// core gives them in English, for the command-line tool.
template <typename Key>
struct words_entry {
    Key key;
    const char* words;
};

// The table's words for the key, or null when it has none.
template <typename Key, std::size_t size>
const char* words_of(const words_entry<Key> (&table)[size], Key key) {
    for (const words_entry<Key>& entry : table)
        if (entry.key == key) return entry.words;
    return nullptr;
}

// QT_TRANSLATE_NOOP only marks the text for the translation files; the lookup happens in
// cause_words() through tr_mw(), so the words follow the language in use when the message is
// built.
constexpr words_entry<tavimor::write_step> step_words_table[] = {
    {tavimor::write_step::open_folder, QT_TRANSLATE_NOOP("MainWindow", "cannot open folder")},
    {tavimor::write_step::name, QT_TRANSLATE_NOOP("MainWindow", "not a valid file name")},
    {tavimor::write_step::folder_there, QT_TRANSLATE_NOOP("MainWindow", "is a folder")},
    {tavimor::write_step::exists, QT_TRANSLATE_NOOP("MainWindow", "already exists; use --force to replace it")},
    {tavimor::write_step::read_only, QT_TRANSLATE_NOOP("MainWindow", "read-only; not replaced")},
    {tavimor::write_step::create, QT_TRANSLATE_NOOP("MainWindow", "cannot create a file in the folder")},
    {tavimor::write_step::write, QT_TRANSLATE_NOOP("MainWindow", "cannot write")},
    {tavimor::write_step::make, QT_TRANSLATE_NOOP("MainWindow", "could not be made; not written")},
    {tavimor::write_step::sync_folder, QT_TRANSLATE_NOOP("MainWindow", "cannot sync folder")},
};
// A reason without an entry here is shown in the system's own words by reason_words().
constexpr words_entry<tavimor::system_reason> reason_words_table[] = {
    {tavimor::system_reason::no_space, QT_TRANSLATE_NOOP("MainWindow", "No space left on device")},
    {tavimor::system_reason::quota, QT_TRANSLATE_NOOP("MainWindow", "Disk quota exceeded")},
    {tavimor::system_reason::permission, QT_TRANSLATE_NOOP("MainWindow", "Permission denied")},
    {tavimor::system_reason::read_only_file_system, QT_TRANSLATE_NOOP("MainWindow", "Read-only file system")},
    {tavimor::system_reason::io_error, QT_TRANSLATE_NOOP("MainWindow", "Input/output error")},
    {tavimor::system_reason::not_found, QT_TRANSLATE_NOOP("MainWindow", "No such file or directory")},
    {tavimor::system_reason::name_too_long, QT_TRANSLATE_NOOP("MainWindow", "File name too long")},
    {tavimor::system_reason::too_large, QT_TRANSLATE_NOOP("MainWindow", "File too large")},
};
constexpr const char* not_synced_text = QT_TRANSLATE_NOOP(
    "MainWindow", "written and in place, but its folder could not be synced (%1), so it may not survive a power cut");

#ifdef Q_OS_WIN
QString native_text(const std::string& text) { return QString::fromStdString(text); }
#else
// The inverse of the encodeName() in write_document(): the core's strings are bytes in the file
// system's encoding here.
QString native_text(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }
#endif

// The system's reason, translated where the form has words for its kind,
// else in the system's own words.
QString reason_words(const tavimor::write_cause& cause) {
    if (const char* words = words_of(reason_words_table, cause.reason)) return tr_mw(words);
    return native_text(cause.system_text);
}

// Why the write failed, after the file's name: the step and the system's reason.
QString cause_words(const tavimor::write_cause& cause) {
    const char* step = words_of(step_words_table, cause.step);
    QString words = step != nullptr ? tr_mw(step) : QString();
    // The presence of system_text decides whether a reason follows, even when its words come from
    // the table: step write with no_space gives "cannot write: No space left on device". With no
    // system text the step stands alone.
    if (!cause.system_text.empty()) words += QLatin1String(": ") + reason_words(cause);
    return words;
}

} // namespace

save_outcome write_document(const QString& path, const tavimor::file_producer& produce) {
    // A link is followed to the file it names, which is replaced; the link stays.
    QString target = QFileInfo(path).absoluteFilePath();
    // An atomic replacement of the link's own name would put a plain file where the link was. The
    // bound of 40 ends the loop when links point at each other. A link to a missing file resolves
    // to that missing name.
    for (int depth = 0; depth < 40 && QFileInfo(target).isSymLink(); ++depth)
        target = QFileInfo(target).symLinkTarget();
#ifdef Q_OS_WIN
    const std::string native = QDir::toNativeSeparators(target).toStdString();
#else
    const std::string native = QFile::encodeName(target).toStdString();
#endif
    // Replacing is what the user chose; a read-only file is still refused.
    const tavimor::write_result result = tavimor::write_file_atomically(native, produce, true);
    save_outcome saved;
    if (result) return saved;
    // The message names the path the user chose, then the reason.
    const QString shown = QDir::toNativeSeparators(path) + QLatin1String(": ");
    // The new content is already in place in this case, so the outcome stays a success and only
    // carries a caveat; with fail(), save_asking() would report an error and return no path for a
    // file that was written.
    if (result.status == tavimor::result_status::not_synced)
        saved.caveat = shown + tr_mw(not_synced_text).arg(reason_words(result.cause));
    else
        saved.fail(result.status, shown + cause_words(result.cause));
    return saved;
}

namespace {

save_outcome write_bytes(const QString& path, std::string_view bytes) {
    // The lambda copies the view, not the bytes, so the caller's buffer must stay alive during the
    // call.
    return write_document(path, [bytes](tavimor::file_sink& sink) { return sink.write_at(0, bytes); });
}

} // namespace

QString with_suffix(const QString& path, std::string_view suffix) {
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const auto letter_or_digit = [](QChar c) { return c.isLetterOrNumber(); };
    // A suffix needs a dot that is neither first nor last, with only letters and digits after it:
    // "notes.txt" has one and is kept, while ".notes", "notes." and "notes.v 2" have none.
    // "run2.5" counts as having the suffix "5".
    const bool has_suffix =
        dot > 0 && dot + 1 < name.size() && std::all_of(name.begin() + dot + 1, name.end(), letter_or_digit);
    if (name.isEmpty() || has_suffix) return path;
    // "notes." becomes "notes.xml", not "notes..xml".
    return (name.endsWith(QLatin1Char('.')) ? path.chopped(1) : path) + suffix_text(suffix);
}

QString with_document_suffix(const QString& path) { return with_suffix(path, tavimor::document_suffix); }

// Stricter than with_suffix(): only .json and .xlsx, in either case, are kept, so "notes.txt" gets
// the draft suffix added after ".txt".
QString with_draft_suffix(const QString& path) {
    return path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ||
                   path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)
               ? path
               : path + suffix_text(tavimor::draft_suffix);
}

const save_dialog document_dialog = {QT_TRANSLATE_NOOP("MainWindow", "Save File"),
                                     QT_TRANSLATE_NOOP("MainWindow", "Text Files (*.xml)"), with_document_suffix,
                                     form_question_kind::replace_document};
const save_dialog draft_dialog = {QT_TRANSLATE_NOOP("MainWindow", "Save Draft"),
                                  QT_TRANSLATE_NOOP("MainWindow", "Drafts (*.tavimor.json *.json);;Workbook (*.xlsx)"), with_draft_suffix,
                                  form_question_kind::replace_draft};

// For display only: the zero-width spaces let a long path wrap, but they make the result a
// different name, so it must not be used to open a file.
QString wrappable_path(const QString& path) {
    QString shown = QDir::toNativeSeparators(path);
    static const QString after = QStringLiteral("/\\_.");
    // Going backwards keeps the indexes still to visit valid: in "a_b.c" the insertion at 4, after
    // the dot, leaves the underscore at 1.
    for (int i = shown.size() - 1; i >= 0; --i)
        if (after.contains(shown[i])) shown.insert(i + 1, QChar(0x200B));
    return shown;
}

// The shift by 20 turns bytes into whole MiB, dropping any fraction: 10485760 would be shown as
// 10.
QString too_large_to_open_again(std::size_t bytes) {
    return QCoreApplication::translate(
               "MainWindow",
               "the file would be %1 bytes, larger than %2 MiB, the most the form and tavimor-cli open again")
        .arg(qulonglong(bytes))
        .arg(tavimor::max_file_size >> 20);
}

form_outcome save_document(const QString& path, std::string_view bytes) { return write_bytes(path, bytes); }

// Returns an empty string when the user cancels; otherwise a path that already has its suffix and
// whose replacement was agreed to.
QString ask_save_path(QWidget* window, const save_dialog& dialog, QString suggested) {
    const QString caption = tr_mw(dialog.caption);
    for (;;) {
        const QString chosen = QFileDialog::getSaveFileName(window, caption, suggested, tr_mw(dialog.filter));
        if (chosen.isEmpty()) return {};
        const QString path = dialog.with_suffix(chosen);
        // The file dialog itself asks before replacing the name it returns, but it never saw a
        // name changed by the suffix rule: for "notes" turned into an existing "notes.xml" the
        // question has to be asked here.
        if (path == chosen || !QFileInfo::exists(path)) return path;
        const QString question =
            QCoreApplication::translate("MainWindow", "%1 already exists.\nDo you want to replace it?")
                .arg(QFileInfo(path).fileName());
        if (ask(window, dialog.replace_question, question, QMessageBox::No) == QMessageBox::Yes) return path;
        // After a No the dialog opens again on the full name, so the user can edit it.
        suggested = path;
    }
}

// Returns the path finally written, which may differ from the one passed in, or an empty string
// when nothing was saved. The text in failed is untranslated; tr_mw() looks it up here.
QString save_asking(QWidget* window, const save_dialog& dialog, QString path, std::string_view bytes,
                    const char* failed, QString* caveat) {
    for (;;) {
        const save_outcome saved = write_bytes(path, bytes);
        if (saved) {
            // Assigned on a plain success too, which clears text left from an earlier save; on
            // failure it is left untouched.
            if (caveat != nullptr) *caveat = saved.caveat;
            return path;
        }
        // Only a read-only target leads to another try; other failures are shown and end the save.
        if (saved.status != tavimor::result_status::read_only) {
            show_error(window, tr_mw(failed) + QLatin1Char('\n') + saved.description());
            return {};
        }
        // The file stays read-only, as tavimor-cli keeps it; another name loses nothing.
        const QString text = tr_mw(failed) + QLatin1Char('\n') + saved.description() + QLatin1Char('\n') +
                             QCoreApplication::translate("MainWindow", "Save under another name?");
        if (ask_replace_or_save_as(window, form_question_kind::read_only_target, text) != replace_answer::save_as)
            return {};
        // The new path goes back through the whole loop, so a second read-only target brings the
        // same question again.
        path = ask_save_path(window, dialog, path);
        if (path.isEmpty()) return {};
    }
}

// The limit counts encoded bytes, not characters, so a name with accented letters may reach it
// sooner than its length suggests.
int max_file_name_bytes(const QString& folder) {
    return int(tavimor::folder_name_limit(QFile::encodeName(folder).toStdString()));
}

QString suggested_file_name(const QString& uid, int max_bytes, std::string_view suffix) {
    // A negative limit is raised to 0 first, since the cast would turn -1 into the largest
    // std::size_t and so lift the limit.
    const std::string name =
        tavimor::shortened_file_name(uid.toStdString(), static_cast<std::size_t>(std::max(max_bytes, 0)), suffix);
    return QString::fromStdString(name);
}

QString suggested_name_in(const QString& folder, const tavimor::InstrumentRecord& record, std::string_view suffix) {
    // The name every file system takes (file_names.h); the document keeps the UID as it is.
    const std::string uid = tavimor::instrument_uid(record.name, record.technique, record.lab_current_acronym);
    // The name is made safe before it is shortened, so the limit applies to the text that will
    // really be the file's name.
    return suggested_file_name(QString::fromStdString(tavimor::file_name_safe(uid)), max_file_name_bytes(folder),
                               suffix);
}
