// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "instrument_core/filler.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"
#include "records.h"
#include "xml_reader.h"

using namespace tavimor;
using strings = std::vector<std::string>;
using R = InstrumentRecord;

namespace {

using test_records::minimal_record;
using test_records::worked_example;

// Binary mode keeps line ends as they are on disk, which a comparison byte for byte needs. A file
// that cannot be opened gives an empty string, so callers check for that.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The filled document, parsed back.
struct filled {
    // The three members are initialized in the order they are declared: the document is parsed
    // from the bytes and the instrument is looked up in the document. Changing the order would
    // read a member before it is set.
    std::string bytes;
    // Null when the bytes do not parse; instrument is then null as well, so tests assert on one of
    // them before relying on the rest.
    test_xml::doc_ptr doc;
    // Points into the tree that doc owns, so it is valid only as long as this object.
    xmlNodePtr instrument;

    explicit filled(const InstrumentRecord& record)
        : bytes(xml_parse_and_fill(instrument_template, record)),
          doc(test_xml::parse(bytes)),
          instrument(doc ? test_xml::instrument(doc.get()) : nullptr) {}

    // Looks at the instrument's own children only: "name" is the instrument's name, not that of a
    // link or a documentation inside a block.
    std::string value(const char* name) const { return test_xml::text(test_xml::child(instrument, name)); }
    xmlNodePtr block(const char* name) const { return test_xml::child(instrument, name); }
    // One entry per element of that name in the block, in document order, so tests can check the
    // order and the number together.
    strings values(const char* block_name, const char* name) const {
        return test_xml::texts(block(block_name), name);
    }
    // name/second pairs of the documentation or link blocks
    std::vector<std::pair<std::string, std::string>> pairs(const char* block_name, const char* item,
                                                           const char* second) const {
        // An element left empty still gives an entry: a block with nothing given reads as one pair
        // of empty strings, not as an empty list.
        std::vector<std::pair<std::string, std::string>> out;
        for (xmlNodePtr element : test_xml::children(block(block_name), item))
            out.emplace_back(test_xml::text(test_xml::child(element, "name")),
                             test_xml::text(test_xml::child(element, second)));
        return out;
    }
    // Searches the raw bytes, for what parsing hides: escapes, CDATA sections, comments and the
    // way empty elements are written.
    bool contains(std::string_view text) const { return bytes.find(text) != std::string::npos; }
};

}  // namespace

TEST(filler, worked_example_matches_the_golden_document_byte_for_byte) {
    std::string golden = read_file(TAVIMOR_SOURCE_DIR "/examples/worked_example.xml");
    // Without this, a missing example would show up only as a long difference between two
    // documents.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(xml_parse_and_fill(instrument_template, worked_example()), golden);
    // Both ways of filling are held to the same stored bytes, so they cannot drift together
    // unnoticed.
    EXPECT_EQ(xml_parse_and_fill_through_tree(instrument_template, worked_example()).document, golden);
}

// The compiled built-in template and the tree path write the same bytes for
// the records at the edges, into a fresh string or one reused from a larger
// document, and the tree path is what any other template text takes.
TEST(filler, compiled_template_writes_the_tree_paths_bytes) {
    // Starts with 65536 filler characters, so a fill that appended, or left an old tail behind,
    // would show x's. From the second record on the string holds the previous document, which may
    // be longer or shorter.
    std::string reused(1 << 16, 'x');
    for (const auto& [title, record] : test_records::edge_records()) {
        SCOPED_TRACE(title);
        const fill_result tree = xml_parse_and_fill_through_tree(instrument_template, record);
        ASSERT_TRUE(tree);
        EXPECT_EQ(xml_parse_and_fill(instrument_template, record), tree.document);
        ASSERT_TRUE(xml_parse_and_fill_into(reused, instrument_template, record));
        EXPECT_EQ(reused, tree.document);
        // The added line feed makes the text differ from the built-in one, which sends it down the
        // tree path. It stands after the root element, so the document written is the same.
        EXPECT_EQ(xml_parse_and_fill(std::string(instrument_template) + "\n", record), tree.document);
    }
}

