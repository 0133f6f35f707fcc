// SPDX-License-Identifier: MIT
#include "instrument_GUI/main_window.h"

#include "instrument_GUI/checks_panel.h"
#include "instrument_GUI/choice_lists.h"
#include "instrument_GUI/control_styles.h"
#include "instrument_GUI/field_help.h"
#include "instrument_GUI/field_names.h"
#include "instrument_GUI/file_watch.h"
#include "instrument_GUI/file_names.h"
#include "instrument_GUI/form_access.h"
#include "instrument_GUI/form_checks.h"
#include "instrument_GUI/form_files.h"
#include "instrument_GUI/form_history.h"
#include "instrument_GUI/form_settings.h"
#include "instrument_GUI/generate_and_save.h"
#include "instrument_GUI/keyboard_paths.h"
#include "instrument_GUI/package_export.h"
#include "instrument_GUI/line_edit_clickable.h"
#include "instrument_GUI/line_window.h"
#include "instrument_GUI/message_boxes.h"
#include "instrument_GUI/recent_files.h"
#include "instrument_GUI/status_details.h"
#include "instrument_GUI/recovery_draft.h"
#include "instrument_GUI/preview_panel.h"
#include "instrument_GUI/tab_markers.h"
#include "instrument_GUI/window_fit.h"
#include "ui_mw.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>

