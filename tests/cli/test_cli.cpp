#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "instrument_core/record_json.h"
#include "cli_runner.h"
#include "instrument_core/filler.h"
#include "instrument_core/reader.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"
#include "instrument_core/validation.h"

namespace tavimor::cli::testing {
namespace {

namespace fs = std::filesystem;

const fs::path examples = fs::path(TAVIMOR_SOURCE_DIR) / "examples";

constexpr const char* mandatory_values =
    R"("lab_current_acronym": "GEOLAB", "instrument_type": "FTIR spectrometer", "technique": "transmission", )"
    R"("technique_name": "MIR transmission")";

// One JSON Lines record with the mandatory values and the given name.
std::string record_line(const std::string& name, const std::string& extra = "") {
    return "{" + std::string(mandatory_values) + ", \"name\": \"" + name + "\"" + extra + "}\n";
}

std::string document_of(const std::string& json) {
    const record_parse_result parsed = parse_record_json(json);
    EXPECT_TRUE(parsed) << parsed.error;
    return xml_parse_and_fill(instrument_template, parsed.record);
}

std::string file_name_of(const std::string& json) {
    const InstrumentRecord r = parse_record_json(json).record;
    return instrument_uid(r.name, r.technique, r.lab_current_acronym) + ".xml";
}

// Each test works in a fresh folder (the process's working folder) holding
// a few inputs; out/ is where documents go.
class cli : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tavimor-cli-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::permissions(dir_, fs::perms(0755));  // reachable by the unprivileged user below
        fs::copy_file(examples / "worked_example.json", dir_ / "good.json");
        fs::copy_file(examples / "incomplete.json", dir_ / "incomplete.json");
        write_file(dir_ / "unknown.json", R"({"name": "x", "nmae": "x"})");
        write_file(dir_ / "wrongtype.json", R"({"pub_year_1": 2000.5})");
        write_file(dir_ / "malformed.json", "{\n  \"name\": \"x\"\n  \"technique\": \"t\"\n}\n");
        write_file(dir_ / "a_file", "not a folder");
        golden_ = read_file(examples / "worked_example.xml");
        write_file(dir_ / "doc.xml", golden_);
        write_file(dir_ / "edited.xml", golden_.substr(0, golden_.find("<type>")) + "<colour>red</colour>" +
                                            golden_.substr(golden_.find("<type>")));
        write_file(dir_ / "foreign.xml", "<html/>\n");
        write_file(dir_ / "cut.xml", golden_.substr(0, 600));
        write_file(dir_ / "utf16.xml", std::string("\xFF\xFE<\0i\0/\0>\0\xFF\xDB", 12));
        fs::create_directory(dir_ / "out");
        good_ = read_file(dir_ / "good.json");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir_ / "out", fs::perms::owner_all, ignored);
        fs::remove_all(dir_, ignored);
    }

    run_output run(const std::vector<std::string>& args, run_options options = {}) {
        options.folder = dir_;
        return run_tool(args, options);
    }

    fs::path dir_;
    std::string good_;
    std::string golden_;  // examples/worked_example.xml
};

struct command_case {
    const char* title;
    std::vector<std::string> args;
    const char* stdin_text;
    int exit_code;
    const char* out;
    const char* err;          // expected standard error ...
    bool err_is_prefix;       // ... or only its start
};

