// SPDX-License-Identifier: MIT
// TavimorMainW: the one main window of the desktop form.
//
// Map of the form:
// - Ui_MainWindow (templates/mw.ui) builds the widgets, named after the
//   record values; choice_lists.h walks the core's field rows to colour
//   them, fill the lists and make the Other fields (line_edit_clickable.h).
// - form_binding.h: snapshot() reads the form, show_record() fills it.
// - form_state.h is the one model: every edit goes to it; it keeps the
//   snapshot, the checks, the gaps, the document Generate would write and
//   the file state. The views observe it: tab_markers.h, checks_panel.h,
//   preview_panel.h, the status bar, recovery_draft.h (the crash copy) and
//   file_watch.h (the file changed by another program).
// - form_history.h keeps the steps of the form for Edit > Undo and Redo and
//   puts the fields back through the widgets, so every view follows.
// - generate_and_save.h asks and saves for Generate; form_files.h opens and
//   saves files for the File menu; package_export.h exports the import
//   package and gives the documentation file fields their choosers.
// Includes point one way: main_window -> form_files, package_export ->
// generate_and_save -> form_state -> form_binding, form_checks; none
// includes main_window.h.
#pragma once

#include <QMainWindow>
#include <QString>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "instrument_GUI/form_binding.h"
#include "instrument_GUI/form_state.h"
#include "instrument_core/record.h"

class Ui_MainWindow;
class QComboBox;
class QDockWidget;
class QLabel;
class QMenu;
class QLineEditClickable;
class form_history;
class recovery_draft;
class tab_markers;

// Title-bar buttons of the window: minimize and close, no maximize.
inline constexpr Qt::WindowFlags title_bar_flags =
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;

class TavimorMainW : public QMainWindow {
    Q_OBJECT

public:
    // Builds the whole form: layout, colours, lists, Other fields, menu, connections.
    TavimorMainW();
    ~TavimorMainW() override;

    // The form read into a record, with what the checks need.
    form_snapshot snapshot() const;
    // Sets every field from the record; returns, for the caller to show, the
    // values that could not be shown as they are. Emits no form_edited.
    std::vector<show_finding> show_record(const tavimor::InstrumentRecord& record);

    // Opens an instrument document or a draft into the form, without asking
    // first; a file that cannot be read leaves the form as it was. Shows any
    // findings. True when the file was opened.
    bool open_path(const QString& path);
    // Asks whether to save unsaved input first, then opens the file; a
    // missing file or one that is no regular file is refused before asking.
    bool open_path_asking(const QString& path);
    // Offers a recovery draft left by a form that ended without a clean end;
    // true when the form now shows it.
    bool offer_recovery();
    // The form's recovery draft.
    recovery_draft& recovery() const { return *recovery_; }

    // The file shown, the draft and whether the form was changed since.
    const form_file_state& file_state() const { return model_->file(); }
    // The form's model, which every view observes.
    form_state& model() const { return *model_; }
    // The form's undo and redo (Edit > Undo, Edit > Redo).
    form_history& history() const { return *history_; }

    // The side panels, observers of the model: the checks list
    // (checks_panel.h) and the preview (preview_panel.h), each in a dock
    // that View > Checks (F8) and View > Preview (F9) show and hide.
    QWidget* checks = nullptr;
    QWidget* preview = nullptr;

    // The Other fields, beside their lists; object names are the same.
    QLineEditClickable* instrument_type_other = nullptr;
    QLineEditClickable* optical_accessory_other = nullptr;
    QLineEditClickable* source_other = nullptr;
    QLineEditClickable* source_wavelength_other = nullptr;
    QLineEditClickable* spectral_analyzer_1_other = nullptr;
    QLineEditClickable* spectral_analyzer_2_other = nullptr;
    QLineEditClickable* spectral_analyzer_3_other = nullptr;
    QLineEditClickable* spectral_analyzer_4_other = nullptr;
    QLineEditClickable* detector_1_other = nullptr;
    QLineEditClickable* detector_2_other = nullptr;
    QLineEditClickable* detector_3_other = nullptr;

signals:
    // The user changed a field (a list, an Other field, a text or a year).
    void form_edited();

public slots:
    // Makes the source power recommended for Raman and fluorescence, optional otherwise.
    void technique_source_power_toggle();
    // Checks the form, asks for empty recommended fields, builds and saves the document.
    void fill_xml_function();

    // The File menu's entries (Quit is QWidget::close). Each returns true
    // when it did its work; New and Open, like closing, first ask to save
    // unsaved input as a draft.