// The placed fill writes the plain fill's bytes and knows a place inside
// the document for every value of the built-in template; another template
// takes the tree path, which places none.
TEST(filler, placed_fill_writes_the_same_bytes) {
    for (const auto& [title, record] : test_records::edge_records()) {
        SCOPED_TRACE(title);
        value_ranges ranges;
        const fill_result placed = xml_parse_and_fill_placed(instrument_template, record, ranges);
        ASSERT_TRUE(placed);
        EXPECT_EQ(placed.document, xml_parse_and_fill(instrument_template, record));
        // The ranges stand in the order of record_fields, so the same index names the field in a
        // failure.
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            SCOPED_TRACE(record_fields[i].name);
            ASSERT_TRUE(ranges[i].known());
            // A range runs from begin up to but not including end; an empty one, with both equal,
            // is allowed for a value that is not written.
            EXPECT_LE(ranges[i].begin, ranges[i].end);
            EXPECT_LE(ranges[i].end, placed.document.size());
        }
        // The ranges still hold the places found by the fill above, so this also checks that a
        // fill which places nothing clears them.
        ASSERT_TRUE(xml_parse_and_fill_placed(std::string(instrument_template) + "\n", record, ranges));
        for (const value_range& range : ranges) EXPECT_FALSE(range.known());
    }
}

// Where each value was written: the bytes in its range, and those just
// before and after it. Tag names inside values, a CDATA section cut at
// "]]>", identifiers, "NULL", lists and pairs with gaps.
TEST(filler, placed_fill_tells_where_each_value_was_written) {
    InstrumentRecord r = minimal_record();
    // The value holds text that looks like its own tag and a CDATA end. Finding its place by
    // searching the document for "<name>" or "]]>" would go wrong here.
    r.name = "a <name> ]]> b";
    r.lab_current_comment = "see <name> below";
    r.detector_2 = "MCT";
    r.pub_name_2 = "Doe";
    r.pub_year_2 = "2020";
    r.lab_previous_2_acronym = "P2";
    r.lab_previous_2_comment = "old";
    r.link_name_2 = "Page";
    r.link_url_2 = "x&y";
    // The text expected just ahead of the range, the bytes in it, and the text just behind it.
    struct place {
        record_value value;
        std::string before, inside, after;
    };
    // A range covers the bytes as written, not the value as given: the CDATA marks and the escaped
    // "&amp;" lie inside it, the tags and the comment after an identifier outside. Author and year
    // share one range, since both go into the single identifier PUBLI_Doe_2020. A missing value
    // written as NULL has the place of that NULL.
    const place places[] = {
        {&R::name, "<name>", "<![CDATA[a <name> ]]]]><![CDATA[> b]]>", "</name>"},
        {&R::lab_current_comment, "<comments>", "<![CDATA[see <name> below]]>", "</comments>"},
        {&R::lab_current_acronym, "<uid>", "LAB_GEOLAB", "<!-- %%% TO VERIFY --></uid>"},
        {&R::instrument_type, "<type>", "FTIR spectrometer", "</type>"},
        {&R::optical_accessory, "<optical_accessory>", "", "</optical_accessory>"},
        {&R::source, "<source>", "NULL", "</source>"},
        {&R::detector_2, "<detector>", "MCT", "</detector>"},
        {&R::spectral_analyzer_1, "<spectral_analyzer>", "NULL", "</spectral_analyzer>"},
        {&R::pub_name_2, "<publication_uid>", "PUBLI_Doe_2020", "<!--"},
        {&R::pub_year_2, "<publication_uid>", "PUBLI_Doe_2020", "<!--"},
        {&R::lab_previous_2_acronym, "<uid>", "LAB_P2", "<!--"},
        {&R::lab_previous_2_comment, "<comments>", "old", "</comments>"},
        {&R::link_name_2, "<name>", "Page", "</name>"},
        {&R::link_url_2, "<url>", "x&amp;y", "</url>"},
    };
    value_ranges ranges;
    const fill_result filled = xml_parse_and_fill_placed(instrument_template, r, ranges);
    ASSERT_TRUE(filled);
    const std::string& d = filled.document;
    for (const place& p : places) {
        SCOPED_TRACE(std::string(value_name(p.value)));
        // value_index turns the pointer to a member into its position in the ranges.
        const value_range range = ranges[value_index(p.value)];
        ASSERT_TRUE(range.known());
        EXPECT_EQ(d.substr(range.begin, range.end - range.begin), p.inside);
        // Takes as many bytes ahead of the range as the expected text has. With begin 20 and
        // "<name>", 6 long, it starts at 14 and gives bytes 14 to 19. The max keeps the
        // subtraction from going below zero: with begin 3 it starts at 0 and the comparison simply
        // fails.
        EXPECT_EQ(d.substr(0, range.begin).substr(std::max(range.begin, p.before.size()) - p.before.size()), p.before);
        EXPECT_EQ(d.substr(range.end, p.after.size()), p.after);
    }
    // Left out: an empty range after the elements its block holds.
    for (record_value value : {&R::detector_1, &R::detector_3, &R::lab_previous_1_comment, &R::pub_year_3,
                               &R::link_url_3}) {
        SCOPED_TRACE(std::string(value_name(value)));
        const value_range range = ranges[value_index(value)];
        ASSERT_TRUE(range.known());
        EXPECT_EQ(range.begin, range.end);
        // The line feed shows that the empty range stands behind a finished line, not inside an
        // element.
        EXPECT_EQ(d.substr(0, range.begin).back(), '\n');
    }
    // With none given, the template's element holds the first pair's place.
    const value_range documentation = ranges[value_index(&R::documentation_file_1)];
    // Unlike a value that is given, whose range starts behind its opening tag, this range starts
    // at the tag itself. The 9 characters are the length of "<filename".
    EXPECT_EQ(d.substr(documentation.begin, 9), "<filename");
}

