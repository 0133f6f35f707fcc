// SPDX-License-Identifier: MIT
#include "instrument_GUI/form_state.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QStringList>

#include <atomic>
#include <utility>

#include "instrument_core/template.h"

namespace {

// Works out the facts of the form that `facts` holds, in place.
void find_facts(form_facts& facts, tavimor::rule_warning_memo* memo) {
    const form_snapshot& form = facts.form;
    facts.stops = failed_checks(form);
    facts.questions = questions_for(form);
    facts.warnings = memo != nullptr ? tavimor::database_rule_warnings(form.record, *memo)
                                     : tavimor::database_rule_warnings(form.record);
    facts.notes = form_notes(form);
    facts.gaps = form_gaps(form);
}

} // namespace

form_facts facts_of(form_snapshot form, tavimor::rule_warning_memo* memo) {
    form_facts facts;
    facts.form = std::move(form);
    find_facts(facts, memo);
    return facts;
}

const tavimor::fill_result& form_facts::document() const {
    if (!document_) document_ = tavimor::xml_parse_and_fill_placed(tavimor::instrument_template, form.record, places_);
    return *document_;
}

const tavimor::value_ranges& form_facts::value_places() const {
    document();
    return places_;
}

// An edited new form gives just "modified", an untouched one an empty text.
QString form_file_state::status_text() const {
    QStringList parts;
    if (!shown_path.isEmpty()) parts << QFileInfo(shown_path).fileName();
    if (modified) parts << QCoreApplication::translate("MainWindow", "modified");
    return parts.join(QStringLiteral(" \u2014 "));
}

form_state::form_state(const form_binding& binding, QObject* parent)
    : QObject(parent), binding_(binding),
      facts_(std::make_shared<form_facts>(facts_of(binding.snapshot()))) {
    pending_.setSingleShot(true);
    pending_.setInterval(0);
    connect(&pending_, &QTimer::timeout, this, [this] { update(); });
}

void form_state::note_edit() {
    if (loading_) return;
    set_modified(true);
    // A timer of this thread, unlike a posted call, needs no wake-up of the
    // event loop: the cheaper way to run once the loop is idle again.
    if (!pending_.isActive()) pending_.start();
}

void form_state::flush() {
    if (pending_.isActive()) update();
}

void form_state::update(const tavimor::InstrumentRecord* shown) {
    pending_.stop();
    emit about_to_update();
    // The last facts are read again where the fields changed; their form is
    // taken over when no one else holds them (a dialog may keep them), and
    // they are let go first, so their document is freed before the next.
    // The new facts are made where they stay, so the form's 82 texts move once.
    auto next = std::make_shared<form_facts>();
    if (facts_.use_count() == 1) {
        // The last holder may have been another thread (the recovery
        // draft's writer): its reads come before the changes made here.
        std::atomic_thread_fence(std::memory_order_acquire);
        next->form = std::move(facts_->form);
    } else {
        next->form = facts_->form;
    }
    facts_.reset();
    binding_.refresh(next->form, shown);
    find_facts(*next, &warning_memo_);
    facts_ = std::move(next);
    emit updated();
}

std::vector<show_finding> form_state::show_record(const tavimor::InstrumentRecord& record) {
    emit about_to_show();
    std::vector<show_finding> findings;
    {
        const QScopedValueRollback<bool> loading(loading_, true);
        findings = binding_.show_record(record);
    }
    // The text boxes that show the record's values as they are take them
    // from it, without being read again.
    update(&record);
    return findings;
}

std::vector<show_finding> form_state::load(const tavimor::InstrumentRecord& record, form_file_state file) {
    std::vector<show_finding> findings = show_record(record);
    chosen_files_ = {};
    binding_.show_first_tab();
    set_file(std::move(file));
    emit loaded();
    return findings;
}

void form_state::set_file(form_file_state file) {
    file_ = std::move(file);
    emit file_changed();
    emit file_set();
}

void form_state::set_modified(bool modified) {
    if (file_.modified == modified) return;
    file_.modified = modified;
    emit file_changed();
}

void form_state::mark_saved(const QString& path) {
    form_file_state file = file_;
    file.modified = false;
    file.saved_path = path;
    set_file(std::move(file));
}
