// The form's facts as data: colour roles, the thirteen choice lists, the
// eleven Other fields and the role of every field when the window opens.
// The main window walks these tables with one loop each; tests walk the same
// tables to check the built window against them.
#pragma once

#include <QString>

#include <cstddef>

// One colour as its three 0-255 components.
struct rgb_color {
    int red;
    int green;
    int blue;
};

// A colour role: its name and the border and background colours it paints.
struct color_role {
    const char* name;
    rgb_color border;
    rgb_color background;
};

// The named roles; any name not listed here paints as "yellow".
inline constexpr color_role color_roles[] = {
    {"red", {251, 157, 111}, {255, 250, 245}},
    {"yellow", {240, 200, 41}, {253, 253, 241}},
    {"green", {86, 231, 200}, {249, 255, 254}},
    {"gray", {190, 190, 190}, {240, 240, 240}},
};

// Role of an Other field whose list does not show "Other...".
inline constexpr const char* inactive_role = "gray";

// Style sheet of the Generate button, which has no colour role.
inline constexpr const char* button_style = "QPushButton{padding: 5px}";

// Style sheet that paints a widget of class `selector` in the colours of `role`.
QString style_color_add(const QString& selector, const QString& role);

// The entries of one choice list, placeholder first.
struct entry_list {
    const char* const* entries;
    int count;
    // Index of "Other...", or -1 for a list without it.
    int other_index;
};

// Where an Other field goes and what it shows while empty.
struct other_field_place {
    const char* page;
    const char* grid;
    const char* placeholder;
};

// Qt class of a field; its name is the selector of the field's style sheet.
enum class field_kind { line_edit, text_edit, combo_box, spin_box };

// Qt class name of a field kind.
constexpr const char* kind_class(field_kind kind) {
    switch (kind) {
    case field_kind::line_edit: return "QLineEdit";
    case field_kind::text_edit: return "QTextEdit";
    case field_kind::combo_box: return "QComboBox";
    case field_kind::spin_box: return "QSpinBox";
    }
    return "";
}

// One input field of the form, with its role at start and, for a list, its
// entries and Other field.
struct form_field {
    const char* name;
    field_kind kind;
    const char* role;
    const entry_list* list = nullptr;
    const other_field_place* other = nullptr;
};

// Entries of the list `instrument_type`.
extern const entry_list instrument_type_entries;
// Entries of the list `technique`.
extern const entry_list technique_entries;
// Entries of the list `microscopy_imaging`.
extern const entry_list microscopy_imaging_entries;
// Entries of the list `optical_accessory`.
extern const entry_list optical_accessory_entries;
// Entries of the list `source`.
extern const entry_list source_entries;
// Entries of the list `source_wavelength`.
extern const entry_list source_wavelength_entries;
// Entries shared by the four spectral analyzer lists.
extern const entry_list spectral_analyzer_entries;
// Entries shared by the three detector lists.
extern const entry_list detector_entries;

// Number of input fields of the form.
inline constexpr std::size_t form_field_count = 41;
// The input fields in the form's focus order, from `name` to `link_url_3`.
extern const form_field form_fields[form_field_count];

// Lists whose Other field the main window keeps, in the order of its slot pairs.
inline constexpr const char* other_lists[] = {
    "instrument_type",     "optical_accessory",   "source",
    "source_wavelength",   "spectral_analyzer_1", "spectral_analyzer_2",
    "spectral_analyzer_3", "spectral_analyzer_4", "detector_1",
    "detector_2",          "detector_3",
};

// Suffix that turns a list's object name into its Other field's.
inline constexpr const char* other_suffix = "_other";

// Technique indices ("Raman scattering", "fluorescence emission") that make
// the source power recommended.
inline constexpr int source_power_recommended_techniques[] = {14, 15};
// Label of `source_power` while it is recommended.
inline constexpr const char* source_power_label_recommended = QT_TRANSLATE_NOOP("MainWindow", "Source power *");
// Label of `source_power` while it is optional.
inline constexpr const char* source_power_label_optional = QT_TRANSLATE_NOOP("MainWindow", "Source power");