TEST(filler, document_frame) {
    filled doc(minimal_record());
    ASSERT_TRUE(doc.doc);
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(doc.bytes.rfind("<?xml version='1.0' encoding='utf-8'?>\n<import xmlns=\"", 0), 0u);
    // The ending is 11 characters long: two line feeds around the 9 of the closing tag. A second
    // line feed at the end would fail.
    EXPECT_EQ(doc.bytes.substr(doc.bytes.size() - 11), "\n</import>\n");
    EXPECT_FALSE(doc.contains("GENERAL NOTES"));
    // Empty elements are written as an opening and a closing tag, in no case in the short form.
    EXPECT_FALSE(doc.contains("/>"));
    // A second fill of an equal record gives the same bytes, so the first one left nothing behind
    // in the template that is kept.
    EXPECT_EQ(doc.bytes, xml_parse_and_fill(instrument_template, minimal_record()));
}

// A template text other than the built-in one is the template of that fill,
// parsed as given; the built-in text held anywhere in memory is the same.
TEST(filler, another_template_text_is_filled_as_given) {
    std::string text(instrument_template);
    // The 17 is the length of the comment replaced, and only its first occurrence changes. If the
    // template no longer had it, replace would throw and the test would fail instead of passing
    // without a change.
    text.replace(text.find("<!-- multiple -->"), 17, "<!-- several -->");
    EXPECT_NE(xml_parse_and_fill(text, minimal_record()).find("<!-- several -->"), std::string::npos);
    EXPECT_EQ(xml_parse_and_fill(std::string(instrument_template), minimal_record()),
              xml_parse_and_fill(instrument_template, minimal_record()));
}

