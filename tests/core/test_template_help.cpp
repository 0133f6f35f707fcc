// SPDX-License-Identifier: MIT
// The help on each field comes from the template's own comment on the
// value's element: the comment after it, past a "multiple" mark, and not
// the section heading that may follow.
#include <gtest/gtest.h>

#include <string>

#include "instrument_core/record.h"
#include "instrument_core/template_help.h"

namespace {

using tavimor::InstrumentRecord;

struct help_case {
    tavimor::record_value value;
    const char* comment;
};

// Whole comments, so that a neighbour's text or a heading taken along shows.
const help_case help_cases[] = {
    {&InstrumentRecord::name, "**ABS MANDATORY** Specific name and model of the instrument"},
    // Followed by the heading "INSTRUMENT TECHNIQUES DESCRIPTION".
    {&InstrumentRecord::technique_name,
     "**ABS MANDATORY** Name describing the combination of instrument, technique and spectral range used"},
    // In its laboratory, after the laboratory's own "multiple" and flag comments.
    {&InstrumentRecord::lab_previous_2_acronym,
     "**ABS MANDATORY** LINK to the UID of the laboratory where the instrument is (or was) located [‘LAB_LabAcronym’]"},
    {&InstrumentRecord::lab_current_comment, "Additional information: years, where it was before ... [Blob]"},
    {&InstrumentRecord::source_power,
     "**MANDATORY only for Raman and fluorescence techniques** Power of the source [give the unit: W, W/cm2, ...]"},
    {&InstrumentRecord::documentation_file_3,
     "File name of the documentation (pdf file). This image file should be zipped with the xml file"},
    {&InstrumentRecord::link_url_1, "URL address (avoid non-perennial commercial URL)"},
    // Past the "multiple" mark that follows the element.
    {&InstrumentRecord::pub_year_2, "LINK to the existing UID of the publication [‘‘PUBLI_FirstAuthorName_Year(Letter)’]"},
    {&InstrumentRecord::comments,
     "Additional information on the instrument and techniques (special configuration, use of cryogenic/thermal/vacuum "
     "cell ...) or simulation model [Blob]"},
};

TEST(template_help, each_value_gets_the_comment_on_its_element) {
    for (const help_case& row : help_cases)
        EXPECT_EQ(tavimor::template_comment(row.value), row.comment) << tavimor::field_of(row.value).name;
}

TEST(template_help, every_value_has_help_and_no_mark_alone) {
    for (const tavimor::record_field& field : tavimor::record_fields) {
        const std::string& comment = tavimor::template_comment(field.member);
        EXPECT_FALSE(comment.empty()) << field.name;
        EXPECT_NE(comment, "multiple") << field.name;
        EXPECT_TRUE(comment.front() != ' ' && comment.back() != ' ') << field.name;
    }
    // A list's help lists its entries, as the template does.
    EXPECT_NE(tavimor::template_comment(&InstrumentRecord::detector_3).find("InGaAs"), std::string::npos);
}

}  // namespace