namespace {

// The About box's pieces; the names and addresses are placeholders.
constexpr const char* about_title = QT_TRANSLATE_NOOP("MainWindow", "Tavimor: instrument");
// QT_TRANSLATE_NOOP only marks the text for the translators; show_about looks the translation up
// when the box opens. The source text is the lookup key, so rewording a paragraph here drops its
// translations until they are updated.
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

// One entry of the File menu. Each key is set explicitly: the platform's
// standard Save As key is empty on some desktops.
struct file_action {
    // Untranslated text, passed through tr_mw when the menu is built; the ampersand marks the
    // letter that picks the entry from the keyboard.
    const char* text;
    const char* tip;
    // The entry's key, and a second one or 0.
    int keys[2];
    // The bool result lets QWidget::close stand in the same table as the window's own commands.
    // The triggered connection ignores what is returned.
    bool (TavimorMainW::*run)();
    bool separated_above = false;
};

constexpr file_action file_actions[] = {
    {QT_TRANSLATE_NOOP("MainWindow", "&New"), QT_TRANSLATE_NOOP("MainWindow", "Start again from an empty form"),
     {Qt::CTRL | Qt::Key_N}, &TavimorMainW::new_form},
    {QT_TRANSLATE_NOOP("MainWindow", "&Open..."),
     QT_TRANSLATE_NOOP("MainWindow", "Open an instrument document (.xml), a draft (.json) or a workbook (.xlsx)"), {Qt::CTRL | Qt::Key_O},
     &TavimorMainW::open_file},
    {QT_TRANSLATE_NOOP("MainWindow", "&Save draft"),
     QT_TRANSLATE_NOOP("MainWindow", "Save the form as it is, complete or not, to finish it later"),
     {Qt::CTRL | Qt::Key_S}, &TavimorMainW::save_draft, true},
    {QT_TRANSLATE_NOOP("MainWindow", "Save draft &as..."),
     QT_TRANSLATE_NOOP("MainWindow", "Save the form as a draft under a new name"), {Qt::CTRL | Qt::SHIFT | Qt::Key_S},
     &TavimorMainW::save_draft_as},
    {QT_TRANSLATE_NOOP("MainWindow", "&Generate..."),
     QT_TRANSLATE_NOOP("MainWindow", "Check the form and save it as an XML file, as the button below does"),
     {Qt::CTRL | Qt::Key_G, Qt::CTRL | Qt::Key_Return}, &TavimorMainW::generate, true},
    {QT_TRANSLATE_NOOP("MainWindow", "&Export import package..."),
     QT_TRANSLATE_NOOP("MainWindow",
                       "Check the form and save the XML with its documentation PDF files as one zip for the import"),
     {Qt::CTRL | Qt::Key_E}, &TavimorMainW::export_import_package},
    {QT_TRANSLATE_NOOP("MainWindow", "&Quit"), QT_TRANSLATE_NOOP("MainWindow", "Close the window"),
     {Qt::CTRL | Qt::Key_Q}, &QWidget::close, true},
};

// A side panel of the window, in a dock, with its View-menu entry and, for
// a panel that its key shows without moving the keyboard, a second entry
// that goes into it.
struct side_panel {
    QWidget* TavimorMainW::*widget;
    const char* title;
    const char* object_name;
    const char* tip;
    int key;
    bool shown_at_start;
    // Shown by its key, the panel takes the keyboard.
    bool takes_keyboard;
    const char* enter_text = nullptr;
    const char* enter_tip = nullptr;
    int enter_key = 0;
};

constexpr side_panel side_panels[] = {
    {&TavimorMainW::checks, QT_TRANSLATE_NOOP("MainWindow", "Checks"), "checks_dock",
     QT_TRANSLATE_NOOP("MainWindow", "Show or hide what Generate would stop at or ask about"), Qt::Key_F8, true, true},
    // The preview follows the field being typed in, so showing it leaves the keyboard there.
    {&TavimorMainW::preview, QT_TRANSLATE_NOOP("MainWindow", "Preview"), "preview_dock",
     QT_TRANSLATE_NOOP("MainWindow", "Show or hide the document Generate would write"), Qt::Key_F9, false, false,
     QT_TRANSLATE_NOOP("MainWindow", "&Into the preview"),
     QT_TRANSLATE_NOOP("MainWindow", "Show the preview and move the keyboard into it"), Qt::SHIFT | Qt::Key_F9},
};

// Where the settings keep whether the preview wraps its long lines.
constexpr const char* wrap_lines_key = "preview/wrap_lines";

// Width of the side panels beside the form, as the window opens.
constexpr int side_panel_width = 340;

// Where the settings keep the side panels as the user left them (shown or
// not, docked where, how large), and the version of that layout's form.
constexpr const char* panels_key = "window/panels";
constexpr int panels_version = 1;
// Set once the preview has been shown: its first show widens it.
constexpr const char* preview_sized_key = "window/preview_sized";

// The slot pair and member of each list with an Other field, in the order of other_lists.
struct other_slots {
    // Serves only the compile-time comparison with other_lists; the slots themselves work by
    // index.
    tavimor::record_value list;
    QLineEditClickable* TavimorMainW::*field;
    void (TavimorMainW::*list_changed)();
    void (TavimorMainW::*field_clicked)();
};

// Builds all four pointers from one name, so the members must follow the pattern: source gives
// InstrumentRecord::source, source_other, source_other_toggle and source_toggle.
#define TAVIMOR_OTHER_SLOTS(list)                                                                  \
    other_slots {                                                                                  \
        &tavimor::InstrumentRecord::list, &TavimorMainW::list##_other,                             \
            &TavimorMainW::list##_other_toggle, &TavimorMainW::list##_toggle                       \
    }

// A row's position is the index used in others and in the numbered slots: detector_1 is row 8, so
// its slots pass 8. Moving a row means changing those numbers too.
constexpr other_slots other_slot_table[] = {
    TAVIMOR_OTHER_SLOTS(instrument_type),     TAVIMOR_OTHER_SLOTS(optical_accessory),
    TAVIMOR_OTHER_SLOTS(source),              TAVIMOR_OTHER_SLOTS(source_wavelength),
    TAVIMOR_OTHER_SLOTS(spectral_analyzer_1), TAVIMOR_OTHER_SLOTS(spectral_analyzer_2),
    TAVIMOR_OTHER_SLOTS(spectral_analyzer_3), TAVIMOR_OTHER_SLOTS(spectral_analyzer_4),
    TAVIMOR_OTHER_SLOTS(detector_1),          TAVIMOR_OTHER_SLOTS(detector_2),
    TAVIMOR_OTHER_SLOTS(detector_3),
};
#undef TAVIMOR_OTHER_SLOTS

// Compares the two tables row by row while compiling. The sizes come first, so the loop cannot
// read past the end of the shorter table.
constexpr bool slot_table_matches_lists() {
    if (std::size(other_slot_table) != std::size(other_lists)) return false;
    for (std::size_t i = 0; i < std::size(other_lists); ++i) {
        if (other_slot_table[i].list != other_lists[i]) return false;
    }
    return true;
}
// A list added to only one of the tables, or put in another order, stops the build here instead of
// joining a list to another list's Other field.
static_assert(slot_table_matches_lists(), "slot pairs and Other lists disagree");

// Style sheet of a line edit in the colours of `role`.
QString line_edit_style(const char* role) { return field_colors(field_kind::line_edit, role); }

} // namespace