TEST(filler, mandatory_only_record_gets_null_and_empty_elements) {
    filled doc(minimal_record());
    // Missing values take one of two forms, NULL or an empty element, depending on the element;
    // the loop further down has those left empty.
    for (const char* name : {"microscopy_imaging", "source", "source_wavelength"}) EXPECT_EQ(doc.value(name), "NULL");
    EXPECT_EQ(doc.values("spectral_analyzers", "spectral_analyzer"), strings{"NULL"});
    EXPECT_EQ(doc.values("detectors", "detector"), strings{"NULL"});
    // Checked in the bytes, since the parsed tree does not tell an empty pair of tags from the
    // short form.
    for (const char* tag : {"<optical_accessory></optical_accessory>", "<source_power></source_power>",
                            "<comments></comments>", "<publication_uid></publication_uid>",
                            "<name></name>", "<filename></filename>", "<url></url>"})
        EXPECT_TRUE(doc.contains(tag)) << tag;
    // The template's own element stays, with both values empty, when no pair is given.
    EXPECT_EQ(doc.pairs("documentations", "documentation", "filename"), (std::vector<std::pair<std::string, std::string>>{{"", ""}}));
    EXPECT_EQ(doc.pairs("links", "link", "url"), (std::vector<std::pair<std::string, std::string>>{{"", ""}}));
    EXPECT_EQ(test_xml::children(doc.block("laboratories"), "laboratory").size(), 1u);
    // "Vertex 70v" becomes VERTEX_70V: letters go to upper case and the blank to an underscore,
    // and the three parts are joined by underscores too.
    EXPECT_EQ(doc.value("uid"), "INSTRU_VERTEX_70V_TRANSMISSION_GEOLAB");
}

TEST(filler, source_power_rule) {
    // The technique must match exactly: a small first letter or a blank at the end already gives
    // the empty element instead of NULL.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Raman scattering", "NULL"}, {"fluorescence emission", "NULL"}, {"raman scattering", ""},
        {"Raman scattering ", ""},    {"transmission", ""},
    };
    for (const auto& [technique, power] : cases) {
        InstrumentRecord r = minimal_record();
        r.technique = technique;
        EXPECT_EQ(filled(r).value("source_power"), power) << technique;
        // A power that is given is written for every technique, so the rule acts on a missing one
        // alone. The slash in the unit brings the CDATA section.
        r.source_power = "30 W/cm2";
        filled given(r);
        EXPECT_TRUE(given.contains("<source_power><![CDATA[30 W/cm2]]></source_power>")) << technique;
    }
}

TEST(filler, value_encoding_in_the_document) {
    InstrumentRecord r = minimal_record();
    r.source = "Tungsten/Halogen lamp";
    r.comments = "AT&T";
    r.instrument_type = "µSPOC spectrometer";
    // Written as a character reference, because a parser would turn a bare carriage return into a
    // line feed.
    r.optical_accessory = "a\rb";
    r.lab_current_comment = "x]]>y]]>";
    filled doc(r);
    EXPECT_TRUE(doc.contains("<source><![CDATA[Tungsten/Halogen lamp]]></source>"));
    EXPECT_TRUE(doc.contains("<comments>AT&amp;T</comments>"));
    EXPECT_TRUE(doc.contains("<type>µSPOC spectrometer</type>"));
    EXPECT_TRUE(doc.contains("<optical_accessory>a&#13;b</optical_accessory>"));
    // Goes down through the laboratory, since the instrument has a comments element of its own.
    // The reader joins the sections again, so the value comes back whole although it was cut
    // twice.
    EXPECT_EQ(test_xml::text(test_xml::child(test_xml::child(doc.block("laboratories"), "laboratory"), "comments")),
              "x]]>y]]>");
    // A CDATA section cannot hold "]]>": it is split after each "]]".
    EXPECT_TRUE(doc.contains("<comments><![CDATA[x]]]]><![CDATA[>y]]]]><![CDATA[>]]></comments>"));
}

