// SPDX-License-Identifier: MIT
#include "instrument_GUI/checks_panel.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <string_view>
#include <vector>

#include "instrument_GUI/form_access.h"
#include "instrument_GUI/form_state.h"
#include "instrument_core/checks.h"

namespace {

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
    const std::string_view text = message != nullptr ? message : "";
    for (const pair_place& row : pair_places) {
        if (text != row.form_message) continue;
        for (const tavimor::pair_check& check : tavimor::pair_checks) {
            if (check.form_message == nullptr || text != check.form_message) continue;
            for (std::size_t n = 0; n < check.count; ++n)
                if (check.pairs[n].first == field || check.pairs[n].second == field)
                    return tr_mw(row.place).arg(n + 1);
        }
    }
    return {};
}

// The entry icons, drawn here at 100 % and 200 % (a theme's icons cost a
// search of the desktop's icon theme at start): a red disc with a white bar
// for a stop, a blue disc with a question mark for a question, a green disc
// with a tick when ready.
QIcon drawn_icon(checks_panel::entry_kind kind) {
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size / 16.0, size / 16.0);
        const QColor disc = kind == checks_panel::entry_kind::stop       ? QColor(200, 30, 30)
                            : kind == checks_panel::entry_kind::question ? QColor(30, 90, 200)
                                                                         : QColor(30, 140, 60);
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        painter.drawEllipse(QRectF(0.5, 0.5, 15, 15));
        painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        switch (kind) {
        case checks_panel::entry_kind::stop: painter.drawLine(QPointF(4.5, 8), QPointF(11.5, 8)); break;
        case checks_panel::entry_kind::question: {
            QFont font = painter.font();
            font.setPixelSize(12);
            font.setBold(true);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
            break;
        }
        case checks_panel::entry_kind::ready: {
            const QPointF tick[] = {{4.2, 8.3}, {7, 11}, {11.8, 5.2}};
            painter.drawPolyline(tick, 3);
            break;
        }
        }
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

const checks_panel::kind_name checks_panel::kind_names[3] = {
    {entry_kind::stop, QT_TRANSLATE_NOOP("MainWindow", "stops Generate")},
    {entry_kind::question, QT_TRANSLATE_NOOP("MainWindow", "asks before Generate")},
    {entry_kind::ready, nullptr},
};

QString checks_panel::spoken_kind(entry_kind kind) {
    for (const kind_name& row : kind_names)
        if (row.kind == kind && row.spoken != nullptr) return tr_mw(row.spoken);
    return {};
}

checks_panel::checks_panel(form_state& model, QWidget* parent)
    : QListWidget(parent), model_(model),
      icons_{drawn_icon(entry_kind::stop), drawn_icon(entry_kind::question), drawn_icon(entry_kind::ready)} {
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
    QString text = place.isEmpty() ? message : tr_mw(entry_text).arg(place, message);
    if (field != nullptr) text = tr_mw(entry_text).arg(model_.binding().tab_name(field), text);
    auto* entry = new QListWidgetItem(icons_[std::size_t(kind)], text);
    entry->setData(kind_role, int(kind));
    entry->setData(message_role, message);
    entry->setData(value_role, field == nullptr ? -1 : int(tavimor::value_index(field)));
    const QString kind_spoken = spoken_kind(kind);
    entry->setData(Qt::AccessibleTextRole, kind_spoken.isEmpty() ? text : tr_mw(spoken_entry).arg(kind_spoken, text));
    entry->setToolTip(text);
    return entry;
}

void checks_panel::show_facts() {
    const std::shared_ptr<const form_facts> facts = model_.facts();
    if (!shown_.isEmpty() && facts->stops == shown_stops_ && facts->questions == shown_questions_) return;
    shown_stops_ = facts->stops;
    shown_questions_ = facts->questions;
    std::vector<QListWidgetItem*> entries;
    for (const form_check_result& check : facts->stops)
        entries.push_back(entry(entry_kind::stop, check.description(), check.field,
                                check.mandatory ? QString() : place_of(check.text, check.field)));
    for (const form_question& question : facts->questions)
        entries.push_back(entry(entry_kind::question, question.description(), question.field));
    if (entries.empty()) entries.push_back(entry(entry_kind::ready, tr_mw(ready_text), nullptr));

    QStringList texts;
    for (const QListWidgetItem* item : entries) texts << item->text();
    if (texts == shown_) {
        qDeleteAll(entries);
        return;
    }
    shown_ = texts;
    const int row = currentRow();
    clear();
    for (QListWidgetItem* item : entries) addItem(item);
    if (row >= 0) setCurrentRow(std::min(row, count() - 1), QItemSelectionModel::NoUpdate);
}

void checks_panel::activate(QListWidgetItem* item) {
    const int index = item == nullptr ? -1 : item->data(value_role).toInt();
    if (index < 0 || std::size_t(index) >= tavimor::record_fields.size()) return;
    model_.show_field(tavimor::record_fields[std::size_t(index)].member);
}
