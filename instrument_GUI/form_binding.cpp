// SPDX-License-Identifier: MIT
#include "instrument_GUI/form_binding.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "instrument_GUI/field_names.h"
#include "instrument_GUI/form_access.h"
#include "instrument_GUI/line_edit_clickable.h"
#include "instrument_GUI/line_window.h"
#include "instrument_GUI/value_text_box.h"

std::size_t byte_after_units(std::string_view text, std::size_t from, std::size_t units) {
    std::size_t at = from;
    for (std::uint64_t word; units >= 8 && at + 8 <= text.size(); at += 8, units -= 8) {
        std::memcpy(&word, text.data() + at, 8);
        if ((word & 0x8080808080808080u) != 0) break;
    }
    while (units > 0 && at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const std::size_t taken = bytes == 4 ? 2 : 1;
        if (taken > units) return std::string_view::npos;
        units -= taken;
        at += bytes;
    }
    return units == 0 && at <= text.size() ? at : std::string_view::npos;
}

namespace {

using tavimor::InstrumentRecord;

// Placeholders: %1 is the field's name, %2 its tab, %3 the value from the record. The text is only
// marked here and is translated when a finding is built.
constexpr const char* not_an_entry_text =
    QT_TRANSLATE_NOOP("MainWindow", "%1 (%2): \"%3\" is not an entry of the list; the list shows no choice.");
constexpr const char* not_a_year_text =
    QT_TRANSLATE_NOOP("MainWindow", "%1 (%2): \"%3\" is not a year from %4 to %5; the field shows %4.");
constexpr const char* changed_text =
    QT_TRANSLATE_NOOP("MainWindow", "%1 (%2): \"%3\" cannot be shown as it is; the field shows \"%4\".");

// Index of the list entry whose value is `value`, leaving out the placeholder
// and "Other..."; -1 when there is none.
int entry_index(const bound_field& field, const QString& value) {
    // Starts at 1 because entry 0 is the placeholder. Item data is compared, not the visible text,
    // so a translated list still matches the record's untranslated values.
    for (int index = 1; index < field.list->count(); ++index)
        if (index != field.other_index && field.list->itemData(index).toString() == value) return index;
    return -1;
}

// The memory for a value of `size` bytes that outgrew what it had: its
// size, and for a large value some room for typing, as a copy of it costs
// milliseconds. std::string would take twice its old memory, and a large
// value must not take its double for one key.
std::size_t with_room(std::size_t size) { return size < (std::size_t(4) << 20) ? size : size + size / 256; }

// Copies `from` into `to`, into the memory `to` holds when it is enough.
void copy_into(std::string& to, const std::string& from) {
    if (to.capacity() < from.size()) {
        std::string().swap(to);
        to.reserve(with_room(from.size()));
    }
    to.assign(from);
}

// Puts `added` in place of bytes [start, end) of `text`.
void replace_bytes(std::string& text, std::size_t start, std::size_t end, const std::string& added) {
    const std::size_t size = text.size() - (end - start) + added.size();
    if (size <= text.capacity()) {
        text.replace(start, end - start, added);
        return;
    }
    std::string grown;
    grown.reserve(with_room(size));
    grown.append(text, 0, start).append(added).append(text, end, std::string::npos);
    text.swap(grown);
}

// Applies the logged changes to `typed` and `value`, the same text (a text
// box's value is not stripped), the value as it was before the first of
// them: the places are found once, in `typed`. False when one does not fit
// (then the value is to be read whole again).
template <class Changes>
bool patch(std::string& typed, std::string& value, const Changes& changes, std::size_t first) {
    if (typed.size() != value.size()) return false;
    for (std::size_t i = first; i < changes.size(); ++i) {
        const auto& change = changes[i];
        const std::size_t start = byte_after_units(typed, 0, std::size_t(change.position));
        if (start == std::string_view::npos) return false;
        const std::size_t end = byte_after_units(typed, start, std::size_t(change.removed));
        if (end == std::string_view::npos) return false;
        replace_bytes(typed, start, end, change.added);
        replace_bytes(value, start, end, change.added);
    }
    return true;
}

} // namespace

// A position outside the array answers none instead of being read.
list_choice form_snapshot::list(tavimor::record_value value) const {
    const std::size_t index = tavimor::value_index(value);
    return index < lists.size() ? lists[index] : list_choice::none;
}