TEST(filler, repeated_blocks_fill_the_template_first_then_append) {
    InstrumentRecord r = minimal_record();
    // Analyzers 1 and 3 are left out, so the given ones have to close up: number 2 goes into the
    // template's element and number 4 into an appended one.
    r.spectral_analyzer_2 = "Si beamsplitter";
    r.spectral_analyzer_4 = "CaF2 beamsplitter";
    r.detector_3 = "InGaAs";
    r.documentation_file_1 = "orphan.pdf";  // no name: skipped
    r.documentation_name_2 = "Manual";
    r.documentation_file_2 = "manual.pdf";
    r.documentation_name_3 = "Notes";
    r.link_name_1 = "Page";
    r.link_url_1 = "https://example.org/a";
    r.link_url_2 = "https://example.org/orphan";  // no name: skipped
    filled doc(r);
    EXPECT_EQ(doc.values("spectral_analyzers", "spectral_analyzer"), (strings{"Si beamsplitter", "CaF2 beamsplitter"}));
    EXPECT_EQ(doc.values("detectors", "detector"), strings{"InGaAs"});
    using pairs = std::vector<std::pair<std::string, std::string>>;
    // Manual comes from the second slot but fills the template's element. Notes is appended, and
    // its missing filename is written as an empty element, not left out.
    EXPECT_EQ(doc.pairs("documentations", "documentation", "filename"), (pairs{{"Manual", "manual.pdf"}, {"Notes", ""}}));
    // A single pair: the name decides whether a link is written, and a URL alone is dropped.
    EXPECT_EQ(doc.pairs("links", "link", "url"), (pairs{{"Page", "https://example.org/a"}}));
    // The appended analyzer follows the template's comments and carries none of its own.
    EXPECT_TRUE(doc.contains("<!-- multiple -->\n      <!-- **MANDATORY** Type of spectral analyzer"));
    // The appended element is the last in its block, with the indentation of those before it.
    EXPECT_TRUE(doc.contains("-->\n      <spectral_analyzer>CaF2 beamsplitter</spectral_analyzer>\n    </spectral_analyzers>"));
    EXPECT_TRUE(doc.contains("<documentation>\n        <name>Notes</name>\n        <filename></filename>\n      </documentation>"));
}

// Each value is written into the element its row of record_fields names:
// with every value given and told apart, some element at the row's path
// holds it (within an identifier, whose letters may change case).
TEST(filler, each_value_lands_in_the_element_its_row_names) {
    InstrumentRecord r;
    // Rows get values that tell them apart: a year such as 1901 for year fields, otherwise "Qz"
    // and two letters from the index. Index 0 gives "Qzaa" and index 28 gives "Qzcb", as 28 % 26
    // is 2 and 28 / 26 is 1. Using letters only leaves an identifier nothing to change but their
    // case.
    for (std::size_t i = 0; i < record_fields.size(); ++i)
        r.*record_fields[i].member = is_year_value(record_fields[i].member) ? std::to_string(1901 + i)
                                                                           : "Qz" + std::string(1, char('a' + i % 26)) +
                                                                                 std::string(1, char('a' + i / 26));
    const filled doc(r);
    ASSERT_NE(doc.instrument, nullptr);
    // Changes the letters A to Z only, which is enough for the values made above.
    const auto lower = [](std::string text) {
        for (char& c : text) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        return text;
    };
    for (const record_field& row : record_fields) {
        SCOPED_TRACE(row.name);
        // Holds every element reached so far, not just the first, because blocks repeat. For
        // "laboratories/laboratory/uid" it goes from the instrument to one block, then to three
        // laboratories, then to their three identifiers.
        std::vector<xmlNodePtr> at{doc.instrument};
        std::string_view path = row.element;
        while (!path.empty()) {
            const std::size_t slash = path.find('/');
            // Without a slash the length is npos, which takes the rest of the path: the last step.
            const std::string step(path.substr(0, slash));
            std::vector<xmlNodePtr> next;
            for (xmlNodePtr parent : at)
                for (xmlNodePtr child : test_xml::children(parent, step)) next.push_back(child);
            at = next;
            // The last step must be told apart, because npos + 1 wraps to 0 and would give the
            // same path again without end.
            path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        }
        const std::string value = lower(r.*row.member);
        bool held = false;
        // Looks for the value within the text, as an identifier also has a prefix and may have
        // other parts. One holding element is enough.
        for (xmlNodePtr element : at) held = held || lower(test_xml::text(element)).find(value) != std::string::npos;
        EXPECT_TRUE(held) << row.element << " does not hold " << value;
    }
}

