// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "instrument_core/byte_scan.h"
#include "instrument_core/filler.h"
#include "instrument_core/prepared_template.h"
#include "instrument_core/text_rules.h"
#include "xml_reader.h"

using namespace tavimor;

namespace {

// Encodes one code point as one to four bytes: the lead byte carries the top bits and each
// following byte six more. U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, so C3 A9. Surrogates are not
// rejected.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

TEST(accent_letters_replace, maps_every_letter_of_the_latin1_range) {
    // Expected replacement for U+00C0 + i; "×" and "÷" stay.
    const char* expected[64] = {
        "A", "A", "A", "A", "A", "A", "Ae", "C", "E", "E", "E", "E", "I", "I", "I", "I",
        "D", "N", "O", "O", "O", "O", "O", "×", "O", "U", "U", "U", "U", "Y", "th", "ss",
        "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
        "d", "n", "o", "o", "o", "o", "o", "÷", "o", "u", "u", "u", "u", "y", "th", "y",
    };
    for (char32_t i = 0; i < 64; ++i) {
        SCOPED_TRACE(static_cast<unsigned>(0xC0 + i));
        std::string letter = utf8(0xC0 + i);
        EXPECT_EQ(accent_letters_replace("x" + letter + "x"), std::string("x") + expected[i] + "x");
        // 0x17 and 0x37 are U+00D7 and U+00F7, the two signs in the range that transliteration
        // keeps, so they stay plain text.
        EXPECT_EQ(needs_cdata(letter), i != 0x17 && i != 0x37);
    }
}

TEST(accent_letters_replace, removes_six_characters_and_keeps_the_rest) {
    EXPECT_EQ(accent_letters_replace(R"(a>b<c\d/e'f"g)"), "abcdefg");
    for (const char* kept : {"&", "µ", "‘", "’", "Œ", "œ", "Ÿ", " -_09.,;:!?()[]{}", "\t\n", "𝔸"}) {
        EXPECT_EQ(accent_letters_replace(kept), kept);
        EXPECT_FALSE(needs_cdata(kept)) << kept;
    }
    EXPECT_EQ(accent_letters_replace(""), "");
    // A stray lead byte at the end is left alone rather than read past.
    EXPECT_EQ(accent_letters_replace("a\xC3"), "a\xC3");
}

namespace {

// The value-encoding rule applied to a value, appended to out: false, with
// nothing appended, for a value XML cannot hold.
bool append_encoded_value(std::string& out, std::string_view value) {
    const value_encoding encoding = encoding_of(value);
    if (encoding.form == value_encoding::forbidden) return false;
    const std::size_t old = out.size();
    out.resize(old + encoding.size);
    write_encoded(out.data() + old, value, encoding);
    return true;
}

// Text as it stands between tags, appended to out.
void append_escaped_text(std::string& out, std::string_view text) {
    const std::size_t old = out.size();
    out.resize(old + escaped_text_size(text));
    write_escaped_text(out.data() + old, text);
}

}  // namespace

TEST(value_encoding_rule, cdata_exactly_when_transliteration_changes_the_value) {
    // The "]]>" case is CDATA because of its ">", which transliteration removes; "&" is kept and
    // therefore leaves AT&T as text to be escaped.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Tungsten/Halogen lamp", true}, {"30 W/cm2", true},  {"https://a.example.org", true},
        {"GéoLab", true},                {"o'tarrin", true},  {"AT&T", false},
        {"µSPOC spectrometer", false},   {"", false},         {"a]]>b", true},
    };
    for (const auto& [value, cdata] : cases) EXPECT_EQ(needs_cdata(value), cdata) << value;
}

// libxml2's bytes for an element whose value the tree path sets.
std::string written_by_libxml2(std::string_view value, bool as_text) {
    test_xml::doc_ptr doc = test_xml::parse("<e/>");
    xmlNodePtr element = xmlDocGetRootElement(doc.get());
    if (as_text)
        xmlAddChild(element, xmlNewDocTextLen(doc.get(), BAD_CAST value.data(), static_cast<int>(value.size())));
    else
        fill_child_action(element, value);
    return written_node(element, 0);
}

// The rule at its edges, each case also against the bytes libxml2 writes for
// the node the tree path makes of the value.
TEST(value_encoding_rule, writes_text_or_cdata_as_libxml2_does) {
    // A CDATA section ends at the first "]]>", so a value holding one has to be split over two
    // sections. For "]]]>" the first section holds "]]]" and the second ">". A final "]]" needs no
    // cut, because no ">" of the value follows it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"plain value", "plain value"},
        {"AT&T", "AT&amp;T"},
        {"&&", "&amp;&amp;"},
        {"a\rb", "a&#13;b"},                          // text keeps a carriage return as a reference
        {"\r\n\t", "&#13;\n\t"},
        {"µ × ÷ 𝔸 ‘q’", "µ × ÷ 𝔸 ‘q’"},               // outside U+00C0..U+00FF: text
        {"]]", "]]"},
        {"]]&", "]]&amp;"},
        {"é", "<![CDATA[é]]>"},
        {"a<b>&c", "<![CDATA[a<b>&c]]>"},               // CDATA escapes nothing
        {"a/\r\nb\r", "<![CDATA[a/\r\nb\r]]>"},        // nor carriage returns
        {"]]>", "<![CDATA[]]]]><![CDATA[>]]>"},         // cut after the "]]" of each "]]>"
        {"x]]>y]]>", "<![CDATA[x]]]]><![CDATA[>y]]]]><![CDATA[>]]>"},
        {"]]]]>>", "<![CDATA[]]]]]]><![CDATA[>>]]>"},
        {"]]]>", "<![CDATA[]]]]]><![CDATA[>]]>"},
        {"/]]", "<![CDATA[/]]]]>"},
        {"'", "<![CDATA[']]>"},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value);
        // Starting from a filled string shows that the value is appended and earlier content
        // survives.
        std::string out = "kept";
        EXPECT_TRUE(append_encoded_value(out, value));
        EXPECT_EQ(out, "kept" + expected);
        EXPECT_EQ(written_by_libxml2(value, false), "<e>" + expected + "</e>");
    }
    // A character XML forbids is told wherever it stands: in text, after
    // the byte that makes a value CDATA, as a broken or forbidden UTF-8
    // character.
    for (const std::string& value : std::vector<std::string>{"a\x01" "b", "é\x1f", "/\x7f\x0b", "\xFF", "ok\xC3", "\xEF\xBF\xBE", "\xEF\xBF\xBF x",
                                    "\xED\xA0\x80", std::string("a\0", 2)}) {
        SCOPED_TRACE(value);
        std::string out;
        EXPECT_FALSE(append_encoded_value(out, value));
        // Only the return value is checked, as out may hold leftovers of the failed call above.
        // Cleaning first makes each of these values acceptable.
        EXPECT_TRUE(append_encoded_value(out, xml_safe_text(value)));
    }
    // append_escaped_text does not switch to CDATA: "]]>" is expected as escaped text here,
    // although append_encoded_value would wrap it.
    for (const std::string text : {"a&b\r<c>", "", "]]>", "é/"}) {
        SCOPED_TRACE(text);
        std::string out;
        append_escaped_text(out, text);
        EXPECT_EQ("<e>" + out + "</e>", written_by_libxml2(text, true));
    }
}

