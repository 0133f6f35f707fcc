// SPDX-License-Identifier: MIT
#include "instrument_GUI/choice_lists.h"

#include <iterator>

namespace {

// Defines the table that ties each record value to its widget, labels and, for some lists, Other
// field, and builds the style sheet of a colour role. The placement constants come first because
// rows of form_fields take their addresses. form_fields_consistent walks that table at compile
// time against tavimor::record_fields and other_lists, so a forgotten value, a wrong kind of
// widget or a misplaced Other field stops the build. style_color_add is separate from these
// tables: it works at run time from the core's colours alone.
constexpr other_field_place instrument_type_other{
    &Ui_MainWindow::gridLayout_13,
    QT_TRANSLATE_NOOP("MainWindow", "write your instrument type here if it is not listed on the left")};
constexpr other_field_place optical_accessory_other{
    &Ui_MainWindow::gridLayout_14,
    QT_TRANSLATE_NOOP("MainWindow", "write your optical accessory here if it is not listed on the left")};
constexpr other_field_place source_other{
    &Ui_MainWindow::gridLayout_15,
    QT_TRANSLATE_NOOP("MainWindow", "write your source here if it is not listed on the left")};
constexpr other_field_place source_wavelength_other{
    &Ui_MainWindow::gridLayout_16,
    QT_TRANSLATE_NOOP("MainWindow", "write your source wavelength here if it is not listed on the left")};

// The four analyzer lists share one text, so a translator meets it once and the fields cannot
// drift apart.
constexpr const char* analyzer_placeholder =
    QT_TRANSLATE_NOOP("MainWindow", "write your spectral analyzer here if it is not listed on the left");
// Rows of form_fields refer to these by index, one less than the analyzer's number:
// spectral_analyzer_3 takes element 2, the cell in gridLayout_19. The compile-time check does not
// compare grids, so keep this order when adding or moving an element.
constexpr other_field_place spectral_analyzer_other[] = {
    {&Ui_MainWindow::gridLayout_17, analyzer_placeholder},
    {&Ui_MainWindow::gridLayout_18, analyzer_placeholder},
    {&Ui_MainWindow::gridLayout_19, analyzer_placeholder},
    {&Ui_MainWindow::gridLayout_20, analyzer_placeholder},
};

constexpr const char* detector_placeholder =
    QT_TRANSLATE_NOOP("MainWindow", "write your detector here if it is not listed on the left");
// Indexed like the analyzers: detector_1 takes element 0 and detector_3 takes element 2.
constexpr other_field_place detector_other[] = {
    {&Ui_MainWindow::gridLayout_21, detector_placeholder},
    {&Ui_MainWindow::gridLayout_22, detector_placeholder},
    {&Ui_MainWindow::gridLayout_23, detector_placeholder},
};

} // namespace

namespace {
using record = tavimor::InstrumentRecord;
using ui = Ui_MainWindow;
} // namespace

