// SPDX-License-Identifier: MIT
// The database's rules as the built-in template's comments state them, and
// the warnings records raise against them.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "instrument_core/database_rules.h"
#include "instrument_core/filler.h"
#include "instrument_core/record_json.h"
#include "instrument_core/template.h"
#include "records.h"

using namespace tavimor;

namespace {

using field_values = std::vector<std::pair<const char*, std::string>>;

// The record is taken by value, so the caller's stays as it was. Changes are applied in order, and
// a field named twice keeps the last value.
InstrumentRecord with_values(InstrumentRecord record, const field_values& values) {
    for (const auto& [name, value] : values) {
        const record_field* field = find_record_field(name);
        // An ASSERT cannot be used here, since it returns without a value and this function has
        // one to return. The test is marked as failed, and the check on the next line keeps an
        // unknown name from being followed as a null pointer.
        EXPECT_NE(field, nullptr) << name;
        if (field) record.*(field->member) = value;
    }
    return record;
}

// Keeps the order of the warnings, so a comparison with an expected list checks order as well as
// wording. The record is passed along because the messages quote its values.
std::vector<std::string> descriptions(const InstrumentRecord& record) {
    std::vector<std::string> found;
    for (const rule_warning& warning : database_rule_warnings(record)) found.push_back(description(warning, record));
    return found;
}

}  // namespace

// Five rules written out by hand from the template's comments; the rest
// come from the same reading.
TEST(database_rules, derived_from_the_template_comments) {
    const database_rules& rules = built_in_database_rules();
    EXPECT_EQ(rules.text_limit, 256u);
    EXPECT_EQ(rules.identifier_marks, "_-");
    // An empty items list means that no list is expected, and an empty shape that the element is
    // no identifier with a prescribed form.
    struct expected_rule {
        const char* path;
        bool blob;
        std::vector<std::string> items;
        const char* shape;
    };
    const expected_rule expected[] = {
        {"technique_name", false, {}, ""},
        {"comments", true, {}, ""},
        {"microscopy_imaging", false,
         {"macroscopic", "microscopy", "linear scan", "linear micro-scan", "imaging", "micro-imaging"}, ""},
        {"laboratories/laboratory/uid", false, {}, "LAB_LabAcronym"},
        {"publications/publication_uid", false, {}, "PUBLI_FirstAuthorName_Year(Letter)"},
    };
    for (const expected_rule& e : expected) {
        SCOPED_TRACE(e.path);
        const element_rule* rule = rules.find(e.path);
        // Stops the whole test before the null pointer would be used; the rules after it are then
        // not compared.
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->blob, e.blob);
        EXPECT_EQ(rule->items, e.items);
        EXPECT_EQ(rule->shape, e.shape);
    }
    // An OpenEnum list is read as an Enum list; a FreeList is no list.
    ASSERT_NE(rules.find("technique"), nullptr);
    // The same count shows up in the warning for a technique outside its list, "not one of the 20
    // entries", so a changed list in the template needs both places changed.
    EXPECT_EQ(rules.find("technique")->items.size(), 20u);
    ASSERT_NE(rules.find("type"), nullptr);
    EXPECT_TRUE(rules.find("type")->items.empty());
    // Every value of the record has the rule of its element.
    for (const record_field& field : record_fields) EXPECT_NE(rules.find(field.element), nullptr) << field.name;
}

TEST(database_rules, text_that_does_not_parse_gives_no_rules) {
    // Both elements are left open, so the text is not well formed. The result is an empty set of
    // rules with a limit of 0, not an exception.
    const database_rules rules = derive_database_rules("<import><instrument>");
    EXPECT_TRUE(rules.elements.empty());
    EXPECT_EQ(rules.text_limit, 0u);
}