TavimorMainW::TavimorMainW() : QMainWindow(nullptr), ui(std::make_unique<Ui_MainWindow>()) {
    name_lists_for_screen_readers();
    describe_tooltips_plainly();
    ui->setupUi(this);
    setWindowTitle(QCoreApplication::translate("MainWindow", "KORVEL Instrument XML template v") +
                   QLatin1String(TAVIMOR_VERSION));
    build_fields();
    model_ = new form_state(binding, this);
    add_file_choosers(this, *model_);
    history_ = new form_history(*model_);
    recovery_ = new recovery_draft(this, *model_);
    // Above the tabs, below the window's header.
    add_recovery_notice(this, ui->verticalLayout, 2, *recovery_);
    // Below it, what another program did to the file shown.
    add_file_changed_bar(this, ui->verticalLayout, 3, *new file_watch(*model_));
    add_control_styles(this);
    make_pages_scroll(ui->tabWidget);
    add_keyboard_paths(ui->tabWidget);
    build_panels();
    fit_to_screen(this);
    build_files();
    build_edit_menu();
    build_view_menu();
    build_help_menu();
    connect_fields();
    connect_edits();
    markers = new tab_markers(ui->tabWidget, statusBar());
    connect(model_, &form_state::updated, this, &TavimorMainW::update_tab_markers);
    update_tab_markers();
    connect(ui->fill_btn, &QPushButton::clicked, this, &TavimorMainW::fill_xml_function);
}

TavimorMainW::~TavimorMainW() {
    // The history takes the last edits when the keyboard leaves a field,
    // which the window's own end still does: it goes before the window.
    delete history_;
}

void TavimorMainW::build_fields() {
    // No slot is connected yet, so filling the lists runs none of them.
    std::size_t next_other = 0;
    std::array<QLineEditClickable*, std::size(other_lists)> other_fields{};
    for (const form_field& entry : form_fields) {
        QWidget* field = entry.widget.in(*ui);
        field->setStyleSheet(field_colors(entry.widget.kind, entry.role()));
        field->setAccessibleName(field_name(*ui, entry.value));
        field->setAccessibleDescription(need_of_role(entry.role()));
        const entry_list* entries = entry.entries();
        if (entries == nullptr) continue;

        // Each entry shows its translation and carries its own text as the value.
        QComboBox* list = ui.get()->*entry.widget.list;
        for (int i = 0; i < entries->count; ++i)
            list->addItem(tr_mw(entries->entries[i]), QString::fromUtf8(entries->entries[i]));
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
        other->setAccessibleDescription(need_of_role(entry.role()));
        this->*other_slot_table[next_other].field = other;
        other_fields[next_other] = other;
        others[next_other] = {list, other, entry.role(), entries->other_index};
        ++next_other;
    }
    name_labels_as_fields(*ui);
    ui->fill_btn->setStyleSheet(QLatin1String(button_style) + QLatin1String(button_focus_style));
    // Enter on the focused button presses it, as Space does.
    ui->fill_btn->setAutoDefault(true);
    binding = form_binding(*ui, other_fields);
    // A single-line field takes any length, as a text box does: Qt's default
    // limit of 32767 characters would cut a longer paste without a word. A
    // long value is shown a piece at a time, so typing stays quick.
    for (const bound_field& field : binding.fields()) {
        for (QLineEdit* line : {field.line, static_cast<QLineEdit*>(field.other)}) {
            if (line == nullptr) continue;
            line->setMaxLength(std::numeric_limits<int>::max());
            new line_window(line);
        }
    }
}

