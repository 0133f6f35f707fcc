// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Tavimor developers
//
// Which values a document keeps: each record filled, read back and
// compared, for values written as they are, changed by their identifier,
// and shaped by the filler's own rules (gaps packed, "NULL", groups without
// their key).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "instrument_core/filler.h"
#include "instrument_core/kept_values.h"
#include "instrument_core/reader.h"
#include "instrument_core/template.h"
#include "records.h"

using namespace tavimor;

namespace {

// What values_not_kept says of the record's document, as "name: written".
std::vector<std::string> not_kept(const InstrumentRecord& record) {
    // The comparison is between the record given and the record read back from its document, so a
    // change made by the filler, by an identifier or by the reader shows up in the same way.
    const document_read_result read = read_instrument_document(xml_parse_and_fill(instrument_template, record));
    // EXPECT_TRUE does not leave the function: after a failed read the comparison below still
    // runs, on the record the failed read left.
    EXPECT_TRUE(read) << read.description();
    std::vector<std::string> out;
    for (const changed_value& changed : values_not_kept(record, read.record))
        out.push_back(std::string(value_name(changed.value)) + ": " + changed.written);
    return out;
}

}  // namespace

TEST(kept_values, values_the_document_keeps_and_changes) {
    struct kept_case {
        const char* title;
        std::vector<std::pair<record_value, std::string>> values;  // set on the minimal record
        // Expected lines in the order values_not_kept gives them, not the order the case sets its
        // values; empty when the values set count as kept.
        std::vector<std::string> not_kept;
    };
    using R = InstrumentRecord;
    // A hex escape takes in every hex digit that follows it, so the character after one must not
    // be 0-9 or a-f: "\xc3\xa9oLab" works because "o" is no hex digit. The last case sets comments
    // before source, yet source is expected first.
    const std::vector<kept_case> cases{
        {"the minimal record", {}, {}},
        {"an apostrophe in a value of its own", {{&R::name, "d'Alembert 2"}}, {}},
        {"letters beyond ASCII in a value of its own", {{&R::comments, "\xc3\xbcnal <&>"}}, {}},
        {"an acronym as its identifier writes it", {{&R::lab_current_acronym, "IPAG_2"}}, {}},
        {"an acronym in small letters", {{&R::lab_current_acronym, "ipag"}}, {"lab_current_acronym: IPAG"}},
        {"an acronym beyond ASCII", {{&R::lab_current_acronym, "G\xc3\xa9oLab"}}, {"lab_current_acronym: GEOLAB"}},
        {"a previous acronym with a hyphen", {{&R::lab_previous_1_acronym, "OLD-1"}}, {}},
        {"a previous acronym beyond ASCII",
         {{&R::lab_previous_1_acronym, "\xc3\x86r\xc3\xb8-lab"}, {&R::lab_previous_1_comment, "c"}},
         {"lab_previous_1_acronym: Aero-lab"}},
        {"a first author as its identifier writes it",
         {{&R::pub_name_1, "Van-Der-Kolm"}, {&R::pub_year_1, "2000"}},
         {}},
        {"a first author with an apostrophe", {{&R::pub_name_1, "d'Alembert"}, {&R::pub_year_1, "2001"}},
         {"pub_name_1: Dalembert"}},
        {"a later author with an apostrophe",
         {{&R::pub_name_1, "Smith"}, {&R::pub_name_2, "d'Alembert"}, {&R::pub_year_2, "2001"}},
         {"pub_name_2: dAlembert"}},
        {"a later author beyond ASCII", {{&R::pub_name_1, "Smith"}, {&R::pub_name_3, "\xc3\xbcnal"}},
         {"pub_name_3: unal"}},
        {"a year with a letter", {{&R::pub_name_1, "Smith"}, {&R::pub_year_1, "2001a"}}, {}},
        {"a year without its author", {{&R::pub_year_2, "1999"}}, {}},
        {"a link's address without its name", {{&R::link_url_1, "https://example.org"}}, {}},
        {"gaps packed", {{&R::spectral_analyzer_3, "prism"}, {&R::detector_2, "eye"}, {&R::link_name_3, "Site"},
                         {&R::link_url_3, "u"}, {&R::pub_name_2, "Doe"}, {&R::pub_year_2, "1999"}}, {}},
        {"NULL where the filler writes it", {{&R::microscopy_imaging, "NULL"}, {&R::detector_1, "NULL"}}, {}},
        {"NULL beside another analyzer", {{&R::spectral_analyzer_1, "NULL"}, {&R::spectral_analyzer_2, "prism"}}, {}},
        {"a character XML cannot hold", {{&R::comments, "a\x01z"}, {&R::source, "b\x02"}},
         {"source: b", "comments: az"}},
    };
    for (const kept_case& c : cases) {
        SCOPED_TRACE(c.title);
        InstrumentRecord record = test_records::minimal_record();
        // Set before the case's own values, so that a case can replace it. "IPAG" is already in
        // the form its identifier holds ("ipag" comes back as "IPAG"), so it adds no line to the
        // cases that leave it alone.
        record.lab_current_acronym = "IPAG";
        for (const auto& [value, text] : c.values) record.*value = text;
        EXPECT_EQ(not_kept(record), c.not_kept);
    }
}

// Every value is looked at: any one of them changed on its way into the
// document (a character XML cannot hold, left out) is the one reported.
TEST(kept_values, every_value_changed_is_reported) {
    InstrumentRecord base = test_records::minimal_record();
    // The first value of each pair has to be filled, or a change to the second would go
    // unreported: the cases above show that a year without its author does not count as changed.
    // The capital "K" matters for the first author, whose identifier is title-cased: "k" would
    // come back as "K" and be a second difference.
    for (const auto& pair : lab_previous_pairs) base.*pair.first = "K";
    for (const auto& pair : documentation_pairs) base.*pair.first = "k";
    for (const auto& pair : link_pairs) base.*pair.first = "k";
    for (const auto& pair : publication_pairs) base.*pair.first = "K";
    for (const auto& field : record_fields) {
        SCOPED_TRACE(field.name);
        InstrumentRecord record = base;
        // The document holds this value without U+0001, so it cannot come back equal to what was
        // set.
        record.*field.member = "V\x01W";
        const std::vector<std::string> reported = not_kept(record);
        // Fatal, because the next line reads reported[0].
        ASSERT_EQ(reported.size(), 1u);
        // The colon is part of the comparison, so a longer name that begins with this field's name
        // does not pass.
        EXPECT_EQ(reported[0].substr(0, field.name.size() + 1), std::string(field.name) + ":");
    }
}
