// SPDX-License-Identifier: MIT
#include "instrument_GUI/checks_panel.h"

#include <QIcon>

#include <algorithm>
#include <string_view>
#include <vector>

#include "instrument_GUI/check_signs.h"
#include "instrument_GUI/form_access.h"
#include "instrument_GUI/form_state.h"
#include "instrument_core/checks.h"

namespace {

// Turns the facts the model has computed about the form into list rows, and an activated row back
// into a focused field. The constructor subscribes show_facts to the model's updates and runs it
// once, so the list is filled before a first change arrives. show_facts compares the facts with
// its copies from the last run, builds rows through entry, and refills the list only when a text
// differs. Each row carries its kind, bare message and value position as item data, which messages
// and activate read back instead of parsing the text.
constexpr const char* ready_text = QT_TRANSLATE_NOOP("MainWindow", "Ready to generate");
constexpr const char* entry_text = QT_TRANSLATE_NOOP("MainWindow", "%1: %2");
constexpr const char* spoken_entry = QT_TRANSLATE_NOOP("MainWindow", "%1: %2");

// Which of a tab's pairs a failed pair check is about, by the check's
// message: "documentation 2".
struct pair_place {
    const char* form_message;
    const char* place;
};
constexpr pair_place pair_places[] = {
    {tavimor::lab_previous_message, QT_TRANSLATE_NOOP("MainWindow", "previous laboratory %1")},
    {tavimor::documentation_message, QT_TRANSLATE_NOOP("MainWindow", "documentation %1")},
    {tavimor::link_message, QT_TRANSLATE_NOOP("MainWindow", "link %1")},
};

// "documentation 2" for a value of the second documentation's pair when
// `message` is the documentation check's; empty for any other.
// Messages are compared by their text: a string constant's copies in two
// translation units need not share an address (Windows' linker keeps both).
QString place_of(const char* message, tavimor::record_value field) {
    // A string_view must not be built from a null pointer, so a check without a message is
    // compared as an empty text.
    const std::string_view text = message != nullptr ? message : "";
    for (const pair_place& row : pair_places) {
        if (text != row.form_message) continue;
        for (const tavimor::pair_check& check : tavimor::pair_checks) {
            if (check.form_message == nullptr || text != check.form_message) continue;
            // Either half of a pair names its place, counted from 1 for the reader: a field in
            // pairs[1] of the documentation check gives "documentation 2".
            for (std::size_t n = 0; n < check.count; ++n)
                if (check.pairs[n].first == field || check.pairs[n].second == field)
                    return tr_mw(row.place).arg(n + 1);
        }
    }
    return {};
}

} // namespace

QString checks_panel::spoken_kind(entry_kind kind) {
    const char* spoken = kind_text(kind).text;
    return spoken == nullptr ? QString() : tr_mw(spoken);
}

