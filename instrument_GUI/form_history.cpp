// SPDX-License-Identifier: MIT
#include "instrument_GUI/form_history.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

#include "instrument_GUI/form_access.h"
#include "instrument_GUI/form_binding.h"
#include "instrument_GUI/value_text_box.h"
#include "instrument_GUI/line_edit_clickable.h"
#include "instrument_GUI/line_window.h"

namespace {

// The Edit menu's keys; the fields take the same keys (form_history::eventFilter).
constexpr int undo_keys[] = {Qt::CTRL | Qt::Key_Z};
constexpr int redo_keys[] = {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, Qt::CTRL | Qt::Key_Y};

// A change longer than this is not read back to be trimmed: it is kept as
// reported (a whole value shown by Open, a large paste).
constexpr int longest_trimmed = 1 << 16;

template <std::size_t n>
bool is_one_of(int pressed, const int (&keys)[n]) {
    return std::find(std::begin(keys), std::end(keys), pressed) != std::end(keys);
}

} // namespace

std::size_t form_history::step::bytes() const {
    std::size_t total = sizeof(step) + std::size_t(name.capacity()) * sizeof(QChar);
    for (const change& done : changes) total += sizeof(change) + done.other.capacity();
    if (other_file)
        total += std::size_t(other_file->shown_path.size() + other_file->draft_path.size()) * sizeof(QChar);
    for (const QString& chosen : other_chosen) total += std::size_t(chosen.size()) * sizeof(QChar);
    return total;
}

form_history::form_history(form_state& model) : QObject(&model), model_(model) {
    for (const bound_field& field : model.binding().fields()) {
        slot bound;
        bound.value = field.value;
        bound.widget = field.widget;
        switch (field.kind) {
        case field_kind::line_edit: bound.line = field.line; break;
        case field_kind::text_edit: bound.type = slot::kind::text, bound.text = field.text; break;
        case field_kind::spin_box: bound.type = slot::kind::year, bound.year = field.year; break;
        case field_kind::combo_box: bound.type = slot::kind::list, bound.list = field.list; break;
        }
        slots_.push_back(bound);
        if (field.other == nullptr) continue;
        slot other;
        other.value = field.value;
        other.other = true;
        other.widget = field.other;
        other.line = field.other;
        slots_.push_back(other);
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) connect_slot(i);
    saved_.assign(1, std::nullopt);
    if (!model_.file().modified) note_saved();

    connect(&model_, &form_state::about_to_update, this, &form_history::take_batch);
    connect(&model_, &form_state::about_to_show, this, [this] {
        // What the user changed before is a step of its own.
        model_.flush();
        close_run();
        load_pending_ = true;
        file_before_ = model_.file();
        chosen_before_ = model_.chosen_files();
    });
    connect(&model_, &form_state::loaded, this, [this] {
        if (!load_fresh_ || steps_.empty()) return;
        load_fresh_ = false;
        step& last = steps_.back();
        const form_file_state& now = model_.file();
        // Opening what the form already shows, from the same file, is no step.
        if (last.changes.empty() && last.other_file->shown_path == now.shown_path &&
            last.other_file->draft_path == now.draft_path) {
            pop_step();
            if (!now.modified) note_saved();
        } else {
            bytes_ -= last.bytes();
            last.name = load_name();
            bytes_ += last.bytes();
            // Reload read the file shown again: undone, the form knows it as before.
            const file_watch* watch = watch_of(model_);
            const std::optional<own_file> known = watch != nullptr ? watch->own_file_of(now.shown_path) : std::nullopt;
            if (known && last.other_file->shown_path == now.shown_path && known->generation == watch->last_generation() &&
                watch->replaced_by_last()) {
                last.other_known = watch->replaced_by_last();
                last.known_generation = known->generation;
            }
        }
        // Recovered input is in no file: no state of the form is saved now,
        // so that undoing Recover still asks before the input goes.
        if (now.modified) saved_.assign(saved_.size(), std::nullopt);
        emit changed();
    });
    connect(&model_, &form_state::file_changed, this, &form_history::follow_file);
    // Typing goes on in one step while the keyboard stays in the field.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
        // What was typed before the keyboard left is a step already.
        model_.flush();
        if (run_slot_ >= 0 && old == slots_[std::size_t(run_slot_)].widget) close_run();
    });
}

