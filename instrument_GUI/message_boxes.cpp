// SPDX-License-Identifier: MIT
#include "instrument_GUI/message_boxes.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "instrument_GUI/form_access.h"

namespace {

// Screen readers read a box's texts by the names of its labels: each label
// whose text holds invisible characters is named by its text without them.
void name_texts_plainly(QMessageBox* box) {
    // These are the object names Qt gives a QMessageBox's text labels. The second label exists
    // only once informative text is set, so a missing label is skipped, and a caller that adds
    // that text later must call this again.
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"}) {
        auto* label = box->findChild<QLabel*>(QLatin1String(name));
        if (label == nullptr) continue;
        const QString spoken = spoken_text(label->text());
        // A text without format characters keeps no explicit name, so the label's own text goes on
        // serving as its name.
        if (spoken != label->text()) label->setAccessibleName(spoken);
    }
}

void show_box(QWidget* window, const char* title, QMessageBox::Icon icon, const QString& message) {
    auto* box = new QMessageBox(window);
    // Nobody keeps a pointer to the box: closing it frees it, and the window as its parent frees
    // it if the window goes first.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(tr_mw(title));
    box->setText(message);
    box->setIcon(icon);
    // Must follow setText, because the name is derived from the text the label holds at this
    // moment.
    name_texts_plainly(box);
    box->show();
}

// QT_TRANSLATE_NOOP only marks a string for translation and leaves it as it is. The lookup happens
// in tr_mw when a box is built, so these constants can be set before any translator is installed.
constexpr const char* message_title = QT_TRANSLATE_NOOP("MainWindow", "Message");
constexpr const char* save_draft_title = QT_TRANSLATE_NOOP("MainWindow", "Save Draft");
constexpr const char* recovery_title = QT_TRANSLATE_NOOP("MainWindow", "Recovery");
constexpr question_button yes = {QMessageBox::Yes, QT_TRANSLATE_NOOP("MainWindow", "&Yes")};
constexpr question_button no = {QMessageBox::No, QT_TRANSLATE_NOOP("MainWindow", "&No")};
constexpr question_button cancel = {QMessageBox::Cancel, QT_TRANSLATE_NOOP("MainWindow", "&Cancel")};

// How long a question waits for its window to reach the screen.
constexpr int window_wait_ms = 2000;

// Returns once `window` is on the screen, or is not on its way there, or
// after window_wait_ms.
void wait_until_exposed(QWidget* window) {
    QWindow* handle = window == nullptr ? nullptr : window->windowHandle();
    // A window without a native handle, or a hidden one, may never be exposed, so waiting for it
    // would only use up the whole time limit.
    if (handle == nullptr || !window->isVisible() || handle->isExposed()) return;
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    // The lambda's references to locals stay valid because exec below blocks until quit. With a
    // tick each 10 ms, a window that never appears holds the question back for just over 2000 ms.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (handle->isExposed() || waited.elapsed() > window_wait_ms) loop.quit();
    });
    poll.start(10);
    // Clicks and keys are held back during the wait, so the user cannot change the form or start
    // another action before the question opens.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

// Works on single UTF-16 units: "a", U+200B, "b" gives "ab". A character outside the basic plane
// is two surrogates, whose category is not Other_Format, so it is kept whole.
QString spoken_text(const QString& text) {
    QString spoken;
    spoken.reserve(text.size());
    for (const QChar c : text)
        if (c.category() != QChar::Other_Format) spoken += c;
    return spoken;
}

void show_info(QWidget* window, const QString& message) {
    show_box(window, QT_TRANSLATE_NOOP("MainWindow", "Info"), QMessageBox::Information, message);
}

void show_error(QWidget* window, const QString& message) {
    show_box(window, QT_TRANSLATE_NOOP("MainWindow", "Error!"), QMessageBox::Critical, message);
}

