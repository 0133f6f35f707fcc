// SPDX-License-Identifier: MIT
// Undo and redo for the whole form.
//
// form_history observes the form's model (form_state.h) and keeps the steps
// the form went through: one step per settled edit of a field (a run of
// typing in one field, with no other edit between and the keyboard staying
// in it, is one step, as in a text editor), per list choice (with the Other
// field the list cleared), and per New, Open, Reload and Recover (the file
// state included, so Save draft after undoing Open writes where it did
// before, and where the documentations' files were chosen). undo() and redo() put the fields back through the widgets, so
// every view and the recovery draft follow as after any edit. The modified
// mark follows the steps: each state they lead to that was saved, opened or
// made by New knows the file that holds it, as the form wrote or read it
// then (file_watch.h keeps the print), and the file state of the form then.
// Back at such a state, while the form shows that file and has written or
// read no other bytes there since, the form is not modified.
//
// A step keeps only what changed, and of that only the side the form does
// not show: for each field, where the change is, how long it is in the form
// now, and the text the other side holds there (UTF-8). Undoing swaps the
// two. Typing a letter costs a few dozen bytes; Open keeps the values it
// replaced, never the ones it shows. The changes of a batch of edits are
// taken when the model updates (about_to_update): a single-line field or a
// list against what it held at the last step; a text box by the places its
// document reported, read from the model's last snapshot of it, so that a
// keystroke beside a value of megabytes reads a few bytes of it.
//
// Keys: in a single-line field or a text box, Ctrl+Z undoes the field's own
// typing first, while that typing is the form's last step; otherwise, and
// once the field has nothing left of it, the form's last step. Redo
// (Ctrl+Shift+Z, Ctrl+Y) redoes the form's step undone last, else the
// field's own. Elsewhere the keys are those of the Edit menu's entries.
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "instrument_GUI/file_watch.h"
#include "instrument_GUI/form_state.h"

class QComboBox;
class QLineEdit;
class QMenu;
class QSpinBox;
class value_text_box;
class QWidget;

class form_history : public QObject {
    Q_OBJECT

public:
    // Keeps the steps of `model`'s fields from now on; a child of the model.
    explicit form_history(form_state& model);

    bool can_undo() const { return index_ > 0; }
    bool can_redo() const { return index_ < steps_.size(); }
    // What undo() and redo() would undo and redo ("typing in Name"); empty when nothing.
    QString undo_text() const;
    QString redo_text() const;
    // Puts the form back as it was before its last step, or again after the step undone last.
    void undo();
    void redo();
    // The memory the steps hold, in bytes.
    std::size_t bytes() const { return bytes_; }
    // The most the steps hold: older steps are dropped past it (the last one is always kept).
    static constexpr std::size_t byte_budget = std::size_t(64) << 20;

signals:
    // can_undo(), can_redo() or their texts may have changed.
    void changed();

protected:
    // The undo and redo keys in the fields (see the map above).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A field as the history sees it: a single-line field (an Other field
    // too), a text box, a list or a year box.
    struct slot {
        enum class kind { line, text, list, year };
        kind type = kind::line;
        tavimor::record_value value = nullptr;
        bool other = false;
        QWidget* widget = nullptr;
        QLineEdit* line = nullptr;
        value_text_box* text = nullptr;
        QComboBox* list = nullptr;
        QSpinBox* year = nullptr;
        // A line's text, a list's index or a year as the last step left them.
        QString known;
        int known_index = 0;
        // Changed in the batch not yet taken; for a text box, the reported
        // places: no change before `prefix` nor in the last `suffix` units,
        // and the length grew by `delta`.
        bool dirty = false;
        int prefix = 0;
        int suffix = 0;
        long long delta = 0;
        // A text box as the model's snapshot holds it since the last batch:
        // its length in UTF-16 units (-1 unknown), and a place before which
        // nothing changed since (units and bytes), so that a keystroke at
        // the end of a long text scans only from there.
        long long snapshot_units = -1;
        long long anchor_units = 0;
        std::size_t anchor_bytes = 0;
    };
    // One field's change: the form holds `length` UTF-16 units at `position`
    // where the other side of the step holds `other`; a list or a year holds
    // `other_index` there.
    struct change {
        std::size_t slot = 0;
        int position = 0;
        int length = 0;
        std::string other;
        int other_index = 0;
        // While typing goes on: the field's cursor after the step's last edit.
        int caret = 0;
    };
    struct step {
        QString name;
        std::vector<change> changes;
        // New, Open and Recover: the file state on the other side, and where
        // the user chose the documentations' files there (form_state.h).
        std::optional<form_file_state> other_file{};
        std::array<QString, tavimor::documentation_pairs.size()> other_chosen{};
        // Reload (a load of the file shown already): what the form knew of
        // that file on the other side, and the generation of what it knows
        // of it on this side (file_watch.h).
        std::optional<own_file> other_known{};
        std::uint64_t known_generation = 0;
        std::size_t bytes() const;
    };