form_binding::form_binding(Ui_MainWindow& ui, const std::array<QLineEditClickable*, std::size(other_lists)>& others)
    : ui_(&ui), tabs_(ui.tabWidget), logs_(std::make_shared<std::array<text_box_log, tavimor::record_fields.size()>>()) {
    std::size_t next_other = 0;
    for (const form_field& entry : form_fields) {
        bound_field& field = fields_[tavimor::value_index(entry.value)];
        field.value = entry.value;
        field.kind = entry.widget.kind;
        field.widget = entry.widget.in(ui);
        field.line = entry.widget.line != nullptr ? ui.*entry.widget.line : nullptr;
        field.text = entry.widget.text != nullptr ? ui.*entry.widget.text : nullptr;
        field.list = entry.widget.list != nullptr ? ui.*entry.widget.list : nullptr;
        field.year = entry.widget.year != nullptr ? ui.*entry.widget.year : nullptr;
        if (entry.other != nullptr) {
            field.other = others[next_other++];
            field.other_index = entry.entries()->other_index;
        }
        field.tab = int(entry.row().tab);
        field.stripped = entry.row().stripped;
        if (field.text != nullptr) log_changes(field.text, (*logs_)[tavimor::value_index(entry.value)]);
    }
}

void form_binding::log_changes(value_text_box* box, text_box_log& log) {
    // A change larger than this, or a log grown larger, is not kept: the
    // value is read whole then, at about the cost of the change itself.
    constexpr int largest_change = 1 << 16;
    constexpr std::size_t largest_log = std::size_t(1) << 20;
    QObject::connect(box, &value_text_box::contents_change, box,
                     [box, &log, logs = logs_](int position, int removed, int added) {
        ++log.changes;
        // The places are the value's, joints left out, as is the text read.
        const bool kept = removed <= largest_change && added <= largest_change && log.logged_bytes <= largest_log &&
                          position + added <= box->value_units();
        if (!kept) {
            log.logged.clear();
            log.logged_bytes = 0;
            log.from = log.changes;
            return;
        }
        log.logged.push_back({position, removed, box->value_text(position, added).toStdString()});
        log.logged_bytes += log.logged.back().added.size();
    });
}

// The index is not checked, so the value must belong to the record; the nullptr that value_at can
// return must not be passed in.
const bound_field& form_binding::field(tavimor::record_value value) const {
    return fields_[tavimor::value_index(value)];
}

void form_binding::show_field(tavimor::record_value value) const {
    const bound_field& bound = field(value);
    // The page is turned first, so that the field is visible when it takes the focus.
    tabs_->setCurrentIndex(bound.tab);
    bound.widget->setFocus();
}

tavimor::record_value form_binding::value_at(const QWidget* widget) const {
    // Climbs from the given widget because the focus may sit on an inner part of a field, such as
    // the line edit inside a spin box.
    for (; widget != nullptr && widget != tabs_; widget = widget->parentWidget())
        for (const bound_field& field : fields_)
            if (field.widget == widget || (field.other != nullptr && field.other == widget)) return field.value;
    return nullptr;
}

QString form_binding::tab_name(tavimor::record_value value) const { return tabs_->tabText(field(value).tab); }

QString form_binding::field_title(tavimor::record_value value) const { return ::field_name(*ui_, value); }

void form_binding::show_first_tab() const { tabs_->setCurrentIndex(0); }

form_snapshot form_binding::snapshot() const {
    form_snapshot form;
    refresh(form);
    return form;
}

