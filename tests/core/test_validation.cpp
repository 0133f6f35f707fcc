// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "instrument_core/filler.h"
#include "instrument_core/record.h"
#include "instrument_core/template.h"
#include "instrument_core/validation.h"
#include "records.h"

namespace tavimor {
namespace {

using field_values = std::vector<std::pair<std::string_view, std::string_view>>;

using test_records::minimal_record;

// Takes the record by value, so a caller's record stays as it was and only the changed copy is
// returned. A field named twice keeps its last value. An empty value is assigned like any other,
// and that is how the cases blank a mandatory field.
InstrumentRecord with_values(InstrumentRecord record, const field_values& values) {
    for (const auto& [name, value] : values) {
        const record_field* field = find_record_field(name);
        // An unknown name fails the running test but does not end it: the fatal ASSERT macros need
        // a function returning void. The null test on the next line therefore has to stay, or a
        // mistyped name would dereference a null pointer.
        EXPECT_NE(field, nullptr) << name;
        if (field) record.*(field->member) = std::string(value);
    }
    return record;
}

// One row of the verification table: the changes are laid over a valid minimal record, then
// message and key must match to the letter. There is no separate flag for validity, so a case that
// expects a failure needs a message that is not empty.
struct validation_case {
    const char* title;
    field_values changes;
    const char* message;  // empty: the record is valid
    // Names the field to go to, which need not be a field that was changed: with only
    // documentation_name_1 filled, the key is documentation_file_1, the empty partner. It can also
    // differ from the record's own field name, as instrument_type is reported as "type".
    const char* key;
};

const std::vector<validation_case>& validation_cases() {
    // Built once, at the first call. The changes hold string views, which stay valid because they
    // point at string literals; a view of a temporary string would dangle here. The order of the
    // changes carries no meaning: "mandatory order" blanks the acronym first and the technique
    // second, yet expects the technique to be reported, since the order of the checks decides.
    static const std::vector<validation_case> cases{
        {"valid minimal record", {}, "", ""},
        {"blank name counts as given", {{"name", " "}}, "", ""},
        {"name", {{"name", ""}}, "Instrument name is mandatory! Please, fill this field.", "name"},
        {"type", {{"instrument_type", ""}}, "Instrument type is mandatory! Please, fill this field.", "type"},
        {"technique", {{"technique", ""}}, "Instrument technique is mandatory! Please, fill this field.",
         "technique"},
        {"technique name", {{"technique_name", ""}}, "Technique name is mandatory! Please, fill this field.",
         "technique_name"},
        {"lab acronym", {{"lab_current_acronym", ""}},
         "Current laboratory acronym is mandatory! Please, fill this field.", "lab_current_acronym"},
        {"mandatory order", {{"lab_current_acronym", ""}, {"technique", ""}},
         "Instrument technique is mandatory! Please, fill this field.", "technique"},
        {"mandatory before pairs", {{"name", ""}, {"link_url_1", "u"}},
         "Instrument name is mandatory! Please, fill this field.", "name"},

        {"lab 1 acronym alone", {{"lab_previous_1_acronym", "VoID"}}, "", ""},
        {"lab 1 comment alone", {{"lab_previous_1_comment", "2009"}},
         "Previous laboratory 1 abbreviation is mandatory if previous laboratory 1 comment if filled! "
         "Please, fill previous laboratory 1 abbreviation or empty previous laboratory 1 comment.",
         "lab_previous_1_acronym"},
        {"lab 2 comment alone", {{"lab_previous_2_comment", "2009"}},
         "Previous laboratory 2 abbreviation is mandatory if previous laboratory 2 comment if filled! "
         "Please, fill previous laboratory 2 abbreviation or empty previous laboratory 2 comment.",
         "lab_previous_2_acronym"},
        {"documentation 1 name alone", {{"documentation_name_1", "n"}},
         "Documentation 1 filename is mandatory if documentation 1 name if filled! Please, fill or empty "
         "both fields.",
         "documentation_file_1"},
        {"documentation 1 file alone", {{"documentation_file_1", "f.pdf"}},
         "Documentation 1 name is mandatory if documentation 1 filename if filled! Please, fill or empty "
         "both fields.",
         "documentation_name_1"},
        {"documentation 2 name alone", {{"documentation_name_2", "n"}},
         "Documentation 2 filename is mandatory if documentation 2 name if filled! Please, fill or empty "
         "both fields.",
         "documentation_file_2"},
        {"documentation 3 file alone", {{"documentation_file_3", "f"}},
         "Documentation 3 name is mandatory if documentation 3 filename if filled! Please, fill or empty "
         "both fields.",
         "documentation_name_3"},
        {"link 1 name alone", {{"link_name_1", "n"}},
         "Link 1 url is mandatory if link 1 name if filled! Please, fill or empty both fields.", "link_url_1"},
        {"link 2 URL alone", {{"link_url_2", "u"}},
         "Link 2 name is mandatory if link 2 URL if filled! Please, fill or empty both fields.", "link_name_2"},
        {"link 3 name alone", {{"link_name_3", "n"}},
         "Link 3 url is mandatory if link 3 name if filled! Please, fill or empty both fields.", "link_url_3"},
        {"publication 1 year alone", {{"pub_year_1", "2000"}},
         "Publication 1 first author name is mandatory if publication 1 year if filled! Please, fill or "
         "empty both fields.",
         "pub_name_1"},
        {"publication 2 author alone", {{"pub_name_2", "Void"}},
         "Publication 2 year is mandatory if publication 2 first author name if filled! Please, fill or "
         "empty both fields.",
         "pub_year_2"},
        {"publication 3 year alone", {{"pub_year_3", "1999"}},
         "Publication 3 first author name is mandatory if publication 3 year if filled! Please, fill or "
         "empty both fields.",
         "pub_name_3"},
        {"blank pair counts as given", {{"link_name_1", " "}, {"link_url_1", " "}}, "", ""},
        {"all pairs complete",
         {{"lab_previous_2_acronym", "A"}, {"lab_previous_2_comment", "c"}, {"documentation_name_3", "n"},
          {"documentation_file_3", "f"}, {"link_name_2", "n"}, {"link_url_2", "u"}, {"pub_name_3", "a"},
          {"pub_year_3", "2000"}},
         "", ""},
        {"first failed pair wins", {{"pub_year_1", "2000"}, {"lab_previous_2_comment", "c"}},
         "Previous laboratory 2 abbreviation is mandatory if previous laboratory 2 comment if filled! "
         "Please, fill previous laboratory 2 abbreviation or empty previous laboratory 2 comment.",
         "lab_previous_2_acronym"},
        {"unchecked values may be anything",
         {{"microscopy_imaging", ""}, {"source", ""}, {"detector_1", ""}, {"lab_current_comment", "x"},
          {"comments", "x"}},
         "", ""},
    };
    return cases;
}

TEST(validation, verification_reports_first_failure_with_message_and_key) {
    for (const auto& c : validation_cases()) {
        SCOPED_TRACE(c.title);
        // Every case starts from a new minimal record, so no change leaks into the next one.
        const validation_result result = verification_function(with_values(minimal_record(), c.changes));
        const bool valid = std::string_view(c.message).empty();
        EXPECT_EQ(result.ok, valid ? 1 : 0);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.key, c.key);
    }
}

// The single checks tell success with the message "Ok", while verification_function leaves the
// message empty for a valid record; code that compares messages has to know which of the two it is
// holding.
TEST(validation, checks_return_ok_with_empty_key_on_success) {
    // Success at its edges: a blank counts as given, a pair passes with both values empty or both
    // filled, and second_verification accepts a first value without a second. That one-sided rule
    // is the one a previous laboratory needs, where an acronym may stand without a comment but not
    // the other way round.
    for (const check_result& r :
         {abs_mandatory(" ", "t", "t", "t", "t"), pair_verification("", "a", "a", "", "b", "b"),
          pair_verification("x", "a", "a", "y", "b", "b"), second_verification("x", "a", "a", "", "b"),
          second_verification("", "a", "a", "", "b"), pair_abs_mandatory(minimal_record())}) {
        EXPECT_EQ(r.message, "Ok");
        EXPECT_EQ(r.key, "");
    }
}

TEST(validation, report_line_joins_message_and_key) {
    const validation_result result = verification_function(with_values(minimal_record(), {{"name", ""}}));
    EXPECT_EQ(report_line(result), "Instrument name is mandatory! Please, fill this field. Focus on name");
}

// Ties the sample's data to the file name that the folder tests below spell out by hand. The name
// is made of technique and then instrument name, so "transmission" and "full Brucker Vertex 70v"
// join with underscores; a change to either value in the sample changes the file those tests look
// for.
TEST(sample_run, sample_record_is_valid_and_names_its_file) {
    const InstrumentRecord record = sample_record();
    const validation_result result = verification_function(record);
    EXPECT_EQ(result.ok, 1);
    EXPECT_EQ(result.message, "");
    EXPECT_EQ(result.key, "");
    EXPECT_EQ(sample_file_name(record), "instrument_transmission_full_Brucker_Vertex_70v.xml");
}

// White space at the ends goes first, then each remaining hyphen or blank becomes one underscore:
// "  Cryo-Spectro 2000 " gives "Cryo_Spectro_2000". Runs are not merged, so "x--y" gives "x__y".
// An inner tab, accents, a slash and an apostrophe stay as they are, unlike in the identifier
// rules.
TEST(sample_run, file_name_strips_and_replaces_only_hyphens_and_blanks) {
    struct name_case {
        const char* technique;
        const char* name;
        const char* file;
    };
    const name_case cases[] = {
        {" Raman scattering\t", "  Cryo-Spectro 2000 ", "instrument_Raman_scattering_Cryo_Spectro_2000.xml"},
        {"réflexion", "Vertex/Ge's", "instrument_réflexion_Vertex/Ge's.xml"},
        {"a\tb", "x--y", "instrument_a\tb_x__y.xml"},
    };
    for (const auto& c : cases) {
        InstrumentRecord record;
        record.technique = c.technique;
        record.name = c.name;
        EXPECT_EQ(sample_file_name(record), c.file);
    }
}

// Runs in a fresh temporary working directory, restored afterwards.
class sample_run_in_folder : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything can fail, because TearDown also runs after a failed SetUp and goes
        // back to this path. The working directory belongs to the whole process, so tests using
        // this fixture must not run on several threads of one process.
        previous_ = std::filesystem::current_path();
        // A folder no other run has: create_directory makes it or tells that it exists.
        std::random_device random;
        // Stops at the first folder it really made. A name already taken makes create_directory
        // return false, folder_ stays empty and another random name is tried, up to 100 times.
        for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
            const auto candidate = std::filesystem::temp_directory_path() / ("tavimor-sample-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) folder_ = candidate;
        }
        // A fatal failure here keeps the test body from running, which would otherwise write the
        // sample into whatever directory the tests were started from.
        ASSERT_FALSE(folder_.empty());
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        // Leaves the folder before deleting it: some platforms refuse to remove a current
        // directory, and elsewhere the process would be left in one that no longer exists.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(folder_);
    }
    // Opened in binary so that line ends are compared byte for byte on every platform. A file that
    // cannot be opened reads as an empty string, without an error.
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::filesystem::path previous_;
    // Empty until a folder has been made; the loop in SetUp uses that as its end condition.
    std::filesystem::path folder_;
};