void TavimorMainW::build_panels() {
    checks = new checks_panel(*model_, this);
    preview = new preview_panel(*model_, this);
    QList<QDockWidget*> docks;
    for (const side_panel& entry : side_panels) {
        auto* dock = new QDockWidget(tr_mw(entry.title), this);
        dock->setObjectName(QLatin1String(entry.object_name));
        dock->setWidget(this->*entry.widget);
        addDockWidget(Qt::RightDockWidgetArea, dock);
        // The preview below the checks.
        if (!docks.isEmpty()) splitDockWidget(docks.last(), dock, Qt::Vertical);
        docks << dock;
    }
    // The panels as the user left them when the window last closed. Else
    // the form keeps its width beside them; on a screen without room for
    // both, they wait hidden until the user asks for them.
    const int wider = width() + side_panel_width;
    const bool room = wider + frame_allowance.left() + frame_allowance.right() <=
                      screen()->availableGeometry().width();
    const QByteArray left = form_settings().value(QLatin1String(panels_key)).toByteArray();
    const bool restored = !left.isEmpty() && restoreState(left, panels_version);
    if (!restored) {
        resizeDocks({docks.first()}, {side_panel_width}, Qt::Horizontal);
        for (std::size_t i = 0; i < std::size(side_panels); ++i)
            docks[int(i)]->setVisible(room && side_panels[i].shown_at_start);
    }
    // Shown the first time, the preview opens as wide as its longest comment
    // line where the screen has room; later as the user left it. A layout
    // left with the preview never shown still waits for that first time.
    QDockWidget* shown_later = findChild<QDockWidget*>(QStringLiteral("preview_dock"));
    if (restored && !shown_later->isHidden()) form_settings().setValue(QLatin1String(preview_sized_key), true);
    if (!restored || !form_settings().value(QLatin1String(preview_sized_key), false).toBool()) {
        auto first_show = std::make_shared<QMetaObject::Connection>();
        *first_show = connect(shown_later, &QDockWidget::visibilityChanged, this, [this, shown_later, first_show](bool shown) {
            if (!shown) return;
            disconnect(*first_show);
            form_settings().setValue(QLatin1String(preview_sized_key), true);
            QTimer::singleShot(0, this, [this, shown_later] { widen_for_preview(shown_later); });
        });
    }
    const bool docked = std::any_of(docks.begin(), docks.end(), [](const QDockWidget* dock) {
        return !dock->isHidden() && !dock->isFloating();
    });
    if (room && docked) resize(wider, height());
}

void TavimorMainW::widen_for_preview(QDockWidget* dock) {
    if (dock->isFloating() || !dock->isVisible()) return;
    const QRect area = screen()->availableGeometry();
    const int beside = width() - dock->width();
    const int wide = panel_width(static_cast<preview_panel*>(preview)->wanted_width(), dock->width(), beside, area.width());
    if (wide <= dock->width()) return;
    resize(beside + wide, height());
    resizeDocks({dock}, {wide}, Qt::Horizontal);
    // Kept inside the screen: moved left as far as it grew past its right edge.
    const QRect frame = frameGeometry();
    const int past = frame.right() + frame_allowance.right() - area.right();
    if (past > 0) move(std::max(area.left(), frame.left() - past), frame.top());
}

