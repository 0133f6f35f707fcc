// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <limits>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "instrument_core/document_places.h"
#include "instrument_core/filler.h"
#include "instrument_core/reader.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"
#include "instrument_core/validation.h"
#include "documents.h"
#include "records.h"
#include "xml_reader.h"

using namespace tavimor;
using strings = std::vector<std::string>;

namespace {

using test_records::minimal_record;
using test_records::worked_example;

std::string fill(const InstrumentRecord& record) { return xml_parse_and_fill(instrument_template, record); }

// Binary mode keeps line ends as they are on disk, which the byte-for-byte comparison with a
// filled document needs. A file that cannot be opened gives an empty string, and the reader
// refuses that as an empty document.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The values of a record that differ between a and b, as "name: a | b".
strings differences(const InstrumentRecord& a, const InstrumentRecord& b) {
    // Walks record_fields, so the lines come in that table's order and two equal records give an
    // empty list. Tests compare with strings{} rather than comparing records, so that a failure
    // prints the names and both values.
    strings out;
    for (const auto& field : record_fields)
        if (a.*field.member != b.*field.member)
            out.push_back(std::string(field.name) + ": " + a.*field.member + " | " + b.*field.member);
    return out;
}

// The values that live only in identifiers.
constexpr record_value identifier_values[] = {
    &InstrumentRecord::lab_current_acronym, &InstrumentRecord::lab_previous_1_acronym,
    &InstrumentRecord::lab_previous_2_acronym, &InstrumentRecord::pub_name_1, &InstrumentRecord::pub_year_1,
    &InstrumentRecord::pub_name_2, &InstrumentRecord::pub_year_2, &InstrumentRecord::pub_name_3,
    &InstrumentRecord::pub_year_3,
};

// Takes the record by value and clears its own copy. kept_values leaves the same values empty, so
// the two can be compared directly.
InstrumentRecord without_identifier_values(InstrumentRecord record) {
    for (record_value value : identifier_values) (record.*value).clear();
    return record;
}

// Packs the given values of a group into its first places, in order.
template <typename Values>
void pack_values(InstrumentRecord& to, const InstrumentRecord& from, const Values& values) {
    // n moves on only when a value is copied, so it cannot pass the end of the group. With values
    // in places 1 and 3, the third lands in place 2. Places of `to` beyond the last one packed
    // keep what they held, so the caller passes a group that is still empty or already holds the
    // same values.
    std::size_t n = 0;
    for (record_value value : values)
        if (!(from.*value).empty()) to.*values[n++] = from.*value;
}

template <typename Pairs>
void pack_pairs(InstrumentRecord& to, const InstrumentRecord& from, const Pairs& pairs) {
    // The first value decides: a pair whose first value is empty is dropped together with its
    // second, as a link address without a name is. A pair that is kept moves as a whole, so a lone
    // third link becomes the first, name and address together.
    std::size_t n = 0;
    for (const value_pair& pair : pairs)
        if (!(from.*pair.first).empty()) {
            // Both values go to the same place n; it is raised only in the second assignment, once
            // the pair is complete.
            to.*pairs[n].first = from.*pair.first;
            to.*pairs[n++].second = from.*pair.second;
        }
}

// What reading the document of r gives for every value the document keeps as
// it is: r cleaned of what XML cannot hold, groups packed, "NULL"
// placeholders read as not given. Identifier values stay empty.
InstrumentRecord kept_values(const InstrumentRecord& r) {
    // This is the tests' own model of what survives a round trip, built from the record alone
    // without looking at a document. Cleaning comes first because the later steps ask whether a
    // value is empty or "NULL": a value made up only of characters XML cannot hold becomes empty
    // and then counts as a gap.
    InstrumentRecord s;
    for (const auto& field : record_fields) s.*field.member = xml_safe_text(r.*field.member);
    InstrumentRecord kept;
    for (const value_element& element : value_elements) {
        // "NULL" reads as not given only where the filler itself would write "NULL" for an empty
        // value, which depends on the element's rule and on the technique. In the other elements
        // the word is kept as ordinary text.
        const std::string& value = s.*element.value;
        const bool placeholder = value == "NULL" && writes_null_when_empty(element.rule, s.technique);
        kept.*element.value = placeholder ? "" : value;
    }
    kept.lab_current_comment = s.lab_current_comment;
    // Packed in a record of its own because pack_pairs also copies the acronyms, which are
    // identifier values and must stay empty in `kept`. Only the two comments are carried over,
    // each in the place its laboratory moved to.
    InstrumentRecord previous;
    pack_pairs(previous, s, lab_previous_pairs);
    kept.lab_previous_1_comment = previous.lab_previous_1_comment;
    kept.lab_previous_2_comment = previous.lab_previous_2_comment;
    pack_values(kept, s, spectral_analyzer_values);
    pack_values(kept, s, detector_values);
    // Runs after packing, so an empty second place means that "NULL" stands alone in its list;
    // then it is the placeholder and is cleared. Beside another value, as in "NULL" and "prism",
    // it stays. The capacity is tested first so that a list of one place is not asked for a
    // second.
    for (const value_list_place& list : value_list_places)
        if (kept.*list.values[0] == "NULL" && (list.capacity < 2 || (kept.*list.values[1]).empty()))
            (kept.*list.values[0]).clear();
    pack_pairs(kept, s, documentation_pairs);
    pack_pairs(kept, s, link_pairs);
    return kept;
}

// Fills r, reads the document back and checks the round trip: no findings,
// the same document again, every kept value as it was.
document_read_result round_trip(const InstrumentRecord& r) {
    // The checks are all non-fatal, so one bad record shows every way in which it fails, and the
    // result is returned for the caller's own checks on identifier values.
    const std::string document = fill(r);
    document_read_result result = read_instrument_document(document);
    EXPECT_TRUE(result) << result.description();
    EXPECT_EQ(result.findings, strings{});
    // Holds although identifier values may come back changed: "olab" read from the identifier of
    // "o'lab" derives that same identifier again.
    EXPECT_EQ(fill(result.record), document);
    EXPECT_EQ(differences(without_identifier_values(result.record), kept_values(r)), strings{});
    return result;
}

using test_xml::first_error_place;

// True when a message names a libxml2 function, type or option
// ("xmlParseCharRef: ...", "use XML_PARSE_HUGE option").
bool names_libxml2_internals(const std::string& message) {
    // "xml" counts only with a capital after it, so "xmlParseCharRef" is caught while "xmlns" and
    // the plain word "xml" are not. The search goes on from the next byte, because an earlier
    // harmless "xml" may stand before a function name. The cast is needed because std::isupper is
    // undefined for negative char values.
    for (std::size_t at = message.find("xml"); at != std::string::npos; at = message.find("xml", at + 1))
        if (at + 3 < message.size() && std::isupper(static_cast<unsigned char>(message[at + 3]))) return true;
    return message.find("XML_") != std::string::npos;
}

// Replaces the one occurrence of each `from` by its `to`.
std::string edited(std::string document, const std::vector<std::pair<std::string, std::string>>& edits) {
    // Edits are applied one after another, each to the text the previous ones left, so `from` has
    // to be unique in that text and not just in the original document.
    for (const auto& [from, to] : edits) {
        const std::size_t at = document.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // When `from` is missing, at + 1 wraps round to 0 and this search also finds nothing, so
        // only the check above fails and the document is left unedited.
        EXPECT_EQ(document.find(from, at + 1), std::string::npos) << from << " is not unique";
        if (at != std::string::npos) document.replace(at, from.size(), to);
    }
    return document;
}

}  // namespace

