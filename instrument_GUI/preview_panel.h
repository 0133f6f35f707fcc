// SPDX-License-Identifier: MIT
// The preview: the document Generate would write, as it is typed.
//
// An observer of the form's model (form_state.h). It shows the model's
// document, the very bytes Generate would save, read-only in a monospaced
// font with XML colouring; identifiers and their review comments are marked
// for the user's review. Above it a line says what stops Generate while a
// check fails. An update replaces only the text that changed, so the
// colouring, the selection and the scroll place stay where they were. When a
// field of the form takes the focus, the preview scrolls to the element that
// holds its value and highlights it: the filler tells where it wrote each
// value (xml_parse_and_fill_placed), so a value holding markup or a tag's
// name cannot mislead it. A hidden preview does no work: it
// catches up when it is shown. Two bounds keep a form with values of
// megabytes responsive: a value longer than shown_value_limit bytes is shown
// cut, with a note in the text and above it (the saved file is whole), and
// while the form's values hold more than large_form_bytes the preview
// follows once the typing pauses for large_form_delay_ms, not at every
// keystroke. A line below the text names its highlights (identifiers to
// verify, the element of the focused field, the elements holding a value
// the database may refuse, underlined in amber); long lines wrap on request.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "instrument_core/filler.h"
#include "instrument_core/record.h"

class QLabel;
class QPlainTextEdit;
class form_state;
class preview_colours;

class preview_panel : public QWidget {
    Q_OBJECT

public:
    // Observes `model` and the focus of the form's fields.
    explicit preview_panel(form_state& model, QWidget* parent = nullptr);

    // The longest text between markup shown whole, in bytes.
    static constexpr std::size_t shown_value_limit = std::size_t(64) << 10;
    // Above this many bytes in all values, the preview waits for a pause in the typing.
    static constexpr std::size_t large_form_bytes = std::size_t(1) << 20;
    static constexpr int large_form_delay_ms = 300;

    // The text shown, character for character: the document Generate would
    // write, with each value longer than shown_value_limit cut.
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
    // The elements underlined as what the database may refuse, as ranges
    // [first, second) of shown_text(), in the order of the model's warnings.
    std::vector<std::pair<int, int>> refused_marks() const;

    // Tall enough for a screenful of lines beside the checks list.
    QSize sizeHint() const override { return {340, 460}; }
    // The width that shows the document's longest comment line whole.
    int wanted_width();
    // Long lines wrap at the view's width, or run on to be scrolled to.
    void set_wrap_lines(bool wrap);
    bool wrap_lines() const;
    // The line below the text that says what its two highlights mean.
    QLabel* legend() const { return legend_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // New facts: shown now, or after a pause in the typing for a large form.
    void follow_facts();
    void show_facts();
    void follow_focus(QWidget* now);
    // Takes `value` as the value whose element is highlighted.
    void follow_value(tavimor::record_value value);
    // Highlights the element of the value last shown; scrolls to it when `scroll`.
    void mark_value(bool scroll);

    form_state& model_;
    QLabel* banner_;
    QPlainTextEdit* view_;
    QLabel* legend_;
    // The XML colours of the lines on screen.
    preview_colours* colours_;
    // The text shown, and the document it shows as the filler wrote it.
    QString shown_;
    std::string shown_document_;
    // The facts changed while the preview was hidden, or wait for the pause.
    bool stale_ = true;
    // The pause a large form waits for.
    QTimer catch_up_;
    tavimor::record_value value_ = nullptr;
    // Where each value's element is in shown_document_, in bytes (the
    // filler's places, mapped through the cuts); npos where not known.
    tavimor::value_ranges places_;
    // Where each warning's element is in shown_document_, in bytes.
    std::vector<tavimor::value_range> warning_places_;
    int highlight_start_ = -1;
    int highlight_end_ = -1;
};