// The scans look at sixteen bytes at a time and at a value's last bytes in
// one look: a character is found at every place of values of every length
// around those sizes, also after an earlier one.
TEST(value_encoding_rule, finds_each_character_wherever_it_stands) {
    for (std::size_t length = 1; length <= 40; ++length)
        for (std::size_t at = 0; at < length; ++at) {
            SCOPED_TRACE(testing::Message() << "length " << length << ", at " << at);
            std::string value(length, 'a');
            std::string out;
            value[at] = '&';
            ASSERT_TRUE(append_encoded_value(out, value));
            ASSERT_EQ(out, std::string(at, 'a') + "&amp;" + std::string(length - at - 1, 'a'));
            value[at] = '<';
            out.clear();
            ASSERT_TRUE(append_encoded_value(out, value));
            ASSERT_EQ(out, "<![CDATA[" + value + "]]>");
            // The other bytes the rule looks at, and the bytes written as
            // they are among control characters.
            const std::vector<std::pair<std::string, std::string>> others = {
                {"\r", "&#13;"}, {"\t", "\t"}, {"\n", "\n"}, {"\x7f", "\x7f"}, {"\xC2\xB5", "\xC2\xB5"}};
            for (const auto& [character, written] : others) {
                std::string with = value;
                with.replace(at, 1, character);
                out.clear();
                ASSERT_TRUE(append_encoded_value(out, with)) << written;
                ASSERT_EQ(out, std::string(at, 'a') + written + std::string(length - at - 1, 'a'));
            }
            if (at >= 2) {
                std::string cut = value;
                cut.replace(at - 2, 3, "]]>");
                out.clear();
                ASSERT_TRUE(append_encoded_value(out, cut));
                ASSERT_EQ(out, "<![CDATA[" + cut.substr(0, at) + "]]><![CDATA[" + cut.substr(at) + "]]>");
                std::string accented = cut;
                accented[length - 1 == at ? 0 : length - 1] = '&';
                accented.replace(at - 2, 1, "\xC3\xA9");  // é before the "]>"
                out.clear();
                ASSERT_TRUE(append_encoded_value(out, accented));
                ASSERT_EQ(out, "<![CDATA[" + accented + "]]>");
            }
            value[at] = '\x01';
            ASSERT_FALSE(is_xml_safe(value));
            ASSERT_FALSE(append_encoded_value(out, value));
            for (std::size_t later = at + 1; later < length; ++later) {
                std::string two(length, 'a');
                two[at] = '&';
                two[later] = '\x01';
                ASSERT_FALSE(append_encoded_value(out, two)) << "later " << later;
                if (later < at + 2) continue;
                two.replace(at, 2, "\xC2\xB5");  // µ
                ASSERT_FALSE(is_xml_safe(two)) << "later " << later;
                two[later] = 'a';
                ASSERT_TRUE(is_xml_safe(two)) << "later " << later;
            }
        }
}