TEST(filler, previous_laboratories) {
    InstrumentRecord r = minimal_record();
    // Without its acronym the first previous laboratory is left out, comment and all, so only two
    // laboratories are expected below.
    r.lab_previous_1_comment = "comment without acronym";
    // In a previous laboratory's identifier the accent is removed, but small letters and the blank
    // stay: "Lab-é 2" gives "LAB_Lab-e 2". The current laboratory's is put in capitals.
    r.lab_previous_2_acronym = "Lab-é 2";
    filled doc(r);
    auto labs = test_xml::children(doc.block("laboratories"), "laboratory");
    // The next line reads the second element, so the count has to be right first.
    ASSERT_EQ(labs.size(), 2u);
    EXPECT_EQ(test_xml::attribute(labs[1], "current"), "false");
    EXPECT_TRUE(doc.contains("<laboratory current=\"false\">\n        <uid>LAB_Lab-e 2<!-- %%% TO VERIFY --></uid>\n        <comments></comments>\n      </laboratory>"));

    // The acronym is not empty, so the laboratory is written, yet no blank is left in its
    // identifier.
    r.lab_previous_2_acronym = "   ";  // blanks count as given
    EXPECT_TRUE(filled(r).contains("<uid>LAB_<!-- %%% TO VERIFY --></uid>\n        <comments></comments>"));
}

TEST(filler, publications) {
    InstrumentRecord r = minimal_record();
    r.pub_year_1 = "1999";  // no author: skipped
    // The same author stands in slots 2 and 3 to show the two rules side by side. The first
    // publication written gets the stricter one, even though it comes from slot 2: the order in
    // the document counts, not the number of the slot.
    r.pub_name_2 = " lead";
    r.pub_year_2 = "2000";
    r.pub_name_3 = " lead";
    r.pub_year_3 = "2001";
    filled doc(r);
    // " lead" becomes "-Lead" in the first identifier and stays " lead" in the later one.
    EXPECT_EQ(doc.values("publications", "publication_uid"), (strings{"PUBLI_-Lead_2000", "PUBLI_ lead_2001"}));
    EXPECT_TRUE(doc.contains("<publication_uid>PUBLI_-Lead_2000<!-- %%% TO VERIFY --></publication_uid>"));
    EXPECT_TRUE(doc.contains("<publication_uid>PUBLI_ lead_2001<!-- %%% TO VERIFY --></publication_uid>"));
}

TEST(filler, fill_child_action_and_add_comment) {
    // The element starts with an attribute, text, a child and a comment, so the checks below can
    // tell that all of them are gone. There is no white space between the tags, which would add
    // text nodes and upset the checks on neighbours.
    test_xml::doc_ptr doc = test_xml::parse("<r><e a='1'>old<x/><!--c--></e></r>");
    xmlNodePtr element = test_xml::child(xmlDocGetRootElement(doc.get()), "e");
    // The new text replaces everything the element had. The slash makes it a CDATA section, and it
    // must be the only child.
    fill_child_action(element, "new/value");
    EXPECT_EQ(element->properties, nullptr);
    ASSERT_NE(element->children, nullptr);
    EXPECT_EQ(element->children->type, XML_CDATA_SECTION_NODE);
    EXPECT_EQ(element->children->next, nullptr);
    // An element without child elements gets the comment at its end, behind its text.
    add_comment(element, " note ");
    EXPECT_EQ(element->last->type, XML_COMMENT_NODE);

    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    add_comment(root, " first ");  // goes in front of the first child element
    EXPECT_EQ(root->children->type, XML_COMMENT_NODE);
    // The element follows at once, so exactly one comment was put in front of it.
    EXPECT_EQ(root->children->next, element);
}