// Bad inputs, validation outcomes and plain queries: each exits with its
// code, prints the expected lines and writes no file anywhere.
TEST_F(cli, command_table_exit_codes_messages_and_no_output_file) {
    const std::string number_year = "{" + std::string(mandatory_values) + R"(, "name": "n", "pub_year_1": 2000})";
    const std::string golden_record = record_to_json(read_instrument_document(golden_).record);
    const std::vector<command_case> cases{
        {"version", {"--version"}, "", 0, "0.83\n", "", false},
        {"valid record", {"validate", "good.json"}, "", 0, "", "", false},
        {"valid record as json", {"validate", "good.json", "--json"}, "", 0,
         "{\"ok\": 1, \"message\": \"\", \"key\": \"\"}\n", "", false},
        {"invalid record", {"validate", "incomplete.json"}, "", 1,
         "Link 1 url is mandatory if link 1 name if filled! Please, fill or empty both fields. Focus on "
         "link_url_1\n",
         "", false},
        {"invalid record as json", {"validate", "--json", "incomplete.json"}, "", 1,
         "{\"ok\": 0, \"message\": \"Link 1 url is mandatory if link 1 name if filled! Please, fill or empty "
         "both fields.\", \"key\": \"link_url_1\"}\n",
         "", false},
        {"numeric year counts as given", {"validate", "-"}, number_year.c_str(), 1,
         "Publication 1 first author name is mandatory if publication 1 year if filled! Please, fill or empty "
         "both fields. Focus on pub_name_1\n",
         "", false},
        {"missing input", {"fill", "missing.json"}, "", 3, "",
         "missing.json: cannot read: No such file or directory\n", false},
        {"folder as input", {"validate", "out"}, "", 3, "", "out: cannot read: Is a directory\n", false},
        {"unknown key", {"validate", "unknown.json"}, "", 2, "", "unknown.json: unknown key \"nmae\"\n", false},
        {"wrong type", {"fill", "wrongtype.json"}, "", 2, "",
         "wrongtype.json: value of \"pub_year_1\" must be a string or a whole number, not a number with a "
         "fraction or exponent\n",
         false},
        {"malformed", {"validate", "malformed.json"}, "", 2, "",
         "malformed.json: malformed JSON at line 3, column 13: syntax error while parsing object - unexpected "
         "string literal; expected '}'\n",
         false},
        {"invalid UTF-8 on stdin", {"fill", "-"}, "{\"name\": \"\xC3(\"}", 2, "",
         "<stdin>: malformed JSON at line 1, column 12: ", true},
        {"generate into missing folder", {"generate", "good.json", "--out-dir", "nowhere"}, "", 3, "",
         "nowhere: cannot open folder: No such file or directory\n", false},
        {"generate below a file", {"generate", "good.json", "--out-dir", "a_file/out"}, "", 3, "",
         "a_file/out: cannot open folder: Not a directory\n", false},
        {"fill into missing folder", {"fill", "good.json", "-o", "nowhere/x.xml"}, "", 3, "",
         "nowhere: cannot open folder: No such file or directory\n", false},
        {"sample into missing folder", {"sample", "--dir", "nowhere"}, "", 3, "",
         "nowhere: cannot open folder: No such file or directory\n", false},
        {"no subcommand", {}, "", 2, "", "tavimor-cli: A subcommand is required (see tavimor-cli --help)\n",
         false},
        {"unknown option", {"validate", "good.json", "--jsn"}, "", 2, "", "tavimor-cli: ", true},
        {"missing record argument", {"fill"}, "", 2, "", "tavimor-cli: ", true},
        {"generate without inputs", {"generate"}, "", 2, "", "tavimor-cli: ", true},
        {"read a document", {"read", "doc.xml"}, "", 0, golden_record.c_str(), "", false},
        {"read standard input", {"read", "-"}, golden_.c_str(), 0, golden_record.c_str(), "", false},
        {"read what a record cannot carry", {"read", "edited.xml"}, "", 1, golden_record.c_str(),
         "edited.xml: /import/instrument/colour: element not in an instrument document; not kept\n", false},
        {"read a foreign document", {"read", "foreign.xml"}, "", 2, "",
         "foreign.xml: line 1, column 6: not an instrument document: the root element is <html> in no namespace, "
         "not <import> in the namespace \"http://korvel.example.org/schema/import\"\n",
         false},
        {"read a cut document", {"read", "cut.xml"}, "", 2, "",
         "cut.xml: line 8, column 16: Comment not terminated\n", false},
        {"read UTF-16, nothing but the error said", {"read", "utf16.xml"}, "", 2, "",
         "utf16.xml: in the encoding UTF-16; only UTF-8 documents are read\n", false},
        {"read a missing file", {"read", "missing.xml"}, "", 3, "",
         "missing.xml: cannot read: No such file or directory\n", false},
        {"read without a document", {"read"}, "", 2, "", "tavimor-cli: ", true},
    };
    const auto before = folder_contents(dir_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        run_options options;
        options.stdin_text = c.stdin_text;
        const run_output result = run(c.args, options);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_EQ(result.out, c.out);
        if (c.err_is_prefix) {
            EXPECT_EQ(result.err.rfind(c.err, 0), 0u) << result.err;
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        } else {
            EXPECT_EQ(result.err, c.err);
        }
        EXPECT_EQ(folder_contents(dir_), before);
    }
}