TEST(reader, worked_example_reads_back_with_identifier_values_as_the_identifiers_hold_them) {
    // TAVIMOR_SOURCE_DIR is a string literal from the build, joined to the path at compile time.
    const std::string golden = read_file(TAVIMOR_SOURCE_DIR "/examples/worked_example.xml");
    const document_read_result result = read_instrument_document(golden);
    ASSERT_TRUE(result) << result.description();
    EXPECT_EQ(result.findings, strings{});
    // Four values of the worked example are replaced by the form their identifiers hold; the rest
    // of the record has to come back exactly as given.
    InstrumentRecord expected = worked_example();
    expected.lab_current_acronym = "GEOLAB";    // from LAB_GEOLAB
    expected.lab_previous_1_acronym = "Aero-lab";  // from LAB_Aero-lab
    expected.pub_name_1 = "Van-Der-Kolm";       // from PUBLI_Van-Der-Kolm_2000
    expected.pub_name_2 = "otarrin";            // from PUBLI_otarrin_2000
    EXPECT_EQ(differences(result.record, expected), strings{});
    // The derived forms are stable: an acronym read as "GEOLAB" gives LAB_GEOLAB again, so the
    // file is reproduced byte for byte.
    EXPECT_EQ(fill(result.record), golden);
}

// The values that live only in identifiers come back as the identifiers hold them.
TEST(reader, identifier_values_come_back_as_the_identifiers_hold_them) {
    // `given` is set on the record before filling and `read` is what the reader finds in the
    // identifier afterwards.
    struct identifier_case {
        record_value value;
        std::string given;
        std::string read;
    };
    // The current acronym is trimmed, loses its accents, is put in capitals and has "-" and blanks
    // turned into "_". A previous one keeps its case, hyphens and inner blanks. The first author
    // is title-cased with hyphens for blanks, while later authors keep their case and blanks. For
    // the third publication, "smith_jones" and "19_99" make PUBLI_smith_jones_19_99; the split at
    // the last "_" then gives "smith_jones_19" and "99".
    const std::vector<identifier_case> cases{
        {&InstrumentRecord::lab_current_acronym, "  GéoLab-2 x ", "GEOLAB_2_X"},
        {&InstrumentRecord::lab_previous_1_acronym, " Lab-é 2 ", "Lab-e 2"},
        {&InstrumentRecord::lab_previous_2_acronym, "o'lab", "olab"},
        {&InstrumentRecord::pub_name_1, "DUPONT-marin o'tarrin ß", "Dupont-Marin-Otarrin-Ss"},
        {&InstrumentRecord::pub_year_1, "2001", "2001"},
        {&InstrumentRecord::pub_name_2, "grössel ß", "grossel ss"},
        {&InstrumentRecord::pub_year_2, "", ""},
        {&InstrumentRecord::pub_name_3, "smith_jones", "smith_jones_19"},  // a year holding "_" is split
        {&InstrumentRecord::pub_year_3, "19_99", "99"},                   // at its last "_": same uid
    };
    InstrumentRecord r = minimal_record();
    // All cases share one record, so a value read into the wrong place also fails the case that
    // owns that place.
    for (const identifier_case& c : cases) r.*c.value = c.given;
    const document_read_result result = round_trip(r);
    for (const identifier_case& c : cases) EXPECT_EQ(result.record.*c.value, c.read) << c.given;
}

TEST(reader, edge_records_round_trip) {
    for (const auto& [title, record] : test_records::edge_records()) {
        SCOPED_TRACE(title);
        // The checks are inside round_trip; what it returns is not needed here.
        round_trip(record);
    }
}

