#include "instrument_GUI/main_window.h"

#include "instrument_GUI/choice_lists.h"
#include "instrument_GUI/control_styles.h"
#include "instrument_GUI/field_names.h"
#include "instrument_GUI/form_access.h"
#include "instrument_GUI/form_checks.h"
#include "instrument_GUI/keyboard_paths.h"
#include "instrument_GUI/line_edit_clickable.h"
#include "instrument_GUI/tab_markers.h"
#include "instrument_GUI/window_fit.h"
#include "ui_mw.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextEdit>

#include <iterator>
#include <string_view>

namespace {

// The About box's pieces; the names and addresses are placeholders.
constexpr const char* about_title = QT_TRANSLATE_NOOP("MainWindow", "Tavimor: instrument");
constexpr const char* about_paragraphs[] = {
    QT_TRANSLATE_NOOP("MainWindow", "Licence: GNU General Public License, version 3 or later"),
    QT_TRANSLATE_NOOP("MainWindow", "Repository: https://git.example.org/tavimor"),
    QT_TRANSLATE_NOOP("MainWindow", "Author: A. Author (author@example.org)"),
    QT_TRANSLATE_NOOP("MainWindow",
                      "Scientific adviser: B. Adviser, Example Institute of Planetology (adviser@example.org)"),
    QT_TRANSLATE_NOOP("MainWindow", "For any questions and bug reports, please, mail at tavimor-bugs@example.org"),
    QT_TRANSLATE_NOOP("MainWindow",
                      "In case of a bug, please report it and specify your operating system, provide a detailed "
                      "description of the problem with screenshots and the files used and produced, if possible. "
                      "Your contribution matters to make it better!"),
};

// The slot pair and member of each list with an Other field, in the order of other_lists.
struct other_slots {
    tavimor::record_value list;
    QLineEditClickable* TavimorMainW::*field;
    void (TavimorMainW::*list_changed)();
    void (TavimorMainW::*field_clicked)();
};

#define TAVIMOR_OTHER_SLOTS(list)                                                                  \
    other_slots {                                                                                  \
        &tavimor::InstrumentRecord::list, &TavimorMainW::list##_other,                             \
            &TavimorMainW::list##_other_toggle, &TavimorMainW::list##_toggle                       \
    }

constexpr other_slots other_slot_table[] = {
    TAVIMOR_OTHER_SLOTS(instrument_type),     TAVIMOR_OTHER_SLOTS(optical_accessory),
    TAVIMOR_OTHER_SLOTS(source),              TAVIMOR_OTHER_SLOTS(source_wavelength),
    TAVIMOR_OTHER_SLOTS(spectral_analyzer_1), TAVIMOR_OTHER_SLOTS(spectral_analyzer_2),
    TAVIMOR_OTHER_SLOTS(spectral_analyzer_3), TAVIMOR_OTHER_SLOTS(spectral_analyzer_4),
    TAVIMOR_OTHER_SLOTS(detector_1),          TAVIMOR_OTHER_SLOTS(detector_2),
    TAVIMOR_OTHER_SLOTS(detector_3),
};
#undef TAVIMOR_OTHER_SLOTS

constexpr bool slot_table_matches_lists() {
    if (std::size(other_slot_table) != std::size(other_lists)) return false;
    for (std::size_t i = 0; i < std::size(other_lists); ++i) {
        if (other_slot_table[i].list != other_lists[i]) return false;
    }
    return true;
}
static_assert(slot_table_matches_lists(), "slot pairs and Other lists disagree");

// Style sheet of a line edit in the colours of `role`.
QString line_edit_style(const char* role) { return field_colors(field_kind::line_edit, role); }

void show_box(QWidget* parent, const char* title, QMessageBox::Icon icon, const QString& message) {
    // Owned by the window until closed; show() leaves the caller running
    // while the box stays modal to the window.
    auto* box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(tr_mw(title));
    box->setText(message);
    box->setIcon(icon);
    box->show();
}

} // namespace

TavimorMainW::TavimorMainW() : QMainWindow(nullptr), ui(std::make_unique<Ui_MainWindow>()) {
    name_lists_for_screen_readers();
    ui->setupUi(this);
    setWindowTitle(QCoreApplication::translate("MainWindow", "KORVEL Instrument XML template v") +
                   QLatin1String(TAVIMOR_VERSION));
    build_fields();
    add_control_styles(this);
    make_pages_scroll(ui->tabWidget);
    add_keyboard_paths(ui->tabWidget);
    fit_to_screen(this);
    build_files();
    build_help_menu();
    connect_fields();
    connect_edits();
    markers = new tab_markers(ui->tabWidget, statusBar());
    connect(this, &TavimorMainW::form_edited, this, &TavimorMainW::update_tab_markers);
    update_tab_markers();
    connect(ui->fill_btn, &QPushButton::clicked, this, &TavimorMainW::fill_xml_function);
}