// Writes the version that build_panels expects when it reads the layout back; the two calls must
// use the same constant.
void TavimorMainW::save_panels() { form_settings().setValue(QLatin1String(panels_key), saveState(panels_version)); }

void TavimorMainW::build_edit_menu() {
    add_undo_actions(menuBar()->addMenu(QCoreApplication::translate("MainWindow", "&Edit")), *history_);
}

void TavimorMainW::build_view_menu() {
    QMenu* menu = menuBar()->addMenu(QCoreApplication::translate("MainWindow", "&View"));
    for (const side_panel& entry : side_panels) {
        auto* dock = findChild<QDockWidget*>(QLatin1String(entry.object_name));
        QAction* toggle = dock->toggleViewAction();
        toggle->setShortcut(QKeySequence(entry.key));
        toggle->setStatusTip(tr_mw(entry.tip));
        QWidget* panel = this->*entry.widget;
        if (entry.takes_keyboard)
            connect(toggle, &QAction::triggered, panel, [panel](bool shown) {
                if (shown) panel->setFocus(Qt::ShortcutFocusReason);
            });
        menu->addAction(toggle);
        if (entry.enter_key == 0) continue;
        QAction* enter = menu->addAction(tr_mw(entry.enter_text));
        enter->setShortcut(QKeySequence(entry.enter_key));
        enter->setStatusTip(tr_mw(entry.enter_tip));
        connect(enter, &QAction::triggered, panel, [dock, panel] {
            dock->show();
            dock->raise();
            panel->setFocus(Qt::ShortcutFocusReason);
        });
    }
    // Long lines of the preview wrap at its width, as the user last chose.
    auto* preview_view = static_cast<preview_panel*>(preview);
    QAction* wrap = menu->addAction(QCoreApplication::translate("MainWindow", "&Wrap lines"));
    wrap->setObjectName(QStringLiteral("wrap_lines_action"));
    wrap->setStatusTip(QCoreApplication::translate("MainWindow", "Wrap the preview's long lines at its width"));
    wrap->setCheckable(true);
    wrap->setChecked(form_settings().value(QLatin1String(wrap_lines_key), false).toBool());
    preview_view->set_wrap_lines(wrap->isChecked());
    connect(wrap, &QAction::toggled, preview_view, [preview_view](bool on) {
        preview_view->set_wrap_lines(on);
        form_settings().setValue(QLatin1String(wrap_lines_key), on);
    });
    // The status bar's details (what Generate wrote differently) by keyboard, as a click on the bar shows them.
    menu->addSeparator();
    QAction* details = menu->addAction(QCoreApplication::translate("MainWindow", "Status &details"));
    details->setObjectName(QStringLiteral("status_details_action"));
    details->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    details->setStatusTip(QCoreApplication::translate("MainWindow", "List what the status bar's message counts"));
    attach_status_details_action(statusBar(), details);
}

void TavimorMainW::build_help_menu() {
    auto* about = new QAction(QCoreApplication::translate("MainWindow", "&About"), this);
    about->setStatusTip(QCoreApplication::translate("MainWindow", "About The App"));
    connect(about, &QAction::triggered, this, &TavimorMainW::show_about);
    statusBar();
    QMenu* help = menuBar()->addMenu(QCoreApplication::translate("MainWindow", "&Help"));
    add_field_help(this, help, binding);
    help->addSeparator();
    help->addAction(about);
}

void TavimorMainW::connect_fields() {
    // Qt 5 overloads currentIndexChanged for an index and for a text, so the int form has to be
    // picked explicitly.
    const auto index_changed = QOverload<int>::of(&QComboBox::currentIndexChanged);
    connect(ui->technique, index_changed, this, &TavimorMainW::technique_source_power_toggle);
    for (std::size_t i = 0; i < others.size(); ++i) {
        connect(others[i].list, index_changed, this, other_slot_table[i].list_changed);
        connect(others[i].field, &QLineEditClickable::clicked, this, other_slot_table[i].field_clicked);
        // textEdited reports the user's changes only. Text set by code, such as the clear in
        // other_list_changed or a record being shown, does not move the list to its Other entry.
        connect(others[i].field, &QLineEdit::textEdited, this, [this, i] { other_field_typed(i); });
    }
}