void form_history::connect_slot(std::size_t index) {
    slot& field = slots_[index];
    field.widget->installEventFilter(this);
    const auto mark = [this, index] {
        slot& changed = slots_[index];
        if (applying_ || changed.dirty) return;
        changed.dirty = true;
        dirty_.push_back(index);
    };
    switch (field.type) {
    case slot::kind::line:
        field.known = line_value(field.line);
        connect(field.line, &QLineEdit::textChanged, this, mark);
        break;
    case slot::kind::list:
        field.known_index = field.list->currentIndex();
        connect(field.list, QOverload<int>::of(&QComboBox::currentIndexChanged), this, mark);
        break;
    case slot::kind::year:
        field.known_index = field.year->value();
        connect(field.year, QOverload<int>::of(&QSpinBox::valueChanged), this, mark);
        break;
    case slot::kind::text: {
        // In units of the value, whichever document the box holds (a large
        // value comes in a new one) and whatever joints it has.
        value_text_box* text = field.text;
        connect(text, &value_text_box::contents_change, this, [this, index, text](int at, int removed, int added) {
            if (applying_) return;
            slot& box = slots_[index];
            // Past the value's end lies only the document's last paragraph mark.
            const long long after = (long long)text->value_units() - at - added;
            if (!box.dirty) {
                box.dirty = true;
                dirty_.push_back(index);
                box.prefix = at;
                box.suffix = int(std::max(0LL, after));
                box.delta = added - removed;
                return;
            }
            box.prefix = std::min(box.prefix, at);
            box.suffix = int(std::max(0LL, std::min<long long>(box.suffix, after)));
            box.delta += added - removed;
        });
        break;
    }
    }
}

int form_history::current_index(const slot& field) const {
    return field.type == slot::kind::list ? field.list->currentIndex() : field.year->value();
}

std::optional<form_history::change> form_history::change_of(slot& field, const form_facts& base) {
    change made;
    switch (field.type) {
    case slot::kind::line: {
        const QString now = line_value(field.line);
        const auto [prefix, suffix] = shared_ends(now, field.known);
        if (prefix == now.size() && now.size() == field.known.size()) return std::nullopt;
        made.position = prefix;
        made.length = now.size() - prefix - suffix;
        made.other = field.known.mid(prefix, field.known.size() - prefix - suffix).toStdString();
        field.known = now;
        return made;
    }
    case slot::kind::list:
    case slot::kind::year: {
        const int now = current_index(field);
        if (now == field.known_index) return std::nullopt;
        made.other_index = field.known_index;
        field.known_index = now;
        return made;
    }
    case slot::kind::text: break;
    }
    // The box as the last snapshot read it, and the places its document
    // reported changing since: what lies between them is the other side.
    const std::string& was = base.form.typed.*field.value;
    const long long now_length = field.text->value_units();
    const long long was_length = now_length - field.delta;
    const long long shorter = std::max(0LL, std::min(now_length, was_length));
    const long long prefix = std::clamp<long long>(field.prefix, 0, shorter);
    const long long suffix = std::clamp<long long>(field.suffix, 0, shorter - prefix);
    constexpr std::size_t none = std::string_view::npos;
    const bool after_anchor = prefix >= field.anchor_units;
    const std::size_t start = after_anchor
                                  ? byte_after_units(was, field.anchor_bytes, std::size_t(prefix - field.anchor_units))
                                  : byte_after_units(was, 0, std::size_t(prefix));
    const std::size_t end =
        start == none || was_length < 0 ? none : byte_after_units(was, start, std::size_t(was_length - suffix - prefix));
    // The reports fit the snapshot when its length is the one they lead
    // back to: known since the last batch, else counted to its end.
    const bool fits = end != none && (field.snapshot_units == was_length ||
                                      byte_after_units(was, end, std::size_t(suffix)) == was.size());
    field.snapshot_units = now_length;
    if (!fits) {
        // The whole value is the change.
        field.anchor_units = 0;
        field.anchor_bytes = 0;
        made.length = int(now_length);
        made.other = was;
        return made;
    }
    field.anchor_units = prefix;
    field.anchor_bytes = start;
    made.position = int(prefix);
    made.length = int(now_length - suffix - prefix);
    made.other = was.substr(start, end - start);
    return made;
}