// Members are given by position: value, widget, label, group, Other. A list with an Other field
// but no group therefore needs the explicit nullptr in fourth place. The widget's member pointer
// converts to a field_widget, whose constructor sets the kind. The number of rows must equal
// form_field_count: one too many does not fit, and a missing one cannot be filled in because
// field_widget has no default constructor. The header's extern declaration gives the array
// external linkage, which a constexpr variable would not have by itself.
constexpr form_field form_fields[form_field_count] = {
    {&record::name, &ui::name, &ui::label_name},
    {&record::instrument_type, &ui::instrument_type, &ui::label_instrument_type, nullptr, &instrument_type_other},
    {&record::technique, &ui::technique, &ui::label_technique},
    {&record::technique_name, &ui::technique_name, &ui::label_technique_name},
    {&record::comments, &ui::comments, &ui::label_comments},
    {&record::lab_current_acronym, &ui::lab_current_acronym, &ui::label_lab_current_acronym, &ui::label_lab_current},
    {&record::lab_current_comment, &ui::lab_current_comment, &ui::label_lab_current_comment, &ui::label_lab_current},
    {&record::lab_previous_1_acronym, &ui::lab_previous_1_acronym, &ui::label_lab_previous_1_acronym, &ui::label_lab_previous_1},
    {&record::lab_previous_1_comment, &ui::lab_previous_1_comment, &ui::label_lab_previous_1_comment, &ui::label_lab_previous_1},
    {&record::lab_previous_2_acronym, &ui::lab_previous_2_acronym, &ui::label_lab_previous_2_acronym, &ui::label_lab_previous_2},
    {&record::lab_previous_2_comment, &ui::lab_previous_2_comment, &ui::label_lab_previous_2_comment, &ui::label_lab_previous_2},
    {&record::microscopy_imaging, &ui::microscopy_imaging, &ui::label_microscopy_imaging},
    {&record::optical_accessory, &ui::optical_accessory, &ui::label_optical_accessory, nullptr, &optical_accessory_other},
    {&record::source, &ui::source, &ui::label_source, nullptr, &source_other},
    {&record::source_wavelength, &ui::source_wavelength, &ui::label_source_wavelength, nullptr, &source_wavelength_other},
    {&record::source_power, &ui::source_power, &ui::label_source_power},
    {&record::spectral_analyzer_1, &ui::spectral_analyzer_1, &ui::label_spectral_analyzer_1, nullptr, &spectral_analyzer_other[0]},
    {&record::spectral_analyzer_2, &ui::spectral_analyzer_2, &ui::label_spectral_analyzer_2, nullptr, &spectral_analyzer_other[1]},
    {&record::spectral_analyzer_3, &ui::spectral_analyzer_3, &ui::label_spectral_analyzer_3, nullptr, &spectral_analyzer_other[2]},
    {&record::spectral_analyzer_4, &ui::spectral_analyzer_4, &ui::label_spectral_analyzer_4, nullptr, &spectral_analyzer_other[3]},
    {&record::detector_1, &ui::detector_1, &ui::label_detector_1, nullptr, &detector_other[0]},
    {&record::detector_2, &ui::detector_2, &ui::label_detector_2, nullptr, &detector_other[1]},
    {&record::detector_3, &ui::detector_3, &ui::label_detector_3, nullptr, &detector_other[2]},
    {&record::documentation_name_1, &ui::documentation_name_1, &ui::label_documentation_name_1, &ui::label_documentation_1},
    {&record::documentation_file_1, &ui::documentation_file_1, &ui::label_documentation_file_1, &ui::label_documentation_1},
    {&record::documentation_name_2, &ui::documentation_name_2, &ui::label_documentation_name_2, &ui::label_documentation_2},
    {&record::documentation_file_2, &ui::documentation_file_2, &ui::label_documentation_file_2, &ui::label_documentation_2},
    {&record::documentation_name_3, &ui::documentation_name_3, &ui::label_documentation_name_3, &ui::label_documentation_3},
    {&record::documentation_file_3, &ui::documentation_file_3, &ui::label_documentation_file_3, &ui::label_documentation_3},
    {&record::pub_name_1, &ui::pub_name_1, &ui::label_pub_name_1, &ui::label_publication_1},
    {&record::pub_year_1, &ui::pub_year_1, &ui::label_pub_year_1, &ui::label_publication_1},
    {&record::pub_name_2, &ui::pub_name_2, &ui::label_pub_name_2, &ui::label_publication_2},
    {&record::pub_year_2, &ui::pub_year_2, &ui::label_pub_year_2, &ui::label_publication_2},
    {&record::pub_name_3, &ui::pub_name_3, &ui::label_pub_name_3, &ui::label_publication_3},
    {&record::pub_year_3, &ui::pub_year_3, &ui::label_pub_year_3, &ui::label_publication_3},
    {&record::link_name_1, &ui::link_name_1, &ui::label_link_name_1, &ui::label_link_1},
    {&record::link_url_1, &ui::link_url_1, &ui::label_link_url_1, &ui::label_link_1},
    {&record::link_name_2, &ui::link_name_2, &ui::label_link_name_2, &ui::label_link_2},
    {&record::link_url_2, &ui::link_url_2, &ui::label_link_url_2, &ui::label_link_2},
    {&record::link_name_3, &ui::link_name_3, &ui::label_link_name_3, &ui::label_link_3},
    {&record::link_url_3, &ui::link_url_3, &ui::label_link_url_3, &ui::label_link_3},
};