TavimorMainW::~TavimorMainW() = default;

void TavimorMainW::build_fields() {
    // No slot is connected yet, so filling the lists runs none of them.
    std::size_t next_other = 0;
    std::array<QLineEditClickable*, std::size(other_lists)> other_fields{};
    for (const form_field& entry : form_fields) {
        QWidget* field = entry.widget.in(*ui);
        field->setStyleSheet(field_colors(entry.widget.kind, entry.role));
        field->setAccessibleName(field_name(*ui, entry.value));
        field->setAccessibleDescription(need_of_role(entry.role));
        if (entry.list == nullptr) continue;

        // Each entry shows its translation and carries its own text as the value.
        QComboBox* list = ui.get()->*entry.widget.list;
        for (int i = 0; i < entry.list->count; ++i)
            list->addItem(tr_mw(entry.list->entries[i]), QString::fromUtf8(entry.list->entries[i]));
        list->setCurrentIndex(0);
        if (entry.other == nullptr) continue;

        // Beside its list, in the list's page.
        auto* other = new QLineEditClickable(list->parentWidget());
        const std::string_view name = tavimor::value_name(entry.value);
        other->setObjectName(QString::fromLatin1(name.data(), int(name.size())) + QLatin1String(other_suffix));
        (ui.get()->*entry.other->grid)->addWidget(other, 0, 1, 1, 1);
        setTabOrder(list, other);
        other->setStyleSheet(line_edit_style(inactive_role));
        other->setPlaceholderText(tr_mw(entry.other->placeholder));
        other->setAccessibleName(other_field_name(*ui, entry.value));
        other->setAccessibleDescription(need_of_role(entry.role));
        this->*other_slot_table[next_other].field = other;
        other_fields[next_other] = other;
        others[next_other] = {list, other, entry.role, entry.list->other_index};
        ++next_other;
    }
    ui->fill_btn->setStyleSheet(QLatin1String(button_style) + QLatin1String(button_focus_style));
    // Enter on the focused button presses it, as Space does.
    ui->fill_btn->setAutoDefault(true);
    binding = form_binding(*ui, other_fields);
}

void TavimorMainW::build_help_menu() {
    auto* about = new QAction(QCoreApplication::translate("MainWindow", "&About"), this);
    about->setStatusTip(QCoreApplication::translate("MainWindow", "About The App"));
    connect(about, &QAction::triggered, this, &TavimorMainW::show_about);
    statusBar();
    QMenu* help = menuBar()->addMenu(QCoreApplication::translate("MainWindow", "&Help"));
    help->addAction(about);
}

void TavimorMainW::connect_fields() {
    const auto index_changed = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(ui->technique, index_changed, this, &TavimorMainW::technique_source_power_toggle);
    for (std::size_t i = 0; i < others.size(); ++i) {
        connect(others[i].list, index_changed, this, other_slot_table[i].list_changed);
        connect(others[i].field, &QLineEditClickable::clicked, this, other_slot_table[i].field_clicked);
        connect(others[i].field, &QLineEdit::textEdited, this, [this, i] { other_field_typed(i); });
    }
}

void TavimorMainW::connect_edits() {
    const auto edited = [this] {
        if (!showing_record) emit form_edited();
    };
    for (const bound_field& field : binding.fields()) {
        switch (field.kind) {
        case field_kind::line_edit: connect(field.line, &QLineEdit::textChanged, this, edited); break;
        case field_kind::text_edit: connect(field.text, &QTextEdit::textChanged, this, edited); break;
        case field_kind::spin_box:
            connect(field.year, QOverload<int>::of(&QSpinBox::valueChanged), this, edited);
            break;
        case field_kind::combo_box:
            connect(field.list, QOverload<int>::of(&QComboBox::currentIndexChanged), this, edited);
            if (field.other != nullptr) connect(field.other, &QLineEdit::textChanged, this, edited);
            break;
        }
    }
}

form_snapshot TavimorMainW::snapshot() const { return binding.snapshot(); }

std::vector<show_finding> TavimorMainW::show_record(const tavimor::InstrumentRecord& record) {
    std::vector<show_finding> findings;
    {
        const QScopedValueRollback<bool> showing(showing_record, true);
        findings = binding.show_record(record);
    }
    update_tab_markers();
    return findings;
}