TEST(database_rules, records_and_their_warnings) {
    const std::string long_text(300, 'x');
    std::string accented;
    // Each letter takes two bytes in UTF-8: 200 characters but 400 bytes. A count of bytes would
    // pass the limit of 256, a count of characters does not.
    for (int i = 0; i < 200; ++i) accented += "\u00e9";
    // The changes are made to the worked example, and the warnings are the complete list expected,
    // in order.
    struct warning_case {
        const char* title;
        field_values changes;
        std::vector<std::string> warnings;
    };
    // The unchanged worked example gives no warning, so any warning below comes from the change.
    // The length 327 is the whole identifier: "INSTRU_" 7, the name 300, "_" 1, "TRANSMISSION" 12,
    // "_" 1, "GEOLAB" 6. One bad acronym gives two warnings, as it goes into both the instrument's
    // and the laboratory's identifier.
    const warning_case cases[] = {
        {"worked example", {}, {}},
        {"technique name of 300 characters",
         {{"technique_name", long_text}},
         {"Technique name: 300 characters; the database takes 256"}},
        {"characters, not bytes, are counted", {{"technique_name", accented}}, {}},
        {"a [Blob] takes any length", {{"comments", long_text}, {"lab_current_comment", long_text}}, {}},
        {"a name of 300 characters makes a long identifier too",
         {{"name", long_text}},
         {"Instrument identifier: 327 characters; the database takes 256",
          "Instrument name: 300 characters; the database takes 256"}},
        {"value not in its Enum list",
         {{"microscopy_imaging", "sometimes"}},
         {"Microscopy imaging: \"sometimes\" is not one of the 6 entries the database takes"}},
        {"value not in its OpenEnum list",
         {{"technique", "photoacoustic"}},
         {"Instrument technique: \"photoacoustic\" is not one of the 20 entries the database takes"}},
        {"a FreeList takes any value", {{"source", "my own lamp"}}, {}},
        {"ampersand in an acronym",
         {{"lab_current_acronym", "R&D"}},
         {"Instrument identifier: \"&\" from Current laboratory acronym \"R&D\"; the database takes letters, "
          "digits, \"_\", \"-\"",
          "Current laboratory identifier: \"&\" from Current laboratory acronym \"R&D\"; the database takes "
          "letters, digits, \"_\", \"-\""}},
        {"CDATA end in a name",
         {{"name", "X]]"}},
         {"Instrument identifier: \"]\" from Instrument name \"X]]\"; the database takes letters, digits, \"_\", "
          "\"-\""}},
        {"bidirectional controls in a previous acronym",
         {{"lab_previous_1_acronym", "AB\u202eC\u2066"}},
         {"Previous laboratory 1 identifier: U+202E, U+2066 from Previous laboratory 1 acronym "
          "\"AB\\u202eC\\u2066\"; the database takes letters, digits, \"_\", \"-\""}},
        {"characters from two values",
         {{"name", "A&B"}, {"technique", "C.D"}},
         {"Instrument identifier: \"&\", \".\" from Instrument name \"A&B\", Instrument technique \"C.D\"; the "
          "database takes letters, digits, \"_\", \"-\"",
          "Instrument technique: \"C.D\" is not one of the 20 entries the database takes"}},
        {"year of twenty digits",
         {{"pub_name_1", "Smith"}, {"pub_year_1", "12345678901234567890"}, {"pub_name_2", ""}},
         {"Publication 1 identifier: \"12345678901234567890\" is not a year; the database takes "
          "PUBLI_FirstAuthorName_Year(Letter)"}},
        {"year with its letter", {{"pub_year_1", "2000b"}}, {}},
        {"a later publication keeps its blanks",
         {{"pub_name_2", "van der kolm"}},
         {"Publication 2 identifier: U+0020 from Publication 2 first author \"van der kolm\"; the database "
          "takes letters, digits, \"_\", \"-\""}},
        {"what the fill leaves out is not looked at",
         {{"documentation_file_1", long_text}, {"pub_name_3", ""}, {"pub_year_3", "x"},
          {"lab_previous_2_comment", long_text}},
         {}},
        {"pairs given are looked at",
         {{"documentation_name_2", "Manual"}, {"documentation_file_2", long_text}},
         {"Documentation 2 filename: 300 characters; the database takes 256"}},
    };
    for (const warning_case& c : cases) {
        SCOPED_TRACE(c.title);
        // A new worked example for each case keeps the changes from adding up.
        EXPECT_EQ(descriptions(with_values(test_records::worked_example(), c.changes)), c.warnings);
    }
}