// Joins the change signals of all bound fields into the single signal form_edited, whatever the
// kind of widget.
void TavimorMainW::connect_edits() {
    const auto edited = [this] {
        // While the model loads values into the fields, their change signals are not the user's
        // edits and must not be reported as such.
        if (!model_->loading()) emit form_edited();
    };
    connect(this, &TavimorMainW::form_edited, model_, &form_state::note_edit);
    for (const bound_field& field : binding.fields()) {
        switch (field.kind) {
        case field_kind::line_edit: connect(field.line, &QLineEdit::textChanged, this, edited); break;
        case field_kind::text_edit: connect(field.text, &QTextEdit::textChanged, this, edited); break;
        case field_kind::spin_box:
            connect(field.year, QOverload<int>::of(&QSpinBox::valueChanged), this, edited);
            break;
        case field_kind::combo_box:
            // Qt runs slots in the order they were connected, and connect_fields ran earlier. When
            // this one hears of a new index, an Other field that no longer applies has already
            // been cleared.
            connect(field.list, QOverload<int>::of(&QComboBox::currentIndexChanged), this, edited);
            // An Other field has no entry of its own among the bound fields; it belongs to its
            // list's entry and is connected here. textChanged also reports its clearing.
            if (field.other != nullptr) connect(field.other, &QLineEdit::textChanged, this, edited);
            break;
        }
    }
}

form_snapshot TavimorMainW::snapshot() const { return binding.snapshot(); }

std::vector<show_finding> TavimorMainW::show_record(const tavimor::InstrumentRecord& record) {
    return model_->show_record(record);
}

void TavimorMainW::update_tab_markers() {
    // Most edits change no entry: then the markers stay as they are.
    const std::shared_ptr<const form_facts> facts = model_->facts();
    marked_entries entries{facts->gaps, facts->questions, facts->warnings, facts->notes};
    if (marked == entries) return;
    marked = std::move(entries);
    // What the checks list shows, in its order; a stop in the words of its gap.
    std::vector<tab_mark> by_tab(std::size_t(ui->tabWidget->count()));
    const auto add = [&](tavimor::record_value field, check_kind kind, const QString& line) {
        by_tab[std::size_t(binding.field(field).tab)].add(kind, line);
    };
    for (const form_gap& gap : facts->gaps) add(gap.field, check_kind::stop, gap.description());
    for (const form_question& question : facts->questions)
        add(question.field, check_kind::question, question.description());
    for (const tavimor::rule_warning& warning : facts->warnings)
        add(warning.value, check_kind::refused, warning_text(warning, facts->form.record));
    for (const form_note& note : facts->notes) add(note.field, check_kind::note, note.description());
    markers->show_marks(by_tab);
}

void TavimorMainW::build_files() {
    QMenu* menu = menuBar()->addMenu(QCoreApplication::translate("MainWindow", "&File"));
    for (const file_action& entry : file_actions) {
        if (entry.separated_above) menu->addSeparator();
        QAction* action = menu->addAction(tr_mw(entry.text));
        QList<QKeySequence> keys;
        for (const int key : entry.keys)
            if (key != 0) keys << QKeySequence(key);
        action->setShortcuts(keys);
        action->setStatusTip(tr_mw(entry.tip));
        connect(action, &QAction::triggered, this, entry.run);
        // Places the Open Recent submenu directly below Open, found by its command so that its
        // translated text does not matter.
        if (entry.run == &TavimorMainW::open_file) build_recent_menu(menu);
    }

    // A permanent widget keeps its place in the status bar while temporary messages, such as the
    // menu entries' tips, come and go.
    file_status = new QLabel(this);
    file_status->setObjectName(QStringLiteral("file_status"));
    statusBar()->addPermanentWidget(file_status);
    connect(model_, &form_state::file_changed, this, &TavimorMainW::show_file_state);
    show_file_state();

    // A field that takes dropped text would insert a dropped file's path;
    // the window takes files from them first.
    setAcceptDrops(true);
    // findChildren searches all levels, so fields deep inside the pages are included. Only widgets
    // that exist and accept drops at this moment get the filter; one added later would need its
    // own.
    for (QWidget* child : centralWidget()->findChildren<QWidget*>())
        if (child->acceptDrops()) child->installEventFilter(this);
}