// Hand-edited documents: each holds something a record cannot carry, and
// each such thing is one finding; the rest of the record is still read.
TEST(reader, hand_edited_documents_give_one_finding_per_thing_not_carried) {
    struct edit_case {
        const char* title;
        // Pairs for edited(): the text to find, which must occur once in the golden document, and
        // what replaces it.
        std::vector<std::pair<std::string, std::string>> edits;
        strings findings;
    };
    // Pieces of the golden document that the cases below use as anchors for their edits.
    const std::string analyzer = "<spectral_analyzer>Si beamsplitter</spectral_analyzer>";
    const std::string previous_lab = "<laboratory current=\"false\">";
    const std::string publication_2 = "PUBLI_otarrin_2000";
    // Paths count every element of a name, limits only those with a value. In the first case A5 is
    // the sixth <spectral_analyzer> but the fifth with a value, as the empty one takes an index
    // and no place. Likewise a link with only an address takes a place: "u5" is one too many after
    // the names 2, 3 and 4. An index of 1 is left out of a path. Findings are expected in the
    // order the reader reports them, which can differ from the order of the edits.
    const std::vector<edit_case> cases{
        {"fifth analyzer",
         {{analyzer, analyzer + "<spectral_analyzer>A3</spectral_analyzer><spectral_analyzer></spectral_analyzer>"
                                "<spectral_analyzer>A4</spectral_analyzer><spectral_analyzer>A5</spectral_analyzer>"}},
         {"/import/instrument/spectral_analyzers/spectral_analyzer[6]: more than 4 <spectral_analyzer> with a "
          "value; \"A5\" is not kept"}},
        {"fourth detector",
         {{"<detector>NULL</detector>",
           "<detector>D1</detector><detector>D2</detector><detector>D3</detector><detector>D4</detector>"}},
         {"/import/instrument/detectors/detector[4]: more than 3 <detector> with a value; \"D4\" is not kept"}},
        {"unknown element",
         {{"<type>FTIR spectrometer</type>", "<type>FTIR spectrometer</type><colour>red</colour>"}},
         {"/import/instrument/colour: element not in an instrument document; not kept"}},
        {"element of another namespace",
         {{"<type>", "<x:name xmlns:x=\"urn:other\">Y</x:name><type>"}},
         {"/import/instrument/x:name: element in the namespace \"urn:other\", not in an instrument document; "
          "not kept"}},
        {"element inside a value",
         {{"<name>Vertex 70v</name>", "<name>Vertex 70v<b>bold</b></name>"}},
         {"/import/instrument/name/b: element not in an instrument document; not kept"}},
        {"changed instrument UID",
         {{"INSTRU_VERTEX_70V_TRANSMISSION_GEOLAB", "INSTRU_VERTEX_80V_TRANSMISSION_GEOLAB"}},
         {"/import/instrument/uid: \"INSTRU_VERTEX_80V_TRANSMISSION_GEOLAB\" is not the identifier of the values "
          "read; it would be written again as \"INSTRU_VERTEX_70V_TRANSMISSION_GEOLAB\""}},
        {"laboratory UID in another case",
         {{"LAB_GEOLAB<", "LAB_GeoLab<"}},
         {"/import/instrument/laboratories/laboratory/uid: \"LAB_GeoLab\" would be written again as "
          "\"LAB_GEOLAB\" (acronym \"GeoLab\" read from it)"}},
        {"laboratory UID without its prefix",
         {{"LAB_GEOLAB<", "GEOLAB<"}},
         {"/import/instrument/laboratories/laboratory/uid: \"GEOLAB\" would be written again as \"LAB_GEOLAB\" "
          "(acronym \"GEOLAB\" read from it)"}},
        {"previous laboratory UID without an acronym",
         {{"LAB_Aero-lab", "LAB_"}},
         {"/import/instrument/laboratories/laboratory[2]/uid: names no laboratory; a previous laboratory "
          "without an acronym is not written again"}},
        {"text where the template has none",
         {{"<laboratories>", "<laboratories>\n  stray words"}},
         {"/import/instrument/laboratories: text \"stray words\" where an instrument document has none; not kept"}},
        {"import mode changed",
         {{"<import_mode>first import", "<import_mode>correction"}},
         {"/import/instrument/import_mode: \"correction\" is not kept; the document is written with \"first "
          "import\""}},
        {"database UID changed and repeated",
         {{"<database_uid>DB_</database_uid>",
           "<database_uid>DB_</database_uid><database_uid>DB_KORVEL</database_uid>"}},
         {"/import/instrument/manager_databases/database_uid[2]: \"DB_KORVEL\" is not kept; the document is "
          "written with \"DB_\""}},
        {"unknown attribute",
         {{"<name>Vertex", "<name lang=\"en\">Vertex"}},
         {"/import/instrument/name/@lang: attribute not in an instrument document; not kept"}},
        {"schema version changed",
         {{"kvdm_version=\"0.9.0\"", "kvdm_version=\"0.9.1\""}},
         {"/import/@kvdm_version: \"0.9.1\" is not kept; the document is written with \"0.9.0\""}},
        {"comment and instruction of the user",
         {{"<comments>AT&amp;T cell</comments>", "<comments>AT&amp;T cell</comments><!-- checked by A. Smith -->"},
          {"<detectors>", "<detectors><?editor cursor?>"}},
         {"/import/instrument/detectors: processing instruction <?editor?>; not kept",
          "/import/instrument: comment \" checked by A. Smith \" that the template does not have; not kept"}},
        {"comment before the root",
         {{"?>\n<import", "?>\n<!-- note -->\n<import"}},
         {"/: comment \" note \" that the template does not have; not kept"}},
        {"second current laboratory",
         {{"</laboratories>", "<laboratory current=\"true\"><uid>LAB_X</uid></laboratory></laboratories>"}},
         {"/import/instrument/laboratories/laboratory[3]: a second current laboratory; not kept"}},
        {"third previous laboratory",
         {{"</laboratories>",
           "<laboratory current=\"false\"><uid>LAB_P2</uid></laboratory>"
           "<laboratory current=\"false\"><uid>LAB_P3</uid><comments>3</comments></laboratory></laboratories>"}},
         {"/import/instrument/laboratories/laboratory[4]: more than 2 previous laboratories; \"LAB_P3\" is not "
          "kept"}},
        {"laboratory without current",
         {{previous_lab, "<laboratory>"}},
         {"/import/instrument/laboratories/laboratory[2]: no current attribute; read as a previous laboratory"}},
        {"file name without a name",
         {{"<filename></filename>", "<filename>manual.pdf</filename>"}},
         {"/import/instrument/documentations/documentation: a <filename> without a <name>; a <documentation> "
          "without one is not written again"}},
        {"fourth link",
         {{"</links>",
           "<link><name>2</name></link><link><name>3</name></link><link><name>4</name></link>"
           "<link><url>u5</url></link></links>"}},
         {"/import/instrument/links/link[5]: more than 3 <link> with a value; \"u5\" is not kept"}},
        {"publication without an author",
         {{publication_2, "PUBLI__2000"}},
         {"/import/instrument/publications/publication_uid[2]: \"PUBLI__2000\" names no author; a publication "
          "without one is not written again"}},
        {"publication UID of another form",
         {{publication_2, "Otarrin 2000"}},
         {"/import/instrument/publications/publication_uid[2]: \"Otarrin 2000\" would be written again as "
          "\"PUBLI_Otarrin 2000_\" (author \"Otarrin 2000\" and year \"\" read from it)"}},
        {"first publication not title-cased",
         {{"PUBLI_Van-Der-Kolm_2000", "PUBLI_van-der-kolm_2000"}},
         {"/import/instrument/publications/publication_uid: \"PUBLI_van-der-kolm_2000\" would be written again "
          "as \"PUBLI_Van-Der-Kolm_2000\" (author \"van-der-kolm\" and year \"2000\" read from it)"}},
        {"fourth publication",
         {{"</publications>",
           "<publication_uid>PUBLI_c_1</publication_uid><publication_uid>PUBLI_d_2</publication_uid></publications>"}},
         {"/import/instrument/publications/publication_uid[4]: more than 3 <publication_uid> with a value; "
          "\"PUBLI_d_2\" is not kept"}},
        {"second name",
         {{"<technique>", "<name>Vertex 80v</name><name></name><technique>"}},
         {"/import/instrument/name[2]: a second <name> with a value; \"Vertex 80v\" is not kept"}},
        {"second instrument",
         {{"</import>", "<instrument><name>Other</name></instrument></import>"}},
         {"/import/instrument[2]: a second instrument; only the first is read"}},
    };
    const std::string golden = fill(worked_example());
    // The golden record is read from the document rather than taken from worked_example(), whose
    // acronyms and authors are as first given; comparing with that one would show differences that
    // no edit caused.
    const InstrumentRecord read_golden = read_instrument_document(golden).record;
    for (const edit_case& c : cases) {
        SCOPED_TRACE(c.title);
        const document_read_result result = read_instrument_document(edited(golden, c.edits));
        // Fatal: findings and record say nothing about an edit when the document was refused. An
        // edit of this table must leave the document well formed and an instrument document.
        ASSERT_TRUE(result) << result.description();
        // The whole list is compared, so a finding too many, one missing or a different wording
        // fails the case.
        EXPECT_EQ(result.findings, c.findings);
        // Nothing else is lost: apart from what the edit touched, the record is the golden's.
        EXPECT_LE(differences(result.record, read_golden).size(), 3u);
    }
}

// The current attribute takes the words its template comment allows, yes/no
// or true/false, in any case and with blanks around; what the filler would
// not write so is a finding, and any other word reads as a previous
// laboratory. Each case rewrites the attribute of the laboratory whose role
// the word should give, so a word read the wrong way moves a laboratory and
// changes the record.
TEST(reader, current_attribute_reads_the_words_its_comment_allows) {
    struct role_case {
        const char* written;
        // Says which role the word should give and also which laboratory of the golden document
        // gets the word.
        bool current;
        const char* finding;  // after "<attribute path>: "; empty for none
    };
    // Only the exact words "true" and "false" pass without a finding, since those are what the
    // filler writes. Blanks are ignored around a word but not inside it: " true " is read as true,
    // "t rue" is no known word. An unknown word, the empty one included, falls to the previous
    // role.
    const role_case cases[] = {
        {"true", true, ""},
        {"false", false, ""},
        {"TRUE", true, "\"TRUE\" would be written again as \"true\""},
        {" true ", true, "\" true \" would be written again as \"true\""},
        {"yes", true, "\"yes\" would be written again as \"true\""},
        {"Yes", true, "\"Yes\" would be written again as \"true\""},
        {"\tNO\n", false, "\"\\tNO\\n\" would be written again as \"false\""},
        {"False", false, "\"False\" would be written again as \"false\""},
        {"maybe", false, "\"maybe\" is none of yes, no, true and false; read as a previous laboratory"},
        {"", false, "\"\" is none of yes, no, true and false; read as a previous laboratory"},
        {"t rue", false, "\"t rue\" is none of yes, no, true and false; read as a previous laboratory"},
        {"1", false, "\"1\" is none of yes, no, true and false; read as a previous laboratory"},
    };
    const std::string golden = fill(worked_example());
    const InstrumentRecord expected = read_instrument_document(golden).record;
    for (const role_case& c : cases) {
        SCOPED_TRACE(c.written);
        // A tab or line end stays one only as a character reference: the parser makes a written one a blank.
        std::string word;
        // The finding for this case shows the tab and line end as \t and \n, so they have to reach
        // the reader as those characters and not as blanks.
        for (char ch : std::string(c.written))
            word += ch == '\t' ? std::string("&#9;") : ch == '\n' ? std::string("&#10;") : std::string(1, ch);
        // Each of these start tags occurs once in the golden document, which edited() checks.
        const std::string lab = c.current ? "<laboratory current=\"true\">" : "<laboratory current=\"false\">";
        const document_read_result result =
            read_instrument_document(edited(golden, {{lab, "<laboratory current=\"" + word + "\">"}}));
        ASSERT_TRUE(result) << result.description();
        // The current laboratory comes first in the golden document, so its path has no index; the
        // previous one is the second.
        const std::string path = c.current ? "/import/instrument/laboratories/laboratory/@current: "
                                           : "/import/instrument/laboratories/laboratory[2]/@current: ";
        // An empty finding text stands for an empty list, not for a finding that holds just the
        // path.
        EXPECT_EQ(result.findings, *c.finding != '\0' ? strings{path + c.finding} : strings{});
        EXPECT_EQ(differences(result.record, expected), strings{});
    }
}

