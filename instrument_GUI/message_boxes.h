// SPDX-License-Identifier: MIT
// The form's message boxes. Those that do not block (information, error) are
// owned by their window until closed and stay modal to it, while the caller
// returns at once. The questions, which wait for an answer, are one table:
// each with its title, icon and buttons, every button with its own mnemonic,
// so that each answer has a key (Alt+S for Save, Alt+D for Discard ...).
#pragma once

#include <QMessageBox>
#include <QString>

#include <array>
#include <cstddef>

class QWidget;

// `text` as a screen reader should hear it: without the invisible characters
// that only steer its layout (break opportunities, bidirectional marks and
// the other format characters). Each box names its texts so.
QString spoken_text(const QString& text);

// An information box titled "Info".
void show_info(QWidget* window, const QString& message);
// An error box titled "Error!".
void show_error(QWidget* window, const QString& message);

// Each question the form asks, by what it asks about.
enum class form_question_kind {
    unsaved_changes,     // save the unsaved input as a draft before New, Open, Quit?
    before_generate,     // an empty recommended value, a year left at its start
    replace_document,    // Generate's file name is taken
    replace_draft,       // a draft's name with its suffix added is taken
    changed_elsewhere,   // the draft changed on disk since the form read or wrote it
    not_written_here,    // the draft is a JSON record that Tavimor did not write
    read_only_target,    // the file to save to is read-only and was kept
    recover,             // input a form that ended without a clean end left unsaved
    recover_damaged,     // the same, readable only in part
    export_package,      // the import package's files, before it is written
};

// One button of a question: the answer it gives and its text, with its mnemonic.
struct question_button {
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    const char* text = nullptr;
};

// One question: its title, icon and buttons (unused ones have no answer),
// and how its text is shown: as it is, or as rich text the caller escaped.
struct form_question_box {
    form_question_kind kind;
    const char* title;
    QMessageBox::Icon icon;
    std::array<question_button, 3> buttons;
    Qt::TextFormat format = Qt::PlainText;
};

// Every question, in the order of form_question_kind.
extern const std::array<form_question_box, 10> form_question_boxes;

// The question of `kind` asking `text`, with `preferred` as its default
// button (answered by Enter), not yet shown: window-modal, parented to the
// window of `parent`, so it opens over its own form.
QMessageBox* make_question(QWidget* parent, form_question_kind kind, const QString& text,
                           QMessageBox::StandardButton preferred);

// Asks the question and returns the answer; Escape and closing the box
// give the question's Cancel or No where it has one. Waits, first, for a
// window still on its way to the screen, so that the window manager places
// the question over it.
QMessageBox::StandardButton ask(QWidget* parent, form_question_kind kind, const QString& text,
                                QMessageBox::StandardButton preferred, const QString& details = QString());

// The answers to a question about a file the form would write over.
enum class replace_answer { replace, save_as, cancel };

// Asks a question whose answers are Replace (where it has one), Save as...
// and Cancel: changed_elsewhere, not_written_here, read_only_target. Enter
// chooses Save as..., which loses nothing.
replace_answer ask_replace_or_save_as(QWidget* parent, form_question_kind kind, const QString& text);