void form_binding::refresh(form_snapshot& form, const tavimor::InstrumentRecord* shown) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const bound_field& field = fields_[i];
        if (field.kind == field_kind::text_edit) {
            // Unchanged since it was read: the snapshot holds its value already.
            text_box_log& log = (*logs_)[i];
            const std::uint64_t read_at = form.read_at[i];
            if (read_at == log.changes) continue;
            form.read_at[i] = log.changes;
            std::string& typed = form.typed.*field.value;
            std::string& value = form.record.*field.value;
            // The changes since, when they are all logged; else the value
            // whole, into the memory it held so a large one is not allocated again.
            const bool logged = read_at >= log.from && !field.stripped;
            const std::size_t first = logged ? std::size_t(read_at - log.from) : 0;
            if (shown != nullptr && log.shows_record_at == log.changes && !field.stripped) {
                typed = shown->*field.value;
                value = typed;
            } else if (!logged || !patch(typed, value, log.logged, first)) {
                field.text->read_value(typed);
                if (field.stripped) value = QString::fromStdString(typed).trimmed().toStdString();
                else copy_into(value, typed);
            }
            // The changes this snapshot has are not needed again.
            log.logged.clear();
            log.logged_bytes = 0;
            log.from = log.changes;
            continue;
        }
        QString typed;
        switch (field.kind) {
        case field_kind::line_edit: typed = line_value(field.line); break;
        case field_kind::text_edit: break;
        case field_kind::spin_box: typed = QString::number(field.year->value()); break;
        case field_kind::combo_box: {
            // An entry's value is its untranslated text, kept as item data.
            const int index = field.list->currentIndex();
            if (index <= 0) {
                form.lists[i] = list_choice::placeholder;
            } else if (index == field.other_index) {
                form.lists[i] = list_choice::other;
                typed = line_value(field.other);
            } else {
                form.lists[i] = list_choice::entry;
                typed = field.list->itemData(index).toString();
            }
            break;
        }
        }
        form.typed.*field.value = typed.toStdString();
        form.record.*field.value = field.stripped ? typed.trimmed().toStdString() : form.typed.*field.value;
    }
}

std::vector<show_finding> form_binding::show_record(const tavimor::InstrumentRecord& record) const {
    std::vector<show_finding> findings;
    for (const bound_field& field : fields_) {
        // A text box's value, which may hold megabytes, is turned into text only for a finding.
        QString value = field.kind == field_kind::text_edit ? QString() : QString::fromStdString(record.*field.value);
        // What the field shows instead of the value, when it cannot show it.
        QString shown = value;
        auto why = show_finding::reason::changed_by_field;
        switch (field.kind) {
        case field_kind::line_edit:
            set_line_value(field.line, value);
            shown = line_value(field.line);
            break;
        case field_kind::text_edit: {
            field.text->set_value(record.*field.value);
            const bool same = field.text->shows(record.*field.value);
            if (!same) {
                std::string read;
                field.text->read_value(read);
                value = QString::fromStdString(record.*field.value);
                shown = QString::fromStdString(read);
            }
            text_box_log& log = (*logs_)[tavimor::value_index(field.value)];
            log.shows_record_at = same ? log.changes : 0;
            break;
        }
        case field_kind::spin_box: {
            // Only a year as the field writes it (no sign, blank or leading zero) is shown.
            bool number = false;
            const int year = value.toInt(&number);
            const bool fits = number && QString::number(year) == value && year >= field.year->minimum() &&
                              year <= field.year->maximum();
            field.year->setValue(fits ? year : field.year->minimum());
            if (!fits && !value.isEmpty()) {
                shown = QString::number(field.year->value());
                why = show_finding::reason::not_a_year;
            }
            break;
        }
        case field_kind::combo_box: {
            int index = value.isEmpty() ? 0 : entry_index(field, value);
            if (index < 0) index = field.other != nullptr ? field.other_index : 0;
            // A changed index greys or colours the Other field through its slot.
            field.list->setCurrentIndex(index);
            if (field.other != nullptr) set_line_value(field.other, index == field.other_index ? value : QString());
            if (index == field.other_index) {
                shown = line_value(field.other);
            } else if (index == 0 && !value.isEmpty()) {
                shown.clear();
                why = show_finding::reason::not_an_entry;
            }
            break;
        }
        }
        if (shown != value) findings.push_back(finding(field, why, value, shown));
    }
    return findings;
}

show_finding form_binding::finding(const bound_field& field, show_finding::reason why, const QString& value,
                                   const QString& shown) const {
    // Named as the form shows it, never by its key in the record.
    const QString field_name = ::field_name(*ui_, field.value);
    const QString tab = tabs_->tabText(field.tab);
    QString description;
    switch (why) {
    case show_finding::reason::not_an_entry:
        // The texts are passed in one arg call, so a "%1" inside the user's value is not taken for
        // a placeholder, as it could be in chained calls.
        description = tr_mw(not_an_entry_text).arg(field_name, tab, value);
        break;
    case show_finding::reason::not_a_year:
        description = tr_mw(not_a_year_text)
                          .arg(field_name, tab, value, QString::number(field.year->minimum()),
                               QString::number(field.year->maximum()));
        break;
    case show_finding::reason::changed_by_field:
        description = tr_mw(changed_text).arg(field_name, tab, value, shown);
        break;
    }
    return {field.value, why, description};
}
