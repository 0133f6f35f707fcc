// SPDX-License-Identifier: MIT
// InstrumentRecord: the 41 values that describe one instrument, and
// record_fields: one row per value with all the form and the CLI know of it
// (name, key, tab, role, title, list, whether it is stripped, its element in
// the document). A new value is a member here and a row in record_fields,
// with, for the form, its widget in form_fields and, for the filler and the
// reader, how its element is written in document_places.h.
//
// Every value is UTF-8 text; the empty text means "not given". Publication
// years are held as text too: a caller that has a whole number writes its
// decimal digits (std::to_string), so 2000 and "2000" give the same output.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "instrument_core/value_lists.h"

namespace tavimor {

struct InstrumentRecord {
    std::string lab_current_acronym;
    std::string lab_current_comment;
    std::string lab_previous_1_acronym;
    std::string lab_previous_1_comment;
    std::string lab_previous_2_acronym;
    std::string lab_previous_2_comment;
    std::string instrument_type;
    std::string name;
    std::string technique;
    std::string technique_name;
    std::string microscopy_imaging;
    std::string optical_accessory;
    std::string source;
    std::string source_wavelength;
    std::string source_power;
    std::string spectral_analyzer_1;
    std::string spectral_analyzer_2;
    std::string spectral_analyzer_3;
    std::string spectral_analyzer_4;
    std::string detector_1;
    std::string detector_2;
    std::string detector_3;
    std::string documentation_name_1;
    std::string documentation_file_1;
    std::string documentation_name_2;
    std::string documentation_file_2;
    std::string documentation_name_3;
    std::string documentation_file_3;
    std::string link_name_1;
    std::string link_url_1;
    std::string link_name_2;
    std::string link_url_2;
    std::string link_name_3;
    std::string link_url_3;
    std::string pub_name_1;
    std::string pub_year_1;
    std::string pub_name_2;
    std::string pub_year_2;
    std::string pub_name_3;
    std::string pub_year_3;
    std::string comments;
};

// The tab of the form that shows a value, in the form's tab order.
enum class form_tab { description, location, technical, analyzers, detectors, docs, publications, links };

// What a value's field asks of the user when the form opens; the form paints
// each role in its own colours.
enum class color_role {
    mandatory,    // Generate refuses a document without it
    recommended,  // Generate asks before it writes a document without it
    optional,
    inactive,     // an Other field whose list does not show "Other..."
};

// One value of the record and everything the form and the CLI know of it.
struct record_field {
    // Its name, as used by JSON input and CSV headers.
    std::string_view name;
    // Where it lives in the struct.
    std::string InstrumentRecord::*member;
    // The key that names its field in messages.
    std::string_view key;
    form_tab tab;
    // Its field's role when the form opens.
    color_role role;
    // Its field's name in messages (checks, tab markers, the database's
    // rules); every value has one.
    const char* title;
    // Its choice list; nullptr for a value typed in.
    const entry_list* list;
    // The form strips it of surrounding white space on its way to the record.
    bool stripped;
    // The element that holds it in a document, as a path below `instrument`
    // (document_places.h says how each kind of element is written). Values
    // of a repeated group share their path; an acronym lives in its
    // laboratory's uid, a publication in its uid.
    const char* element;
};

// The 41 values in record order; walk this table instead of naming fields.
inline constexpr std::array<record_field, 41> record_fields{{
    {"lab_current_acronym", &InstrumentRecord::lab_current_acronym, "lab_current_acronym",
     form_tab::location, color_role::mandatory, QT_TRANSLATE_NOOP("MainWindow", "Current laboratory acronym"), nullptr, true,
     "laboratories/laboratory/uid"},
    {"lab_current_comment", &InstrumentRecord::lab_current_comment, "lab_current_comment",
     form_tab::location, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Current laboratory comment"), nullptr, false,
     "laboratories/laboratory/comments"},
    {"lab_previous_1_acronym", &InstrumentRecord::lab_previous_1_acronym, "lab_previous_1_acronym",
     form_tab::location, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Previous laboratory 1 acronym"), nullptr, true,
     "laboratories/laboratory/uid"},
    {"lab_previous_1_comment", &InstrumentRecord::lab_previous_1_comment, "lab_previous_1_comment",
     form_tab::location, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Previous laboratory 1 comment"), nullptr, false,
     "laboratories/laboratory/comments"},
    {"lab_previous_2_acronym", &InstrumentRecord::lab_previous_2_acronym, "lab_previous_2_acronym",
     form_tab::location, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Previous laboratory 2 acronym"), nullptr, true,
     "laboratories/laboratory/uid"},
    {"lab_previous_2_comment", &InstrumentRecord::lab_previous_2_comment, "lab_previous_2_comment",
     form_tab::location, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Previous laboratory 2 comment"), nullptr, false,
     "laboratories/laboratory/comments"},
    {"instrument_type", &InstrumentRecord::instrument_type, "type",
     form_tab::description, color_role::mandatory, QT_TRANSLATE_NOOP("MainWindow", "Instrument type"), &instrument_type_entries, false,
     "type"},
    {"name", &InstrumentRecord::name, "name",
     form_tab::description, color_role::mandatory, QT_TRANSLATE_NOOP("MainWindow", "Instrument name"), nullptr, true,
     "name"},
    {"technique", &InstrumentRecord::technique, "technique",
     form_tab::description, color_role::mandatory, QT_TRANSLATE_NOOP("MainWindow", "Instrument technique"), &technique_entries, false,
     "technique"},
    {"technique_name", &InstrumentRecord::technique_name, "technique_name",
     form_tab::description, color_role::mandatory, QT_TRANSLATE_NOOP("MainWindow", "Technique name"), nullptr, false,
     "technique_name"},
    {"microscopy_imaging", &InstrumentRecord::microscopy_imaging, "microscopy_imaging",
     form_tab::technical, color_role::recommended, QT_TRANSLATE_NOOP("MainWindow", "Microscopy imaging"), &microscopy_imaging_entries, false,
     "microscopy_imaging"},
    {"optical_accessory", &InstrumentRecord::optical_accessory, "optical_accessory",
     form_tab::technical, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Optical accessory"), &optical_accessory_entries, false,
     "optical_accessory"},
    {"source", &InstrumentRecord::source, "source",
     form_tab::technical, color_role::recommended, QT_TRANSLATE_NOOP("MainWindow", "Source"), &source_entries, false,
     "source"},
    {"source_wavelength", &InstrumentRecord::source_wavelength, "source_wavelength",
     form_tab::technical, color_role::recommended, QT_TRANSLATE_NOOP("MainWindow", "Source wavelength"), &source_wavelength_entries, false,
     "source_wavelength"},
    {"source_power", &InstrumentRecord::source_power, "source_power",
     form_tab::technical, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Source power"), nullptr, false,
     "source_power"},
    {"spectral_analyzer_1", &InstrumentRecord::spectral_analyzer_1, "spectral_analyzer_1",
     form_tab::analyzers, color_role::recommended, QT_TRANSLATE_NOOP("MainWindow", "Analyzer 1"), &spectral_analyzer_entries, false,
     "spectral_analyzers/spectral_analyzer"},
    {"spectral_analyzer_2", &InstrumentRecord::spectral_analyzer_2, "spectral_analyzer_2",
     form_tab::analyzers, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Analyzer 2"), &spectral_analyzer_entries, false,
     "spectral_analyzers/spectral_analyzer"},
    {"spectral_analyzer_3", &InstrumentRecord::spectral_analyzer_3, "spectral_analyzer_3",
     form_tab::analyzers, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Analyzer 3"), &spectral_analyzer_entries, false,
     "spectral_analyzers/spectral_analyzer"},
    {"spectral_analyzer_4", &InstrumentRecord::spectral_analyzer_4, "spectral_analyzer_4",
     form_tab::analyzers, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Analyzer 4"), &spectral_analyzer_entries, false,
     "spectral_analyzers/spectral_analyzer"},
    {"detector_1", &InstrumentRecord::detector_1, "detector_1",
     form_tab::detectors, color_role::recommended, QT_TRANSLATE_NOOP("MainWindow", "Detector 1"), &detector_entries, false,
     "detectors/detector"},
    {"detector_2", &InstrumentRecord::detector_2, "detector_2",
     form_tab::detectors, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Detector 2"), &detector_entries, false,
     "detectors/detector"},
    {"detector_3", &InstrumentRecord::detector_3, "detector_3",
     form_tab::detectors, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Detector 3"), &detector_entries, false,
     "detectors/detector"},
    {"documentation_name_1", &InstrumentRecord::documentation_name_1, "documentation_name_1",
     form_tab::docs, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Documentation 1 name"), nullptr, false,
     "documentations/documentation/name"},
    {"documentation_file_1", &InstrumentRecord::documentation_file_1, "documentation_file_1",
     form_tab::docs, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Documentation 1 filename"), nullptr, false,
     "documentations/documentation/filename"},
    {"documentation_name_2", &InstrumentRecord::documentation_name_2, "documentation_name_2",
     form_tab::docs, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Documentation 2 name"), nullptr, false,
     "documentations/documentation/name"},
    {"documentation_file_2", &InstrumentRecord::documentation_file_2, "documentation_file_2",
     form_tab::docs, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Documentation 2 filename"), nullptr, false,
     "documentations/documentation/filename"},
    {"documentation_name_3", &InstrumentRecord::documentation_name_3, "documentation_name_3",
     form_tab::docs, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Documentation 3 name"), nullptr, false,
     "documentations/documentation/name"},
    {"documentation_file_3", &InstrumentRecord::documentation_file_3, "documentation_file_3",
     form_tab::docs, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Documentation 3 filename"), nullptr, false,
     "documentations/documentation/filename"},
    {"link_name_1", &InstrumentRecord::link_name_1, "link_name_1",
     form_tab::links, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Link 1 name"), nullptr, false,
     "links/link/name"},
    {"link_url_1", &InstrumentRecord::link_url_1, "link_url_1",
     form_tab::links, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Link 1 URL"), nullptr, false,
     "links/link/url"},
    {"link_name_2", &InstrumentRecord::link_name_2, "link_name_2",
     form_tab::links, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Link 2 name"), nullptr, false,
     "links/link/name"},
    {"link_url_2", &InstrumentRecord::link_url_2, "link_url_2",
     form_tab::links, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Link 2 URL"), nullptr, false,
     "links/link/url"},
    {"link_name_3", &InstrumentRecord::link_name_3, "link_name_3",
     form_tab::links, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Link 3 name"), nullptr, false,
     "links/link/name"},
    {"link_url_3", &InstrumentRecord::link_url_3, "link_url_3",
     form_tab::links, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Link 3 URL"), nullptr, false,
     "links/link/url"},
    {"pub_name_1", &InstrumentRecord::pub_name_1, "pub_name_1",
     form_tab::publications, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Publication 1 first author"), nullptr, false,
     "publications/publication_uid"},
    {"pub_year_1", &InstrumentRecord::pub_year_1, "pub_year_1",
     form_tab::publications, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Publication 1 year"), nullptr, false,
     "publications/publication_uid"},
    {"pub_name_2", &InstrumentRecord::pub_name_2, "pub_name_2",
     form_tab::publications, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Publication 2 first author"), nullptr, false,
     "publications/publication_uid"},
    {"pub_year_2", &InstrumentRecord::pub_year_2, "pub_year_2",
     form_tab::publications, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Publication 2 year"), nullptr, false,
     "publications/publication_uid"},
    {"pub_name_3", &InstrumentRecord::pub_name_3, "pub_name_3",
     form_tab::publications, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Publication 3 first author"), nullptr, false,
     "publications/publication_uid"},
    {"pub_year_3", &InstrumentRecord::pub_year_3, "pub_year_3",
     form_tab::publications, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Publication 3 year"), nullptr, false,
     "publications/publication_uid"},
    {"comments", &InstrumentRecord::comments, "comments",
     form_tab::description, color_role::optional, QT_TRANSLATE_NOOP("MainWindow", "Comments"), nullptr, false,
     "comments"},
}};

// A value of the record, as a member of the struct.
using record_value = std::string InstrumentRecord::*;

// Position of a value in record_fields; record_fields.size() for a member not in the record.
constexpr std::size_t value_index(record_value member) {
    for (std::size_t i = 0; i < record_fields.size(); ++i)
        if (record_fields[i].member == member) return i;
    return record_fields.size();
}

// The name of a value, e.g. "pub_year_1"; empty for a member not in the record.
constexpr std::string_view value_name(record_value member) {
    const std::size_t index = value_index(member);
    return index < record_fields.size() ? record_fields[index].name : std::string_view();
}

// The row of a value; the first row for a member not in the record.
constexpr const record_field& field_of(record_value member) {
    const std::size_t index = value_index(member);
    return record_fields[index < record_fields.size() ? index : 0];
}

// The key that names a value's field in messages, e.g. "type" for the
// instrument type; empty for a member not in the record.
constexpr std::string_view field_key(record_value member) {
    const std::size_t index = value_index(member);
    return index < record_fields.size() ? record_fields[index].key : std::string_view();
}

// The element path of a value; empty for a member not in the record.
constexpr std::string_view element_of(record_value member) {
    const std::size_t index = value_index(member);
    return index < record_fields.size() ? std::string_view(record_fields[index].element) : std::string_view();
}

// True when the form strips the value of surrounding white space.
constexpr bool is_stripped(record_value member) {
    const std::size_t index = value_index(member);
    return index < record_fields.size() && record_fields[index].stripped;
}

// A group of two values. The first is the key member: a group whose key
// member is empty counts as not given, whatever the second holds.
struct value_pair {
    record_value first;
    record_value second;
};

// The repeated groups, each in record order. The filler writes the given ones
// packed in this order; the paired checks (checks.h) are made of them.
inline constexpr std::array<value_pair, 2> lab_previous_pairs{{
    {&InstrumentRecord::lab_previous_1_acronym, &InstrumentRecord::lab_previous_1_comment},
    {&InstrumentRecord::lab_previous_2_acronym, &InstrumentRecord::lab_previous_2_comment},
}};

inline constexpr std::array<record_value, 4> spectral_analyzer_values{{
    &InstrumentRecord::spectral_analyzer_1,
    &InstrumentRecord::spectral_analyzer_2,
    &InstrumentRecord::spectral_analyzer_3,
    &InstrumentRecord::spectral_analyzer_4,
}};

inline constexpr std::array<record_value, 3> detector_values{{
    &InstrumentRecord::detector_1,
    &InstrumentRecord::detector_2,
    &InstrumentRecord::detector_3,
}};

inline constexpr std::array<value_pair, 3> documentation_pairs{{
    {&InstrumentRecord::documentation_name_1, &InstrumentRecord::documentation_file_1},
    {&InstrumentRecord::documentation_name_2, &InstrumentRecord::documentation_file_2},
    {&InstrumentRecord::documentation_name_3, &InstrumentRecord::documentation_file_3},
}};

inline constexpr std::array<value_pair, 3> link_pairs{{
    {&InstrumentRecord::link_name_1, &InstrumentRecord::link_url_1},
    {&InstrumentRecord::link_name_2, &InstrumentRecord::link_url_2},
    {&InstrumentRecord::link_name_3, &InstrumentRecord::link_url_3},
}};

inline constexpr std::array<value_pair, 3> publication_pairs{{
    {&InstrumentRecord::pub_name_1, &InstrumentRecord::pub_year_1},
    {&InstrumentRecord::pub_name_2, &InstrumentRecord::pub_year_2},
    {&InstrumentRecord::pub_name_3, &InstrumentRecord::pub_year_3},
}};

// Techniques for which the source power is asked for and written as "NULL"
// when it is empty. The whole value is compared, case-sensitively.
inline constexpr std::array<std::string_view, 2> source_power_techniques{{
    "Raman scattering",
    "fluorescence emission",
}};

// True when the technique is one of source_power_techniques.
constexpr bool needs_source_power(std::string_view technique) {
    for (std::string_view needing : source_power_techniques)
        if (technique == needing) return true;
    return false;
}

// The years the form's year boxes offer; a box shows first_year until the
// user changes it. A workbook's year column takes the same years.
inline constexpr int first_year = 1789;
inline constexpr int last_year = 3000;

// True when the value is a publication year.
constexpr bool is_year_value(record_value member) {
    for (const auto& pair : publication_pairs)
        if (pair.second == member) return true;
    return false;
}

// Looks a value up by name; nullptr for an unknown name.
inline const record_field* find_record_field(std::string_view name) {
    for (const auto& field : record_fields)
        if (field.name == name) return &field;
    return nullptr;
}

}  // namespace tavimor
