// SPDX-License-Identifier: MIT
// The form bound to its record, both ways.
//
// form_binding ties each of the 41 record values to its widget (a typed
// member of Ui_MainWindow, from form_fields), to its Other field where the
// value is a list with one, and to the tab that shows it. It is built once,
// when the window has created its Other fields. snapshot() reads the form
// into a form_snapshot (the record Generate writes, plus what the checks and
// questions need); refresh() brings a snapshot up to date: a text box (which
// may hold megabytes; the other fields hold a line at most) is left alone
// when it did not change, patched with the changes it logged when they are
// small, and read whole else; show_record() sets every field from a record
// and returns the values it could not show, for the caller to tell the user.
#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "instrument_GUI/choice_lists.h"
#include "instrument_core/record.h"

class QLineEditClickable;
class value_text_box;
class QWidget;

// The byte of UTF-8 `text` that `units` UTF-16 units from byte `from` lead
// to; npos past the end or inside a character. Eight bytes of ASCII, most of
// a text, are passed at once.
std::size_t byte_after_units(std::string_view text, std::size_t from, std::size_t units);

// What a list shows; `none` for a value that is not a list.
enum class list_choice { none, placeholder, entry, other };

// The form read at one moment.
struct form_snapshot {
    // The record Generate writes: each list turned into its value (the
    // placeholder into the empty text, "Other..." into its Other field's
    // text), the instrument name and the three acronyms stripped.
    tavimor::InstrumentRecord record;
    // The same values as their fields hold them, before stripping.
    tavimor::InstrumentRecord typed;
    // What each list shows, by the value's position in record_fields.
    std::array<list_choice, tavimor::record_fields.size()> lists{};
    // For each text box, its count of changes (text_box_log::changes) when
    // it was read into this snapshot; 0 for one never read.
    std::array<std::uint64_t, tavimor::record_fields.size()> read_at{};

    // What the list of `value` shows.
    list_choice list(tavimor::record_value value) const;
};

// A value that show_record could not put into its field as it is.
struct show_finding {
    enum class reason {
        not_an_entry,      // a list without an Other field holds no such entry
        not_a_year,        // not a whole number the year field can hold
        changed_by_field,  // the field alters the text (a text box turns "\r\n" into "\n")
    };

    tavimor::record_value value = nullptr;
    reason why = reason::not_an_entry;
    // For the user: the value's name and tab, its text, and what the field shows instead.
    QString description;
};

// One record value bound to its field.
struct bound_field {
    tavimor::record_value value = nullptr;
    field_kind kind = field_kind::line_edit;
    // The field itself: focused when a check or question blames the value.
    QWidget* widget = nullptr;
    QLineEdit* line = nullptr;
    value_text_box* text = nullptr;
    QComboBox* list = nullptr;
    QSpinBox* year = nullptr;
    // A list's Other field and the index of its "Other..." entry.
    QLineEditClickable* other = nullptr;
    int other_index = -1;
    // Index in tabWidget of the page that holds the field.
    int tab = -1;
    // The value reaches the record stripped of surrounding white space.
    bool stripped = false;
};

// The 41 values of the record bound to the fields of one window.
class form_binding {
public:
    form_binding() = default;
    // Binds the fields of `ui`; `others` are the Other fields in the order of other_lists.
    form_binding(Ui_MainWindow& ui, const std::array<QLineEditClickable*, std::size(other_lists)>& others);

    // Reads every field.
    form_snapshot snapshot() const;
    // Reads into `form` the text boxes edited since `form` read them, and
    // every other field; `form` then equals snapshot(). `shown`, when given,
    // is the record show_record() last put into the fields: a text box that
    // shows its value as it is and was not edited since takes it from there.
    void refresh(form_snapshot& form, const tavimor::InstrumentRecord* shown = nullptr) const;
    // Sets every field from the record; returns what it could not show.
    std::vector<show_finding> show_record(const tavimor::InstrumentRecord& record) const;

    // The binding of one value.
    const bound_field& field(tavimor::record_value value) const;
    // Shows the tab of the value's field and focuses the field.
    void show_field(tavimor::record_value value) const;
    // The value whose field (or Other field) is `widget` or holds it; nullptr for none.
    tavimor::record_value value_at(const QWidget* widget) const;
    // The label of the tab that shows the value's field.
    QString tab_name(tavimor::record_value value) const;
    // The value's field as messages name it: its label, never its key in the record.
    QString field_title(tavimor::record_value value) const;
    // Shows the form's first tab.
    void show_first_tab() const;
    // Every binding, in record order.
    const std::array<bound_field, tavimor::record_fields.size()>& fields() const { return fields_; }

private:
    show_finding finding(const bound_field& field, show_finding::reason why, const QString& value,
                         const QString& shown) const;

    const Ui_MainWindow* ui_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    std::array<bound_field, tavimor::record_fields.size()> fields_{};
    // What each text box's document reported changing (its contentsChange),
    // counted from 1; shared by the copies of the binding, which bind the
    // same fields.
    struct text_box_log {
        // A change: `removed` UTF-16 units at `position` replaced by `added`
        // (as the value's UTF-8).
        struct change {
            int position;
            int removed;
            std::string added;
        };
        std::uint64_t changes = 1;
        // The changes after count `from` are in `logged`, in order.
        std::uint64_t from = 1;
        std::vector<change> logged;
        std::size_t logged_bytes = 0;
        // The count at which show_record() left the box showing its value as it is.
        std::uint64_t shows_record_at = 0;
    };
    std::shared_ptr<std::array<text_box_log, tavimor::record_fields.size()>> logs_;
    // Logs the changes of `box` into `log`, one of logs_.
    void log_changes(value_text_box* box, text_box_log& log);
};