bool form_history::unchanged(const change& done) const {
    const slot& field = slots_[done.slot];
    if (field.type == slot::kind::list || field.type == slot::kind::year)
        return done.other_index == current_index(field);
    if (done.length == 0 && done.other.empty()) return true;
    if (done.length > longest_trimmed || done.other.size() > std::size_t(longest_trimmed)) return false;
    const QString now = field.type == slot::kind::line ? line_value(field.line).mid(done.position, done.length)
                                                       : field.text->value_text(done.position, done.length);
    return now == QString::fromStdString(done.other);
}

void form_history::take_batch() {
    if (applying_) {
        for (const std::size_t index : dirty_) slots_[index].dirty = false;
        dirty_.clear();
        return;
    }
    const bool load = load_pending_;
    load_pending_ = false;
    if (dirty_.empty() && !load) return;
    std::vector<change> changes;
    {
        const std::shared_ptr<const form_facts> base = model_.facts();
        for (const std::size_t index : dirty_) {
            slot& field = slots_[index];
            field.dirty = false;
            std::optional<change> made = change_of(field, *base);
            if (!made) continue;
            made->slot = index;
            if (field.line != nullptr) made->caret = line_cursor(field.line);
            if (field.text != nullptr) made->caret = field.text->value_position(field.text->textCursor().position());
            if (!unchanged(*made)) changes.push_back(std::move(*made));
        }
    }
    dirty_.clear();
    if (load) {
        close_run();
        drop_redo();
        step made;
        made.name = load_name();
        made.changes = std::move(changes);
        made.other_file = file_before_;
        made.other_chosen = chosen_before_;
        push(std::move(made));
        load_fresh_ = true;
        return;
    }
    load_fresh_ = false;
    // One step for each value: a list with its Other field, any other field alone.
    while (!changes.empty()) {
        const tavimor::record_value value = slots_[changes.front().slot].value;
        const auto rest = std::stable_partition(changes.begin(), changes.end(),
                                                [&](const change& made) { return slots_[made.slot].value == value; });
        push_edit({std::make_move_iterator(changes.begin()), std::make_move_iterator(rest)});
        changes.erase(changes.begin(), rest);
    }
    if (!following_) set_modified();
}

void form_history::push_edit(std::vector<change> changes) {
    // Typing into a field (an Other field, which may switch its list to
    // "Other..."), or a choice in a list (which may clear its Other field).
    const change* list = nullptr;
    const change* typed = nullptr;
    for (const change& made : changes) (slots_[made.slot].type == slot::kind::list ? list : typed) = &made;
    const slot* chosen = list != nullptr ? &slots_[list->slot] : nullptr;
    const bool typing = typed != nullptr && (chosen == nullptr || chosen->list->currentIndex() ==
                                                                      model_.binding().field(chosen->value).other_index);
    const std::size_t primary = typing ? typed->slot : list->slot;
    if (typing && run_slot_ == (long long)primary && index_ == steps_.size() && index_ > 0 && !saved_[index_] &&
        merge(steps_.back(), changes)) {
        if (steps_.back().changes.empty()) {
            // Typed back to where the step began: no step.
            pop_step();
            close_run();
        }
        emit changed();
        return;
    }
    const slot& field = slots_[primary];
    const char* name = !typing                           ? QT_TRANSLATE_NOOP("MainWindow", "choice of %1")
                       : field.type == slot::kind::year ? QT_TRANSLATE_NOOP("MainWindow", "change of %1")
                                                         : QT_TRANSLATE_NOOP("MainWindow", "typing in %1");
    drop_redo();
    push({tr_mw(name).arg(field_title(field)), std::move(changes)});
    run_slot_ = typing ? (long long)primary : -1;
}