void TavimorMainW::build_recent_menu(QMenu* file_menu) {
    QMenu* recent = file_menu->addMenu(QCoreApplication::translate("MainWindow", "Open &Recent"));
    recent->setObjectName(QStringLiteral("recent_menu"));
    recent->menuAction()->setStatusTip(
        QCoreApplication::translate("MainWindow", "Open one of the last documents and drafts opened or saved"));
    // Read when opened, so files gone since are left out.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] {
        recent->clear();
        const QStringList files = recent_files();
        for (int i = 0; i < files.size(); ++i) {
            QAction* entry = recent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName()));
            entry->setStatusTip(QDir::toNativeSeparators(files[i]));
            connect(entry, &QAction::triggered, this, [this, path = files[i]] { open_path_asking(path); });
        }
        recent->addSeparator();
        QAction* clear = recent->addAction(QCoreApplication::translate("MainWindow", "&Clear list"));
        clear->setEnabled(!files.isEmpty());
        connect(clear, &QAction::triggered, this, [] { clear_recent_files(); });
    });
    // Every file the form opens or saves a draft to goes first in the list.
    // Not on an edit: writing the settings (synced to the disk) cost a
    // keystroke that typed back to the saved state over half a millisecond.
    connect(model_, &form_state::file_set, this, [this] {
        if (!model_->file().shown_path.isEmpty()) note_recent_file(model_->file().shown_path);
    });
}

void TavimorMainW::show_file_state() {
    file_status->setText(model_->file().status_text());
    // Set only when it changes: a new tooltip is an event for every filter
    // that words tooltips for screen readers, and an edit changes only the mark.
    const QString tip = QDir::toNativeSeparators(model_->file().shown_path);
    if (file_status->toolTip() != tip) file_status->setToolTip(tip);
}

void TavimorMainW::fill_xml_function() { generate_and_save(this, *model_); }

// Returns true even when the user cancels or a check stops the work; the result exists to fit
// file_action and does not say that a document was written.
bool TavimorMainW::generate() {
    fill_xml_function();
    return true;
}

bool TavimorMainW::export_import_package() {
    export_package(this, *model_);
    return true;
}

bool TavimorMainW::new_form() { return ::new_form(this, *model_); }
bool TavimorMainW::open_file() { return ::open_file(this, *model_); }
bool TavimorMainW::open_path(const QString& path) { return ::open_path(this, *model_, path); }
bool TavimorMainW::open_path_asking(const QString& path) { return ::open_path_asking(this, *model_, path); }

bool TavimorMainW::offer_recovery() { return recovery_->offer_orphan(); }

bool TavimorMainW::save_draft() { return ::save_draft(this, *model_); }
bool TavimorMainW::save_draft_as() { return ::save_draft_as(this, *model_); }

void TavimorMainW::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Styles draw the keyboard's frame only once the keyboard has moved it,
    // and Qt forgets that whenever a window is shown: the tab bar the
    // keyboard starts on shows its frame from the start.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

// The Quit entry and the window's close button both arrive here. The layout is stored only once
// the user has agreed to close, while the docks are still as they were left.
void TavimorMainW::closeEvent(QCloseEvent* event) {
    if (confirm_discard(this, *model_, leaving::closing)) {
        save_panels();
        event->accept();
    } else {
        event->ignore();
    }
}