TEST(case_rules, upper_title_and_strip_use_full_unicode_mappings) {
    EXPECT_EQ(to_upper("straße µ ÿ æ"), "STRASSE Μ Ÿ Æ");
    // One character may become two, and the digraph ǆ gives Ǆ in upper case but ǅ at the start of
    // a title word.
    EXPECT_EQ(to_upper("ǆ ŉ"), "Ǆ ʼN");
    // Digits, hyphens and blanks all start a new word, so the 2 in "mcdonald2x" makes the X a
    // capital.
    const std::vector<std::pair<std::string, std::string>> titles = {
        {"mcdonald2x", "Mcdonald2X"},   {"DUPONT-marin", "Dupont-Marin"},
        {"van der kolm", "Van Der Kolm"}, {"ǆemal", "ǅemal"},
        {"élan ÉCOLE", "Élan École"},   {"ß", "Ss"},
        {" lead", " Lead"},             {"", ""},
        // A capital sigma ending a word lower-cases to final sigma.
        {"ΠΑΠΑΔΟΠΟΥΛΟΣ", "Παπαδοπουλος"}, {"ΟΔΟΣ-ΣΑΣ 2Σ", "Οδος-Σας 2Σ"},
        {"ΟΔΟΣ2Α", "Οδος2Α"},          {"ΟΔΟΣΟ", "Οδοσο"},
    };
    for (const auto& [in, out] : titles) EXPECT_EQ(to_title(in), out) << in;
    EXPECT_EQ(strip(" \t\u00A0\u2003 a b \n\u3000"), "a b");
    EXPECT_EQ(strip("   "), "");
    EXPECT_EQ(strip("x"), "x");
}

// name, technique, acronym | instrument UID | current-lab UID | previous-lab UID
TEST(uid_rules, examples) {
    // The order of steps shows in the results. An instrument UID transliterates first and
    // upper-cases last, giving AERO and TH. The current-lab UID upper-cases first, so Æ becomes
    // Ae, þ ends as th, and ÿ turns into Ÿ, outside the replaced range. The previous-lab UID keeps
    // case, hyphens and blanks.
    const std::vector<std::tuple<std::string, std::string, std::string, std::string, std::string, std::string>>
        cases = {
            {"Cryo-Spectro 2000 Ünal's", "Raman scattering", "Ærø-lab þ",
             "INSTRU_CRYO_SPECTRO_2000_UNALS_RAMAN_SCATTERING_AERO_LAB_TH", "LAB_AeRO_LAB_th",
             "LAB_Aero-lab th"},
            {"  Vertex 70v/Ge ", "bidirectional reflection", "lab-é ÿ",
             "INSTRU_VERTEX_70VGE_BIDIRECTIONAL_REFLECTION_LAB_E_Y", "LAB_LAB_E_Ÿ", "LAB_lab-e y"},
            {"full Brucker Vertex 70v", "transmission", "FULL",
             "INSTRU_FULL_BRUCKER_VERTEX_70V_TRANSMISSION_FULL", "LAB_FULL", "LAB_FULL"},
            {"", "", "", "INSTRU___", "LAB_", "LAB_"},
        };
    for (const auto& [name, technique, acronym, instrument, current, previous] : cases) {
        EXPECT_EQ(instrument_uid(name, technique, acronym), instrument);
        EXPECT_EQ(lab_current_uid(acronym), current);
        EXPECT_EQ(lab_previous_uid(acronym), previous);
    }
}