bool form_history::merge(step& last, const std::vector<change>& changes) {
    // All or none: each text change must meet the step's change of its field
    // (typing elsewhere in the field begins a step of its own).
    std::vector<change> merged = last.changes;
    for (const change& made : changes) {
        const auto same = std::find_if(merged.begin(), merged.end(),
                                       [&](const change& kept) { return kept.slot == made.slot; });
        if (same == merged.end()) {
            merged.push_back(made);
            continue;
        }
        // A list or a year keeps the value from before the step.
        const slot::kind type = slots_[made.slot].type;
        if (type == slot::kind::list || type == slot::kind::year) continue;
        const QString removed = QString::fromStdString(made.other);
        const int p1 = same->position, n1 = same->length;
        const int p2 = made.position, m2 = removed.size(), n2 = made.length;
        // Typing goes on where the cursor was left (a key, Backspace, Delete,
        // the field's own undo); a change elsewhere, even beside the step's
        // text, comes after a jump of the cursor.
        if (p2 > same->caret || p2 + m2 < same->caret) return false;
        // And it meets the step's text, so that no text lies between them.
        if (p2 > p1 + n1 || p2 + m2 < p1) return false;
        std::string other = p2 < p1 ? removed.left(p1 - p2).toStdString() : std::string();
        other += same->other;
        if (p2 + m2 > p1 + n1) other += removed.mid(p1 + n1 - p2).toStdString();
        const int low = std::min(p1, p2);
        same->length = std::max(p1 + n1, p2 + m2) - low - m2 + n2;
        same->position = low;
        same->other = std::move(other);
        same->caret = made.caret;
    }
    merged.erase(std::remove_if(merged.begin(), merged.end(), [this](const change& kept) { return unchanged(kept); }),
                 merged.end());
    bytes_ -= last.bytes();
    last.changes = std::move(merged);
    bytes_ += last.bytes();
    return true;
}

void form_history::push(step made) {
    bytes_ += made.bytes();
    steps_.push_back(std::move(made));
    saved_.emplace_back();
    ++index_;
    keep_budget();
    emit changed();
}

void form_history::drop_redo() {
    while (steps_.size() > index_) {
        bytes_ -= steps_.back().bytes();
        steps_.pop_back();
    }
    saved_.resize(index_ + 1);
}

void form_history::pop_step() {
    bytes_ -= steps_.back().bytes();
    steps_.pop_back();
    saved_.pop_back();
    --index_;
}

void form_history::keep_budget() {
    std::size_t dropped = 0;
    while (bytes_ > byte_budget && index_ - dropped > 1) bytes_ -= steps_[dropped++].bytes();
    if (dropped == 0) return;
    steps_.erase(steps_.begin(), steps_.begin() + (long long)dropped);
    saved_.erase(saved_.begin(), saved_.begin() + (long long)dropped);
    index_ -= dropped;
}

void form_history::undo() {
    // A batch still waiting is the last step.
    model_.flush();
    close_run();
    if (!can_undo()) return;
    if (!swap(steps_[index_ - 1], index_ - 1)) return forget();
    --index_;
    set_modified();
    emit changed();
}

void form_history::redo() {
    model_.flush();
    close_run();
    if (!can_redo()) return;
    if (!swap(steps_[index_], index_ + 1)) return forget();
    ++index_;
    set_modified();
    emit changed();
}