bool TavimorMainW::take_drop(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->hasUrls() ? event->mimeData()->urls() : QList<QUrl>();
    if (urls.size() != 1 || !urls.first().isLocalFile()) return false;
    // Opening reads the file and nothing more: the drop is a copy, never a
    // move that would let the source delete the user's file. A source that
    // offers no copy is refused, also by the field under the pointer.
    if (!(event->possibleActions() & Qt::CopyAction)) {
        event->ignore();
        return true;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (event->type() == QEvent::Drop) {
        // Opened once the drop has ended, so the question and any box do not
        // hold the program the file came from.
        QTimer::singleShot(0, this, [this, path = local_file_of(urls.first())] {
            open_path_asking(path);
        });
    }
    return true;
}

void TavimorMainW::dragEnterEvent(QDragEnterEvent* event) { take_drop(event); }

void TavimorMainW::dragMoveEvent(QDragMoveEvent* event) { take_drop(event); }

void TavimorMainW::dropEvent(QDropEvent* event) { take_drop(event); }

// Sees events before the fields that build_files put it on. Returning true keeps a file from
// reaching the field, while dragged text is refused by take_drop and still arrives there. The cast
// holds because Qt derives the enter and move events from QDropEvent.
bool TavimorMainW::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (take_drop(static_cast<QDropEvent*>(event))) return true;
        break;
    default: break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TavimorMainW::technique_source_power_toggle() {
    // The entry's value, not its shown text, decides: a translation changes nothing.
    const bool recommended =
        tavimor::needs_source_power(ui->technique->currentData().toString().toStdString());
    const char* role = role_name(recommended ? tavimor::color_role::recommended : tavimor::color_role::optional);
    ui->source_power->setStyleSheet(line_edit_style(role));
    ui->source_power->setAccessibleDescription(need_of_role(role));
    ui->label_source_power->setText(
        tr_mw(recommended ? source_power_label_recommended : source_power_label_optional));
}

// Brings an Other field in line with its list. At the Other entry it takes its active colours and
// keeps its text; at any other entry it turns gray and is emptied, so no text stays behind that
// the list does not refer to.
void TavimorMainW::other_list_changed(std::size_t which) {
    const other_binding& other = others[which];
    if (other.list->currentIndex() == other.other_index) {
        other.field->setStyleSheet(line_edit_style(other.active_role));
    } else {
        other.field->setStyleSheet(line_edit_style(inactive_role));
        other.field->clear();
    }
}

// A click anywhere in the field selects the list's Other entry. If that entry is already selected,
// Qt sends no change signal, so the text stays and only the focus is set.
void TavimorMainW::other_field_clicked(std::size_t which) {
    // A changed index runs other_list_changed before the focus moves.
    others[which].list->setCurrentIndex(others[which].other_index);
    others[which].field->setFocus();
}

void TavimorMainW::other_field_typed(std::size_t which) {
    // Text typed, pasted or dropped into a gray Other field is kept: its
    // list shows "Other..." from the first character on.
    const other_binding& other = others[which];
    if (other.list->currentIndex() != other.other_index && !line_value(other.field).isEmpty())
        other.list->setCurrentIndex(other.other_index);
}

// These slots exist as separate members so that other_slot_table can name them. The number each
// passes is its list's row in that table, which the static_assert does not check.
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

void TavimorMainW::dialog_ok(const QString& message) { show_info(this, message); }

void TavimorMainW::dialog_critical(const QString& message) { show_error(this, message); }

void TavimorMainW::show_about() {
    // Both values go in with one arg call, so a place marker inside the translated title would not
    // be filled by the version. The text is HTML, so the paragraphs must be written with that in
    // mind.
    QString text = QStringLiteral("<b>%1</b> v%2").arg(tr_mw(about_title), QLatin1String(TAVIMOR_VERSION));
    for (const char* paragraph : about_paragraphs) text += QStringLiteral("<p>%1</p>").arg(tr_mw(paragraph));
    dialog_ok(text);
}