TEST_F(sample_run_in_folder, writes_the_filled_sample_replacing_an_old_file_and_prints_nothing) {
    const std::filesystem::path file = folder_ / "instrument_transmission_full_Brucker_Vertex_70v.xml";
    // The temporary stream is closed at the end of this statement, so the old content is in the
    // file before the run starts. Its 20,000 trailing bytes would show up in the comparison if the
    // new document were written over the start without dropping the rest.
    std::ofstream(file) << "an older, longer content that must disappear entirely\n"
                        << std::string(20000, 'x');
    testing::internal::CaptureStdout();
    EXPECT_TRUE(demo_function());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string written = read(file);
    // The file must equal both ways of filling the template, the direct one and the one through a
    // tree, so a difference between the two fails here as well.
    EXPECT_EQ(written, xml_parse_and_fill(instrument_template, sample_record()));
    EXPECT_EQ(written, xml_parse_and_fill_through_tree(instrument_template, sample_record()).document);
    // The slash is a character that transliteration removes, and that puts a value into CDATA; the
    // power "30 W/cm2" is there for the same reason.
    EXPECT_NE(written.find("<source><![CDATA[Tungsten/Halogen lamp]]></source>"), std::string::npos);
    EXPECT_NE(written.find("<source_power><![CDATA[30 W/cm2]]></source_power>"), std::string::npos);
    // Exactly one entry may remain, so a helper file left beside the document would fail the test.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1);
}

