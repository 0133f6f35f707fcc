// SPDX-License-Identifier: MIT
// What the form shows beside each value: its label (with its group's, where
// the label alone does not say which field it is) and its tool tip. The
// spreadsheet template explains its columns with these; the form's own
// labels and tool tips are held equal to them by its tests.
#pragma once

#include <array>

#include "instrument_core/record.h"

namespace tavimor {

// The label and help text of one value's field.
struct field_text {
    // Key of the row, a pointer to the record member the texts belong to.
    // field_texts_in_record_order compares it with the member at the same position in
    // record_fields, so a row moved without its counterpart stops the build.
    record_value value;
    // Has to tell rows apart by itself where they share a help text: "Analyzer 1" to "Analyzer 4"
    // differ in nothing else that is shown. Both texts are plain pointers to string literals, so a
    // row owns nothing and copies cheaply.
    const char* label;
    // Paragraphs are separated by a line feed.
    const char* help;
};

namespace help_texts {
// Used by the rows of the current laboratory and of both previous ones, so the wording has to suit
// all three; a change here reaches each of them.
inline constexpr const char* lab_acronym = "Acronym of the laboratory where the instrument was located";
inline constexpr const char* lab_comment = "Additional information: years, where it was before ...";
// Shared by the four analyzer rows. Help that should differ for one of them needs its own text in
// that row of field_texts.
inline constexpr const char* analyzer = "Type of spectral analyzer of the instrument";
inline constexpr const char* detector = "Detector type of the instrument";
inline constexpr const char* documentation_name = "Name of the documentation";
// The line feed makes two paragraphs: the first says what to enter, the second what to do with the
// file. Anything that shows this text has to handle the break.
inline constexpr const char* documentation_file =
    "File name of the documentation (pdf file)\nThis image file should be zipped with the xml file";
inline constexpr const char* link_name = "Name of the web page";
// Two paragraphs again, split at the line feed: "URL address", then the advice on which addresses
// to avoid.
inline constexpr const char* link_url = "URL address\nPlease, avoid non-perennial commercial URL";
inline constexpr const char* pub_name = "First author name of the publication";
// Goes with pub_name: each publication has an author row directly followed by a year row, and both
// texts serve all three publications.
inline constexpr const char* pub_year = "Year of the publication";
}  // namespace help_texts

// One row per value, in record order.
inline constexpr std::array<field_text, record_fields.size()> field_texts{{
    {&InstrumentRecord::lab_current_acronym, "Current laboratory acronym", help_texts::lab_acronym},
    {&InstrumentRecord::lab_current_comment, "Current laboratory comment", help_texts::lab_comment},
    {&InstrumentRecord::lab_previous_1_acronym, "Previous laboratory 1 acronym", help_texts::lab_acronym},
    {&InstrumentRecord::lab_previous_1_comment, "Previous laboratory 1 comment", help_texts::lab_comment},
    {&InstrumentRecord::lab_previous_2_acronym, "Previous laboratory 2 acronym", help_texts::lab_acronym},
    {&InstrumentRecord::lab_previous_2_comment, "Previous laboratory 2 comment", help_texts::lab_comment},
    {&InstrumentRecord::instrument_type, "Type", "Type of used instrument"},
    {&InstrumentRecord::name, "Name", "Specific name and model of the instrument"},
    {&InstrumentRecord::technique, "Technique", "Instrumental technique"},
    {&InstrumentRecord::technique_name, "Technique name",
     "Name describing the combination of instrument, technique and spectral range used. Will be used as the "
     "title of your instrument"},
    {&InstrumentRecord::microscopy_imaging, "Microscopy imaging",
     "Tell if the instrumental technique use a microscope, a micro-imager, an imager or not"},
    {&InstrumentRecord::optical_accessory, "Optical accessory",
     "Type of additional optical accessory installed in the instrument"},
    {&InstrumentRecord::source, "Source", "Light source type of the instrument"},
    {&InstrumentRecord::source_wavelength, "Source wavelength",
     "General spectral range, precise wavelength (laser), or wavelength range (laser diode) of the source"},
    {&InstrumentRecord::source_power, "Source power", "Power of the source with the unit: W, W/cm2, ..."},
    {&InstrumentRecord::spectral_analyzer_1, "Analyzer 1", help_texts::analyzer},
    {&InstrumentRecord::spectral_analyzer_2, "Analyzer 2", help_texts::analyzer},
    {&InstrumentRecord::spectral_analyzer_3, "Analyzer 3", help_texts::analyzer},
    {&InstrumentRecord::spectral_analyzer_4, "Analyzer 4", help_texts::analyzer},
    {&InstrumentRecord::detector_1, "Detector 1", help_texts::detector},
    {&InstrumentRecord::detector_2, "Detector 2", help_texts::detector},
    {&InstrumentRecord::detector_3, "Detector 3", help_texts::detector},
    {&InstrumentRecord::documentation_name_1, "Documentation 1 name", help_texts::documentation_name},
    {&InstrumentRecord::documentation_file_1, "Documentation 1 filename", help_texts::documentation_file},
    {&InstrumentRecord::documentation_name_2, "Documentation 2 name", help_texts::documentation_name},
    {&InstrumentRecord::documentation_file_2, "Documentation 2 filename", help_texts::documentation_file},
    {&InstrumentRecord::documentation_name_3, "Documentation 3 name", help_texts::documentation_name},
    {&InstrumentRecord::documentation_file_3, "Documentation 3 filename", help_texts::documentation_file},
    {&InstrumentRecord::link_name_1, "Link 1 name", help_texts::link_name},
    {&InstrumentRecord::link_url_1, "Link 1 URL", help_texts::link_url},
    {&InstrumentRecord::link_name_2, "Link 2 name", help_texts::link_name},
    {&InstrumentRecord::link_url_2, "Link 2 URL", help_texts::link_url},
    {&InstrumentRecord::link_name_3, "Link 3 name", help_texts::link_name},
    {&InstrumentRecord::link_url_3, "Link 3 URL", help_texts::link_url},
    {&InstrumentRecord::pub_name_1, "Publication 1 first author", help_texts::pub_name},
    {&InstrumentRecord::pub_year_1, "Publication 1 year", help_texts::pub_year},
    {&InstrumentRecord::pub_name_2, "Publication 2 first author", help_texts::pub_name},
    {&InstrumentRecord::pub_year_2, "Publication 2 year", help_texts::pub_year},
    {&InstrumentRecord::pub_name_3, "Publication 3 first author", help_texts::pub_name},
    {&InstrumentRecord::pub_year_3, "Publication 3 year", help_texts::pub_year},
    {&InstrumentRecord::comments, "Comments",
     "Additional information on the instrument and techniques (special configuration, use of "
     "cryogenic/thermal/vacuum cell ...) or simulation model"},
}};

// Each row stands where its value stands in record_fields.
constexpr bool field_texts_in_record_order() {
    // One index serves both arrays because field_texts takes its size from record_fields. A
    // surplus row does not compile, but a missing one does: the last element is then
    // value-initialized, and its null member pointer equals no real member, so the comparison
    // fails there. Swapping the rows of pub_name_1 and pub_year_1 fails at the first of the two.
    for (std::size_t i = 0; i < field_texts.size(); ++i)
        if (field_texts[i].value != record_fields[i].member) return false;
    // Reached only when every position matched, so a value's index in record_fields is also the
    // index of its row here and no search is needed.
    return true;
}
// Evaluated by the compiler, so adding, removing or reordering a value in record_fields breaks the
// build until this table follows. Only the member pointers are compared: a label or help text
// placed beside the wrong member still compiles, so check the wording by eye when rows are edited.
static_assert(field_texts_in_record_order(), "field_texts follows record_fields");

}  // namespace tavimor