    void connect_slot(std::size_t index);
    // Takes the batch of edits into steps (as a load when `load_pending_`).
    void take_batch();
    std::optional<change> change_of(slot& field, const form_facts& base);
    // Pushes the changes of one value's fields as a step, or adds them to the
    // last step while typing goes on in the same place.
    void push_edit(std::vector<change> changes);
    bool merge(step& last, const std::vector<change>& changes);
    bool unchanged(const change& done) const;
    void push(step made);
    void drop_redo();
    void keep_budget();
    // Swaps the step's side with the form's; false when the step no longer fits the fields.
    bool swap(step& done, std::size_t target);
    void follow_file();
    // The state the form shows is saved now, where the file state says.
    void note_saved();
    // Whether the state at `position` is what the file it was saved to
    // holds, as far as the form knows, with `file` as the form's file state.
    bool is_saved(std::size_t position, const form_file_state& file) const;
    // Gives the file of a Reload step back what the form knew of it on the other side.
    void swap_known(step& done);
    // Drops the last step, done: it changed nothing after all.
    void pop_step();
    void set_modified();
    void forget();
    void close_run() { run_slot_ = -1; }
    QString field_title(const slot& field) const;
    QString load_name() const;
    int current_index(const slot& field) const;

    form_state& model_;
    std::vector<slot> slots_;
    // Slots changed in this batch, in the order they changed.
    std::vector<std::size_t> dirty_;
    std::vector<step> steps_;
    // Steps done; steps_[index_] and on were undone.
    std::size_t index_ = 0;
    // Where a state is saved: the file that holds it (none for a new form)
    // and its print as the form wrote or read it, and the file state then.
    struct saved_state {
        QString path;
        std::optional<file_print> print;
        QString shown_path;
        QString draft_path;
    };
    // For each state, before the first step and after each: where it is
    // saved, if it is; saved_[index_] is the state the form shows.
    std::vector<std::optional<saved_state>> saved_;
    // The slot being typed into, while its step takes more typing; -1 for none.
    long long run_slot_ = -1;
    std::size_t bytes_ = 0;
    bool applying_ = false;
    // A save is taking the edits before it into steps.
    bool following_ = false;
    // show_record() is filling the fields: the next batch is a load, from `file_before_`.
    bool load_pending_ = false;
    // The last step is the load just taken, not yet told its file state.
    bool load_fresh_ = false;
    form_file_state file_before_;
    std::array<QString, tavimor::documentation_pairs.size()> chosen_before_;
};

// The Edit menu's Undo (Ctrl+Z) and Redo (Ctrl+Shift+Z, Ctrl+Y) for
// `history`, added to `menu`: greyed when there is nothing to undo or redo,
// naming the step ("Undo typing in Name") when there is.
void add_undo_actions(QMenu* menu, form_history& history);