    // Empties the form, as at start.
    bool new_form();
    // Asks for a document or draft and opens it.
    bool open_file();
    // Saves the form as a draft to its draft file, or asks where as Save draft as.
    bool save_draft();
    // Asks where to save the form as a draft and saves it there.
    bool save_draft_as();
    // Generate, from the menu or its keys: runs fill_xml_function.
    bool generate();
    // Export import package: the document and its PDFs as one zip
    // (package_export.h).
    bool export_import_package();

    // Each list with an Other field: <list>_other_toggle follows a change of
    // the list, <list>_toggle a click on its Other field.
    void instrument_type_other_toggle();
    void instrument_type_toggle();
    void optical_accessory_other_toggle();
    void optical_accessory_toggle();
    void source_other_toggle();
    void source_toggle();
    void source_wavelength_other_toggle();
    void source_wavelength_toggle();
    void spectral_analyzer_1_other_toggle();
    void spectral_analyzer_1_toggle();
    void spectral_analyzer_2_other_toggle();
    void spectral_analyzer_2_toggle();
    void spectral_analyzer_3_other_toggle();
    void spectral_analyzer_3_toggle();
    void spectral_analyzer_4_other_toggle();
    void spectral_analyzer_4_toggle();
    void detector_1_other_toggle();
    void detector_1_toggle();
    void detector_2_other_toggle();
    void detector_2_toggle();
    void detector_3_other_toggle();
    void detector_3_toggle();

    // Shows an information box titled "Info"; returns at once.
    void dialog_ok(const QString& message);
    // Shows an error box titled "Error!"; returns at once.
    void dialog_critical(const QString& message);
    // Shows the About text in an information box.
    void show_about();

protected:
    // The keyboard's frame shows from the start.
    void showEvent(QShowEvent* event) override;
    // Closing asks to save unsaved input; Cancel keeps the window open.
    void closeEvent(QCloseEvent* event) override;
    // A file dropped on the window, or on one of its fields, is opened; the
    // drop is taken as a copy only.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A list with an Other field, as the shared slots need it.
    struct other_binding {
        QComboBox* list = nullptr;
        QLineEditClickable* field = nullptr;
        const char* active_role = nullptr;
        int other_index = -1;
    };

    void build_fields();
    // The File menu, the status of the open file and drops.
    void build_files();
    // The docks of the side panels, beside the form, as the user left them.
    void build_panels();
    // Keeps the side panels' layout in the settings for the next start.
    void save_panels();
    // Widens the preview's dock for its longest comment line, as far as the screen allows.
    void widen_for_preview(QDockWidget* dock);
    // The Edit menu: Undo and Redo of the whole form.
    void build_edit_menu();
    // The View menu: an entry and a key for each side panel.
    void build_view_menu();
    void build_help_menu();
    void connect_fields();
    // Tells form_edited about every change of a field.
    void connect_edits();
    // Colours or greys (and clears) Other field `which` after its list changed.
    void other_list_changed(std::size_t which);
    // Switches list `which` to "Other..." and focuses its Other field.
    void other_field_clicked(std::size_t which);
    // Switches list `which` to "Other..." once its Other field holds typed text.
    void other_field_typed(std::size_t which);
    // Marks the tabs that hold what the form lacks now.
    void update_tab_markers();
    // Shows the file state in the status bar.
    void show_file_state();
    // File > Open Recent, after Open in `file_menu`.
    void build_recent_menu(QMenu* file_menu);
    // Takes a drag that carries one local file: accepts it as a copy when
    // the source offers one, else refuses it, and opens the file when
    // dropped. False when the drag carries something else.
    bool take_drop(QDropEvent* event);

    std::unique_ptr<Ui_MainWindow> ui;
    std::array<other_binding, std::size(other_lists)> others{};
    form_binding binding;
    form_state* model_ = nullptr;
    form_history* history_ = nullptr;
    recovery_draft* recovery_ = nullptr;
    tab_markers* markers = nullptr;
    // What the markers show, copied from the facts (holding the facts
    // themselves would cost the model a copy of the form at each update);
    // none before the first update.
    struct marked_entries {
        std::vector<form_gap> gaps;
        std::vector<form_question> questions;
        std::vector<tavimor::rule_warning> warnings;
        std::vector<form_note> notes;
        bool operator==(const marked_entries& other) const {
            return gaps == other.gaps && questions == other.questions && warnings == other.warnings &&
                   notes == other.notes;
        }
    };
    std::optional<marked_entries> marked;
    // Permanent in the status bar, so menu status tips still show beside it.
    QLabel* file_status = nullptr;
};