// Of each kind of finding the first hundred are kept, in the order found, and
// the rest counted; finding_lines says how many more after the kind's last
// kept one. Unknown elements come first and unknown attributes of one element
// after them, so each kind's cut stands at its own place.
TEST(reader, findings_past_a_hundred_of_a_kind_are_counted_not_kept) {
    struct cap_case {
        std::size_t elements;
        std::size_t attributes;
    };
    // The cases stand on both sides of the limit: 100 keeps everything, 101 counts one. In {250,
    // 150} both kinds pass it, which shows that each has its own hundred. The attributes stay at
    // 250 because a document with more than 256 in one element is refused.
    const cap_case cases[] = {{3, 2}, {100, 0}, {101, 0}, {250, 150}, {20000, 250}};
    const std::string golden = fill(worked_example());
    for (const cap_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.elements) + " elements, " + std::to_string(c.attributes) + " attributes");
        std::string elements, attributes;
        for (std::size_t i = 0; i < c.elements; ++i) elements += "<colour/>";
        // The names are numbered because XML does not allow the same attribute twice in one
        // element; elements may repeat, so <colour/> needs no number.
        for (std::size_t i = 0; i < c.attributes; ++i) attributes += " a" + std::to_string(i) + "=\"\"";
        const document_read_result result = read_instrument_document(
            edited(golden, {{"<type>", elements + "<type>"}, {"<name>Vertex", "<name" + attributes + ">Vertex"}}));
        ASSERT_TRUE(result) << result.description();

        // The template argument is spelled out because the two arguments differ in type,
        // std::size_t and int.
        const std::size_t kept_elements = std::min<std::size_t>(c.elements, 100);
        const std::size_t kept_attributes = std::min<std::size_t>(c.attributes, 100);
        strings expected;
        // Elements are numbered from 1 as in the paths, with the index left out for the first; the
        // attributes below are told apart by the number in their names, which starts at 0.
        for (std::size_t i = 1; i <= kept_elements; ++i)
            expected.push_back("/import/instrument/colour" + (i > 1 ? "[" + std::to_string(i) + "]" : std::string()) +
                               ": element not in an instrument document; not kept");
        // Stands directly after the last kept finding of its kind, before the first finding of the
        // next kind.
        if (c.elements > 100) expected.push_back(more_findings_text(c.elements - 100));
        for (std::size_t i = 0; i < kept_attributes; ++i)
            expected.push_back("/import/instrument/name/@a" + std::to_string(i) +
                               ": attribute not in an instrument document; not kept");
        if (c.attributes > 100) expected.push_back(more_findings_text(c.attributes - 100));
        // finding_lines adds the counting lines, while findings holds just what was kept. For 250
        // elements and 150 attributes that is 202 lines, 200 findings and 150 + 50 = 200 not kept.
        EXPECT_EQ(finding_lines(result), expected);
        EXPECT_EQ(result.findings.size(), kept_elements + kept_attributes);
        EXPECT_EQ(result.findings_not_kept(), c.elements - kept_elements + c.attributes - kept_attributes);
        // Findings that are only counted still do not touch the record: it equals the one read
        // from the unedited document.
        EXPECT_EQ(differences(result.record, read_instrument_document(golden).record), strings{});
    }
    // One is written in the singular, and larger numbers have a comma between groups of three
    // digits.
    EXPECT_EQ(more_findings_text(1), "\u2026 and 1 more finding of this kind");
    EXPECT_EQ(more_findings_text(123456), "\u2026 and 123,456 more findings of this kind");
    EXPECT_EQ(more_findings_text(1234567), "\u2026 and 1,234,567 more findings of this kind");
}

// Edits that change the document's bytes but nothing a record holds.
TEST(reader, edits_that_keep_the_record_give_no_finding) {
    const std::string golden = fill(sample_record());
    // The unedited document is the measure, so identifier values are compared in the form the
    // reader gives them on both sides.
    const document_read_result expected = read_instrument_document(golden);
    std::string crlf;
    // Changes every line end, so the document's line ends stay uniform; a document that mixes them
    // can give a finding.
    for (char c : golden) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // These cases fix what the reader must not depend on: whether a value is text, CDATA or both
    // joined ("&#47;" is "/"), the order of elements, empty repeats, which take no place in a
    // list, and the prefix of a name as long as its namespace is the import one. A laboratory's
    // role comes from its attribute, so the previous one may stand first.
    const std::vector<std::pair<const char*, std::string>> cases{
        {"CRLF line ends", crlf},
        {"no declaration, other indentation",
         edited(golden, {{"<?xml version='1.0' encoding='utf-8'?>\n", ""}, {"\n    <type>", "\n\t<type>"}})},
        {"values as CDATA and as text",
         edited(golden, {{"<name>full Brucker Vertex 70v</name>", "<name><![CDATA[full Brucker]]> Vertex 70v</name>"},
                         {"<source><![CDATA[Tungsten/Halogen lamp]]></source>",
                          "<source>Tungsten&#47;Halogen lamp</source>"}})},
        {"review comments removed", edited(golden, {{"LAB_FULL<!-- %%% TO VERIFY --></uid>", "LAB_FULL</uid>"}})},
        {"elements reordered, empty ones added",
         edited(golden, {{"<type>FTIR spectrometer</type>", ""},
                         {"</technique_name>", "</technique_name><type>FTIR spectrometer</type>"},
                         {"<detector>InGaAs</detector>", "<detector/><detector>InGaAs</detector><detector></detector>"},
                         {"</documentations>", "<documentation><name/><filename/></documentation></documentations>"}})},
        {"previous laboratory first",
         edited(golden, {{"      <laboratory current=\"false\">\n        <uid>LAB_VoID<!-- %%% TO VERIFY --></uid>\n"
                          "        <comments>2009-2011</comments>\n      </laboratory>\n",
                          ""},
                         {"<laboratory current=\"true\">", "<laboratory current=\"false\"><uid>LAB_VoID</uid>"
                                                           "<comments>2009-2011</comments></laboratory>"
                                                           "<laboratory current=\"true\">"}})},
        {"a prefix bound to the import namespace",
         edited(golden, {{"<name>full Brucker Vertex 70v</name>",
                          "<k:name xmlns:k=\"http://korvel.example.org/schema/import\">full Brucker Vertex 70v</k:name>"}})},
    };
    for (const auto& [title, document] : cases) {
        SCOPED_TRACE(title);
        const document_read_result result = read_instrument_document(document);
        ASSERT_TRUE(result) << result.description();
        EXPECT_EQ(result.findings, strings{});
        EXPECT_EQ(differences(result.record, expected.record), strings{});
    }
}