bool form_history::swap(step& done, std::size_t target) {
    struct line_target {
        QLineEdit* line;
        QString text;
    };
    struct box_target {
        value_text_box* box;
        int position;
        int length;
        QString text;
    };
    std::vector<std::pair<const slot*, int>> indexes;
    std::vector<line_target> lines;
    std::vector<box_target> boxes;
    bytes_ -= done.bytes();
    {
        // The model has read the fields (undo and redo flush it): a text
        // box's side is read from its snapshot, not from the box.
        const std::shared_ptr<const form_facts> facts = model_.facts();
        for (change& made : done.changes) {
            const slot& field = slots_[made.slot];
            const QString other = QString::fromStdString(made.other);
            switch (field.type) {
            case slot::kind::line: {
                const QString now = line_value(field.line);
                if (made.position + made.length > now.size()) return false;
                lines.push_back({field.line, now.left(made.position) + other + now.mid(made.position + made.length)});
                made.other = now.mid(made.position, made.length).toStdString();
                made.length = other.size();
                break;
            }
            case slot::kind::text: {
                const std::string& now = facts->form.typed.*field.value;
                const std::size_t start = byte_after_units(now, 0, std::size_t(made.position));
                const std::size_t end = start == std::string_view::npos
                                            ? start
                                            : byte_after_units(now, start, std::size_t(made.length));
                if (end == std::string_view::npos) return false;
                boxes.push_back({field.text, made.position, made.length, other});
                made.other = now.substr(start, end - start);
                made.length = other.size();
                break;
            }
            case slot::kind::list:
            case slot::kind::year:
                indexes.emplace_back(&field, made.other_index);
                made.other_index = current_index(field);
                break;
            }
        }
    }

    // Lists first: a list that changes may clear its Other field, whose text is set after.
    applying_ = true;
    for (const auto& [field, index] : indexes) {
        if (field->type == slot::kind::list) field->list->setCurrentIndex(index);
        else field->year->setValue(index);
    }
    for (const line_target& target_line : lines) set_line_value(target_line.line, target_line.text);
    // As the box writes a paste, its own undo beginning again from here, as after Open.
    for (const box_target& target_box : boxes)
        target_box.box->replace_value(target_box.position, target_box.length, target_box.text);
    if (done.other_file) {
        if (done.other_known) swap_known(done);
        form_file_state file = *done.other_file;
        done.other_file = model_.file();
        // A draft no Tavimor wrote is the form's own once this form has written it since.
        if (const file_watch* watch = watch_of(model_); watch != nullptr && file.draft_from_elsewhere) {
            const std::optional<own_file> known = watch->own_file_of(file.draft_path);
            if (known && known->access == own_access::written) file.draft_from_elsewhere = false;
        }
        for (std::size_t i = 0; i < done.other_chosen.size(); ++i) {
            QString chosen = model_.chosen_files()[i];
            model_.set_chosen_file(i, std::move(done.other_chosen[i]));
            done.other_chosen[i] = std::move(chosen);
        }
        file.modified = !is_saved(target, file);
        model_.set_file(std::move(file));
    }
    // Counted once the step holds the other side whole, file names included.
    bytes_ += done.bytes();
    for (slot& field : slots_) {
        if (field.type == slot::kind::line) field.known = line_value(field.line);
        else if (field.type != slot::kind::text) field.known_index = current_index(field);
        // A box changed here is read as the snapshot holds it next time.
        else field.snapshot_units = -1, field.anchor_units = 0, field.anchor_bytes = 0;
    }
    model_.flush();
    applying_ = false;
    // The field undone is shown, as a text editor shows the place it undid.
    if (!done.other_file && !done.changes.empty()) model_.show_field(slots_[done.changes.front().slot].value);
    return true;
}

void form_history::follow_file() {
    if (applying_ || following_ || model_.file().modified) return;
    // Saved (or opened, or new): this is the state to come back to, after
    // the edits it holds that are not a step yet.
    following_ = true;
    model_.flush();
    following_ = false;
    note_saved();
    close_run();
}

void form_history::note_saved() {
    const form_file_state& file = model_.file();
    saved_state saved{file.saved_path.isEmpty() ? file.shown_path : file.saved_path, std::nullopt, file.shown_path,
                      file.draft_path};
    if (file_watch* watch = watch_of(model_); watch != nullptr && !saved.path.isEmpty())
        if (const std::optional<own_file> known = watch->own_file_of(saved.path)) saved.print = known->print;
    saved_[index_] = std::move(saved);
}

bool form_history::is_saved(std::size_t position, const form_file_state& file) const {
    const std::optional<saved_state>& saved = saved_[position];
    if (!saved || saved->shown_path != file.shown_path || saved->draft_path != file.draft_path) return false;
    // The file holds the state still, unless the form itself has read or
    // written other bytes there since (another program's change is the
    // watch's to tell, as without undo).
    const file_watch* watch = watch_of(model_);
    if (saved->path.isEmpty() || watch == nullptr) return true;
    const std::optional<own_file> now = watch->own_file_of(saved->path);
    return now && saved->print && now->print.same_bytes(*saved->print);
}

void form_history::swap_known(step& done) {
    // Unless the form has read or written the file since the step: then it knows newer bytes.
    file_watch* watch = watch_of(model_);
    const QString& path = done.other_file->shown_path;
    const std::optional<own_file> now = watch != nullptr ? watch->own_file_of(path) : std::nullopt;
    if (!now || now->generation != done.known_generation) {
        done.other_known.reset();
        return;
    }
    watch->restore_own(path, *done.other_known);
    done.known_generation = done.other_known->generation;
    done.other_known = now;
}