// author | first-publication UID | later-publication UID, year 2000
TEST(uid_rules, publication_examples) {
    // First UIDs transliterate before title-casing: the apostrophe of "o'tarrin" is gone by then,
    // so the t stays small. Blanks become hyphens, and a leading one is not stripped. Later UIDs
    // are only transliterated.
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"van der kolm", "PUBLI_Van-Der-Kolm_2000", "PUBLI_van der kolm_2000"},
        {"o'tarrin", "PUBLI_Otarrin_2000", "PUBLI_otarrin_2000"},
        {"DUPONT-marin", "PUBLI_Dupont-Marin_2000", "PUBLI_DUPONT-marin_2000"},
        {"grössel ß", "PUBLI_Grossel-Ss_2000", "PUBLI_grossel ss_2000"},
        {" lead", "PUBLI_-Lead_2000", "PUBLI_ lead_2000"},
        {"ΠΑΠΑΔΟΠΟΥΛΟΣ", "PUBLI_Παπαδοπουλος_2000", "PUBLI_ΠΑΠΑΔΟΠΟΥΛΟΣ_2000"},
    };
    for (const auto& [author, first, later] : cases) {
        EXPECT_EQ(publication_first_uid(author, "2000"), first);
        EXPECT_EQ(publication_later_uid(author, "2000"), later);
    }
}

// Each identifier rule as its steps, in its order, through the general
// text functions.
std::string replaced(std::string text, std::string_view from, char to) {
    for (char& c : text)
        if (from.find(c) != std::string_view::npos) c = to;
    return text;
}
std::string instrument_part(std::string_view value) {
    return replaced(to_upper(accent_letters_replace(strip(value))), "- ", '_');
}

// The identifiers of ASCII values (built in one pass, without the general
// case and transliteration steps) agree with the rules' steps for every
// ASCII character, at the start, inside and at the end of a value.
TEST(uid_rules, ascii_values_agree_with_the_rule_steps) {
    std::vector<std::string> values = {"", " ", "van der kolm", "o'tarrin", "DUPONT-marin", "mc2x y", "A-b c",
                                       "\t lab \n"};
    for (int c = 0; c < 0x80; ++c) {
        const std::string one(1, static_cast<char>(c));
        for (const std::string& value : {one, one + "ab" + one, "x" + one + "Y", "ab" + one + one + "cd"}) values.push_back(value);
    }
    for (const std::string& v : values) {
        SCOPED_TRACE(testing::Message() << "value \"" << v << "\"");
        EXPECT_EQ(instrument_uid(v, "raman " + v, v + "-lab"),
                  "INSTRU_" + instrument_part(v) + "_" + instrument_part("raman " + v) + "_" + instrument_part(v + "-lab"));
        EXPECT_EQ(lab_current_uid(v), "LAB_" + accent_letters_replace(replaced(to_upper(strip(v)), "- ", '_')));
        EXPECT_EQ(lab_previous_uid(v), "LAB_" + accent_letters_replace(strip(v)));
        EXPECT_EQ(publication_first_uid(v, "1999"), "PUBLI_" + replaced(to_title(accent_letters_replace(v)), " ", '-') + "_1999");
        EXPECT_EQ(publication_later_uid(v, "1999"), "PUBLI_" + accent_letters_replace(v) + "_1999");
    }
    // Unicode's white space among ASCII: tab to carriage return and blank.
    for (int c = 0; c < 0x80; ++c) {
        const bool white = c == ' ' || (c >= '\t' && c <= '\r');
        const std::string one(1, static_cast<char>(c));
        EXPECT_EQ(strip(one + "x" + one), white ? "x" : one + "x" + one) << c;
    }
}