// Files from anywhere: each is refused with a clear error naming the place or
// the reason, before anything is expanded, loaded or kept.
TEST(reader, hostile_files_are_refused_with_a_clear_error) {
    const std::string golden = fill(worked_example());
    // The golden document from its root on, without the XML declaration, so that a case can put
    // its own declaration or DOCTYPE in front.
    const std::string root = golden.substr(golden.find("<import"));
    struct hostile_case {
        const char* title;
        std::string bytes;
        result_status status;
        // The full text of description(): the place, where there is one, followed by the reason.
        std::string description;
    };
    // Shared by the DOCTYPE cases, which differ only in the place reported.
    const std::string doctype_refused = "a DOCTYPE declaration; instrument documents have none, and it is not read";
    // Lines and columns count from 1. In the external entity case column 18 is the "[" after
    // "<!DOCTYPE import ", so reading stops before the entity is declared; in the external DTD
    // case column 63 is the closing ">". Byte strings that hold NUL are built with their length
    // (10 and 12 bytes), because the constructor without a length would stop at the first NUL.
    std::vector<hostile_case> cases{
        {"external entity",
         "<?xml version='1.0'?>\n<!DOCTYPE import [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>\n<import>&x;</import>",
         result_status::has_doctype, "line 2, column 18: " + doctype_refused},
        {"entity expansion bomb", test_documents::entity_bomb(), result_status::has_doctype, "line 2, column 18: " + doctype_refused},
        {"external DTD", "<!DOCTYPE import SYSTEM 'http://korvel.example.org/import.dtd'>" + root,
         result_status::has_doctype, "line 1, column 63: " + doctype_refused},
        {"wrong root", "<html><body/></html>", result_status::not_instrument,
         "line 1, column 6: not an instrument document: the root element is <html> in no namespace, not <import> "
         "in the namespace \"http://korvel.example.org/schema/import\""},
        {"wrong namespace", "<import xmlns='http://korvel.example.org/schema/export' type='instrument'/>",
         result_status::not_instrument,
         "line 1, column 74: not an instrument document: the root element is <import> in the namespace "
         "\"http://korvel.example.org/schema/export\", not <import> in the namespace "
         "\"http://korvel.example.org/schema/import\""},
        {"another type", edited(golden, {{"type=\"instrument\"", "type=\"spectrum\""}}), result_status::not_instrument,
         "line 2, column 256: not an instrument document: its type is \"spectrum\", not \"instrument\""},
        {"no type", edited(golden, {{"type=\"instrument\" ", ""}}), result_status::not_instrument,
         "line 2, column 240: not an instrument document: the root has no type=\"instrument\""},
        {"no instrument", edited(golden, {{"<instrument>", "<instrumentation>"}, {"</instrument>", "</instrumentation>"}}),
         result_status::not_instrument, "not an instrument document: <import> holds no <instrument>"},
        {"truncated file", golden.substr(0, 5000), result_status::not_well_formed,
         "line 48, column 190: Comment not terminated"},
        {"mismatched tags", edited(golden, {{"Vertex 70v</name>", "Vertex 70v</nmae>"}}), result_status::not_well_formed,
         "line 34, column 28: Opening and ending tag mismatch: name line 34 and nmae"},
        {"Latin-1 declared", "<?xml version='1.0' encoding='ISO-8859-1'?>\n" + root, result_status::not_utf8,
         "in the encoding ISO-8859-1; only UTF-8 documents are read"},
        {"UTF-16", std::string("\xFF\xFE<\0i\0/\0>\0", 10), result_status::not_utf8,
         "in the encoding UTF-16; only UTF-8 documents are read"},
        {"UCS-4 without a mark", std::string("\0\0\0<\0\0\0i\0\0\0>", 12), result_status::not_utf8,
         "in the encoding ISO-10646-UCS-4; only UTF-8 documents are read"},
        {"Shift_JIS declared, with bytes it cannot hold",
         "<?xml version = \"1.0\" encoding = \"Shift_JIS\" ?>\n<import>\xFF\xFF</import>",
         result_status::not_utf8, "in the encoding Shift_JIS; only UTF-8 documents are read"},
        {"Latin-1 bytes undeclared", edited(golden, {{"Vertex 70v</name>", "V\xE9rtex 70v</name>"}}),
         result_status::not_utf8,
         "line 34, column 12: not UTF-8 (Bytes: 0xE9 0x72 0x74 0x65); only UTF-8 documents are read"},
        {"undefined entity", edited(golden, {{"AT&amp;T", "AT&nbsp;T"}}), result_status::not_well_formed,
         "line 64, column 23: Entity 'nbsp' not defined"},
        {"forbidden character", edited(golden, {{"AT&amp;T", "AT&#1;T"}}), result_status::not_well_formed,
         "line 64, column 21: a character reference to U+0001, which XML does not allow"},
        {"empty file", "", result_status::not_well_formed, "the document is empty"},
        {"blank file", " \n", result_status::not_well_formed, "line 2, column 1: Start tag expected, '<' not found"},
    };
    const std::string nested = "<x>" + std::string(300 * 3 - 3, ' ');
    // The golden document ends with a line end, so a byte added after it stands in column 1 of the
    // line after the last counted one.
    const std::size_t last_line = static_cast<std::size_t>(std::count(golden.begin(), golden.end(), '\n')) + 1;
    std::string attributes = "<x", namespaces = "<x";
    for (int i = 0; i < 300; ++i) {
        attributes += " a" + std::to_string(i) + "=''";
        // The first 150 prefixes begin with p and the others with q, so that the text can be cut
        // at the first " xmlns:q" and shared between two elements.
        namespaces += (i < 150 ? " xmlns:p" : " xmlns:q") + std::to_string(i) + "='u'";
    }
    // The first error in the bytes is the one reported: in "NUL byte after an error" the bare "&T"
    // comes before the NUL and wins. The two namespace elements declare 150 prefixes each, within
    // the limit alone; nested they bring 300 into scope, and column 2148 is where the second one
    // starts. The lengths 5, 1, 4 and 10 keep the NUL bytes inside the strings.
    const std::vector<hostile_case> more{
        {"NUL byte after the document", golden + std::string("\0<x/>", 5), result_status::not_well_formed,
         "line " + std::to_string(last_line) + ", column 1: a NUL byte, which XML does not allow"},
        {"NUL byte first", std::string("\0", 1) + golden, result_status::not_well_formed,
         "line 1, column 1: a NUL byte, which XML does not allow"},
        {"NUL byte in a value", edited(golden, {{"AT&amp;T", std::string("AT\0T", 4)}}),
         result_status::not_well_formed, "line 64, column 17: a NUL byte, which XML does not allow"},
        {"NUL byte after an error", edited(golden, {{"AT&amp;T cell", std::string("AT&T cell\0", 10)}}),
         result_status::not_well_formed, "line 64, column 19: a reference without its closing \";\""},
        {"raw control character", edited(golden, {{"AT&amp;T", "AT\x01T"}}), result_status::not_well_formed,
         "line 64, column 17: the character U+0001, which XML does not allow"},
        {"ampersand alone", edited(golden, {{"AT&amp;T", "A & T"}}), result_status::not_well_formed,
         "line 64, column 18: an \"&\" that begins no reference; the character itself is written \"&amp;\""},
        {"elements nested 300 deep", edited(golden, {{"<comments>AT", [] {
             // <import> and <instrument> are two levels, so 254 <x> reach a depth of 256 and the
             // next one is refused. After four blanks of indentation it starts at column 4 + 254 *
             // 3 + 1 = 767. The elements are not closed, which does not matter because the limit
             // is met first.
             std::string open;
             for (int i = 0; i < 300; ++i) open += "<x>";
             return open;
         }() + "<comments>AT"}}),
         result_status::beyond_limits, "line 64, column 767: elements nested more than 256 deep"},
        {"300 attributes", edited(golden, {{"<comments>AT", attributes + "/><comments>AT"}}),
         result_status::beyond_limits, "line 64, column 5: more than 256 attributes in one element"},
        {"300 namespace declarations on two elements",
         edited(golden, {{"<comments>AT", namespaces.substr(0, namespaces.find(" xmlns:q")) + "><x" +
                                              namespaces.substr(namespaces.find(" xmlns:q")) + "/></x><comments>AT"}}),
         result_status::beyond_limits,
         "line 64, column 2148: more than 256 namespace declarations in scope"},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    // The size is 100 * 1,048,576 bytes of text plus 8 for the start tag and 9 for the end tag,
    // 104857617 in all. The case is added with the start tag alone and its bytes are then extended
    // in place.
    cases.push_back({"100 MB of text", "<import>", result_status::too_large, "larger than 64 MiB (104857617 bytes)"});
    cases.back().bytes.append(100 << 20, 'x').append("</import>");
    for (const hostile_case& c : cases) {
        SCOPED_TRACE(c.title);
        const document_read_result result = read_instrument_document(c.bytes);
        EXPECT_FALSE(result);
        EXPECT_EQ(result.status, c.status);
        // The description is compared whole, so a place that moves by one column fails the case.
        EXPECT_EQ(result.description(), c.description);
        EXPECT_FALSE(names_libxml2_internals(result.error)) << result.error;
        // A refused document leaves an empty record and no findings, even when the error comes
        // late, as with the NUL byte after the end.
        EXPECT_EQ(differences(result.record, InstrumentRecord()), strings{});
        EXPECT_EQ(result.findings, strings{});
    }
}

// Cut anywhere, a document is an error, never a record read from half of it,
// and the error stands where libxml2 itself puts it in the bytes as given.
TEST(reader, a_document_cut_at_any_byte_is_an_error_at_libxml2s_own_place) {
    const std::string document = fill(sample_record());
    // Just past the ">" of the root's end tag. What follows it is not needed for a complete
    // document, so cuts from there on are no errors and the loop stops before them.
    const std::size_t end = document.rfind('>') + 1;
    for (std::size_t size = 1; size < end; ++size) {
        // A view into the full document: the bytes after the cut are still in memory behind it, so
        // a reader that ran past the size given would find the rest of the document.
        const std::string_view cut = std::string_view(document).substr(0, size);
        const document_read_result result = read_instrument_document(cut);
        // Fatal checks end the test at the first size that fails, with that size in the message.
        ASSERT_FALSE(result) << size;
        const std::pair<std::size_t, std::size_t> place = first_error_place(cut);
        // Line and column are compared as a pair, so a failure prints both.
        ASSERT_EQ(std::make_pair(result.line, result.column), place) << size << ": " << result.description();
        ASSERT_FALSE(names_libxml2_internals(result.error)) << size << ": " << result.error;
    }
    // The counterpart to the loop: with the last ">" included, the same bytes are read.
    EXPECT_TRUE(read_instrument_document(std::string_view(document).substr(0, end)));
}

// The template's comments are read fast in place of what they say; errors on
// their lines still stand where libxml2 puts them in the bytes as given.
TEST(reader, errors_beside_template_comments_keep_their_place) {
    const std::string golden = fill(worked_example());
    // A comment the template writes, used as the anchor; it must match the template's text
    // exactly, or edited() reports it as not found.
    const std::string comment = "<!-- **ABS MANDATORY** Specific name and model of the instrument -->";
    // The errors stand after such a comment, before it, after two of them on one line and at the
    // end of a cut document, where three bytes are kept behind the comment. The last case gives an
    // element the same attribute twice, which is not well formed, right after a comment with
    // letters of more than one byte, where a column counted wrongly would show.
    const std::vector<std::pair<const char*, std::string>> cases{
        {"tag mismatch after a comment on its line", edited(golden, {{comment, comment + "<x></y>"}})},
        {"tag mismatch before it", edited(golden, {{comment, "<x></y>" + comment}})},
        {"two comments and an error on one line",
         edited(golden, {{comment + "\n", comment + "<!-- multiple --> &bad;"}})},
        {"cut after a comment's blanks", golden.substr(0, golden.find(comment) + comment.size() + 3)},
        {"comment with non-ASCII letters before an error",
         edited(golden, {{"-->\n    <!-- INSTRUMENT LOCATION -->", "--> <a b='1' b='2'/>"}})},
    };
    for (const auto& [title, document] : cases) {
        SCOPED_TRACE(title);
        const document_read_result result = read_instrument_document(document);
        ASSERT_FALSE(result);
        // The expected place is asked of libxml2 for the same bytes instead of being written down,
        // so the cases need no change when lines of the template move.
        const std::pair<std::size_t, std::size_t> place = first_error_place(document);
        EXPECT_EQ(std::make_pair(result.line, result.column), place) << result.description();
    }
}

// A carriage return inside a CDATA section is taken from the bytes, also
// after a comment or instruction that quotes "<![CDATA[" and after empty
// sections.
TEST(reader, carriage_returns_in_cdata_are_read_as_written) {
    const std::string golden = fill(minimal_record());
    // The start of the template comment that follows is part of the anchor, which ties the edit to
    // one particular empty <comments>. The second edit puts a CR LF into plain text for
    // comparison.
    const std::string document = edited(
        golden, {{"<comments></comments>\n        <!-- Additional", "<comments><![CDATA[]]><!-- <![CDATA[ \r --><?pi <![CDATA[?>"
                                           "<![CDATA[a\r\nb\rc/]]>&#13;<![CDATA[\r]]></comments>\n        <!-- Additional"},
                 {"<optical_accessory></optical_accessory>", "<optical_accessory>x\r\ny</optical_accessory>"}});
    const document_read_result result = read_instrument_document(document);
    ASSERT_TRUE(result) << result.description();
    // Traced through the edit: the empty section gives nothing, the comment and the instruction
    // give no text, the long section gives "a\r\nb\rc/", "&#13;" gives a carriage return and the
    // last section gives another.
    EXPECT_EQ(result.record.lab_current_comment, "a\r\nb\rc/\r\r");
    EXPECT_EQ(result.record.optical_accessory, "x\ny");  // raw in plain text: the parser's line end
    // The comment, the instruction, and the CR LF of the text beside LF line
    // ends: the document's line ends are mixed.
    EXPECT_EQ(result.findings.size(), 3u);
}

// A document whose line ends were converted after it was written (a Windows
// editor, git's autocrlf) reads back the values it held: CR LF in its CDATA
// sections were LF. Where the line ends are mixed, the reader cannot tell a
// converted line end from a value's own and says so.
TEST(reader, cdata_of_a_document_with_converted_line_ends_reads_back_as_before) {
    // The two values take the two ways of being written: only a CDATA value can have line ends
    // that are in doubt, while in plain text the parser turns CR LF and CR into LF.
    InstrumentRecord r = minimal_record();
    r.comments = "Lörem\nipsum\r\ndolor\rsit\n";  // written as CDATA, with its CR LF and CR
    r.name = "plain\nlines";                       // written as text
    const std::string document = fill(r);
    // Replaces every `from` in the document. On a match `at` is moved to the last byte of the
    // match and the loop's own step passes it, so replaced text is not searched again.
    auto converted = [&](std::string_view from, std::string_view to) {
        std::string out;
        for (std::size_t at = 0; at < document.size(); ++at)
            out += document.compare(at, from.size(), from) == 0 ? (at += from.size() - 1, std::string(to))
                                                                 : std::string(1, document[at]);
        return out;
    };
    // The value's own CR LF stays CR LF when only the LF alone are converted.
    std::string lf_to_crlf;
    // Looks at the byte before in the unconverted document; the first byte has none, hence the
    // test for 0.
    for (std::size_t at = 0; at < document.size(); ++at)
        lf_to_crlf += document[at] == '\n' && (at == 0 || document[at - 1] != '\r') ? std::string("\r\n")
                                                                                     : std::string(1, document[at]);
    // Changes the line end after the <instrument> tag and leaves the others as LF, which makes the
    // document mixed.
    const std::string mixed = converted("<instrument>\n", "<instrument>\r\n");
    const std::string unsure =
        "/import/instrument/comments: carriage returns in a CDATA section read as written; the document's line "
        "ends are mixed, so some may come from converting them";
    struct line_end_case {
        const char* title;
        std::string document;
        std::string comments;
        strings findings;
    };
    // With every LF made CR LF, the value's "\r\n" becomes "\r\r\n" and turning CR LF back into LF
    // restores it. When only the lone LF are converted, the value's own CR LF looks like the rest
    // and comes back as LF, without a finding because the line ends are uniform. With LF made CR
    // nothing is turned back: the section is read as its bytes stand, and the finding says so.
    const std::vector<line_end_case> cases{
        {"as written", document, r.comments, {}},
        {"every LF made CR LF", converted("\n", "\r\n"), r.comments, {}},
        {"every LF alone made CR LF", lf_to_crlf, "Lörem\nipsum\ndolor\rsit\n", {}},
        {"one line end made CR LF", mixed, r.comments, {unsure}},
        {"every LF made CR", converted("\n", "\r"), "Lörem\ripsum\r\rdolor\rsit\r", {unsure}},
    };
    for (const line_end_case& c : cases) {
        SCOPED_TRACE(c.title);
        const document_read_result result = read_instrument_document(c.document);
        ASSERT_TRUE(result) << result.description();
        EXPECT_EQ(result.record.comments, c.comments);
        // The same in all cases, since the parser has already made every line end in plain text an
        // LF.
        EXPECT_EQ(result.record.name, "plain\nlines");
        EXPECT_EQ(result.findings, c.findings);
    }
}

// Every value a record may hold is read back, also past libxml2's usual
// limit of 10,000,000 bytes on a text or CDATA section.
TEST(reader, values_past_ten_million_bytes_read_back) {
    // Two values of 10,500,000 bytes, one written as CDATA and one as text, because the parser's
    // limit applies to both kinds of node.
    InstrumentRecord r = minimal_record();
    std::string cdata = "é";
    // resize keeps the two bytes of "é" and fills up to the full size after them.
    cdata.resize(10'500'000, 'c');  // "é" makes it CDATA
    r.comments = cdata;
    r.optical_accessory = std::string(10'500'000, 't');
    // round_trip compares the contents and also fills the record read a second time, so the large
    // values pass through the filler twice.
    const document_read_result result = round_trip(r);
    EXPECT_EQ(result.record.comments.size(), cdata.size());
}

// A large CDATA section is taken from the bytes rather than from the
// parser's copy; the value is the same whatever stands around it: text
// before or after it, other sections, a carriage return in it (read as
// written, with a finding where the document's line ends are mixed), an
// element inside the value. Sections just below and at the size taken from the
// bytes.
TEST(reader, large_cdata_sections_read_as_the_parser_gives_them) {
    // 64 << 10 is 65,536: at_size has exactly that many bytes, `below` one fewer and `large` is
    // well above.
    const std::string large(70'000, 'c');
    const std::string at_size(64 << 10, 'a');
    const std::string below(at_size.size() - 1, 'b');
    struct section_case {
        const char* title;
        std::string written;  // the content of <comments>
        std::string value;
        // True only where the section holds a carriage return and the line ends outside it are
        // mixed. A CR LF inside the section alone does not make them mixed, as "a carriage return
        // of the value" shows.
        bool finding;  // carriage returns that may be converted line ends
    };
    // "]]>" cannot stand inside a section, so the value is split there: the first section ends
    // with "]]" and the next begins with ">", which join to "]]>" again. The "\r\n" written before
    // a section is plain text; it is read as "\n" and, beside the golden document's LF, makes the
    // line ends mixed.
    const std::vector<section_case> cases{
        {"one section", "<![CDATA[" + large + "]]>", large, false},
        {"at the size and below", "<![CDATA[" + at_size + "]]><![CDATA[" + below + "]]>", at_size + below, false},
        {"text before and after", "x&amp;<![CDATA[" + large + "]]>y", "x&" + large + "y", false},
        {"two large sections", "<![CDATA[" + large + "]]><![CDATA[" + at_size + "]]>", large + at_size, false},
        {"split at ]]>", "<![CDATA[" + large + "]]]]><![CDATA[>" + large + "]]>", large + "]]>" + large, false},
        {"a carriage return of the value", "<![CDATA[" + large + "\r\n" + large + "]]>", large + "\r\n" + large, false},
        {"no carriage return, line ends mixed", "\r\n<![CDATA[" + large + "]]>", "\n" + large, false},
        {"a carriage return, line ends mixed", "\r\n<![CDATA[" + large + "\r\n" + large + "]]>",
         "\n" + large + "\r\n" + large, true},
        {"an element inside", "<![CDATA[" + large + "]]><b/>z", large + "z", false},
        {"empty before", "<![CDATA[]]><![CDATA[" + large + "]]>", large, false},
    };
    const std::string golden = fill(worked_example());
    for (const section_case& c : cases) {
        SCOPED_TRACE(c.title);
        const document_read_result result = read_instrument_document(
            edited(golden, {{"<comments>AT&amp;T cell</comments>", "<comments>" + c.written + "</comments>"}}));
        ASSERT_TRUE(result) << result.description();
        // Compared inside EXPECT_TRUE, so that a failure prints the size and not the values
        // themselves.
        EXPECT_TRUE(result.record.comments == c.value) << result.record.comments.size() << " bytes";
        const bool element = c.written.find("<b/>") != std::string::npos;
        // The <b/> inside the value gives a finding of its own, apart from the one about carriage
        // returns; its text is not part of the value, but the "z" after it is.
        EXPECT_EQ(result.findings.size(), std::size_t{c.finding} + std::size_t{element});
    }
}

// A publication uid is split at the last "_" that gives the same uid again,
// found in one pass: the same split and the same finding as rebuilding the
// uid for every "_", over pieces that case mapping treats apart (final
// sigma, ß, İ, ǆ).
TEST(reader, publication_uids_split_as_rebuilding_at_every_underscore_does) {
    // "_" is listed twice and also appears in "x_y" and "__", so that many uids have several
    // places to split at, some next to each other or at the start.
    const std::vector<std::string> pieces = {"_", "_", "a", "A", "Ab", "é", "É", "Σ", "ΣΑΣ", "ς", "ß", "İ", "ǆ",
                                             "ǅ", "ﬀ", " ", "-", "'", "0", "2000", "x_y", "__"};
    // The reference: every "_" from the last, each with a full rebuild; the
    // author, the year and the finding they give.
    auto reference = [](const std::string& uid, bool first) {
        // The first publication and the later ones derive their uid by different rules, so the
        // same text may split differently or give a finding in one place and not in the other.
        auto rebuilt = [&](const std::string& author, const std::string& year) {
            return first ? publication_first_uid(author, year) : publication_later_uid(author, year);
        };
        // Six is the length of "PUBLI_", with which each uid made below begins.
        const std::string_view rest = std::string_view(uid).substr(6);
        const std::size_t last = rest.rfind('_');
        // The loop ends at position 0 as well as at npos: a "_" there would leave no author, and
        // at - 1 would wrap round. For "smith_jones_19_99" the first split tried is
        // "smith_jones_19" and "99"; it gives the same uid again, so no earlier "_" is looked at.
        for (std::size_t at = last; at != 0 && at != std::string_view::npos; at = rest.rfind('_', at - 1)) {
            const std::string author(rest.substr(0, at)), year(rest.substr(at + 1));
            // Two entries mean no finding; a third entry, below, is the text that the finding must
            // contain.
            if (rebuilt(author, year) == uid) return strings{author, year};
        }
        // No split gives the uid back, so the last "_" is used after all. Without one the author
        // is the whole rest and the year is empty.
        const std::string author(rest.substr(0, last));
        const std::string year = last == std::string_view::npos ? std::string() : std::string(rest.substr(last + 1));
        if (author.empty()) return strings{author, year, "names no author"};
        // Only the first 40 bytes of the rebuilt uid are expected, so a long uid does not have to
        // be quoted in full by the finding.
        return strings{author, year, "would be written again as \"" + rebuilt(author, year).substr(0, 40)};
    };
    const std::string golden = fill(worked_example());
    // The seed is fixed, so a failure comes back on the next run. The distributions are not fixed
    // by the standard, so another standard library may draw other uids.
    std::mt19937 random(17);
    for (int round = 0; round < 400; ++round) {
        std::string uid = "PUBLI_";
        // Three rounds in four use up to 8 pieces and every fourth up to 80, which brings in long
        // uids with many underscores.
        for (int n = std::uniform_int_distribution<int>(1, round % 4 ? 8 : 80)(random); n > 0; --n)
            uid += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        // The same uid takes the place of a first and of a later publication, so one document
        // tests both rules.
        const document_read_result result = read_instrument_document(
            edited(golden, {{"PUBLI_Van-Der-Kolm_2000", uid}, {"PUBLI_otarrin_2000", uid}}));
        ASSERT_TRUE(result) << result.description();
        SCOPED_TRACE(uid);
        strings expected, findings;
        for (bool first : {true, false}) {
            const strings split = reference(uid, first);
            expected.insert(expected.end(), split.begin(), split.begin() + 2);
            // Each finding names the place and what it says (its start, within what it quotes).
            const std::string at = first ? "/import/instrument/publications/publication_uid: "
                                         : "/import/instrument/publications/publication_uid[2]: ";
            // rfind with position 0 tests whether the finding starts with the path. The path of
            // the first publication ends in ": ", so it does not match that of the second, which
            // goes on with "[2]".
            for (const std::string& finding : result.findings)
                if (finding.rfind(at, 0) == 0) findings.push_back(finding);
            // Either 0 or 1: one entry beyond author and year when the reference expects a
            // finding.
            ASSERT_EQ(findings.size(), split.size() - 2) << testing::PrintToString(findings);
            if (!findings.empty()) {
                EXPECT_NE(findings[0].find(split[2]), std::string::npos) << findings[0] << " | " << split[2];
            }
            // Emptied for the second pass; `expected` goes on growing and ends with the four
            // values in the order of `read` below.
            findings.clear();
        }
        const strings read{result.record.pub_name_1, result.record.pub_year_1, result.record.pub_name_2,
                           result.record.pub_year_2};
        EXPECT_EQ(read, expected);
        // Stops at the first uid that fails instead of repeating the failure for hundreds of
        // others.
        if (HasFailure()) break;
    }
}

// Reading stays linear in the size of a document whatever its shape: 1 MB of
// each shape that once made it quadratic reads (or is refused) within 50
// times the time of a plain document of the same size, timed here as a ratio
// of processor times, the best of three, so that other processes on the
// machine do not count.
TEST(reader, hostile_shapes_read_in_time_linear_in_their_size) {
    constexpr std::size_t size = 1'000'000;
    // std::clock counts processor time of this process. The result of the read is dropped, because
    // a shape may be read or refused and only the time counts here.
    auto best_time = [](const std::string& document) {
        std::clock_t best = std::numeric_limits<std::clock_t>::max();
        for (int i = 0; i < 3; ++i) {
            const std::clock_t start = std::clock();
            read_instrument_document(document);
            best = std::min(best, std::clock() - start);
        }
        return static_cast<double>(best) / CLOCKS_PER_SEC;
    };
    // The plain document sets the scale on the machine at hand, so the limit below needs no
    // absolute time.
    const double plain = best_time(test_documents::reader_document(test_documents::reader_shape::plain, size));
    for (test_documents::reader_shape shape : test_documents::reader_shapes) {
        const std::string document = test_documents::reader_document(shape, size);
        EXPECT_LE(best_time(document), 50 * plain)
            << test_documents::reader_shape_name(shape) << ", " << document.size() << " bytes";
    }
}

// Random records over awkward characters: reading the document of any record
// gives back every value it keeps, and writing the record read gives the same
// document exactly when there is no finding. Findings come only from
// identifiers whose values do not survive a second derivation.
TEST(reader, property_fill_read_fill_is_the_same_document_unless_a_finding_says_why) {
    // Some pieces are not valid UTF-8 alone ("\xFF", "\xC3") and some are characters XML does not
    // allow ("\x01", "\xEF\xBF\xBE"). Pieces also act together: "]]" followed by ">" makes the end
    // of a CDATA section, and "\r" followed by "\n" a line end. "NULL", "LAB_" and "PUBLI_"
    // imitate what the filler itself writes.
    const std::vector<std::string> pieces = {
        "é", "Ç", "ÿ", "Æ", "æ", "þ", "Þ", ">", "<", "\\", "/", "'", "\"", "&", "µ", " ", "  ", "\t", "\r", "\n",
        "\r\n", "]]>", "]]", "]", "\x01", "\x7F", "𝔸", "😀", "\xFF", "\xC3", "\xEF\xBF\xBE", "a", "Z", "0", "-",
        "_", "ß", "İ", "ǆ", "Σ", "ΣΑΣ", "ΐ", "Å", "Ÿ", "ﬀ", "ŉ", "NULL", "LAB_", "PUBLI_", "2000", "Raman scattering",
    };
    std::mt19937 random(20261216);
    // Up to five pieces; drawing none gives an empty value.
    auto random_value = [&] {
        std::string value;
        for (int n = std::uniform_int_distribution<int>(0, 5)(random); n > 0; --n)
            value += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        return value;
    };
    int with_findings = 0;
    constexpr int rounds = 3000;
    for (int round = 0; round < rounds; ++round) {
        InstrumentRecord r;
        // About one field in three is left empty, which makes gaps in the groups and second values
        // without their first, the cases that packing has to handle.
        for (const auto& field : record_fields)
            if (std::uniform_int_distribution<int>(0, 2)(random) != 0) r.*field.member = random_value();
        const std::string document = fill(r);
        const document_read_result result = read_instrument_document(document);
        // Whatever bytes the values hold, the filler has to give a document the reader accepts.
        ASSERT_TRUE(result) << "round " << round << ": " << result.description();
        SCOPED_TRACE(round);
        // The same comparison as in round_trip, which cannot be used here because it expects no
        // findings at all.
        EXPECT_EQ(differences(without_identifier_values(result.record), kept_values(r)), strings{});
        // Tested in both directions: a document that changes without a finding fails, and so does
        // a finding on a document that stays the same.
        EXPECT_EQ(result.findings.empty(), fill(result.record) == document);
        // Tests the start of each path. The laboratory prefix is left open at its end, because the
        // index and the "/uid" that follow it vary.
        for (const std::string& finding : result.findings)
            EXPECT_TRUE(finding.rfind("/import/instrument/uid: ", 0) == 0 ||
                        finding.rfind("/import/instrument/laboratories/laboratory", 0) == 0 ||
                        finding.rfind("/import/instrument/publications/publication_uid", 0) == 0)
                << finding;
        // Adds 1 for a record with findings, however many it has.
        with_findings += !result.findings.empty();
        if (HasFailure()) break;
    }
    // Printed for information only: it shows whether the random records still reach the case with
    // findings, and no check depends on the number.
    std::cout << "[          ] " << with_findings << " of " << rounds
              << " random records hold identifier values that do not survive a second derivation\n";
}
