// SPDX-License-Identifier: MIT
// The checks list: everything Generate would stop at or ask about, at once.
//
// An observer of the form's model (form_state.h). After each update it
// lists the model's failed checks, in Generate's order and with Generate's
// messages, then the questions Generate would ask, with their texts, then
// the values the database may refuse (its rules as the template states
// them), then the notes: what Generate lets through but the user may not
// mean. Each entry names the tab of its field (and which documentation,
// link or previous laboratory where the tab has three) and has the sign of
// its kind (check_signs.h), which the tab markers show too; a screen reader
// hears that kind first, by its name in check_kind_texts (form_checks.h).
// Activating an entry (click, Enter) shows that tab and focuses the field.
// With nothing left it says "Ready to generate".
#pragma once

#include <QIcon>
#include <QListWidget>
#include <QString>
#include <QStringList>

#include <array>
#include <iterator>
#include <vector>

#include "instrument_GUI/form_checks.h"
#include "instrument_core/record.h"

class form_state;

class checks_panel : public QListWidget {
    Q_OBJECT

public:
    // What an entry is: the item data of role `kind_role`.
    using entry_kind = check_kind;
    // The spoken name of `kind` (check_kind_texts), translated, which a
    // screen reader hears before an entry's text ("stops Generate: 2
    // Location: ..."); empty for none.
    static QString spoken_kind(entry_kind kind);
    // Item data roles of an entry: its kind, Generate's own text, and the
    // position of its value in the record (-1 for none).
    static constexpr int kind_role = Qt::UserRole;
    static constexpr int message_role = Qt::UserRole + 1;
    static constexpr int value_role = Qt::UserRole + 2;

    // Observes `model`.
    explicit checks_panel(form_state& model, QWidget* parent = nullptr);

    // Room for a few entries; the preview below takes the rest.
    QSize sizeHint() const override { return {340, 180}; }

    // Generate's text of each entry, in order; empty when ready.
    QStringList messages() const;

private:
    void show_facts();
    void activate(QListWidgetItem* item);
    // An entry for `message` about `field`, shown after its tab and `place` where given.
    QListWidgetItem* entry(entry_kind kind, const QString& message, tavimor::record_value field,
                           const QString& place = QString());

    form_state& model_;
    // By entry_kind.
    std::array<QIcon, std::size(check_kind_texts)> icons_;
    // The checks and questions last shown, and every entry's full text, so
    // that an update that changes nothing leaves the list (and a reader's
    // place in it) alone, and costs no text.
    std::vector<form_check_result> shown_stops_;
    std::vector<form_question> shown_questions_;
    std::vector<tavimor::rule_warning> shown_warnings_;
    std::vector<form_note> shown_notes_;
    QStringList shown_;
};
