// SPDX-License-Identifier: MIT
// One model of the form's state, many views.
//
// form_state owns what the form stands for at one moment, as one immutable
// form_facts: the snapshot of the fields (form_binding.h), every check that
// stops Generate and every question it would ask (form_checks.h, the same
// functions Generate runs), the values the database may refuse, the notes,
// the gaps the tab markers word the stops with, and the document
// Generate would write (the core's xml_parse_and_fill_placed of the
// snapshot's record, filled the first time a view asks for it, with where
// each value stands in it). Beside it, the file state: the file shown, the
// draft, and whether the user changed the form since.
//
// Data flows one way: widgets -> form_state -> views.
// - The window tells note_edit() about every edit by the user. The file
//   state turns modified at once; the facts are recomputed once the event
//   loop is idle again, so a burst of edits (a paste, a list that clears its
//   Other field) costs one update. flush() brings them up to date at once.
//   An update reads again only the text boxes that changed
//   (form_binding::refresh), into the last facts' snapshot when no one else
//   holds those facts: a keystroke beside a value of megabytes neither reads
//   nor copies that value.
// - load() fills the fields from a record (New, Open, a draft) and updates
//   at once; its own changes of the fields count as no edit.
// - Views only observe: `updated` after new facts, `file_changed` after a
//   new file state. The tab markers, the status bar, the checks list, the
//   preview and any saved copy of the input read facts() and file().
// - Generate and the File menu (generate_and_save.h, form_files.h) read the
//   facts, change the file state through set_file() and mark_saved(), and
//   show a field through show_field(). Generate fills the facts' record again
//   with the same call when pressed, so its bytes are the preview's.
// The facts are shared, never changed: a caller may keep them across a
// modal dialog while newer facts replace them.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "instrument_GUI/form_binding.h"
#include "instrument_GUI/form_checks.h"
#include "instrument_core/database_rules.h"
#include "instrument_core/filler.h"
#include "instrument_core/record.h"

// What the form stands for at one moment.
struct form_facts {
    form_snapshot form;
    // Every check the form fails, in Generate's order; Generate stops at the first.
    std::vector<form_check_result> stops;
    // Every question Generate would ask, in its order.
    std::vector<form_question> questions;
    // Every value the database may refuse, by the rules its template states.
    std::vector<tavimor::rule_warning> warnings;
    // What Generate lets through that the user may not mean.
    std::vector<form_note> notes;
    // The gaps among the stops, as the tab markers word them.
    std::vector<form_gap> gaps;

    // The document Generate would write for the form as it is, filled when
    // first asked for: while no view shows it, an edit costs no fill.
    const tavimor::fill_result& document() const;
    // Where document() holds each value, in the order of record_fields.
    const tavimor::value_ranges& value_places() const;

private:
    mutable std::optional<tavimor::fill_result> document_;
    mutable tavimor::value_ranges places_;
};

// The facts of a form read as `form`; `memo`, when given, keeps the
// warnings of identifiers built from long values between calls.
form_facts facts_of(form_snapshot form, tavimor::rule_warning_memo* memo = nullptr);

// Where the form stands with files.
struct form_file_state {
    // The file last opened or saved as a draft, absolute; empty for a new form.
    QString shown_path;
    // Where Save draft writes without asking; empty until the form has a draft.
    QString draft_path;
    // The user changed the form since the last New, Open, draft save or saved document.
    bool modified = false;
    // The draft file was not written by Tavimor: the form opened it, and its
    // bytes are not those the form writes for its record. Save draft asks
    // once before replacing it.
    bool draft_from_elsewhere = false;
    // The document Generate saved the form's whole input to, since; empty
    // after New, Open and Save draft. The file that holds the input while the
    // form is not modified is this one, else the file shown.
    QString saved_path{};

    // For the status bar: the file's name and "modified", as they apply.
    QString status_text() const;
};

class form_state : public QObject {
    Q_OBJECT

public:
    // The model of the form that `binding` ties to its fields; the binding
    // outlives it. Reads the form once.
    explicit form_state(const form_binding& binding, QObject* parent = nullptr);

    // The facts as of the last update.
    std::shared_ptr<const form_facts> facts() const { return facts_; }
    const form_file_state& file() const { return file_; }
    // True while load() fills the fields: their signals are no edit then.
    bool loading() const { return loading_; }

    // The user changed a field: the form is modified now, the facts follow
    // once the event loop is idle.
    void note_edit();
    // Recomputes the facts now when an edit is still waiting for it.
    void flush();
    // Fills the fields from `record`, shows the first tab, takes `file` as
    // the file state and updates at once. Returns the values the fields could
    // not show as they are.
    std::vector<show_finding> load(const tavimor::InstrumentRecord& record, form_file_state file);
    // Fills the fields from `record` and updates at once; the file state stays.
    std::vector<show_finding> show_record(const tavimor::InstrumentRecord& record);
    // Takes `file` as the file state: a file opened or saved, or brought
    // back by undo.
    void set_file(form_file_state file);
    // Only the modified mark changes (an edit, or undo back to the saved state).
    void set_modified(bool modified);
    // The form's input is in a file now: the document at `path` (Generate
    // saved one that holds all of it), or the file shown when `path` is empty.
    void mark_saved(const QString& path = QString());
    // Shows the tab of the value's field and focuses the field.
    void show_field(tavimor::record_value value) const { binding_.show_field(value); }
    // The fields the model reads.
    const form_binding& binding() const { return binding_; }

    // Where the user chose each documentation's file (its field's chooser),
    // for this form only: no draft keeps it, so a form opened again looks
    // for its files beside its draft or document. Emptied by load().
    const std::array<QString, tavimor::documentation_pairs.size()>& chosen_files() const { return chosen_files_; }
    void set_chosen_file(std::size_t documentation_index, QString path) {
        chosen_files_[documentation_index] = std::move(path);
    }

signals:
    // New facts are in facts().
    void updated();
    // A new file state is in file(), be it only the modified mark.
    void file_changed();
    // set_file() took a file state (after its file_changed): the form
    // opened or saved a file, or undo brought another back.
    void file_set();
    // An update is about to read the fields: facts() still hold the form as
    // of the last update, and the fields what the user changed since.
    void about_to_update();
    // show_record() is about to fill the fields from a record.
    void about_to_show();
    // load() has filled the fields and taken its file state.
    void loaded();

private:
    // `shown`: the record show_record() just put into the fields, if any.
    void update(const tavimor::InstrumentRecord* shown = nullptr);

    const form_binding& binding_;
    // Changed only while no one else holds it (update() takes its form over).
    std::shared_ptr<form_facts> facts_;
    form_file_state file_;
    std::array<QString, tavimor::documentation_pairs.size()> chosen_files_;
    bool loading_ = false;
    // Runs the update once the event loop is idle; active while an edit waits for it.
    QTimer pending_;
    // A keystroke beside a long name builds no identifier from it again.
    tavimor::rule_warning_memo warning_memo_;
};