void form_history::set_modified() {
    const bool modified = !is_saved(index_, model_.file());
    // Coming back to a saved state saves nothing: where it is saved stays as it was.
    const QScopedValueRollback<bool> applying(applying_, true);
    model_.set_modified(modified);
}

void form_history::forget() {
    // A step that no longer fits the fields is never forced on them.
    steps_.clear();
    index_ = 0;
    bytes_ = 0;
    saved_.assign(1, std::nullopt);
    if (!model_.file().modified) note_saved();
    close_run();
    emit changed();
}

QString form_history::field_title(const slot& field) const { return field.widget->accessibleName(); }

QString form_history::load_name() const {
    const form_file_state& file = model_.file();
    if (!file.shown_path.isEmpty())
        return QCoreApplication::translate("MainWindow", "opening %1").arg(QFileInfo(file.shown_path).fileName());
    return file.modified ? QCoreApplication::translate("MainWindow", "recovery")
                         : QCoreApplication::translate("MainWindow", "new form");
}

QString form_history::undo_text() const { return can_undo() ? steps_[index_ - 1].name : QString(); }

QString form_history::redo_text() const { return can_redo() ? steps_[index_].name : QString(); }

bool form_history::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const int pressed =
        key->key() | int(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool undoing = is_one_of(pressed, undo_keys);
    if (!undoing && !is_one_of(pressed, redo_keys)) return false;
    // The key comes to the field, never to the menu's entry, and is decided here.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    const auto found = std::find_if(slots_.begin(), slots_.end(), [watched](const slot& field) { return field.widget == watched; });
    if (found == slots_.end()) return false;
    model_.flush();
    const long long which = found - slots_.begin();
    QLineEdit* line = found->line;
    QTextEdit* box = found->text;
    if (undoing) {
        const bool own = (line != nullptr && line->isUndoAvailable()) ||
                         (box != nullptr && box->document()->isUndoAvailable());
        if (own && run_slot_ == which) {
            if (line != nullptr) line->undo();
            else box->undo();
            // Settled at once: typed back to the state saved, the form is not modified.
            model_.flush();
        } else {
            undo();
        }
    } else {
        const bool own = (line != nullptr && line->isRedoAvailable()) ||
                         (box != nullptr && box->document()->isRedoAvailable());
        if (own && !can_redo()) {
            if (line != nullptr) line->redo();
            else box->redo();
            model_.flush();
        } else {
            redo();
        }
    }
    return true;
}

void add_undo_actions(QMenu* menu, form_history& history) {
    const auto keys_of = [](const auto& keys) {
        QList<QKeySequence> sequences;
        for (const int key : keys) sequences << QKeySequence(key);
        return sequences;
    };
    QAction* undo = menu->addAction(QCoreApplication::translate("MainWindow", "&Undo"));
    undo->setObjectName(QStringLiteral("undo_action"));
    undo->setShortcuts(keys_of(undo_keys));
    undo->setStatusTip(QCoreApplication::translate("MainWindow", "Undo the form's last change"));
    QAction* redo = menu->addAction(QCoreApplication::translate("MainWindow", "&Redo"));
    redo->setObjectName(QStringLiteral("redo_action"));
    redo->setShortcuts(keys_of(redo_keys));
    redo->setStatusTip(QCoreApplication::translate("MainWindow", "Redo the change undone last"));
    QObject::connect(undo, &QAction::triggered, &history, &form_history::undo);
    QObject::connect(redo, &QAction::triggered, &history, &form_history::redo);
    const auto follow = [undo, redo, &history] {
        undo->setEnabled(history.can_undo());
        undo->setText(history.can_undo()
                          ? QCoreApplication::translate("MainWindow", "&Undo %1").arg(history.undo_text())
                          : QCoreApplication::translate("MainWindow", "&Undo"));
        redo->setEnabled(history.can_redo());
        redo->setText(history.can_redo()
                          ? QCoreApplication::translate("MainWindow", "&Redo %1").arg(history.redo_text())
                          : QCoreApplication::translate("MainWindow", "&Redo"));
    };
    QObject::connect(&history, &form_history::changed, undo, follow);
    follow();
}