// Random records over awkward characters: the output must always parse and give
// back every value, with only the characters XML forbids dropped.
TEST(filler, property_random_records_read_back_exactly) {
    // Beside markup and line ends there are control characters, stray or cut UTF-8 bytes, an
    // encoded surrogate and U+FFFE. The letters ß, İ and ǆ have unusual forms in another case,
    // which matters for identifiers. Pieces also combine: "]]" followed by ">" makes a CDATA end.
    const std::vector<std::string> pieces = {
        "é", "Ç", "ÿ", "Æ", "þ", ">", "<", "\\", "/", "'", "\"", "&", "µ", " ", "  ", "\t", "\r", "\n",
        "\r\n", "]]>", "]]", "]", "\x01", "\x1F", "\x7F", "𝔸", "😀", "\xFF", "\xC3", "\xED\xA0\x80",
        "\xEF\xBF\xBE", "a", "Z", "0", "-", "_", "ß", "İ", "ǆ", "Raman scattering",
    };
    // A fixed seed, so the round named in a failure can be run again with the same library.
    std::mt19937 random(20261215);
    auto random_value = [&] {
        std::string value;
        // Zero to six pieces; zero leaves the value empty, so missing values and gaps in groups
        // come up as well.
        for (int n = std::uniform_int_distribution<int>(0, 6)(random); n > 0; --n)
            value += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
        return value;
    };
    // What an element written by the value-encoding rule reads back as: a CDATA
    // section normalises line ends, plain text keeps a carriage return.
    auto read_back = [](const std::string& safe) {
        if (!needs_cdata(safe)) return safe;
        std::string out;
        for (size_t i = 0; i < safe.size(); ++i) {
            // A carriage return with or without a line feed after it reads back as one line feed:
            // "a/\r\r\nb" gives "a/\n\nb". The inner step skips the line feed already counted.
            if (safe[i] == '\r') {
                out += '\n';
                if (i + 1 < safe.size() && safe[i + 1] == '\n') ++i;
            } else {
                out += safe[i];
            }
        }
        return out;
    };
    auto or_null = [](const std::string& value) { return value.empty() ? std::string("NULL") : value; };
    // The built-in template is written by its compiled form, which must give
    // the bytes of the tree path.

    for (int round = 0; round < 3000; ++round) {
        InstrumentRecord r;
        for (const auto& field : record_fields) r.*field.member = random_value();
        // Whether a value is missing is decided on this cleaned record: one made only of "\x01"
        // becomes empty and is then expected as NULL, or its pair as left out.
        InstrumentRecord s;  // what the document can hold
        for (const auto& field : record_fields) s.*field.member = xml_safe_text(r.*field.member);

        filled doc(r);
        // A document that does not parse ends the test here, before the null instrument is used.
        ASSERT_TRUE(doc.doc) << "round " << round;
        ASSERT_NE(doc.instrument, nullptr);
        SCOPED_TRACE(round);
        ASSERT_EQ(doc.bytes, xml_parse_and_fill_through_tree(instrument_template, r).document);

        EXPECT_EQ(doc.value("type"), read_back(s.instrument_type));
        EXPECT_EQ(doc.value("name"), read_back(s.name));
        EXPECT_EQ(doc.value("technique"), read_back(s.technique));
        EXPECT_EQ(doc.value("technique_name"), read_back(s.technique_name));
        EXPECT_EQ(doc.value("optical_accessory"), read_back(s.optical_accessory));
        EXPECT_EQ(doc.value("comments"), read_back(s.comments));
        EXPECT_EQ(doc.value("microscopy_imaging"), read_back(or_null(s.microscopy_imaging)));
        EXPECT_EQ(doc.value("source"), read_back(or_null(s.source)));
        EXPECT_EQ(doc.value("source_wavelength"), read_back(or_null(s.source_wavelength)));
        // The expected identifier comes from the library's own function, so this checks where and
        // how it is written, not the rule that builds it.
        EXPECT_EQ(doc.value("uid"), read_back(instrument_uid(s.name, s.technique, s.lab_current_acronym)));

        strings analyzers, detectors;
        for (auto* v : {&s.spectral_analyzer_1, &s.spectral_analyzer_2, &s.spectral_analyzer_3, &s.spectral_analyzer_4})
            if (!v->empty()) analyzers.push_back(read_back(*v));
        for (auto* v : {&s.detector_1, &s.detector_2, &s.detector_3})
            if (!v->empty()) detectors.push_back(read_back(*v));
        // An empty list stands for the template's element, which then holds NULL.
        EXPECT_EQ(doc.values("spectral_analyzers", "spectral_analyzer"), analyzers.empty() ? strings{"NULL"} : analyzers);
        EXPECT_EQ(doc.values("detectors", "detector"), detectors.empty() ? strings{"NULL"} : detectors);

        using pairs = std::vector<std::pair<std::string, std::string>>;
        pairs documentations, links;
        // Only the first entry is spelled as std::pair: it sets the type of the list, and the
        // other braces are converted to it. The name decides about the pair; an empty filename is
        // kept as such.
        for (auto [n, f] : {std::pair{&s.documentation_name_1, &s.documentation_file_1},
                            {&s.documentation_name_2, &s.documentation_file_2},
                            {&s.documentation_name_3, &s.documentation_file_3}})
            if (!n->empty()) documentations.emplace_back(read_back(*n), read_back(*f));
        for (auto [n, u] : {std::pair{&s.link_name_1, &s.link_url_1}, {&s.link_name_2, &s.link_url_2},
                            {&s.link_name_3, &s.link_url_3}})
            if (!n->empty()) links.emplace_back(read_back(*n), read_back(*u));
        // With no pair given, the template's element remains and reads back as two empty strings.
        EXPECT_EQ(doc.pairs("documentations", "documentation", "filename"), (documentations.empty() ? pairs{{"", ""}} : documentations));
        EXPECT_EQ(doc.pairs("links", "link", "url"), (links.empty() ? pairs{{"", ""}} : links));

        strings publications;
        // The list built so far tells which rule applies: while it is empty the author gets the
        // first publication's identifier, after that the later one's, whichever slot the author
        // comes from.
        for (auto [a, y] : {std::pair{&s.pub_name_1, &s.pub_year_1}, {&s.pub_name_2, &s.pub_year_2},
                            {&s.pub_name_3, &s.pub_year_3}})
            if (!a->empty())
                publications.push_back(publications.empty() ? read_back(publication_first_uid(*a, *y))
                                                            : publication_later_uid(*a, *y));
        // Without any author the template's one element stays and is empty, unlike the NULL of
        // analyzers and detectors.
        EXPECT_EQ(doc.values("publications", "publication_uid"), publications.empty() ? strings{""} : publications);

        auto labs = test_xml::children(doc.block("laboratories"), "laboratory");
        strings lab_uids, lab_comments;
        for (xmlNodePtr lab : labs) {
            lab_uids.push_back(test_xml::text(test_xml::child(lab, "uid")));
            lab_comments.push_back(test_xml::text(test_xml::child(lab, "comments")));
        }
        // The current laboratory is expected first and in every document, even when its acronym is
        // empty, so the list starts with it.
        strings want_uids{read_back(lab_current_uid(s.lab_current_acronym))};
        strings want_comments{read_back(s.lab_current_comment)};
        for (auto [a, c] : {std::pair{&s.lab_previous_1_acronym, &s.lab_previous_1_comment},
                            {&s.lab_previous_2_acronym, &s.lab_previous_2_comment}})
            if (!a->empty()) {
                // Identifier and comment are added together, so that the two lists stay in step
                // when a laboratory is skipped.
                want_uids.push_back(lab_previous_uid(*a));
                want_comments.push_back(read_back(*c));
            }
        EXPECT_EQ(lab_uids, want_uids);
        EXPECT_EQ(lab_comments, want_comments);
        // A failed EXPECT does not stop the loop by itself; leaving after the first bad round
        // keeps the report to one record.
        if (HasFailure()) break;
    }
}
