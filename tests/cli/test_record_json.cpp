// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "instrument_core/record_json.h"
#include "instrument_core/record.h"
#include "instrument_core/text_rules.h"
#include "instrument_core/validation.h"

namespace tavimor::cli {
namespace {

const std::filesystem::path examples = std::filesystem::path(TAVIMOR_SOURCE_DIR) / "examples";

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(record_json, reads_values_and_whole_number_years) {
    struct good_case {
        const char* json;
        const char* field;
        const char* value;
    };
    const good_case cases[] = {
        {R"({"name": "Vertex 70v"})", "name", "Vertex 70v"},
        {R"({"pub_year_1": 2000})", "pub_year_1", "2000"},
        {R"({"pub_year_2": "2000"})", "pub_year_2", "2000"},
        {R"({"pub_year_3": 18446744073709551615})", "pub_year_3", "18446744073709551615"},
        {R"({"pub_year_3": -5})", "pub_year_3", "-5"},
        {R"({"pub_year_1": 99999999999999999999})", "pub_year_1", "99999999999999999999"},
        {R"({"pub_year_2": -123456789012345678901234567890})", "pub_year_2", "-123456789012345678901234567890"},
        {R"({"comments": "G\u00e9oLab \ud83d\ude00 \"q\"\n"})", "comments", "GéoLab 😀 \"q\"\n"},
        {"\xEF\xBB\xBF{\"name\": \"bom\"}", "name", "bom"},
        {" \r\n\t{\"name\"\n:\n\"\"}\n", "name", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const record_parse_result parsed = parse_record_json(c.json);
        ASSERT_TRUE(parsed) << parsed.error;
        for (const auto& field : record_fields)
            EXPECT_EQ(parsed.record.*field.member, field.name == c.field ? std::string(c.value) : "")
                << field.name;
    }
    // The NUL byte inside a value survives.
    EXPECT_EQ(parse_record_json("{\"name\": \"a\\u0000b\"}").record.name, std::string("a\0b", 3));
}

TEST(record_json, refuses_bad_records_naming_key_or_position) {
    struct bad_case {
        std::string json;
        bool one_line;
        const char* error_start;  // the error begins with this text
    };
    const std::vector<bad_case> cases{
        {R"({"nmae": "x"})", false, R"(unknown key "nmae")"},
        {R"({"Name": "x"})", false, R"(unknown key "Name")"},
        {R"({"name": "a", "name": "b"})", false, R"(key "name" given twice)"},
        {R"({"name": 1})", false, R"(value of "name" must be a string, not a whole number)"},
        {R"({"name": null})", false, R"(value of "name" must be a string, not null)"},
        {R"({"name": true})", false, R"(value of "name" must be a string, not a boolean)"},
        {R"({"name": ["x"]})", false, R"(value of "name" must be a string, not an array)"},
        {R"({"name": {"x": 1}})", false, R"(value of "name" must be a string, not an object)"},
        {R"({"pub_year_1": 2000.5})", false,
         R"(value of "pub_year_1" must be a string or a whole number, not a number with a fraction)"},
        {R"({"pub_year_2": null})", false, R"(value of "pub_year_2" must be a string or a whole number, not null)"},
        {R"(["name"])", false, "a record must be a JSON object, not an array"},
        {R"("name")", false, "a record must be a JSON object, not a string"},
        {"2000", false, "a record must be a JSON object, not a whole number"},
        {"", false, "malformed JSON at line 1, column 1: "},
        {R"({"name": x})", false, "malformed JSON at line 1, column 10: "},
        {R"({"name": x})", true, "malformed JSON at column 10: "},
        {"{\n  \"name\": \"x\",\n}", false, "malformed JSON at line 3, column 1: "},
        // Cut short after a line end: the end is on the last line, never the one after it.
        {"{\n  \"name\": \"x\",\n", false, "malformed JSON at line 2, column 15: "},
        {"\n\n", false, "malformed JSON at line 2, column 1: "},
        {"{\"name\": \"x\"\r\n", false, "malformed JSON at line 1, column 13: "},
        {R"({"name": "x"} {})", false, "malformed JSON at line 1, column 15: "},
        {"{\"name\": \"\xFF\"}", false, "malformed JSON at line 1, column 11: "},
        {"{\"name\": \"\xC3\"}", false, "malformed JSON at line 1, column 12: "},
        {"{\"name\": \"\xED\xA0\x80\"}", false, "malformed JSON at line 1, column 12: "},
        {"{\"name\": \"tab\there\"}", false, "malformed JSON at line 1, column 14: "},
        {R"({"name": "x",})", false, "malformed JSON at line 1, column 14: "},
        {R"({"name": "x" /* c */})", false, "malformed JSON at line 1, column 14: "},
        {R"({"pub_year_1": 25e-1})", false,
         R"(value of "pub_year_1" must be a string or a whole number, not a number with a fraction)"},
        {R"({"pub_year_1": 99999999999999999999.5})", false, R"(value of "pub_year_1" must be a string or a whole)"},
        {std::string("{\"name\": \"x\"}\0{\"garbage", 24), false, "malformed JSON at line 1, column 14: a NUL byte"},
        {std::string("{\n\"name\": \"x\"\n}  \0", 19), false, "malformed JSON at line 3, column 4: a NUL byte"},
        {std::string("{\"name\": \"x\"}\0", 14), true, "malformed JSON at column 14: a NUL byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const record_parse_result parsed = parse_record_json(c.json, c.one_line);
        EXPECT_FALSE(parsed);
        EXPECT_EQ(parsed.error.rfind(c.error_start, 0), 0u) << parsed.error;
        // A place the result gives is the one its text names.
        if (parsed.line > 0) {
            const std::string place = c.one_line ? "at column " + std::to_string(parsed.column) + ":"
                                                 : "at line " + std::to_string(parsed.line) + ", column " +
                                                       std::to_string(parsed.column) + ":";
            EXPECT_EQ(parsed.error.rfind("malformed JSON " + place, 0), 0u) << parsed.error;
        }
        EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << parsed.error;
        EXPECT_EQ(parsed.error, xml_safe_text(parsed.error)) << "error text is not clean UTF-8";
    }
}

// The fast reader takes the plain records it is meant for and gives exactly
// the record the streaming reader gives; every other text it leaves to that
// reader, which reads it or names its fault.
TEST(record_json, fast_reader_agrees_with_the_streaming_reader) {
    std::string sample_line = read_file(examples / "sample_record.json");
    sample_line.erase(std::remove(sample_line.begin(), sample_line.end(), '\n'), sample_line.end());
    const std::string long_value = R"({"comments": ")" + std::string(70 << 10, 'c') + R"("})";
    struct agree_case {
        std::string json;
        bool fast;  // the fast reader takes it
    };
    const std::vector<agree_case> cases{
        {sample_line, true},
        {R"( {"comments": "G\u00e9oLab \ud83d\ude00 \"q\"\n\u0000", "name": "x"} )", true},
        {R"({"pub_year_1": 2000, "pub_year_2": -5, "pub_year_3": 18446744073709551615})", true},
        {R"({"pub_year_1": -0, "pub_year_2": 0})", true},
        {R"({"technique": "t", "name": "n"})", true},
        {"{}", true},
        {R"({"pub_year_1": 99999999999999999999})", false},
        {R"({"pub_year_1": -123456789012345678901234567890})", false},
        {R"({"pub_year_1": 2000.0})", false},
        {R"({"pub_year_1": 1e3})", false},
        {R"({"name": 1})", false},
        {R"({"name": null})", false},
        {R"({"name": ["x"]})", false},
        {R"({"name": "a", "name": "b"})", false},
        {R"({"nmae": "x"})", false},
        {"\xEF\xBB\xBF{\"name\": \"bom\"}", false},
        {R"({"name": "\ud800x"})", false},
        {"{\"name\": \"tab\there\"}", false},
        {"{\"name\": \"\xED\xA0\x80\"}", false},
        {R"({"name": "x"} {})", false},
        {std::string("{\"name\": \"x\"}\0", 14), false},
        {R"(["name"])", false},
        {long_value, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json.substr(0, 80));
        const std::optional<InstrumentRecord> fast = read_plain_record(c.json);
        const record_parse_result full = parse_record_json_fully(c.json, true);
        EXPECT_EQ(fast.has_value(), c.fast);
        if (fast) {
            ASSERT_TRUE(full) << full.error;
            for (const auto& field : record_fields) EXPECT_EQ(*fast.*field.member, full.record.*field.member) << field.name;
        }
        const record_parse_result parsed = parse_record_json(c.json, true);
        EXPECT_EQ(parsed.error, full.error);
    }
}

// Records read one after the other into one result: each is the record its
// text holds, not what an earlier one left, and a record said to hold only
// values XML can hold does.
TEST(record_json, reading_into_one_result_gives_each_record_alone) {
    struct into_case {
        std::string json;
        bool xml_safe;  // its values are known XML-safe without a look at each
    };
    const std::vector<into_case> cases{
        {R"({"name": "first", "technique": "t", "comments": "long enough to leave memory behind"})", true},
        {R"({"name": "second"})", true},
        {R"({"name": "bell "})", false},
        {"{\"name\": \"\xEF\xBF\xBE\"}", false},  // U+FFFE
        {"{\"name\": \"\xEF\xBF\xBD ok\"}", false},  // U+FFFD is allowed: a look tells
        {R"({"name": "x" "y"})", false},               // malformed: the streaming reader's
        {R"({"comments": "third", "pub_year_1": 1999})", true},
    };
    record_parse_result into;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        parse_record_json_into(into, c.json, true);
        const record_parse_result alone = parse_record_json(c.json, true);
        EXPECT_EQ(into.error, alone.error);
        for (const auto& field : record_fields) EXPECT_EQ(into.record.*field.member, alone.record.*field.member) << field.name;
        EXPECT_EQ(into.values_xml_safe, c.xml_safe);
        if (into.values_xml_safe) {
            for (const auto& field : record_fields) EXPECT_TRUE(is_xml_safe(into.record.*field.member)) << field.name;
        }
    }
}