// Each warning names the element it is about, as the preview marks it, and
// the field the form shows for it.
TEST(database_rules, warnings_name_their_element_and_field) {
    // The changes are listed laboratory, publication, analyzer, but the warnings come back
    // laboratory, analyzer, publication: their order does not follow that of the changes.
    const InstrumentRecord record = with_values(
        test_records::worked_example(),
        {{"lab_previous_1_acronym", "A B"}, {"pub_year_2", "20"}, {"spectral_analyzer_2", std::string(300, 'y')}});
    const std::vector<rule_warning> warnings = database_rule_warnings(record);
    // The indexing below needs exactly these three, so a wrong count ends the test here.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_EQ(warnings[0].element, "laboratories/laboratory/uid");
    // Occurrences count from 0 among the elements with the same path. The current laboratory is 0,
    // so the first previous one is 1.
    EXPECT_EQ(warnings[0].occurrence, 1u);
    EXPECT_EQ(warnings[0].value, &InstrumentRecord::lab_previous_1_acronym);
    EXPECT_EQ(warnings[1].element, "spectral_analyzers/spectral_analyzer");
    EXPECT_EQ(warnings[1].occurrence, 1u);
    EXPECT_EQ(warnings[1].value, &InstrumentRecord::spectral_analyzer_2);
    EXPECT_EQ(warnings[2].element, "publications/publication_uid");
    EXPECT_EQ(warnings[2].occurrence, 1u);
    // The identifier is built from an author and a year; the warning points at the value at fault,
    // here the year "20".
    EXPECT_EQ(warnings[2].value, &InstrumentRecord::pub_year_2);
}