// Rows are found by position, not by their kind field: recover_damaged has the value 8 and must
// stay the ninth row. A new kind needs its row at the same place and a larger array size. Buttons
// left out of a row keep the answer NoButton.
const std::array<form_question_box, 10> form_question_boxes{{
    {form_question_kind::unsaved_changes, message_title, QMessageBox::Question,
     {{{QMessageBox::Save, QT_TRANSLATE_NOOP("MainWindow", "&Save")},
       {QMessageBox::Discard, QT_TRANSLATE_NOOP("MainWindow", "&Discard")},
       cancel}}},
    {form_question_kind::before_generate, message_title, QMessageBox::Question, {{yes, no}}},
    {form_question_kind::replace_document, QT_TRANSLATE_NOOP("MainWindow", "Save File"), QMessageBox::Warning,
     {{yes, no}}},
    {form_question_kind::replace_draft, save_draft_title, QMessageBox::Question, {{yes, no}}},
    {form_question_kind::changed_elsewhere, save_draft_title, QMessageBox::Warning,
     {{{QMessageBox::Yes, QT_TRANSLATE_NOOP("MainWindow", "&Replace")},
       {QMessageBox::Save, QT_TRANSLATE_NOOP("MainWindow", "Save &as...")},
       cancel}}},
    {form_question_kind::not_written_here, save_draft_title, QMessageBox::Warning,
     {{{QMessageBox::Yes, QT_TRANSLATE_NOOP("MainWindow", "&Replace")},
       {QMessageBox::Save, QT_TRANSLATE_NOOP("MainWindow", "Save &as...")},
       cancel}}},
    {form_question_kind::read_only_target, QT_TRANSLATE_NOOP("MainWindow", "Error!"), QMessageBox::Warning,
     {{{QMessageBox::Save, QT_TRANSLATE_NOOP("MainWindow", "Save &as...")}, cancel}}},
    {form_question_kind::recover, recovery_title, QMessageBox::Question,
     {{{QMessageBox::Yes, QT_TRANSLATE_NOOP("MainWindow", "&Recover")},
       {QMessageBox::Discard, QT_TRANSLATE_NOOP("MainWindow", "&Discard")}}}},
    {form_question_kind::recover_damaged, recovery_title, QMessageBox::Question,
     {{{QMessageBox::Yes, QT_TRANSLATE_NOOP("MainWindow", "&Recover")},
       {QMessageBox::No, QT_TRANSLATE_NOOP("MainWindow", "Do &Not Recover")}}}},
    // Its text is a table of the files, built with their names escaped.
    {form_question_kind::export_package, QT_TRANSLATE_NOOP("MainWindow", "Export import package"),
     QMessageBox::Question,
     {{{QMessageBox::Save, QT_TRANSLATE_NOOP("MainWindow", "&Save")}, cancel}},
     Qt::RichText},
}};

QMessageBox* make_question(QWidget* parent, form_question_kind kind, const QString& text,
                           QMessageBox::StandardButton preferred) {
    const form_question_box& row = form_question_boxes[std::size_t(kind)];
    QMessageBox::StandardButtons answers;
    // NoButton is zero, so unused entries add nothing: before_generate yields just Yes and No.
    for (const question_button& button : row.buttons) answers |= button.answer;
    // A caller may pass any widget of the form; the box still belongs to the top-level window
    // around it.
    QWidget* window = parent == nullptr ? nullptr : parent->window();
    auto* box = new QMessageBox(row.icon, tr_mw(row.title), text, answers, window);
    // A file name in the text is shown as it is, never as markup, unless
    // the question's text is rich text built for it.
    box->setTextFormat(row.format);
    // Window modality blocks only the parent window and its ancestors, so without a parent the
    // whole application is blocked instead.
    box->setWindowModality(window == nullptr ? Qt::ApplicationModal : Qt::WindowModal);
    // Replaces Qt's standard captions, which is how Yes can read "Replace". Unused entries are
    // skipped, since button() returns null for them.
    for (const question_button& button : row.buttons)
        if (button.answer != QMessageBox::NoButton) box->button(button.answer)->setText(tr_mw(button.text));
    box->setDefaultButton(preferred);
    name_texts_plainly(box);
    return box;
}

QMessageBox::StandardButton ask(QWidget* parent, form_question_kind kind, const QString& text,
                                QMessageBox::StandardButton preferred, const QString& details) {
    wait_until_exposed(parent == nullptr ? nullptr : parent->window());
    QMessageBox* box = make_question(parent, kind, text, preferred);
    if (!details.isEmpty()) {
        box->setInformativeText(details);
        // Setting the informative text has just created its label, which did not exist when
        // make_question named the texts.
        name_texts_plainly(box);
    }
    // Blocks in a nested event loop until answered. The box does not delete itself on close, so it
    // is freed here once the answer is read.
    const auto answer = QMessageBox::StandardButton(box->exec());
    delete box;
    return answer;
}

replace_answer ask_replace_or_save_as(QWidget* parent, form_question_kind kind, const QString& text) {
    // Relies on the table giving Yes the meaning Replace and Save the meaning Save as.
    // read_only_target has no Yes button, so it cannot yield replace. Whatever is neither of the
    // two counts as cancel, which leaves the file alone.
    switch (ask(parent, kind, text, QMessageBox::Save)) {
    case QMessageBox::Yes: return replace_answer::replace;
    case QMessageBox::Save: return replace_answer::save_as;
    default: return replace_answer::cancel;
    }
}