// entry uses the kind as the index into icons_, so the signs here must stand in the order of
// check_kind's enumerators.
checks_panel::checks_panel(form_state& model, QWidget* parent)
    : QListWidget(parent), model_(model),
      icons_{check_sign(entry_kind::stop), check_sign(entry_kind::question), check_sign(entry_kind::ready),
             check_sign(entry_kind::note), check_sign(entry_kind::refused)} {
    setObjectName(QStringLiteral("checks_list"));
    setAccessibleName(QCoreApplication::translate("MainWindow", "Checks"));
    setWordWrap(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Enter, and a double click where the style wants one, activate; so does a single click.
    connect(this, &QListWidget::itemActivated, this, &checks_panel::activate);
    connect(this, &QListWidget::itemClicked, this, &checks_panel::activate);
    connect(&model_, &form_state::updated, this, &checks_panel::show_facts);
    show_facts();
}

QStringList checks_panel::messages() const {
    QStringList shown;
    for (int row = 0; row < count(); ++row)
        if (entry_kind(item(row)->data(kind_role).toInt()) != entry_kind::ready)
            shown << item(row)->data(message_role).toString();
    return shown;
}

QListWidgetItem* checks_panel::entry(entry_kind kind, const QString& message, tavimor::record_value field,
                                     const QString& place) {
    // The text grows from the inside out: message "M" at place "link 2" on tab "T" becomes "link
    // 2: M", then "T: link 2: M". Passing both texts to one arg call fills them in a single pass,
    // so a "%1" or "%2" inside a message stays as it is.
    QString text = place.isEmpty() ? message : tr_mw(entry_text).arg(place, message);
    if (field != nullptr) text = tr_mw(entry_text).arg(model_.binding().tab_name(field), text);
    auto* entry = new QListWidgetItem(icons_[std::size_t(kind)], text);
    entry->setData(kind_role, int(kind));
    entry->setData(message_role, message);
    // The position stands in for the member pointer, which activate gets back from record_fields;
    // -1 marks a row without a field, such as the ready row.
    entry->setData(value_role, field == nullptr ? -1 : int(tavimor::value_index(field)));
    const QString kind_spoken = spoken_kind(kind);
    entry->setData(Qt::AccessibleTextRole, kind_spoken.isEmpty() ? text : tr_mw(spoken_entry).arg(kind_spoken, text));
    entry->setToolTip(text);
    return entry;
}

void checks_panel::show_facts() {
    const std::shared_ptr<const form_facts> facts = model_.facts();
    // shown_ is empty only before the first run, as each run leaves at least one row. Without that
    // test a form with no facts would match the empty copies at once, and the ready row would not
    // appear.
    if (!shown_.isEmpty() && facts->stops == shown_stops_ && facts->questions == shown_questions_ &&
        facts->warnings == shown_warnings_ && facts->notes == shown_notes_)
        return;
    shown_stops_ = facts->stops;
    shown_questions_ = facts->questions;
    shown_warnings_ = facts->warnings;
    shown_notes_ = facts->notes;
    std::vector<QListWidgetItem*> entries;
    // The place is looked up by check.text, because the pair table is keyed by the core's message
    // constants; a mandatory check gets no place.
    for (const form_check_result& check : facts->stops)
        entries.push_back(entry(entry_kind::stop, check.description(), check.field,
                                check.mandatory ? QString() : place_of(check.text, check.field)));
    for (const form_question& question : facts->questions)
        entries.push_back(entry(entry_kind::question, question.description(), question.field));
    for (const tavimor::rule_warning& warning : facts->warnings)
        entries.push_back(entry(entry_kind::refused, warning_text(warning, facts->form.record), warning.value));
    for (const form_note& note : facts->notes)
        entries.push_back(entry(entry_kind::note, note.description(), note.field));
    if (entries.empty()) entries.push_back(entry(entry_kind::ready, tr_mw(ready_text), nullptr));

    QStringList texts;
    for (const QListWidgetItem* item : entries) texts << item->text();
    // Different facts can still read the same. The new items belong to no list yet, so they must
    // be deleted here.
    if (texts == shown_) {
        qDeleteAll(entries);
        return;
    }
    shown_ = texts;
    // The row is read before clear(), which drops it. With row 4 current and two entries left,
    // min(4, 1) makes row 1 current; NoUpdate moves there without selecting it.
    const int row = currentRow();
    clear();
    for (QListWidgetItem* item : entries) addItem(item);
    if (row >= 0) setCurrentRow(std::min(row, count() - 1), QItemSelectionModel::NoUpdate);
}

void checks_panel::activate(QListWidgetItem* item) {
    const int index = item == nullptr ? -1 : item->data(value_role).toInt();
    // This turns away a null item, a row without a field and a position outside the table before
    // the table is indexed.
    if (index < 0 || std::size_t(index) >= tavimor::record_fields.size()) return;
    model_.show_field(tavimor::record_fields[std::size_t(index)].member);
}