// What stands where the sample document goes and is kept: a folder, or a
// file without a write bit (kept also for root, as every document write
// keeps it). The run says so on standard error, naming the file.
TEST_F(sample_run_in_folder, reports_a_file_it_cannot_write) {
    const std::string name = "instrument_transmission_full_Brucker_Vertex_70v.xml";
    const struct {
        const char* in_the_way;
        // What follows the file name on standard error, line end included.
        const char* reason;
        result_status status;
    } cases[] = {{"folder", ": is a folder\n", result_status::failed},
                 {"read-only file", ": read-only; not replaced\n", result_status::read_only}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in_the_way);
        const std::filesystem::path target = folder_ / name;
        // Clears what the case before left: the read-only file could not be created while a folder
        // of that name stood there.
        std::filesystem::remove_all(target);
        if (std::string_view(c.in_the_way) == "folder") {
            std::filesystem::create_directory(target);
        } else {
            std::ofstream(target) << "old";
            std::filesystem::permissions(target, std::filesystem::perms::owner_read);
        }
        testing::internal::CaptureStderr();
        EXPECT_FALSE(demo_function());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), name + c.reason);
        // The overload taking a folder returns the outcome as a status and file name instead of
        // true or false. It runs after the capture has ended, so only its result is checked.
        const sample_result result = demo_function(folder_.string());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.file_name, name);
        // Only a file has content to compare; it must still hold the old bytes after both
        // attempts.
        if (!std::filesystem::is_directory(target)) {
            EXPECT_EQ(read(target), "old");
        }
        // Gives the owner write access back, so that removing the file does not depend on how the
        // platform treats read-only files.
        std::filesystem::permissions(target, std::filesystem::perms::owner_all);
    }
}

}  // namespace
}  // namespace tavimor