TEST(xml_safe_text, drops_forbidden_characters_and_replaces_invalid_utf8) {
    const std::string fffd = "\xEF\xBF\xBD";
    // A well-formed character that XML forbids vanishes, while malformed bytes turn into U+FFFD.
    // ED A0 80 counts as three bad bytes, not one broken character, because A0 may not follow ED.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain µ é 𝔸 \t\n\r", "plain µ é 𝔸 \t\n\r"},
        {std::string("a\0b", 3), "ab"},
        {"\x01\x08\x0B\x0C\x1F", ""},
        {"\x7F\xC2\x85", "\x7F\xC2\x85"},  // DEL and C1 controls are allowed in XML 1.0
        {"x\xEF\xBF\xBEx\xEF\xBF\xBFx", "xxx"},  // U+FFFE, U+FFFF
        {"\xEF\xBF\xBD", fffd},
        {"a\xFF" "b", "a" + fffd + "b"},
        {"\xC0\xAF", fffd + fffd},                // overlong
        {"\xED\xA0\x80", fffd + fffd + fffd},     // encoded surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(xml_safe_text(in), out);
}

TEST(xml_safe_text, every_truncation_of_a_multibyte_character_becomes_one_replacement) {
    const std::string fffd = "\xEF\xBF\xBD";
    for (char32_t c : {U'é', U'€', U'𝔸'}) {
        std::string full = utf8(c);
        for (size_t length = 1; length < full.size(); ++length) {
            // The bytes present are a correct beginning, so they count as one error: E2 82 gives a
            // single U+FFFD. The ">" behind them must not be swallowed.
            EXPECT_EQ(xml_safe_text("<" + full.substr(0, length) + ">"), "<" + fffd + ">");
        }
        EXPECT_EQ(xml_safe_text(full), full);
    }
}

TEST(xml_safe_text, record_is_cleaned_value_by_value) {
    InstrumentRecord record;
    record.name = "\x01\xEF\xBF\xBE";  // dropped characters only: not given
    record.technique = "tab\tkept";
    record.comments = "bell\x07 and \xFF";
    const InstrumentRecord safe = xml_safe_record(record);
    // Walks record_fields, so a field added to that table is covered too. The literal checks below
    // are needed because this loop only compares with xml_safe_text itself.
    for (const auto& field : record_fields)
        EXPECT_EQ(safe.*field.member, xml_safe_text(record.*field.member)) << field.name;
    EXPECT_EQ(safe.name, "");
    EXPECT_EQ(safe.technique, "tab\tkept");
    EXPECT_EQ(safe.comments, "bell and \xEF\xBF\xBD");
}

// The counts of characters and UTF-16 units, eight bytes at a time, against
// the byte-by-byte rules: characters of one to four bytes, bytes that are not
// UTF-8, and each of them at every place around the eight-byte steps.
TEST(text_rules, character_counts_agree) {
    const struct {
        std::string piece;
        std::size_t characters;
        std::size_t units;
    } pieces[] = {
        {"a", 1, 1},        {"\xc3\xa9", 1, 1}, {"\xe2\x82\xac", 1, 1}, {"\xf0\x9f\x98\x80", 1, 2},
        {"\x80", 0, 0},     {"\xbf", 0, 0},     {"\xff", 1, 2},         {"\xc0", 1, 1},
        {"\xf7", 1, 2},
    };
    for (const auto& p : pieces) {
        EXPECT_EQ(characters_in(p.piece), p.characters) << p.piece;
        EXPECT_EQ(utf16_units_in(p.piece), p.units) << p.piece;
        for (std::size_t before = 0; before <= 17; ++before) {
            for (const std::size_t after : {0, 1, 7, 8, 9}) {
                const std::string text = std::string(before, 'x') + p.piece + std::string(after, 'y');
                EXPECT_EQ(byte_scan::utf8_characters(text), characters_in(text)) << text;
                EXPECT_EQ(byte_scan::utf16_units(text), utf16_units_in(text)) << text;
            }
        }
    }
    std::string mixed;
    for (int i = 0; i < 1000; ++i) mixed += pieces[static_cast<std::size_t>(i * 7 % std::size(pieces))].piece;
    EXPECT_EQ(byte_scan::utf8_characters(mixed), characters_in(mixed));
    EXPECT_EQ(byte_scan::utf16_units(mixed), utf16_units_in(mixed));
}