namespace {

// Every record value has exactly one field, a choice list exactly when its
// row has a list and a spin box exactly for a year. The lists that carry an
// Other field appear in the order of other_lists, each with "Other..." last.
constexpr bool form_fields_consistent() {
    // Going through the record's values and counting their fields finds both a value without a
    // field (0) and one entered twice (2).
    for (const auto& row : tavimor::record_fields) {
        int fields = 0;
        for (const form_field& field : form_fields) {
            if (field.value != row.member) continue;
            ++fields;
            // Comparing two truth values with != fails in both directions: a spin box for a value
            // that is no year, and a year shown in another widget. The next test does the same for
            // choice lists.
            if ((field.widget.kind == field_kind::spin_box) != tavimor::is_year_value(field.value)) return false;
            if ((field.widget.kind == field_kind::combo_box) != (row.list != nullptr)) return false;
        }
        if (fields != 1) return false;
    }
    // next counts the Other fields met so far, so the first one found must belong to
    // other_lists[0], the second to other_lists[1], and so on.
    std::size_t next = 0;
    for (const form_field& field : form_fields) {
        if (field.other == nullptr) continue;
        const tavimor::entry_list* list = field.entries();
        // The null test must come first, as the rest reads through the pointer. A list of five
        // entries passes only with other_index 4.
        if (list == nullptr || list->other_index != list->count - 1) return false;
        // The texts are compared by character, since equal string literals need not share an
        // address.
        if (!same_text(list->entries[list->other_index], "Other...")) return false;
        // The bound is tested before the index is used, so one Other field too many fails the
        // check instead of reading past the end of other_lists.
        if (next >= std::size(other_lists) || field.value != other_lists[next]) return false;
        ++next;
    }
    // The loop above cannot notice a list that lacks its Other field at the end of the order; this
    // count does.
    return next == std::size(other_lists);
}
#ifndef TAVIMOR_UNDEFINED_SANITIZER
// A build with TAVIMOR_UNDEFINED_SANITIZER defined leaves this out, so a mistake in the tables
// shows only in a build without it.
static_assert(form_fields_consistent(), "form fields, record values and Other lists disagree");
#endif

} // namespace

// Returns one complete rule, braces included, so that callers can append further rules to it. The
// selector limits the colours to that class of widget: "QLineEdit" gives "QLineEdit{border-width:
// 2px; ...}".
QString style_color_add(const QString& selector, const QString& role) {
    // Names other than red, green and gray get the recommended colours.
    const role_colors* chosen = &colors_of(tavimor::color_role::recommended);
    // The search starts from the recommended colours, so a name that matches no row keeps them.
    for (const role_colors& candidate : color_roles) {
        if (role == QLatin1String(candidate.name)) chosen = &candidate;
    }
    // Gives only the numbers, such as "0,84,160" for {0, 84, 160}; the style text supplies the
    // rgb() around them.
    const auto triple = [](const rgb_color& c) {
        return QStringLiteral("%1,%2,%3").arg(c.red).arg(c.green).arg(c.blue);
    };
    return selector +
           QStringLiteral("{border-width: 2px; border-style: solid; border-color: rgb(%1); "
                          "background-color: rgb(%2); padding: 5px; font-size: 16px}")
               .arg(triple(chosen->border), triple(chosen->background));
}