// The quick test lets a record skip the walk only where the walk finds
// nothing. Random records near the rules' edges: values from the lists,
// blanks and marks in identifier values, characters beyond ASCII, lengths
// about the limit, years that are not years, pairs without their first value.
TEST(database_rules, fast_path_never_hides_a_warning) {
    const database_rules& rules = built_in_database_rules();
    const InstrumentRecord sample = sample_record();
    // Every round below starts from this record. If it did not pass the quick test itself, few
    // changed records would, and the comparison would see one side only.
    EXPECT_TRUE(plainly_breaks_no_rule(sample, rules));
    // The lengths 256 and 257 lie on either side of the limit. 230 fits as a plain value but can
    // pass the limit inside an identifier: with the worked example's technique and laboratory it
    // makes 7 + 230 + 1 + 12 + 1 + 6 = 257. The last value has 130 characters in 131 bytes, so two
    // of them in one identifier are too long.
    std::vector<std::string> pool = {"",      "x",     "Ab cd", "R&D",  "a_b-c", "a/b",   "O'Neil", "\u00e9",
                                     "a\tb",  "]]",    "2020",  "2020b", "20a1",  "20201", "sometimes",
                                     std::string(256, 'x'), std::string(257, 'x'), std::string(230, 'x'),
                                     std::string(129, 'x') + "\u00e9"};
    // Without the entries of the lists, a change to a field that has a list would nearly always
    // raise a warning.
    for (const element_rule& rule : rules.elements) pool.insert(pool.end(), rule.items.begin(), rule.items.end());
    const std::vector<const char*> identifier_fields = {
        "name",      "technique", "lab_current_acronym", "lab_previous_1_acronym", "lab_previous_2_acronym",
        "pub_name_1", "pub_year_1", "pub_name_2",        "pub_year_2",             "pub_name_3", "pub_year_3"};
    // The fixed seed makes a failure repeat with the same library. The distribution's results may
    // differ between standard libraries, so the counts below must not be exact.
    std::mt19937 random(32);
    // Gives an index from 0 to n - 1. n must not be 0, as n - 1 would wrap to the largest size.
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::size_t quick = 0;
    for (int round = 0; round < 20000; ++round) {
        InstrumentRecord record = sample;
        // One to three changes; the same field can be drawn twice, and the later value then stays.
        for (std::size_t change = 1 + pick(3); change > 0; --change) {
            // Half of the draws go to the fields that feed identifiers, where several values meet
            // in one element. Each name in that list must be a row of record_fields, since the
            // pointer is used unchecked.
            const record_field* field = pick(2) == 0 ? &record_fields[pick(record_fields.size())]
                                                     : find_record_field(identifier_fields[pick(identifier_fields.size())]);
            record.*(field->member) = pool[pick(pool.size())];
        }
        const std::vector<rule_warning> walked = walked_rule_warnings(record);
        EXPECT_EQ(database_rule_warnings(record), walked);
        // The check goes one way only: a record passed by the quick test must have no warnings,
        // while a record without warnings may still be sent on the full walk.
        if (plainly_breaks_no_rule(record, rules)) {
            ++quick;
            // The message is built only when the expectation fails, so front() is not called on an
            // empty vector.
            EXPECT_TRUE(walked.empty()) << record_to_json(record) << "\n" << description(walked.front(), record);
        }
    }
    // Values from the lists keep many records clean: the comparison above looked at both sides.
    EXPECT_GT(quick, 1000u);
}

// A memo kept across records, as the form keeps one across keystrokes,
// never changes a warning: identifiers built from long values, with and
// without characters beyond their alphabet, changed a value at a time (the
// same long value coming back, another of the same length, a short one).
TEST(database_rules, memo_gives_the_same_warnings) {
    // The pool's lengths are derived from the memo's own threshold, so they stay on both sides of
    // it if it changes.
    const std::size_t long_bytes = rule_warning_memo::long_bytes;
    // Three values have exactly long_bytes bytes (all x, all y, and x's ending in "&"), so a memo
    // that compared lengths alone would return the wrong warnings.
    const std::vector<std::string> pool = {"",
                                           "Lumen RS-2",
                                           "R&D",
                                           "2020",
                                           std::string(long_bytes, 'x'),
                                           std::string(long_bytes, 'y'),
                                           std::string(long_bytes - 1, 'x') + "&",
                                           std::string(long_bytes / 2, 'a') + " \u00e9 " + std::string(long_bytes / 2, 'b'),
                                           std::string(2 * long_bytes, 'z') + "2020"};
    const std::vector<const char*> identifier_fields = {"name", "technique", "lab_current_acronym",
                                                        "lab_previous_1_acronym", "pub_name_1", "pub_year_1",
                                                        "pub_name_2"};
    std::mt19937 random(30);
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    // Declared outside the loop and not cleared, so what one round stores can be used, wrongly or
    // rightly, by a later one.
    rule_warning_memo memo;
    InstrumentRecord record = sample_record();
    for (int round = 0; round < 3000; ++round) {
        // The record is kept too: one value changes per round and the others stay, which is what
        // gives the memo something to reuse.
        record.*(find_record_field(identifier_fields[pick(identifier_fields.size())])->member) = pool[pick(pool.size())];
        // The walk without a memo is the reference. The first difference ends the test, since
        // later rounds would use the same memo.
        ASSERT_EQ(database_rule_warnings(record, memo), walked_rule_warnings(record)) << round;
    }
    // Shows that the memo was in fact filled; an unused one would pass every comparison above.
    EXPECT_FALSE(memo.identifiers.empty());
}
