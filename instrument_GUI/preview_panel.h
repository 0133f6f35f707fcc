// The preview: the document Generate would write, as it is typed.
//
// An observer of the form's model (form_state.h). It shows the model's
// document, the very bytes Generate would save, read-only in a monospaced
// font with XML colouring; identifiers and their review comments are marked
// for the user's review. Above it a line says what stops Generate while a
// check fails. An update replaces only the text that changed, so the
// colouring, the selection and the scroll place stay where they were. When a
// field of the form takes the focus, the preview scrolls to the element that
// holds its value and highlights it. A hidden preview does no work: it
// catches up when it is shown.
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <string>

#include "instrument_core/record.h"

class QLabel;
class QPlainTextEdit;
class form_state;

class preview_panel : public QWidget {
    Q_OBJECT

public:
    // Observes `model` and the focus of the form's fields.
    explicit preview_panel(form_state& model, QWidget* parent = nullptr);

    // The text shown, character for character.
    const QString& shown_text() const { return shown_; }
    // The read-only view of the text.
    QPlainTextEdit* view() const { return view_; }
    // The line above the text; hidden while nothing stops Generate.
    QLabel* banner() const { return banner_; }
    // Scrolls to the element that holds `value` and highlights it.
    void show_value(tavimor::record_value value);
    // Where the highlighted element starts and ends in shown_text(); -1 when none is.
    int highlight_start() const { return highlight_start_; }
    int highlight_end() const { return highlight_end_; }

    // Tall enough for a screenful of lines beside the checks list.
    QSize sizeHint() const override { return {340, 460}; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void show_facts();
    void follow_focus(QWidget* now);
    // Takes `value` as the value whose element is highlighted.
    void follow_value(tavimor::record_value value);
    // Highlights the element of the value last shown; scrolls to it when `scroll`.
    void mark_value(bool scroll);

    form_state& model_;
    QLabel* banner_;
    QPlainTextEdit* view_;
    // The text shown, and the document it shows as the filler wrote it.
    QString shown_;
    std::string shown_document_;
    // The facts changed while the preview was hidden.
    bool stale_ = true;
    tavimor::record_value value_ = nullptr;
    // The opening tags that lead to the element of value_.
    QStringList value_path_;
    int highlight_start_ = -1;
    int highlight_end_ = -1;
};