TEST_F(cli, help_lists_every_subcommand_and_exits_0) {
    const run_output top = run({"--help"});
    EXPECT_EQ(top.exit_code, 0);
    for (const char* name : {"fill", "validate", "sample", "generate", "read", "--version"})
        EXPECT_NE(top.out.find(name), std::string::npos) << name;
    for (const char* name : {"fill", "validate", "sample", "generate", "read"}) {
        const run_output sub = run({name, "--help"});
        EXPECT_EQ(sub.exit_code, 0) << name;
        EXPECT_NE(sub.out.find(name), std::string::npos) << name;
    }
}

TEST_F(cli, fill_writes_the_filler_bytes_to_stdout_or_a_file) {
    const std::string expected = document_of(good_);
    const run_output from_file = run({"fill", "good.json"});
    EXPECT_EQ(from_file.exit_code, 0);
    EXPECT_EQ(from_file.out, expected);

    run_options piped;
    piped.stdin_text = good_;
    EXPECT_EQ(run({"fill", "-"}, piped).out, expected);

    // fill does not validate: an incomplete record is filled all the same.
    EXPECT_EQ(run({"fill", "incomplete.json"}).out, document_of(read_file(dir_ / "incomplete.json")));

    const run_output to_file = run({"fill", "good.json", "-o", "out/doc.xml"});
    EXPECT_EQ(to_file.exit_code, 0);
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(folder_contents(dir_ / "out"), (std::map<std::string, std::string>{{"doc.xml", expected}}));
}

TEST_F(cli, a_full_stdout_is_an_error_not_a_success) {
    run_options full;
    full.stdout_path = "/dev/full";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"fill", "good.json"}, {"validate", "--json", "good.json"}, {"read", "doc.xml"}}) {
        const run_output result = run(args, full);
        EXPECT_EQ(result.exit_code, 3) << args[0];
        EXPECT_EQ(result.err, "<stdout>: cannot write: No space left on device\n");
    }
}

TEST_F(cli, sample_writes_the_sample_document_into_dir_and_replaces_it) {
    const std::string expected = xml_parse_and_fill(instrument_template, sample_record());
    const std::map<std::string, std::string> wanted{{"instrument_transmission_full_Brucker_Vertex_70v.xml", expected}};
    write_file(dir_ / "out" / "instrument_transmission_full_Brucker_Vertex_70v.xml", "older");
    for (int round = 0; round < 2; ++round) {
        const run_output result = run({"sample", "--dir", "out"});
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(folder_contents(dir_ / "out"), wanted);
    }
    EXPECT_EQ(run({"sample"}).exit_code, 0);
    EXPECT_EQ(read_file(dir_ / "instrument_transmission_full_Brucker_Vertex_70v.xml"), expected);
}

// A batch goes on past every bad record, writes each good one under its
// instrument UID and ends with the most serious exit code it met.
TEST_F(cli, generate_batch_with_good_and_bad_records) {
    const std::string first = record_line("Vertex 80v");
    const std::string second = record_line("SHINE", R"(, "pub_name_1": "Brissaud", "pub_year_1": 2004)");
    write_file(dir_ / "batch.jsonl", first + "\n" + record_line("") + "{\"name\": \n" + second +
                                         R"({"x": "y"})" + "\n" + record_line("no newline at end"));
    const run_output result = run({"generate", "batch.jsonl", "good.json", "missing.json", "--out-dir", "out"});
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.out, "4 written, 4 failed\n");
    EXPECT_EQ(result.err,
              "batch.jsonl:3: Instrument name is mandatory! Please, fill this field. Focus on name\n"
              "batch.jsonl:4: malformed JSON at column 10: syntax error while parsing value - unexpected end "
              "of input; expected '[', '{', or a literal\n"
              "batch.jsonl:6: unknown key \"x\"\n"
              "missing.json: cannot read: No such file or directory\n");
    const std::string last = record_line("no newline at end");
    EXPECT_EQ(folder_contents(dir_ / "out"), (std::map<std::string, std::string>{
                                                  {file_name_of(first), document_of(first)},
                                                  {file_name_of(second), document_of(second)},
                                                  {file_name_of(last), document_of(last)},
                                                  {file_name_of(good_), document_of(good_)},
                                              }));
}