// A huge key or an unterminated huge string is quoted in part only, and a
// control character in a key is written escaped.
TEST(record_json, collects_unknown_keys_and_skips_their_values) {
    struct collect_case {
        std::string json;
        std::vector<std::string> unknown;
    };
    const collect_case cases[] = {
        {R"({"serial": "A-1", "name": "x"})", {"serial"}},
        {R"({"name": "x", "extra": {"a": [1, {"name": "no"}], "b": null}})", {"extra"}},
        {R"({"list": [[1, 2], {"c": true}], "name": "x", "list": 3})", {"list"}},
        {R"({"n": 1.5, "m": false, "name": "x", "o": {}})", {"n", "m", "o"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const record_draft_result parsed = parse_record_draft(c.json);
        ASSERT_TRUE(parsed) << parsed.error;
        EXPECT_EQ(parsed.record.name, "x");
        EXPECT_EQ(parsed.unknown_keys, c.unknown);
        EXPECT_FALSE(parse_record_json(c.json));
    }
    // Of many unknown keys the first hundred are kept, the others counted
    // (a key already kept is not counted again), whatever their number.
    std::string many = R"({"name": "x")";
    for (int i = 0; i < 300000; ++i) many += ", \"k" + std::to_string(i) + "\": " + std::to_string(i);
    many += R"(, "k7": 0})";
    const record_draft_result crowded = parse_record_draft(many);
    ASSERT_TRUE(crowded) << crowded.error;
    ASSERT_EQ(crowded.unknown_keys.size(), max_unknown_keys);
    EXPECT_EQ(crowded.unknown_keys.front(), "k0");
    EXPECT_EQ(crowded.unknown_keys.back(), "k99");
    EXPECT_EQ(crowded.unknown_keys_not_kept, 300000 - max_unknown_keys);
    // Known keys keep their rules; a syntax error tells where.
    EXPECT_FALSE(parse_record_draft(R"({"x": 1, "name": 2})"));
    const record_draft_result broken = parse_record_draft("{\n  \"name\": \"x\",\n}");
    EXPECT_FALSE(broken);
    EXPECT_EQ(broken.line, 3u);
    EXPECT_EQ(broken.column, 1u);
}

// A draft the reader refuses still gives what can be read of it: the values
// before the text stops being JSON, without those that break their key's rules.
TEST(record_json, salvages_what_a_refused_draft_holds) {
    struct salvage_case {
        std::string json;
        std::vector<std::pair<const char*, const char*>> values;  // every value not empty
        const char* error;
    };
    const salvage_case cases[] = {
        {R"({"name": "x", "technique": "Ram)", {{"name", "x"}}, "malformed JSON at line 1, column 32: "},
        {R"({"name": "x"} {"name": "y"})", {{"name", "x"}}, "malformed JSON at line 1, column 15: "},
        {R"({"pub_year_1": 2000.5, "name": "x", "pub_year_2": 2001})", {{"name", "x"}, {"pub_year_2", "2001"}},
         R"(value of "pub_year_1" must be a string or a whole number, not a number with a fraction)"},
        {R"({"name": {"a": [1, {"name": "y"}]}, "source": "s", "technique": [["t"]], "detector_1": "d"})",
         {{"source", "s"}, {"detector_1", "d"}}, R"(value of "name" must be a string, not an object)"},
        {R"({"name": "x", "name": {"b": 1}, "source": null, "detector_1": "d", "serial": [2]})",
         {{"name", "x"}, {"detector_1", "d"}}, R"(key "name" given twice)"},
        // A cut year may have lost digits; a complete one stays.
        {"{\"pub_year_1\": 2001, \"pub_year_2\": 20", {{"pub_year_1", "2001"}},
         "malformed JSON at line 1, column 38: "},
        {"{\"pub_year_1\": 2001, \"x2", {{"pub_year_1", "2001"}}, "malformed JSON at line 1, column 25: "},
        {"{\"pub_year_1\": 2001\n", {{"pub_year_1", "2001"}}, "malformed JSON at line 1, column 20: "},
        {R"({"source": true, "name": "x", "detector_1": )", {{"name", "x"}},
         R"(value of "source" must be a string, not a boolean)"},
        {"[{\"name\": \"x\"}]", {}, "a record must be a JSON object, not an array"},
        {"", {}, "malformed JSON at line 1, column 1: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const record_draft_result salvaged = salvage_record_draft(c.json);
        EXPECT_FALSE(salvaged);
        EXPECT_EQ(salvaged.error.rfind(c.error, 0), 0u) << salvaged.error;
        EXPECT_EQ(salvaged.error, parse_record_draft(c.json).error);
        InstrumentRecord expected;
        for (const auto& [name, value] : c.values) expected.*(find_record_field(name)->member) = value;
        for (const auto& field : record_fields)
            EXPECT_EQ(salvaged.record.*field.member, expected.*field.member) << field.name;
    }
    // A draft the reader takes is read the same, and every prefix of one
    // keeps each value whole or leaves it out, more of them the longer it is.
    const std::string text = read_file(examples / "sample_record.json");
    const record_draft_result whole = salvage_record_draft(text);
    ASSERT_TRUE(whole);
    const InstrumentRecord strict = parse_record_draft(text).record;
    for (const auto& field : record_fields) EXPECT_EQ(whole.record.*field.member, strict.*field.member);
    std::size_t kept_before = 0;
    for (std::size_t length = 0; length < text.size(); ++length) {
        const InstrumentRecord cut = salvage_record_draft(std::string_view(text).substr(0, length)).record;
        std::size_t kept = 0;
        for (const auto& field : record_fields) {
            const std::string& value = cut.*field.member;
            ASSERT_TRUE(value.empty() || value == whole.record.*field.member)
                << length << " bytes: " << field.name << " = " << value;
            kept += !value.empty();
        }
        ASSERT_GE(kept, kept_before) << length << " bytes";
        kept_before = kept;
    }
    EXPECT_GT(kept_before, 20u);
}

TEST(record_json, errors_quote_a_bounded_part_of_the_input) {
    const std::string long_text(1 << 20, 'k');
    for (const std::string& json : {"{\"" + long_text + "\": \"x\"}", "{\"name\": \"" + long_text}) {
        const record_parse_result parsed = parse_record_json(json);
        EXPECT_FALSE(parsed);
        EXPECT_LT(parsed.error.size(), 400u) << parsed.error.substr(0, 400);
    }
    const record_parse_result control = parse_record_json(R"({"na\u001bme": "x"})");
    EXPECT_EQ(control.error, R"(unknown key "na\u001bme")");
}

// Every truncation of a valid record, and every byte of it replaced by one
// that cannot start a UTF-8 character, is refused with a position.
TEST(record_json, refuses_every_truncation_and_every_invalid_byte) {
    const std::string text = read_file(examples / "sample_record.json");
    ASSERT_TRUE(parse_record_json(text));
    const std::size_t end = text.find_last_of('}') + 1;
    for (std::size_t length = 0; length < end; ++length) {
        const record_parse_result parsed = parse_record_json(std::string_view(text).substr(0, length));
        ASSERT_FALSE(parsed) << "prefix of " << length << " bytes accepted";
        ASSERT_EQ(parsed.error.rfind("malformed JSON at line ", 0), 0u) << parsed.error;
    }
    for (std::size_t at = 0; at < end; ++at) {
        std::string broken = text;
        broken[at] = '\xFF';
        const record_parse_result parsed = parse_record_json(broken);
        ASSERT_FALSE(parsed) << "byte " << at << " replaced by 0xFF accepted";
        ASSERT_EQ(parsed.error.rfind("malformed JSON at line ", 0), 0u) << parsed.error;
    }
}

TEST(record_json, example_records_parse_and_sample_matches_the_core) {
    std::size_t checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(examples)) {
        const auto& path = entry.path();
        if (path.filename() == "record.schema.json") continue;
        if (path.extension() == ".json") {
            const record_parse_result parsed = parse_record_json(read_file(path));
            EXPECT_TRUE(parsed) << path << ": " << parsed.error;
            ++checked;
        } else if (path.extension() == ".jsonl") {
            std::ifstream in(path);
            for (std::string line; std::getline(in, line); ++checked) {
                const record_parse_result parsed = parse_record_json(line, true);
                EXPECT_TRUE(parsed) << path << ": " << parsed.error;
                EXPECT_TRUE(verification_function(parsed.record)) << path << ": " << line;
            }
        }
    }
    EXPECT_GE(checked, 5u);

    const record_parse_result sample = parse_record_json(read_file(examples / "sample_record.json"));
    ASSERT_TRUE(sample) << sample.error;
    const InstrumentRecord expected = sample_record();
    for (const auto& field : record_fields)
        EXPECT_EQ(sample.record.*field.member, expected.*field.member) << field.name;
}

// A written record reads back as the same record; a year is a number only
// where the number reads back as the same text.
TEST(record_json, written_records_read_back_the_same_with_canonical_years_as_numbers) {
    const std::vector<std::pair<std::string, std::string>> years{
        {"2000", "2000"},       {"0", "0"},
        {"-5", "-5"},           {"18446744073709551615", "18446744073709551615"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"18446744073709551616", "\"18446744073709551616\""},
        {"-9223372036854775809", "\"-9223372036854775809\""},
        {"02000", "\"02000\""}, {"-0", "\"-0\""},
        {"+5", "\"+5\""},       {"20 00", "\"20 00\""},
        {"", "\"\""},           {"2000a", "\"2000a\""},
        {"-", "\"-\""},
    };
    for (const auto& [year, written] : years) {
        SCOPED_TRACE(year);
        InstrumentRecord record = sample_record();
        record.pub_year_3 = year;
        record.comments = "a" + std::string(1, '\0') + "\"\\\n\x01 é 😀";
        const std::string json = record_to_json(record);
        EXPECT_NE(json.find("\n  \"pub_year_3\": " + written + ",\n"), std::string::npos) << json;
        EXPECT_EQ(record_to_json(InstrumentRecord(record)), json);  // its values moved, not copied
        const record_parse_result parsed = parse_record_json(json);
        ASSERT_TRUE(parsed) << parsed.error;
        for (const auto& field : record_fields)
            EXPECT_EQ(parsed.record.*field.member, record.*field.member) << field.name;
    }
    // All 41 keys, in record order, even the empty ones.
    const auto object = nlohmann::ordered_json::parse(record_to_json(InstrumentRecord()));
    ASSERT_EQ(object.size(), record_fields.size());
    std::size_t i = 0;
    for (const auto& [name, value] : object.items()) {
        EXPECT_EQ(name, record_fields[i++].name);
        EXPECT_EQ(value, "");
    }
    // JSON holds no invalid UTF-8: such bytes are written as U+FFFD.
    InstrumentRecord invalid;
    invalid.name = "a\xFF" "b";
    EXPECT_EQ(parse_record_json(record_to_json(invalid)).record.name, "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(record_to_json(InstrumentRecord(invalid)), record_to_json(invalid));
    // Values written empty are the record's without them; the rest stays as it is.
    InstrumentRecord publications;
    publications.pub_name_1 = "Doe";
    publications.pub_year_1 = "2001";
    publications.pub_year_2 = "1789";
    publications.pub_year_3 = "1789";
    InstrumentRecord without = publications;
    without.pub_year_2.clear();
    without.pub_year_3.clear();
    EXPECT_EQ(record_to_json(publications, {&InstrumentRecord::pub_year_3, &InstrumentRecord::pub_year_2}),
              record_to_json(without));
    EXPECT_EQ(record_to_json(publications, {}), record_to_json(publications));
}

// Years as JSON writers give them (a whole number with a fraction of zeros
// or an exponent among them) read as their whole-number digits, and a real
// fraction is refused naming the key: the table the schema test also walks.
// Two more are the reader's alone, since a schema validator sees the double
// the text rounds to: a fraction below a double's precision is still one.
TEST(record_json, reads_years_as_json_writers_give_them) {
    std::istringstream table(read_file(std::filesystem::path(TAVIMOR_SOURCE_DIR) / "tests/cli/json_years.tsv"));
    std::vector<std::pair<std::string, std::string>> cases{
        {"refused", R"({"pub_year_1": 2000.0000000000000001})"},
        {"refused", R"({"pub_year_1": 1e-400})"},
    };
    for (std::string line; std::getline(table, line);)
        if (!line.empty() && line[0] != '#')
            cases.emplace_back(line.substr(0, line.find('\t')), line.substr(line.find('\t') + 1));
    ASSERT_GT(cases.size(), 12u);
    for (const auto& [read, json] : cases) {
        SCOPED_TRACE(json);
        const std::string key = json.substr(2, json.find('"', 2) - 2);
        const record_parse_result parsed = parse_record_json(json);
        if (read == "refused") {
            EXPECT_FALSE(parsed);
            // A number past a double's range has no key to name; its reason says what to do.
            EXPECT_TRUE(parsed.error.find('"' + key + '"') != std::string::npos ||
                        parsed.error.find("give a year this long as a string") != std::string::npos)
                << parsed.error;
            continue;
        }
        ASSERT_TRUE(parsed) << parsed.error;
        for (const auto& field : record_fields)
            EXPECT_EQ(parsed.record.*field.member, field.name == key ? read : "") << field.name;
        const std::optional<InstrumentRecord> fast = read_plain_record(json);
        if (fast) {
            EXPECT_EQ(fast->pub_year_1 + fast->pub_year_2 + fast->pub_year_3, read);
        }
    }
}

// The schema shipped for users names exactly the record's values, in order,
// and admits the same types as the reader.
TEST(record_json, schema_matches_the_record) {
    const auto schema = nlohmann::ordered_json::parse(read_file(examples / "record.schema.json"));
    EXPECT_EQ(schema.at("additionalProperties"), false);
    EXPECT_EQ(schema.at("type"), "object");
    const auto& properties = schema.at("properties");
    ASSERT_EQ(properties.size(), record_fields.size());
    std::size_t i = 0;
    for (const auto& [name, property] : properties.items()) {
        const record_field& field = record_fields[i++];
        EXPECT_EQ(name, field.name);
        const bool year = name.rfind("pub_year_", 0) == 0;
        EXPECT_EQ(property.at("type"), year ? nlohmann::ordered_json({"string", "integer"})
                                             : nlohmann::ordered_json("string"))
            << name;
    }
}

}  // namespace
}  // namespace tavimor::cli
