// SPDX-License-Identifier: MIT
// Records shared by the core's tests.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "instrument_core/record.h"
#include "instrument_core/validation.h"

namespace test_records {

// The five absolutely mandatory values and nothing else: a valid record.
inline tavimor::InstrumentRecord minimal_record() {
    // Members not set here stay empty strings, which the fill takes as not given: source is then
    // written as NULL and optical_accessory as an empty element.
    tavimor::InstrumentRecord r;
    r.name = "Vertex 70v";
    r.instrument_type = "FTIR spectrometer";
    r.technique = "transmission";
    r.technique_name = "Vertex 70v MIR transmission";
    r.lab_current_acronym = "GEOLAB";
    return r;
}

// The worked example: the record of examples/worked_example.xml.
inline tavimor::InstrumentRecord worked_example() {
    tavimor::InstrumentRecord r;
    r.lab_current_acronym = "GéoLab";
    // Only the first previous laboratory is given, so the document holds two laboratory elements:
    // the current one, then this one.
    r.lab_previous_1_acronym = "Ærø-lab";
    r.lab_previous_1_comment = "2009-2011";
    r.instrument_type = "FTIR spectrometer";
    r.name = "Vertex 70v";
    r.technique = "transmission";
    r.technique_name = "Vertex 70v MIR transmission";
    // A slash makes the fill write a value as a CDATA section; the second analyzer has none and is
    // written as plain text.
    r.source = "Tungsten/Halogen lamp";
    r.spectral_analyzer_1 = "KBr/Ge beamsplitter";
    r.spectral_analyzer_2 = "Si beamsplitter";
    r.pub_name_1 = "van der kolm";
    // Years are kept as text, so this is the string "2000", the same as pub_year_2 holds. Text
    // also leaves room for a year with a letter, such as "2000b".
    r.pub_year_1 = std::to_string(2000);
    r.pub_name_2 = "o'tarrin";
    r.pub_year_2 = "2000";
    r.comments = "AT&T cell";
    return r;
}

// Records at the edges of what a document holds, by title: the examples,
// nothing at all, every group full or with gaps, values XML writes in
// special ways, "NULL" given as a value, identifier values.
inline std::vector<std::pair<const char*, tavimor::InstrumentRecord>> edge_records() {
    using namespace tavimor;
    // The titles are string literals, so the plain pointers stay valid in the vector handed back.
    std::vector<std::pair<const char*, InstrumentRecord>> cases{{"worked example", worked_example()},
                                                                {"sample record", sample_record()},
                                                                {"mandatory values only", minimal_record()},
                                                                {"nothing at all", InstrumentRecord()}};
    // Each change works on its own fresh minimal record, so no case sees another's values and the
    // mandatory ones stay unless a change replaces them.
    auto add = [&](const char* title, auto change) {
        InstrumentRecord r = minimal_record();
        change(r);
        cases.emplace_back(title, r);
    };
    add("every group full", [](InstrumentRecord& r) {
        // Only empty members are filled, which keeps the five mandatory values. The others get a
        // text told apart by field name.
        for (const auto& field : record_fields)
            if ((r.*field.member).empty()) r.*field.member = std::string(field.name) + " value";
        // This must follow the loop above, which would otherwise leave a text ending in " value"
        // as the year. Here the second value of each publication pair is its year.
        for (const value_pair& pair : publication_pairs) r.*pair.second = "1999";
    });
    // Values without the one they hang on (a comment without its acronym, a filename without its
    // name, a year without its author) are skipped by the fill. Later members of a group move up
    // into the gaps.
    add("gaps in every group", [](InstrumentRecord& r) {
        r.lab_previous_2_acronym = "P2";
        r.lab_previous_2_comment = "second only";
        r.lab_previous_1_comment = "a comment without its acronym";
        r.spectral_analyzer_2 = "Si beamsplitter";
        r.spectral_analyzer_4 = "CaF2 beamsplitter";
        r.detector_3 = "InGaAs";
        r.documentation_file_1 = "orphan.pdf";
        r.documentation_name_3 = "Notes";
        r.link_name_2 = "Page";
        r.pub_year_1 = "1999";
        r.pub_name_3 = "third only";
        r.pub_year_3 = "2003";
    });
    // A CDATA section ends at the first "]]>", so the fill has to split these values. They put the
    // mark at the start, at the end, twice, after further brackets, and as a bare "]]" just before
    // the section closes.
    add("values holding ]]>", [](InstrumentRecord& r) {
        r.comments = "a]]>b]]>";
        r.spectral_analyzer_1 = "]]>";
        r.lab_current_comment = "x]]]]>>y]]";
        r.link_url_1 = "https://example.org/?q=]]>";
        r.link_name_1 = "]]>";
    });
    // A parser turns a bare carriage return into a line feed. Plain text can carry it as a
    // character reference, a CDATA section cannot, hence values both with and without a slash.
    add("carriage returns in plain text and in CDATA", [](InstrumentRecord& r) {
        r.optical_accessory = "a\rb";
        r.source = "a/\rb";
        r.comments = "line 1/\r\nline 2\r";
        r.lab_current_comment = "\r";
        r.spectral_analyzer_1 = "\r/";
        r.documentation_name_1 = "\r\n\r\n'";
        r.detector_2 = "\n\r\r\n/";
    });
    add("non-BMP characters", [](InstrumentRecord& r) {
        r.name = "𝔸 😀 Vertex";
        r.spectral_analyzer_1 = "😀/𝔸";
        r.lab_current_acronym = "𝔸LAB";
        r.lab_previous_1_acronym = "😀-lab";
        r.pub_name_1 = "𝔸uthor 😀";
        r.pub_year_1 = "2000";
    });
    // The fill itself writes NULL for a missing source, analyzer or detector; here the same text
    // is a given value, once with another detector after it.
    add("NULL given as a value", [](InstrumentRecord& r) {
        r.microscopy_imaging = "NULL";
        r.source_power = "NULL";  // kept: the technique needs no power
        r.spectral_analyzer_1 = "NULL";
        r.detector_2 = "NULL";
        r.detector_3 = "InGaAs";
    });
    // The minimal record leaves source_power empty, and for this technique the fill then writes
    // NULL instead of an empty element.
    add("power technique without a power", [](InstrumentRecord& r) { r.technique = "Raman scattering"; });
    add("power technique with NULL", [](InstrumentRecord& r) {
        r.technique = "fluorescence emission";
        r.source_power = "NULL";
    });
    // Blanks are not the empty string: these values count as given.
    add("white space values", [](InstrumentRecord& r) {
        r.name = "  ";
        r.comments = " \n\t ";
        r.spectral_analyzer_1 = " ";
        r.lab_current_comment = "\n";
    });
    add("characters XML cannot hold", [](InstrumentRecord& r) {
        // The literal is in two parts because a hex escape takes all the hex digits that follow:
        // "\x01b" would be the single character 0x1B. The last three bytes are U+FFFE, which XML
        // forbids.
        r.comments = "a\x01" "b\xEF\xBF\xBE";
        r.detector_1 = "\x02";
        r.name = "\xFF name";
    });
    // The underscore also joins the parts of a publication identifier, so this year adds one more
    // than usual.
    add("first author with a year holding _", [](InstrumentRecord& r) {
        r.pub_name_1 = "smith";
        r.pub_year_1 = "x_y";
    });
    return cases;
}

}  // namespace test_records