TEST_F(cli, generate_exit_code_is_the_most_serious_failure) {
    struct batch_case {
        const char* title;
        std::vector<std::string> lines;
        int exit_code;
        const char* summary;
    };
    const std::vector<batch_case> cases{
        {"all good", {record_line("a"), record_line("b")}, 0, "2 written, 0 failed\n"},
        {"validation failure", {record_line("a"), record_line("")}, 1, "1 written, 1 failed\n"},
        {"bad input beats validation", {"[]\n", record_line("")}, 2, "0 written, 2 failed\n"},
        {"same UID twice", {record_line("a"), record_line("a"), "{\n"}, 3, "1 written, 2 failed\n"},
        {"blank lines only", {"\n", " \t\r\n"}, 0, "0 written, 0 failed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        fs::remove_all(dir_ / "out");
        fs::create_directory(dir_ / "out");
        run_options options;
        for (const auto& line : c.lines) options.stdin_text += line;
        const run_output result = run({"generate", "-", "--out-dir", "out"}, options);
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        EXPECT_EQ(result.out, c.summary);
    }
}

// Every example comes back through read: the record read fills into the
// same document again, with nothing said on standard error.
TEST_F(cli, read_round_trips_every_example_and_the_sample_document) {
    std::vector<std::string> documents{golden_};
    std::vector<std::string> records;
    for (const char* name : {"worked_example.json", "sample_record.json", "minimal.json", "incomplete.json"})
        records.push_back(read_file(examples / name));
    std::istringstream batch(read_file(examples / "batch.jsonl"));
    for (std::string line; std::getline(batch, line);)
        if (!is_blank_json(line)) records.push_back(line);
    for (const std::string& record : records) documents.push_back(document_of(record));
    ASSERT_EQ(run({"sample", "--dir", "out"}).exit_code, 0);
    documents.push_back(read_file(dir_ / "out" / "instrument_transmission_full_Brucker_Vertex_70v.xml"));
    for (std::size_t i = 0; i < documents.size(); ++i) {
        SCOPED_TRACE(i);
        run_options document;
        document.stdin_text = documents[i];
        const run_output read = run({"read", "-"}, document);
        EXPECT_EQ(read.exit_code, 0);
        EXPECT_EQ(read.err, "");
        run_options record;
        record.stdin_text = read.out;
        EXPECT_EQ(run({"fill", "-"}, record).out, documents[i]);
    }
}

TEST_F(cli, read_writes_the_record_to_a_file_replacing_it_only_with_force) {
    const std::string record = record_to_json(read_instrument_document(golden_).record);
    EXPECT_EQ(run({"read", "doc.xml", "-o", "out/record.json"}).exit_code, 0);
    EXPECT_EQ(folder_contents(dir_ / "out"), (std::map<std::string, std::string>{{"record.json", record}}));
    write_file(dir_ / "out" / "record.json", "precious");
    const run_output kept = run({"read", "edited.xml", "-o", "out/record.json"});
    EXPECT_EQ(kept.exit_code, 3);
    EXPECT_EQ(kept.err, "edited.xml: /import/instrument/colour: element not in an instrument document; not kept\n"
                        "out/record.json: already exists; use --force to replace it\n");
    EXPECT_EQ(read_file(dir_ / "out" / "record.json"), "precious");
    EXPECT_EQ(run({"read", "edited.xml", "-o", "out/record.json", "--force"}).exit_code, 1);
    EXPECT_EQ(read_file(dir_ / "out" / "record.json"), record);
}

TEST_F(cli, existing_file_is_kept_without_force_and_replaced_with_it) {
    const std::string target = file_name_of(good_);
    struct writer_case {
        std::vector<std::string> args;
        std::string shown;  // how the message names the file
    };
    const writer_case writers[] = {
        {{"generate", "good.json", "--out-dir", "out"}, "out/" + target},
        {{"fill", "good.json", "-o", "out/" + target}, "out/" + target},
    };
    for (const auto& w : writers) {
        SCOPED_TRACE(w.args[0]);
        write_file(dir_ / "out" / target, "precious");
        const run_output kept = run(w.args);
        EXPECT_EQ(kept.exit_code, 3);
        EXPECT_NE(kept.err.find(w.shown + ": already exists; use --force to replace it\n"), std::string::npos)
            << kept.err;
        EXPECT_EQ(folder_contents(dir_ / "out"), (std::map<std::string, std::string>{{target, "precious"}}));

        std::vector<std::string> forced = w.args;
        forced.push_back("--force");
        EXPECT_EQ(run(forced).exit_code, 0);
        EXPECT_EQ(folder_contents(dir_ / "out"), (std::map<std::string, std::string>{{target, document_of(good_)}}));
    }
}

// Every writing command, with --force where it has one: the folder keeps
// exactly what it held, and no temporary file is left behind.
std::vector<std::vector<std::string>> writing_commands(const std::string& target) {
    return {{"generate", "good.json", "--out-dir", "out", "--force"},
            {"fill", "good.json", "-o", "out/" + target, "--force"},
            {"sample", "--dir", "out"},
            {"read", "doc.xml", "-o", "out/" + target, "--force"}};
}

TEST_F(cli, write_that_fails_midway_leaves_the_old_file_intact) {
    const std::string target = file_name_of(good_);
    const std::string sample = "instrument_transmission_full_Brucker_Vertex_70v.xml";
    write_file(dir_ / "out" / target, "old document");
    write_file(dir_ / "out" / sample, "old sample");
    const auto before = folder_contents(dir_ / "out");
    run_options small_disk;
    small_disk.file_size_limit = 1000;  // shorter than any document: the write fails part-way
    for (const auto& args : writing_commands(target)) {
        SCOPED_TRACE(args[0]);
        const run_output result = run(args, small_disk);
        EXPECT_EQ(result.exit_code, 3);
        EXPECT_NE(result.err.find("cannot write: File too large"), std::string::npos) << result.err;
        EXPECT_EQ(folder_contents(dir_ / "out"), before);
    }
}

TEST_F(cli, read_only_folder_is_left_unchanged) {
    // Root ignores folder permissions, so as root the tool runs as an
    // unprivileged user for which the folder really is read-only.
    run_options options;
    if (::geteuid() == 0) options.user = 65534;
    const std::string target = file_name_of(good_);
    write_file(dir_ / "out" / "other.xml", "kept");
    fs::permissions(dir_ / "out", fs::perms(0555));
    const auto before = folder_contents(dir_ / "out");
    for (const auto& args : writing_commands(target)) {
        SCOPED_TRACE(args[0]);
        const run_output result = run(args, options);
        EXPECT_EQ(result.exit_code, 3);
        EXPECT_NE(result.err.find(": cannot create a file in the folder: Permission denied\n"), std::string::npos)
            << result.err;
        EXPECT_EQ(folder_contents(dir_ / "out"), before);
    }
}

TEST_F(cli, progress_only_on_a_terminal_and_past_300_records) {
    struct progress_case {
        std::size_t records;
        bool terminal;
        bool shows_progress;
    };
    const progress_case cases[] = {{300, true, false}, {301, true, true}, {301, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + (c.terminal ? " on a terminal" : " into a file"));
        run_options options;
        options.stderr_terminal = c.terminal;
        // Records that fail validation count as done and keep the test fast.
        for (std::size_t i = 0; i < c.records; ++i) options.stdin_text += record_line("");
        const run_output result = run({"generate", "-", "--out-dir", "out"}, options);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.out, "0 written, " + std::to_string(c.records) + " failed\n");
        EXPECT_EQ(result.err.find("records done") != std::string::npos, c.shows_progress);
    }
}

}  // namespace
}  // namespace tavimor::cli::testing