void TavimorMainW::update_tab_markers() {
    std::vector<QStringList> by_tab(std::size_t(ui->tabWidget->count()));
    for (const form_gap& gap : form_gaps(snapshot()))
        by_tab[std::size_t(binding.field(gap.field).tab)] << gap.description();
    markers->show_gaps(by_tab);
}

void TavimorMainW::show_field(tavimor::record_value value) {
    const bound_field& field = binding.field(value);
    ui->tabWidget->setCurrentIndex(field.tab);
    field.widget->setFocus();
}

void TavimorMainW::technique_source_power_toggle() {
    // The entry's value, not its shown text, decides: a translation changes nothing.
    const bool recommended =
        tavimor::needs_source_power(ui->technique->currentData().toString().toStdString());
    const char* role = recommended ? "yellow" : "green";
    ui->source_power->setStyleSheet(line_edit_style(role));
    ui->source_power->setAccessibleDescription(need_of_role(role));
    ui->label_source_power->setText(
        tr_mw(recommended ? source_power_label_recommended : source_power_label_optional));
}

void TavimorMainW::other_list_changed(std::size_t which) {
    const other_binding& other = others[which];
    if (other.list->currentIndex() == other.other_index) {
        other.field->setStyleSheet(line_edit_style(other.active_role));
    } else {
        other.field->setStyleSheet(line_edit_style(inactive_role));
        other.field->clear();
    }
}

void TavimorMainW::other_field_clicked(std::size_t which) {
    // A changed index runs other_list_changed before the focus moves.
    others[which].list->setCurrentIndex(others[which].other_index);
    others[which].field->setFocus();
}

void TavimorMainW::other_field_typed(std::size_t which) {
    // Text typed, pasted or dropped into a gray Other field is kept: its
    // list shows "Other..." from the first character on.
    const other_binding& other = others[which];
    if (other.list->currentIndex() != other.other_index && !other.field->text().isEmpty())
        other.list->setCurrentIndex(other.other_index);
}

void TavimorMainW::instrument_type_other_toggle() { other_list_changed(0); }
void TavimorMainW::instrument_type_toggle() { other_field_clicked(0); }
void TavimorMainW::optical_accessory_other_toggle() { other_list_changed(1); }
void TavimorMainW::optical_accessory_toggle() { other_field_clicked(1); }
void TavimorMainW::source_other_toggle() { other_list_changed(2); }
void TavimorMainW::source_toggle() { other_field_clicked(2); }
void TavimorMainW::source_wavelength_other_toggle() { other_list_changed(3); }
void TavimorMainW::source_wavelength_toggle() { other_field_clicked(3); }
void TavimorMainW::spectral_analyzer_1_other_toggle() { other_list_changed(4); }
void TavimorMainW::spectral_analyzer_1_toggle() { other_field_clicked(4); }
void TavimorMainW::spectral_analyzer_2_other_toggle() { other_list_changed(5); }
void TavimorMainW::spectral_analyzer_2_toggle() { other_field_clicked(5); }
void TavimorMainW::spectral_analyzer_3_other_toggle() { other_list_changed(6); }
void TavimorMainW::spectral_analyzer_3_toggle() { other_field_clicked(6); }
void TavimorMainW::spectral_analyzer_4_other_toggle() { other_list_changed(7); }
void TavimorMainW::spectral_analyzer_4_toggle() { other_field_clicked(7); }
void TavimorMainW::detector_1_other_toggle() { other_list_changed(8); }
void TavimorMainW::detector_1_toggle() { other_field_clicked(8); }
void TavimorMainW::detector_2_other_toggle() { other_list_changed(9); }
void TavimorMainW::detector_2_toggle() { other_field_clicked(9); }
void TavimorMainW::detector_3_other_toggle() { other_list_changed(10); }
void TavimorMainW::detector_3_toggle() { other_field_clicked(10); }

void TavimorMainW::dialog_ok(const QString& message) {
    show_box(this, QT_TRANSLATE_NOOP("MainWindow", "Info"), QMessageBox::Information, message);
}

void TavimorMainW::dialog_critical(const QString& message) {
    show_box(this, QT_TRANSLATE_NOOP("MainWindow", "Error!"), QMessageBox::Critical, message);
}

void TavimorMainW::show_about() {
    QString text = QStringLiteral("<b>%1</b> v%2").arg(tr_mw(about_title), QLatin1String(TAVIMOR_VERSION));
    for (const char* paragraph : about_paragraphs) text += QStringLiteral("<p>%1</p>").arg(tr_mw(paragraph));
    dialog_ok(text);
}
