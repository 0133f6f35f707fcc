// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "instrument_core/record_json.h"
#include "cli/csv_records.h"
#include "cli_runner.h"
#include "instrument_core/filler.h"
#include "instrument_core/reader.h"
#include "instrument_core/shown_text.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"
#include "instrument_core/validation.h"
#include "instrument_core/xlsx_template.h"

namespace tavimor::cli::testing {
namespace {

namespace fs = std::filesystem;

// The inputs are read from the source tree named at compile time; SetUp copies what the tool
// needs, so no test changes the originals.
const fs::path examples = fs::path(TAVIMOR_SOURCE_DIR) / "examples";

// Members of a JSON object without braces and without a name, so that a caller adds both. With a
// name added, the record passes validation; with an empty or blank name, only the name is at
// fault.
constexpr const char* mandatory_values =
    R"("lab_current_acronym": "GEOLAB", "instrument_type": "FTIR spectrometer", "technique": "transmission", )"
    R"("technique_name": "MIR transmission")";

// One JSON Lines record with the mandatory values and the given name.
std::string record_line(const std::string& name, const std::string& extra = "") {
    // Both arguments are pasted in unescaped, so a name is JSON text: the C++ string "\\t" reaches
    // the parser as an escaped tab. The extra text has to start with its own comma, as in ,
    // "pub_year_1": 2004. The final line end lets calls be joined into a JSON Lines input.
    return "{" + std::string(mandatory_values) + ", \"name\": \"" + name + "\"" + extra + "}\n";
}

// The document the tool is expected to write for a record, made by the library inside the test
// process.
std::string document_of(const std::string& json) {
    // A trailing line end, as record_line adds, is accepted here, so the same string serves as a
    // line of a batch and as a single record.
    const record_parse_result parsed = parse_record_json(json);
    // An EXPECT and not an ASSERT, because gtest's fatal assertions return without a value and
    // cannot be used in a function that returns a string.
    EXPECT_TRUE(parsed) << parsed.error;
    return xml_parse_and_fill(instrument_template, parsed.record);
}

// The expected file name, the library's UID plus ".xml": record_line("a") gives
// INSTRU_A_TRANSMISSION_GEOLAB.xml. Nothing is shortened or replaced at this step, so the tests of
// overlong names and of control characters spell out their file names instead.
std::string file_name_of(const std::string& json) {
    const InstrumentRecord r = parse_record_json(json).record;
    return instrument_uid(r.name, r.technique, r.lab_current_acronym) + ".xml";
}

// Each test works in a fresh folder (the process's working folder) holding
// a few inputs; out/ is where documents go.
class cli : public ::testing::Test {
protected:
    // Prepares inputs that each go wrong in one way, next to good ones. Tests name them by
    // relative path, and those names appear word for word in the expected messages.
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so the path has to be a modifiable
        // string and is taken as dir_ only after the call.
        std::string pattern = (fs::temp_directory_path() / "tavimor-cli-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // mkdtemp creates the folder with mode 0700, which would keep every other user out.
        fs::permissions(dir_, fs::perms(0755));  // reachable by the unprivileged user below
        fs::copy_file(examples / "worked_example.json", dir_ / "good.json");
        fs::copy_file(examples / "incomplete.json", dir_ / "incomplete.json");
        // The second key is misspelt on purpose: it must be rejected by name, not ignored.
        write_file(dir_ / "unknown.json", R"({"name": "x", "nmae": "x"})");
        write_file(dir_ / "wrongtype.json", R"({"pub_year_1": 2000.5})");
        write_file(dir_ / "malformed.json", "{\n  \"name\": \"x\"\n  \"technique\": \"t\"\n}\n");
        write_file(dir_ / "a_file", "not a folder");
        // The number starts after 16 characters (two blanks, the 12 of the quoted key, a colon and
        // a blank), so its 400th digit stands in column 416, the column the expected message
        // gives.
        write_file(dir_ / "long_year.json", "{\n  \"pub_year_1\": " + std::string(400, '9') + "}");
        // In the raw string the escapes are left for the JSON parser: the name becomes a blank, a
        // tab and an ideographic space, present but made of blanks alone.
        write_file(dir_ / "blank_name.json", "{" + std::string(mandatory_values) + R"(, "name": " \t\u3000"})");
        write_file(dir_ / "blank_lab.json", R"({"name": "n", "instrument_type": "t", "technique": "t", )"
                                            R"("technique_name": "t", "lab_current_acronym": "  "})");
        // Here the C++ compiler resolves the escape, so the file holds the control character
        // itself and the message has to turn it back into visible text.
        write_file(dir_ / "bidi.json", "{\"\u202Ex\": \"y\"}");
        golden_ = read_file(examples / "worked_example.xml");
        write_file(dir_ / "doc.xml", golden_);
        // The worked example with one element that instrument documents do not have, put before
        // the first type element. The rest is unchanged, so reading it must still give the whole
        // worked record.
        write_file(dir_ / "edited.xml", golden_.substr(0, golden_.find("<type>")) + "<colour>red</colour>" +
                                            golden_.substr(golden_.find("<type>")));
        write_file(dir_ / "foreign.xml", "<html/>\n");
        // The cut falls inside an XML comment, which is what the expected parser message names.
        write_file(dir_ / "cut.xml", golden_.substr(0, 600));
        // The length is given because the text holds NUL bytes, at which a plain C string would
        // end. The 12 bytes are the UTF-16 little-endian byte order mark, four characters and half
        // of a surrogate pair, so the content is broken as well as in the wrong encoding, and only
        // the encoding may be reported.
        write_file(dir_ / "utf16.xml", std::string("\xFF\xFE<\0i\0/\0>\0\xFF\xDB", 12));
        fs::create_directory(dir_ / "out");
        good_ = read_file(dir_ / "good.json");
    }
    // Permissions come first: a test may leave out/ without its write bit, and then an ordinary
    // user could not delete what is in it. The error_code forms do not throw for file-system
    // errors, so a folder that a test has removed does no harm.
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(dir_ / "out", fs::perms::owner_all, ignored);
        fs::remove_all(dir_, ignored);
    }

    // Sets the folder over whatever the options held, so relative names in the arguments are
    // always looked up in this test's folder.
    run_output run(const std::vector<std::string>& args, run_options options = {}) {
        options.folder = dir_;
        return run_tool(args, options);
    }

    // Runs the tool as a user for whom permissions hold: as root, an
    // unprivileged user, reaching the tool through a copy in the test's
    // folder, whatever folders above it that user may not enter.
    run_output run_unprivileged(const std::vector<std::string>& args, run_options options = {}) {
        // Root passes permission checks whatever the mode bits say, so a test of a refused write
        // would prove nothing under it. Any other user is already bound by them and runs the tool
        // in the usual way.
        if (::geteuid() == 0) {
            options.user = 65534;
            options.program = "./tavimor-cli";
            // Copied on the first call only, since tests call this in loops. The copy lies beside
            // out/, not in it, so comparisons of out/ do not see it.
            if (!fs::exists(dir_ / "tavimor-cli")) fs::copy_file(TAVIMOR_CLI, dir_ / "tavimor-cli");
        }
        return run(args, options);
    }

    // Starts the tool reading live.jsonl, a pipe the test holds open, feeds it
    // `records` and returns once out/ holds `files` files (hidden ones too),
    // the tool still waiting for more.
    running_tool start_on_pipe(const std::vector<std::string>& args, const std::string& records, std::size_t files) {
        // A test may start several runs in turn, and mkfifo fails on a name that exists, so the
        // pipe is made once and used again.
        if (!fs::exists(dir_ / "live.jsonl")) {
            EXPECT_EQ(::mkfifo((dir_ / "live.jsonl").c_str(), 0600), 0);
        }
        run_options live;
        // start_tool is called directly, not through run, so the folder has to be set here.
        live.folder = dir_;
        const running_tool tool = start_tool(args, live);
        // One deadline covers both waits below: together they take at most about 20 seconds, even
        // if the tool hangs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (pipe_ < 0 && std::chrono::steady_clock::now() < deadline) {
            // Without O_NONBLOCK the open would block until a reader comes, past any deadline;
            // with it, it fails at once and is tried again. O_CLOEXEC keeps this end out of
            // programs executed later: a copy held there would keep the pipe open after the test
            // closes its own, and the tool would never see the end of its input.
            pipe_ = ::open((dir_ / "live.jsonl").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (pipe_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));  // ENXIO until it reads
        }
        EXPECT_GE(pipe_, 0) << "the tool never opened its input";
        // The descriptor does not block, so a text larger than the pipe has room for would be
        // written in part. The comparison with the full size makes that fail here instead of
        // showing up later as missing records.
        EXPECT_EQ(::write(pipe_, records.data(), records.size()), static_cast<ssize_t>(records.size()));
        // Counts files and does not look at what is in them. Where out/ already holds that many,
        // as before a run with --force, this returns at once and the test needs a wait of its own.
        while (fs::exists(dir_ / "out") && folder_contents(dir_ / "out").size() < files &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return tool;
    }

    // Waits for a tool started by start_on_pipe, closing the pipe first.
    run_output end_on_pipe(const running_tool& tool) {
        ::close(pipe_);
        // The next start_on_pipe opens the pipe only while this is negative; a stale number would
        // make it write to a closed descriptor.
        pipe_ = -1;
        return wait_tool(tool);
    }

    // The working folder of the tool, not of the test process, which is why the test's own file
    // accesses spell out dir_ while the arguments do not.
    fs::path dir_;
    // The text of good.json, kept to feed it through standard input and to compute its expected
    // document and file name.
    std::string good_;
    std::string golden_;  // examples/worked_example.xml
    int pipe_ = -1;       // the test's end of live.jsonl
};

// One run of the tool and all that is expected of it. The texts are borrowed pointers, so a string
// whose c_str() goes into a case has to outlive the table.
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
        {"version", {"--version"}, "", 0, "tavimor-cli 0.83\n", "", false},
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
         "tavimor-cli: missing.json: cannot read: No such file or directory\n", false},
        {"folder as input", {"validate", "out"}, "", 3, "", "tavimor-cli: out: cannot read: Is a directory\n", false},
        {"unknown key", {"validate", "unknown.json"}, "", 2, "", "tavimor-cli: unknown.json: unknown key \"nmae\"\n", false},
        {"wrong type", {"fill", "wrongtype.json"}, "", 2, "",
         "tavimor-cli: wrongtype.json: value of \"pub_year_1\" must be a string or a whole number, not a number with a "
         "fraction\n",
         false},
        {"malformed", {"validate", "malformed.json"}, "", 2, "",
         "tavimor-cli: malformed.json: malformed JSON at line 3, column 13: syntax error while parsing object - unexpected "
         "string literal; expected '}'\n",
         false},
        {"invalid UTF-8 on stdin", {"fill", "-"}, "{\"name\": \"\xC3(\"}", 2, "",
         "tavimor-cli: <stdin>: malformed JSON at line 1, column 12: ", true},
        {"generate into missing folder", {"generate", "good.json", "--out-dir", "nowhere"}, "", 3, "",
         "tavimor-cli: nowhere: cannot open folder: No such file or directory\n", false},
        {"generate below a file", {"generate", "good.json", "--out-dir", "a_file/out"}, "", 3, "",
         "tavimor-cli: a_file/out: cannot open folder: Not a directory\n", false},
        {"fill into missing folder", {"fill", "good.json", "-o", "nowhere/x.xml"}, "", 3, "",
         "tavimor-cli: nowhere: cannot open folder: No such file or directory\n", false},
        {"sample into missing folder", {"sample", "--dir", "nowhere"}, "", 3, "",
         "tavimor-cli: nowhere: cannot open folder: No such file or directory\n", false},
        {"no subcommand", {}, "", 2, "", "tavimor-cli: A subcommand is required (see tavimor-cli --help)\n",
         false},
        {"unknown option", {"validate", "good.json", "--jsn"}, "", 2, "", "tavimor-cli: ", true},
        {"missing record argument", {"fill"}, "", 2, "", "tavimor-cli: ", true},
        {"generate without inputs", {"generate"}, "", 2, "", "tavimor-cli: ", true},
        {"read a document", {"read", "doc.xml"}, "", 0, golden_record.c_str(), "", false},
        {"read standard input", {"read", "-"}, golden_.c_str(), 0, golden_record.c_str(), "", false},
        {"read what a record cannot carry", {"read", "edited.xml"}, "", 1, golden_record.c_str(),
         "tavimor-cli: edited.xml: /import/instrument/colour: element not in an instrument document; not kept\n", false},
        {"read a foreign document", {"read", "foreign.xml"}, "", 2, "",
         "tavimor-cli: foreign.xml: line 1, column 6: not an instrument document: the root element is <html> in no namespace, "
         "not <import> in the namespace \"http://korvel.example.org/schema/import\"\n",
         false},
        {"read a cut document", {"read", "cut.xml"}, "", 2, "",
         "tavimor-cli: cut.xml: line 8, column 16: Comment not terminated\n", false},
        {"read UTF-16, nothing but the error said", {"read", "utf16.xml"}, "", 2, "",
         "tavimor-cli: utf16.xml: in the encoding UTF-16; only UTF-8 documents are read\n", false},
        {"read a missing file", {"read", "missing.xml"}, "", 3, "",
         "tavimor-cli: missing.xml: cannot read: No such file or directory\n", false},
        {"read without a document", {"read"}, "", 2, "", "tavimor-cli: ", true},
        {"fill into a folder", {"fill", "good.json", "-o", "out"}, "", 3, "", "tavimor-cli: out: is a folder\n", false},
        {"fill into a folder, forced", {"fill", "good.json", "-o", "out/", "--force"}, "", 3, "",
         "tavimor-cli: out/: is a folder\n", false},
        {"force and skip together", {"generate", "good.json", "--force", "--skip-existing"}, "", 2, "",
         "tavimor-cli: --force excludes --skip-existing (see tavimor-cli --help)\n", false},
        {"unknown subcommand named", {"bogus", "good.json"}, "", 2, "",
         "tavimor-cli: unknown subcommand \"bogus\" (see tavimor-cli --help)\n", false},
        {"malformed record as json", {"validate", "--json", "malformed.json"}, "", 2,
         "{\"ok\": 0, \"message\": \"malformed.json: malformed JSON at line 3, column 13: syntax error while "
         "parsing object - unexpected string literal; expected '}'\", \"key\": \"\"}\n",
         "tavimor-cli: malformed.json: malformed JSON at line 3, column 13: syntax error while parsing object - unexpected "
         "string literal; expected '}'\n",
         false},
        {"missing record as json", {"validate", "--json", "missing.json"}, "", 3,
         "{\"ok\": 0, \"message\": \"missing.json: cannot read: No such file or directory\", \"key\": \"\"}\n",
         "tavimor-cli: missing.json: cannot read: No such file or directory\n", false},
        {"year too long for a number, in plain words", {"validate", "long_year.json"}, "", 2, "",
         "tavimor-cli: long_year.json: malformed JSON at line 2, column 416: number too large; give a year this long as a "
         "string\n",
         false},
        {"blank name is not given", {"validate", "blank_name.json"}, "", 1,
         "Instrument name is mandatory! Please, fill this field. Focus on name\n", "", false},
        {"blank acronym is not given", {"validate", "--json", "blank_lab.json"}, "", 1,
         "{\"ok\": 0, \"message\": \"Current laboratory acronym is mandatory! Please, fill this field.\", "
         "\"key\": \"lab_current_acronym\"}\n",
         "", false},
        {"bidirectional control escaped", {"validate", "bidi.json"}, "", 2, "",
         "tavimor-cli: bidi.json: unknown key \"\\u202ex\"\n", false},
        {"bidirectional control escaped in JSON", {"validate", "--json", "bidi.json"}, "", 2,
         "{\"ok\": 0, \"message\": \"bidi.json: unknown key \\\"\\u202ex\\\"\", \"key\": \"\"}\n",
         "tavimor-cli: bidi.json: unknown key \"\\u202ex\"\n", false},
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
            EXPECT_EQ(without_rule_warnings(result.err), c.err);
        }
        EXPECT_EQ(folder_contents(dir_), before);
    }
}

// An option no command has is named, before or after the subcommand, and
// a value given to an option is never taken for one.
TEST_F(cli, unknown_options_are_named_wherever_they_stand) {
    const char* named_v = "tavimor-cli: unknown option \"-V\" (see tavimor-cli --help)\n";
    const std::vector<command_case> cases{
        {"short, alone", {"-V"}, "", 2, "", named_v, false},
        {"long, alone", {"--verbose"}, "", 2, "",
         "tavimor-cli: unknown option \"--verbose\" (see tavimor-cli --help)\n", false},
        {"before the subcommand", {"-V", "validate", "good.json"}, "", 2, "", named_v, false},
        {"after the subcommand", {"validate", "-V", "good.json"}, "", 2, "", named_v, false},
        {"after the inputs", {"generate", "good.json", "--out-dir", "out", "-V"}, "", 2, "", named_v, false},
        {"with a value attached", {"read", "doc.xml", "--colour=red"}, "", 2, "",
         "tavimor-cli: unknown option \"--colour\" (see tavimor-cli --help)\n", false},
        {"a required input still missing", {"fill", "-x"}, "", 2, "",
         "tavimor-cli: unknown option \"-x\" (see tavimor-cli --help)\n", false},
        {"a value that looks like an option", {"generate", "--out-dir", "-V", "good.json"}, "", 3, "",
         "tavimor-cli: -V: cannot open folder: No such file or directory\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const run_output result = run(c.args);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
}

// Searches for names and does not compare the text, so help may be reworded freely as long as each
// subcommand is mentioned both in the general help and in its own.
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

// The same record has to give the same bytes by each route: from a file, from standard input, and
// into a file named with -o.
TEST_F(cli, fill_writes_the_filler_bytes_to_stdout_or_a_file) {
    const std::string expected = document_of(good_);
    const run_output from_file = run({"fill", "good.json"});
    EXPECT_EQ(from_file.exit_code, 0);
    EXPECT_EQ(from_file.out, expected);

    run_options piped;
    piped.stdin_text = good_;
    EXPECT_EQ(run({"fill", "-"}, piped).out, expected);

    // fill does not validate: an incomplete record, or one whose name is
    // blanks alone, is filled all the same.
    EXPECT_EQ(run({"fill", "incomplete.json"}).out, document_of(read_file(dir_ / "incomplete.json")));
    // The same record fails validate, so this pins down that the two commands differ.
    EXPECT_EQ(run({"fill", "blank_name.json"}).out, document_of(read_file(dir_ / "blank_name.json")));

    // With -o nothing is printed; the document goes to the file alone. Comparing all of out/ also
    // shows that no temporary file stays beside it.
    const run_output to_file = run({"fill", "good.json", "-o", "out/doc.xml"});
    EXPECT_EQ(to_file.exit_code, 0);
    EXPECT_EQ(to_file.out, "");
    EXPECT_EQ(folder_contents(dir_ / "out"), (std::map<std::string, std::string>{{"doc.xml", expected}}));
}

TEST_F(cli, a_full_stdout_is_an_error_not_a_success) {
    run_options full;
    full.stdout_path = "/dev/full";
    for (const std::vector<std::string>& args : {std::vector<std::string>{"fill", "good.json"},
                                                 {"validate", "--json", "good.json"},
                                                 {"generate", "good.json", "--out-dir", "out"},
                                                 {"read", "doc.xml"}}) {
        const run_output result = run(args, full);
        EXPECT_EQ(result.exit_code, 3) << args[0];
        EXPECT_EQ(result.err, "tavimor-cli: <stdout>: cannot write: No space left on device\n");
    }
}

// Unlike fill and read with -o, sample replaces an existing file without being told to with
// --force.
TEST_F(cli, sample_writes_the_sample_document_into_dir_and_replaces_it) {
    const std::string expected = xml_parse_and_fill(instrument_template, sample_record());
    // The file name is a fixed text, not one derived from the record's UID as generate does it.
    const std::map<std::string, std::string> wanted{{"instrument_transmission_full_Brucker_Vertex_70v.xml", expected}};
    write_file(dir_ / "out" / "instrument_transmission_full_Brucker_Vertex_70v.xml", "older");
    // The first round replaces a file of other content, the second the tool's own output; both
    // have to end the same.
    for (int round = 0; round < 2; ++round) {
        const run_output result = run({"sample", "--dir", "out"});
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(folder_contents(dir_ / "out"), wanted);
    }
    // Without --dir the document goes to the working folder.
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
              "tavimor-cli: missing.json: cannot read: No such file or directory\n");
    const std::string last = record_line("no newline at end");
    EXPECT_EQ(folder_contents(dir_ / "out"), (std::map<std::string, std::string>{
                                                  {file_name_of(first), document_of(first)},
                                                  {file_name_of(second), document_of(second)},
                                                  {file_name_of(last), document_of(last)},
                                                  {file_name_of(good_), document_of(good_)},
                                              }));
}

// Each case mixes kinds of failure in an order where neither the first nor the last outcome alone
// would always give the right code.
TEST_F(cli, generate_exit_code_is_the_most_serious_failure) {
    struct batch_case {
        const char* title;
        std::vector<std::string> lines;
        int exit_code;
        const char* summary;
    };
    // In "same UID twice" the first record is written, the second conflicts with it (3) and the
    // third is malformed (2), so the run exits with 3 although its last failure was milder. The
    // blank name is written with a doubled backslash to reach the JSON text as an escaped tab.
    const std::vector<batch_case> cases{
        {"all good", {record_line("a"), record_line("b")}, 0, "2 written, 0 failed\n"},
        {"validation failure", {record_line("a"), record_line("")}, 1, "1 written, 1 failed\n"},
        {"bad input beats validation", {"[]\n", record_line("")}, 2, "0 written, 2 failed\n"},
        {"same UID twice", {record_line("a"), record_line("a"), "{\n"}, 3, "1 written, 2 failed\n"},
        {"blank lines only", {"\n", " \t\r\n"}, 0, "0 written, 0 failed\n"},
        {"name of blanks alone", {record_line(" \\t "), record_line("a")}, 1, "1 written, 1 failed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Several cases write a record named "a". In a folder used again, the file of the case
        // before would exist already and turn a success into a failure.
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
    // Starts with the worked document itself, which did not pass through document_of, so the
    // comparison does not rest only on output of the same filler.
    std::vector<std::string> documents{golden_};
    std::vector<std::string> records;
    for (const char* name : {"worked_example.json", "sample_record.json", "minimal.json", "incomplete.json"})
        records.push_back(read_file(examples / name));
    std::istringstream batch(read_file(examples / "batch.jsonl"));
    // Skips blank lines by the library's own test, since an empty line holds no record to parse.
    for (std::string line; std::getline(batch, line);)
        if (!is_blank_json(line)) records.push_back(line);
    for (const std::string& record : records) documents.push_back(document_of(record));
    // Fatal if it fails, because the next step reads the file this run writes.
    ASSERT_EQ(run({"sample", "--dir", "out"}).exit_code, 0);
    documents.push_back(read_file(dir_ / "out" / "instrument_transmission_full_Brucker_Vertex_70v.xml"));
    for (std::size_t i = 0; i < documents.size(); ++i) {
        // Index 0 is the worked document, 1 to 4 are the four named examples, then come the
        // batch's records, and the sample document is last.
        SCOPED_TRACE(i);
        run_options document;
        document.stdin_text = documents[i];
        const run_output read = run({"read", "-"}, document);
        EXPECT_EQ(read.exit_code, 0);
        EXPECT_EQ(read.err, "");
        run_options record;
        record.stdin_text = read.out;
        // Compares documents, not records: a record may come back written differently as JSON, but
        // filling it has to give the same bytes again.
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
    EXPECT_EQ(kept.err, "tavimor-cli: edited.xml: /import/instrument/colour: element not in an instrument document; "
                        "not kept\ntavimor-cli: out/record.json: already exists; use --force to replace it\n");
    EXPECT_EQ(read_file(dir_ / "out" / "record.json"), "precious");
    EXPECT_EQ(run({"read", "edited.xml", "-o", "out/record.json", "--force"}).exit_code, 1);
    EXPECT_EQ(read_file(dir_ / "out" / "record.json"), record);
}

// A document of many unknown elements gives a hundred lines of them and one
// saying how many more, in the place of the rest; the other findings follow
// in order, and the exit code and the record are those of any finding.
TEST_F(cli, read_lists_a_hundred_findings_of_a_kind_and_counts_the_rest) {
    std::string elements;
    for (int i = 0; i < 2500; ++i) elements += "<colour/>";
    const std::size_t at = golden_.find("<type>");
    write_file(dir_ / "many.xml", golden_.substr(0, at) + elements + "<!-- mine -->" + golden_.substr(at));
    const run_output read = run({"read", "many.xml"});
    EXPECT_EQ(read.exit_code, 1);
    EXPECT_EQ(read.out, record_to_json(read_instrument_document(golden_).record));
    std::string expected;
    for (int i = 1; i <= 100; ++i)
        expected += "tavimor-cli: many.xml: /import/instrument/colour" + (i > 1 ? "[" + std::to_string(i) + "]" : std::string()) +
                    ": element not in an instrument document; not kept\n";
    expected +=
        "tavimor-cli: many.xml: \u2026 and 2,400 more findings of this kind\n"
        "tavimor-cli: many.xml: /import/instrument: comment \" mine \" that the template does not have; not kept\n";
    EXPECT_EQ(read.err, expected);
}

// Checks both commands that can write a document under the record's UID, once without --force and
// once with it, over the same file.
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
        // Searched for and not compared whole, because generate puts the name of the input before
        // the path.
        EXPECT_NE(kept.err.find(w.shown + ": already exists; use --force to replace it\n"), std::string::npos)
            << kept.err;
        EXPECT_EQ(folder_contents(dir_ / "out"), (std::map<std::string, std::string>{{target, "precious"}}));

        // The same arguments again with only --force added, so nothing but the option can explain
        // the different result.
        std::vector<std::string> forced = w.args;
        forced.push_back("--force");
        EXPECT_EQ(run(forced).exit_code, 0);
        EXPECT_EQ(folder_contents(dir_ / "out"), (std::map<std::string, std::string>{{target, document_of(good_)}}));
    }
}

// Every writing command, with --force where it has one: the folder keeps
// exactly what it held, and no temporary file is left behind.
std::vector<std::vector<std::string>> writing_commands(const std::string& target) {
    // generate finds its file name itself; the target is handed to fill and read so that they meet
    // the same file. read writes a record there, not a document: these tests are about how files
    // are replaced, and the name's suffix does not matter to them.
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

#ifdef TAVIMOR_FAILING_WRITES
// The failing-writes library preloaded into the runs of the tool and armed
// with `faults` for files in `folder`, while it lives.
class failing_writes {
public:
    failing_writes(const char* faults, const fs::path& folder) {
        ::setenv("LD_PRELOAD", TAVIMOR_FAILING_WRITES, 1);
        // A sanitizer's run-time wants to come first; here it comes second.
        if (asan_before_) ::setenv("ASAN_OPTIONS", (asan_kept_ + ":verify_asan_link_order=0").c_str(), 1);
        else ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
        ::setenv("TAVIMOR_FAIL_WRITES", faults, 1);
        ::setenv("TAVIMOR_FAIL_WRITES_UNDER", folder.c_str(), 1);
    }
    ~failing_writes() {
        ::unsetenv("LD_PRELOAD");
        ::unsetenv("TAVIMOR_FAIL_WRITES");
        ::unsetenv("TAVIMOR_FAIL_WRITES_UNDER");
        if (asan_before_) ::setenv("ASAN_OPTIONS", asan_kept_.c_str(), 1);
        else ::unsetenv("ASAN_OPTIONS");
    }
    failing_writes(const failing_writes&) = delete;
    failing_writes& operator=(const failing_writes&) = delete;

private:
    const bool asan_before_ = std::getenv("ASAN_OPTIONS") != nullptr;
    const std::string asan_kept_ = asan_before_ ? std::getenv("ASAN_OPTIONS") : "";
};
#endif

// Where files can be made unnamed but the system will not give them a name
// (no /proc, and no right to link an open file: every link here fails with
// EPERM), each is written under a hidden name and renamed instead: a batch
// writes every record, --force replaces, and no hidden file is left.
TEST_F(cli, files_are_written_where_unnamed_ones_cannot_be_named) {
#ifndef TAVIMOR_FAILING_WRITES
    GTEST_SKIP() << "built without the failing-writes library";
#else
    const std::string first = record_line("Vertex 70v");
    const std::string second = record_line("Alpha II");
    write_file(dir_ / "recs.jsonl", first + second);
    const failing_writes armed("link:EPERM", fs::canonical(dir_ / "out"));
    for (bool force : {false, true}) {
        SCOPED_TRACE(force ? "--force over an older file" : "into an empty folder");
        if (force) write_file(dir_ / "out" / file_name_of(first), "there before the run");
        std::vector<std::string> args{"generate", "recs.jsonl", "--out-dir", "out"};
        if (force) args.push_back("--force");
        const run_output result = run(args);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.out, "2 written, 0 failed\n");
        EXPECT_EQ(folder_contents(dir_ / "out"),
                  (std::map<std::string, std::string>{{file_name_of(first), document_of(first)},
                                                      {file_name_of(second), document_of(second)}}));
        if (!force) fs::remove(dir_ / "out" / file_name_of(first));
    }
#endif
}

// A folder that cannot be synced after its new file took the name: the
// file is written and in place, and the message says so rather than that
// it was kept; a batch says it of all its files.
TEST_F(cli, folder_not_synced_says_the_file_is_in_place) {
#ifndef TAVIMOR_FAILING_WRITES
    GTEST_SKIP() << "built without the failing-writes library";
#else
    const std::string target = file_name_of(good_);
    const failing_writes armed("foldersync:EIO", fs::canonical(dir_ / "out"));
    const std::string reason = std::strerror(EIO);
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"fill", "good.json", "-o", "out/" + target, "--force"},
         "tavimor-cli: out/" + target + ": written and in place, but its folder could not be synced (" + reason +
             "), so it may not survive a power cut\n"},
        {{"generate", "good.json", "--out-dir", "out", "--force"},
         "tavimor-cli: out: cannot sync folder: " + reason +
             "; the files written are in place, but may not survive a power cut\n"},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.args[0]);
        write_file(dir_ / "out" / target, "old document");
        const run_output result = run(one.args);
        EXPECT_EQ(result.exit_code, 3);
        EXPECT_EQ(result.err, one.message);
        EXPECT_EQ(folder_contents(dir_ / "out"), (std::map<std::string, std::string>{{target, document_of(good_)}}));
    }
#endif
}

// Replacing a file by way of a temporary one needs the right to create files in the folder, so
// every command must fail at that step and say so.
TEST_F(cli, read_only_folder_is_left_unchanged) {
    const std::string target = file_name_of(good_);
    write_file(dir_ / "out" / "other.xml", "kept");
    // Reading and entering stay allowed, so the test can still list the folder; creating, renaming
    // and deleting in it do not.
    fs::permissions(dir_ / "out", fs::perms(0555));
    const auto before = folder_contents(dir_ / "out");
    for (const auto& args : writing_commands(target)) {
        SCOPED_TRACE(args[0]);
        // Run as an unprivileged user, since root would write into the folder despite its mode.
        const run_output result = run_unprivileged(args);
        EXPECT_EQ(result.exit_code, 3);
        EXPECT_NE(result.err.find(": cannot create a file in the folder: Permission denied\n"), std::string::npos)
            << result.err;
        EXPECT_EQ(folder_contents(dir_ / "out"), before);
    }
}

// The progress line is the one text with terminal control sequences: it
// is shown only on a terminal that takes them, past 300 records.
TEST_F(cli, progress_only_on_a_terminal_and_past_300_records) {
    struct progress_case {
        std::size_t records;
        bool terminal;
        const char* term;  // nullptr: TERM unset
        bool shows_progress;
    };
    const progress_case cases[] = {
        {300, true, "xterm", false}, {301, true, "xterm", true},  {301, false, "xterm", false},
        {301, true, "dumb", false},  {301, true, nullptr, false}, {301, true, "", false},
    };
    const char* const term = std::getenv("TERM");
    const std::string kept_term = term ? term : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + (c.terminal ? " on a terminal" : " into a file") + ", TERM " +
                     (c.term ? c.term : "unset"));
        if (c.term)
            ::setenv("TERM", c.term, 1);
        else
            ::unsetenv("TERM");
        run_options options;
        options.stderr_terminal = c.terminal;
        // Records that fail validation count as done and keep the test fast.
        for (std::size_t i = 0; i < c.records; ++i) options.stdin_text += record_line("");
        const run_output result = run({"generate", "-", "--out-dir", "out"}, options);
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_EQ(result.out, "0 written, " + std::to_string(c.records) + " failed\n");
        EXPECT_EQ(result.err.find("records done") != std::string::npos, c.shows_progress);
        EXPECT_EQ(result.err.find('\033') != std::string::npos, c.shows_progress);
    }
    if (term)
        ::setenv("TERM", kept_term.c_str(), 1);
    else
        ::unsetenv("TERM");
}

// Names that make the same file name: the first record is written, every
// later one fails naming it, and --force replaces only a file that was there
// before the run.
TEST_F(cli, generate_writes_each_file_name_once_per_run) {
    const std::vector<std::string> names = {"Vertex 70v",  "VERTEX 70V",   "vertex-70v", "Vértex 70v",
                                            "Vertex/ 70v", " Vertex 70v ", "Vertex 70v"};
    std::string lines;
    for (const std::string& name : names) lines += record_line(name);
    write_file(dir_ / "recs.jsonl", lines);
    write_file(dir_ / "same.json", record_line("VERTEX-70V"));
    const std::string first = record_line(names[0]);
    const std::string target = file_name_of(first);
    const std::string uid = target.substr(0, target.size() - 4);
    std::string duplicates;
    for (std::size_t line = 2; line <= names.size(); ++line)
        duplicates += "recs.jsonl:" + std::to_string(line) + ": same instrument UID as line 1 (" + uid + "); not written\n";
    duplicates += "tavimor-cli: same.json: same instrument UID as recs.jsonl:1 (" + uid + "); not written\n";

    for (bool force : {false, true}) {
        SCOPED_TRACE(force ? "--force over an older file" : "into an empty folder");
        fs::remove_all(dir_ / "out");
        fs::create_directory(dir_ / "out");
        if (force) write_file(dir_ / "out" / target, "there before the run");
        std::vector<std::string> args{"generate", "recs.jsonl", "same.json", "--out-dir", "out"};
        if (force) args.push_back("--force");
        const run_output result = run(args);
        EXPECT_EQ(result.exit_code, 3);
        EXPECT_EQ(result.out, "1 written, 7 failed\n");
        EXPECT_EQ(result.err, duplicates);
        EXPECT_EQ(folder_contents(dir_ / "out"), (std::map<std::string, std::string>{{target, document_of(first)}}));
    }
}

// Names that differ in bytes but that a case- or normalisation-insensitive
// file system takes for one file: the later record is never written, in an
// empty folder, with --force or with --skip-existing alike; names that only
// look alike are both written.
TEST_F(cli, names_a_file_system_may_take_for_one_are_written_once) {
    struct pair_case {
        const char* title;
        const char* first;   // names, as JSON text
        const char* second;
        bool same_file;
    };
    const pair_case cases[] = {
        {"Kelvin sign and K", R"(\u212a1)", "K1", true},
        {"precomposed and combining macron", R"(\u0100)", R"(A\u0304)", true},
        {"Ohm sign and omega", R"(\u2126)", R"(\u03a9)", true},
        {"capital sharp s and SS", R"(STRA\u1e9eE)", "Strasse", true},
        {"A and A with macron", "A", R"(\u0100)", false},
        {"Latin and Cyrillic A", "A", R"(\u0410)", false},
    };
    for (const auto& c : cases) {
        for (const char* option : {"", "--force", "--skip-existing"}) {
            SCOPED_TRACE(std::string(c.title) + " " + option);
            fs::remove_all(dir_ / "out");
            fs::create_directory(dir_ / "out");
            const std::string first = record_line(c.first);
            const std::string second = record_line(c.second);
            write_file(dir_ / "pair.jsonl", first + second);
            std::vector<std::string> args{"generate", "pair.jsonl", "--out-dir", "out"};
            if (*option) args.push_back(option);
            const run_output result = run(args);
            std::map<std::string, std::string> files{{file_name_of(first), document_of(first)}};
            if (!c.same_file) files[file_name_of(second)] = document_of(second);
            EXPECT_EQ(folder_contents(dir_ / "out"), files);
            const std::string uid = file_name_of(first).substr(0, file_name_of(first).size() - 4);
            const std::string skipped = *option == '-' && option[2] == 's' ? "0 skipped, " : "";
            if (c.same_file) {
                EXPECT_EQ(result.exit_code, 3);
                EXPECT_EQ(result.out, "1 written, " + skipped + "1 failed\n");
                EXPECT_EQ(without_rule_warnings(result.err),
                          "pair.jsonl:2: same instrument UID as line 1 (" + uid + "); not written\n");
            } else {
                EXPECT_EQ(result.exit_code, 0) << result.err;
                EXPECT_EQ(result.out, "2 written, " + skipped + "0 failed\n");
            }
        }
    }
}

// A UID longer than the folder's name limit names its file as the form
// does: cut by whole characters, ".xml" kept, said on standard error; two
// records whose cut names meet are one file.
TEST_F(cli, long_uid_is_shortened_to_the_name_limit) {
    const std::string long_name(300, 'x');
    std::string alphas;
    for (int i = 0; i < 150; ++i) alphas += "\\u03b1";
    const std::string cut_greek = [] {
        std::string text = "INSTRU_";
        for (int i = 0; i < 124; ++i) text += "\u0391";  // 7 + 248 bytes, then ".xml" would pass 255
        return text.substr(0, 7 + 2 * 122) + ".xml";
    }();
    const std::string first = record_line(long_name);
    const std::string second = record_line(long_name + "y");
    const std::string third = record_line(alphas);
    write_file(dir_ / "long.jsonl", first + second + third);
    const run_output result = run({"generate", "long.jsonl", "--out-dir", "out"});
    const std::string cut = "INSTRU_" + std::string(255 - 7 - 4, 'X') + ".xml";
    EXPECT_EQ(result.exit_code, 3);
    EXPECT_EQ(result.out, "2 written, 1 failed\n");
    EXPECT_EQ(without_rule_warnings(result.err),
              "long.jsonl:1: instrument UID longer than the folder's name limit; file name shortened to " + cut + "\n" +
                  "long.jsonl:2: same instrument UID as line 1 (" + shown_text(cut.substr(0, cut.size() - 4)) +
                  "); not written\n" +
                  "long.jsonl:3: instrument UID longer than the folder's name limit; file name shortened to " +
                  cut_greek + "\n");
    EXPECT_EQ(folder_contents(dir_ / "out"),
              (std::map<std::string, std::string>{{cut, document_of(first)}, {cut_greek, document_of(third)}}));
}

// The same input given twice holds the same records: each is named as read
// twice, not as another record with the same UID.
TEST_F(cli, same_input_given_twice_is_said_so) {
    write_file(dir_ / "tw.jsonl", record_line("one") + record_line("two"));
    for (const char* again : {"tw.jsonl", "./tw.jsonl"}) {
        SCOPED_TRACE(again);
        fs::remove_all(dir_ / "out");
        fs::create_directory(dir_ / "out");
        const run_output result = run({"generate", "tw.jsonl", again, "--out-dir", "out"});
        EXPECT_EQ(result.exit_code, 3);
        EXPECT_EQ(result.out, "2 written, 2 failed\n");
        const std::string shown = again;
        // The prefix shows the input as given the second time, the parentheses as given the first
        // time.
        EXPECT_EQ(result.err, shown + ":1: the same input given twice (tw.jsonl:1); not written\n" + shown +
                                  ":2: the same input given twice (tw.jsonl:2); not written\n");
    }
}

// A long batch mixing records written, records whose UID an earlier one
// took, malformed lines, invalid records and one record far larger than the
// rest: every message comes in input order, after the outcomes of the
// records before it, whichever step found it; the summary counts them all.
TEST_F(cli, long_batch_reports_every_record_in_input_order) {
    // Line numbers are built into the names, so every written record has a UID of its own and a
    // message can be checked against the line it comes from.
    const auto name = [](std::size_t line) { return "Vertex " + std::to_string(line) + "v"; };
    const auto uid = [&](std::size_t line) {
        const std::string file = file_name_of(record_line(name(line)));
        return file.substr(0, file.size() - 4);
    };
    // Kept without a line end, because the expected message comes from parsing exactly this text;
    // the line end is added only where it goes into the file.
    const std::string malformed = "{\"name\": ";
    // The lines repeat this cycle: the line and the message after
    // "many.jsonl:<line>: " (empty: written).
    struct line_kind {
        // The callables take the line number since a duplicate has to name the line before it,
        // both in its record and in its message.
        std::function<std::string(std::size_t)> text;
        std::function<std::string(std::size_t)> message;
    };
    const line_kind cycle[] = {
        {[&](std::size_t line) { return record_line(name(line)); }, [](std::size_t) { return std::string(); }},
        {[&](std::size_t line) { return record_line(name(line - 1)); },
         [&](std::size_t line) {
             return "same instrument UID as line " + std::to_string(line - 1) + " (" + uid(line - 1) +
                    "); not written";
         }},
        {[&](std::size_t) { return malformed + "\n"; },
         [&](std::size_t) { return parse_record_json(malformed, true).error; }},
        {[&](std::size_t) { return record_line(""); },
         [](std::size_t) { return std::string("Instrument name is mandatory! Please, fill this field. Focus on name"); }},
        {[](std::size_t) { return std::string("{\"x\": \"y\"}\n"); },
         [](std::size_t) { return std::string("unknown key \"x\""); }},
    };
    constexpr std::size_t lines = 400;
    constexpr std::size_t large_line = 151;  // written, its comment of 3 MiB
    std::string input;
    std::string messages;
    std::map<std::string, std::string> files;
    // The input, the messages and the files are built in one pass, in input order, so the expected
    // text is itself the statement of the order required.
    for (std::size_t line = 1; line <= lines; ++line) {
        const line_kind& kind = cycle[(line - 1) % std::size(cycle)];
        const std::string text = line == large_line
                                     ? record_line(name(line), R"(, "comments": ")" + std::string(3 << 20, 'c') + "\"")
                                     : kind.text(line);
        input += text;
        if (const std::string message = kind.message(line); !message.empty())
            messages += "many.jsonl:" + std::to_string(line) + ": " + message + "\n";
        else
            files[file_name_of(text)] = document_of(text);
    }
    write_file(dir_ / "many.jsonl", input);
    const run_output result = run({"generate", "many.jsonl", "--out-dir", "out"});
    EXPECT_EQ(result.exit_code, 3);
    // 400 lines in cycles of five give 80 files and 320 failures.
    EXPECT_EQ(result.out, std::to_string(files.size()) + " written, " + std::to_string(lines - files.size()) +
                              " failed\n");
    EXPECT_EQ(result.err, messages);
    EXPECT_EQ(folder_contents(dir_ / "out"), files);
}

// A file-size limit fails the record that passes it, not the run, even
// where the limit would kill (SIGXFSZ); a run killed while it waits for input
// is resumed with --skip-existing, which keeps what the killed run wrote and
// writes the rest.
TEST_F(cli, file_size_limit_fails_one_record_and_killed_batch_resumes_with_skip_existing) {
    // The third record alone carries a 30000-character comment, which puts its document above the
    // limit of 20000 set below while the others stay under it.
    const std::vector<std::string> records = {record_line("a"), record_line("b"),
                                              record_line("c", R"(, "comments": ")" + std::string(30000, 'y') + "\""),
                                              record_line("d")};
    std::string all;
    for (const std::string& record : records) all += record;
    write_file(dir_ / "all.jsonl", all);
    std::map<std::string, std::string> expected;
    for (const std::string& record : records) expected[file_name_of(record)] = document_of(record);
    // The state of the folder after the first n records, to compare with what a killed run leaves.
    const auto written_first = [&](std::size_t n) {
        std::map<std::string, std::string> files;
        for (std::size_t i = 0; i < n; ++i) files[file_name_of(records[i])] = document_of(records[i]);
        return files;
    };

    // c's document is larger than the limit.
    run_options small_disk;
    small_disk.file_size_limit = 20000;
    // By default the kernel ends a process that writes past its limit. Records after the third are
    // written only if the tool survives that signal and sees the failed write as an ordinary
    // error.
    small_disk.killed_past_file_size = true;
    const run_output limited = run({"generate", "all.jsonl", "--out-dir", "out"}, small_disk);
    EXPECT_EQ(limited.exit_code, 3);
    EXPECT_EQ(limited.out, "3 written, 1 failed\n");
    // The message gives the input line as well as the path, so the record can be found from
    // either.
    EXPECT_EQ(limited.err, "all.jsonl:3: out/" + file_name_of(records[2]) + ": cannot write: File too large\n");
    std::map<std::string, std::string> without_c = expected;
    without_c.erase(file_name_of(records[2]));
    EXPECT_EQ(folder_contents(dir_ / "out"), without_c);

    // Run again without an option: a, b and d exist and fail, and only c, now without a limit, is
    // written.
    const run_output kept = run({"generate", "all.jsonl", "--out-dir", "out"});
    EXPECT_EQ(kept.exit_code, 3);
    EXPECT_EQ(kept.out, "1 written, 3 failed\n");
    // All four files are there by now, so nothing is written, and skipping is a success with exit
    // code 0.
    const run_output resumed = run({"generate", "all.jsonl", "--out-dir", "out", "--skip-existing"});
    EXPECT_EQ(resumed.exit_code, 0) << resumed.err;
    EXPECT_EQ(resumed.out, "0 written, 4 skipped, 0 failed\n");
    EXPECT_EQ(resumed.err, "");
    EXPECT_EQ(folder_contents(dir_ / "out"), expected);

    // Killed by SIGKILL once it wrote a and b and waits for more on a pipe
    // that the test holds open.
    fs::remove_all(dir_ / "out");
    fs::create_directory(dir_ / "out");
    // Returns once two files are in out/, while the pipe is still open, so the tool is waiting for
    // a third record when it is killed and has not ended by itself.
    const running_tool tool = start_on_pipe({"generate", "live.jsonl", "--out-dir", "out"}, records[0] + records[1], 2);
    ::kill(tool.pid, SIGKILL);
    // wait_tool reports death by a signal as the negative signal number; a run that ends itself
    // after a signal gives a positive code instead.
    EXPECT_EQ(wait_tool(tool).exit_code, -SIGKILL);
    EXPECT_EQ(folder_contents(dir_ / "out"), written_first(2));
    const run_output after_kill = run({"generate", "all.jsonl", "--out-dir", "out", "--skip-existing"});
    EXPECT_EQ(after_kill.exit_code, 0) << after_kill.err;
    // Of the four records a and b are found and skipped, c and d are written. That is only right
    // because a file under its final name is a complete one.
    EXPECT_EQ(after_kill.out, "2 written, 2 skipped, 0 failed\n");
    EXPECT_EQ(folder_contents(dir_ / "out"), expected);
}

// Messages that cannot be shown (standard output and error into a pipe whose
// reader is gone) never stop the files from being written; the exit code
// still says that something went wrong.
TEST_F(cli, closed_pipe_for_messages_never_stops_the_files) {
    write_file(dir_ / "mixed.jsonl", record_line("") + record_line("a") + "{\n" + record_line("b"));
    run_options closed;
    closed.outputs_to_closed_pipe = true;
    // The summary's reader is gone too: the status of a broken pipe.
    const run_output result = run({"generate", "mixed.jsonl", "--out-dir", "out"}, closed);
    EXPECT_EQ(result.exit_code, 141);
    EXPECT_EQ(folder_contents(dir_ / "out"),
              (std::map<std::string, std::string>{{file_name_of(record_line("a")), document_of(record_line("a"))},
                                                  {file_name_of(record_line("b")), document_of(record_line("b"))}}));
    // Nothing but a message lost still fails the run.
    EXPECT_EQ(run({"validate", "bidi.json"}, closed).exit_code, 2);
    EXPECT_EQ(run({"validate", "incomplete.json"}, closed).exit_code, 141);
}

// A reader of standard output that goes after one byte (`| head -c1`) ends
// the command quietly with the status of a broken pipe, SIGPIPE ignored by
// whoever started it or not; what goes into files is written whole.
TEST_F(cli, closed_standard_output_ends_quietly_as_a_broken_pipe) {
    write_file(dir_ / "big.json", "{" + std::string(mandatory_values) + R"(, "name": "big", "comments": ")" +
                                      std::string(10 << 20, 'x') + "\"}");
    std::vector<std::string> read_many{"read", "--format", "csv"};
    for (int i = 0; i < 400; ++i) read_many.push_back("doc.xml");
    struct pipe_case {
        const char* title;
        std::vector<std::string> args;
    };
    const std::vector<pipe_case> cases{
        {"fill of a 10 MB value", {"fill", "big.json"}},
        {"read of 400 documents as CSV", read_many},
        {"generate's summary, after its files", {"generate", "big.json", "good.json", "--out-dir", "out"}},
    };
    for (const bool parent_ignores : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.title) + (parent_ignores ? ", SIGPIPE ignored" : ""));
            fs::remove_all(dir_ / "out");
            fs::create_directory(dir_ / "out");
            int output[2];
            ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
            run_options options;
            options.folder = dir_;
            options.stdout_fd = output[1];
            struct sigaction before {};
            struct sigaction wanted {};
            wanted.sa_handler = parent_ignores ? SIG_IGN : SIG_DFL;
            ::sigaction(SIGPIPE, &wanted, &before);
            const running_tool tool = start_tool(c.args, options);
            ::sigaction(SIGPIPE, &before, nullptr);
            ::close(output[1]);
            char first = 0;
            // generate prints nothing before its summary: the reader is gone at once.
            if (c.args[0] != "generate") {
                EXPECT_EQ(::read(output[0], &first, 1), 1);
            }
            ::close(output[0]);
            const run_output result = wait_tool(tool);
            EXPECT_EQ(result.exit_code, 141);
            EXPECT_EQ(result.err, "");
        }
        EXPECT_EQ(folder_contents(dir_ / "out"),
                  (std::map<std::string, std::string>{{file_name_of(read_file(dir_ / "big.json")),
                                                       document_of(read_file(dir_ / "big.json"))},
                                                      {file_name_of(good_), document_of(good_)}}));
    }
}

// SIGINT, SIGTERM and SIGHUP end a run after the file it writes: the summary
// says so, the exit code is 128 + the signal's, and no temporary file stays,
// with --force over older files too.
TEST_F(cli, signals_end_the_run_after_the_current_file) {
    const std::string records = record_line("a") + record_line("b");
    // The pipe is kept between rounds, but out/ is made anew so that each signal meets older
    // files.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        fs::remove_all(dir_ / "out");
        fs::create_directory(dir_ / "out");
        // With these two files in place the count that start_on_pipe waits for is reached at once,
        // so it says nothing about how far the run has come.
        write_file(dir_ / "out" / file_name_of(record_line("a")), "older");
        write_file(dir_ / "out" / file_name_of(record_line("b")), "older");
        const running_tool tool =
            start_on_pipe({"generate", "live.jsonl", "--out-dir", "out", "--force"}, records, 2);
        // Both files replaced: the run waits for more input.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // b is the second record, so once its content has changed, both files are done. Sending
        // the signal sooner could end the run before b, and the summary would then not say 2
        // written.
        while (read_file(dir_ / "out" / file_name_of(record_line("b"))) == "older" &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::kill(tool.pid, signal);
        // The signal goes out before the pipe is closed: a run that saw the end of its input first
        // could finish normally.
        const run_output result = end_on_pipe(tool);
        // SIGINT gives 130, SIGTERM 143 and SIGHUP 129. These are ordinary exits, which shows that
        // the tool handled the signal and had the chance to clean up.
        EXPECT_EQ(result.exit_code, 128 + signal);
        EXPECT_EQ(result.out, std::string("2 written, 0 failed; interrupted by ") +
                                  (signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP") +
                                  ", later records not read\n");
        EXPECT_EQ(folder_contents(dir_ / "out"),
                  (std::map<std::string, std::string>{{file_name_of(record_line("a")), document_of(record_line("a"))},
                                                      {file_name_of(record_line("b")), document_of(record_line("b"))}}));
    }
}

// Whether a signal sent to a process waits to be taken (the kernel's
// shared pending set, as /proc shows it).
bool signal_pending(pid_t pid, int signal) {
    std::istringstream status(read_file("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("ShdPnd:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// A message that waits on a full pipe when SIGTERM comes still arrives
// whole once the reader drains the pipe, on either stream: the write the
// signal interrupts is made again, and the run ends as interrupted.
TEST_F(cli, message_waiting_on_a_full_pipe_arrives_whole_after_sigterm) {
    struct stream_case {
        const char* title;
        int fd;  // the stream that waits
        std::vector<std::string> args;
        std::string waiting;  // what it must carry whole
        int exit_code;
    };
    const stream_case cases[] = {
        {"a failure on standard error", 2, {"generate", "unknown.json", "--out-dir", "out"},
         run({"generate", "unknown.json", "--out-dir", "out"}).err, 143},
        {"the summary on standard output", 1, {"generate", "good.json", "--out-dir", "out", "--force"},
         "1 written, 0 failed\n", 143},
    };
    for (const stream_case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_FALSE(c.waiting.empty());
        int pipe_fds[2];
        ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
        // Filled to the last byte, so that the tool's first write waits.
        ::fcntl(pipe_fds[1], F_SETPIPE_SZ, 4096);
        ::fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK);
        std::string filled;
        for (const std::size_t block : {std::size_t{4096}, std::size_t{1}}) {
            const std::string bytes(block, 'f');
            while (::write(pipe_fds[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(block)) filled += bytes;
        }
        ASSERT_FALSE(filled.empty());
        ::fcntl(pipe_fds[1], F_SETFL, 0);
        run_options options;
        options.folder = dir_;
        (c.fd == 1 ? options.stdout_fd : options.stderr_fd) = pipe_fds[1];
        const running_tool tool = start_tool(c.args, options);
        ::close(pipe_fds[1]);
        // The kernel shows the call a process waits in: write(fd, ...).
        const std::string waits_in = std::to_string(SYS_write) + " 0x" + std::to_string(c.fd) + " ";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (read_file("/proc/" + std::to_string(tool.pid) + "/syscall").rfind(waits_in, 0) != 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(read_file("/proc/" + std::to_string(tool.pid) + "/syscall").rfind(waits_in, 0), 0u);
        ::kill(tool.pid, SIGTERM);
        // Drained only once the signal was taken, i.e. the write it
        // interrupted has returned: a reader that is faster would let that
        // write finish instead.
        while (signal_pending(tool.pid, SIGTERM) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_FALSE(signal_pending(tool.pid, SIGTERM));
        std::string drained;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) != 0;)
            if (n > 0) drained.append(buffer, static_cast<std::size_t>(n));
            else if (errno != EINTR) break;
        ::close(pipe_fds[0]);
        const run_output result = wait_tool(tool);
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        ASSERT_EQ(drained.compare(0, filled.size(), filled), 0);
        EXPECT_EQ(drained.substr(filled.size()), c.waiting);
    }
}

// A run removes the hidden files that runs no longer alive left in the folder
// it writes to, and keeps those of a live run and any other file.
TEST_F(cli, stale_temporary_files_of_dead_runs_are_removed) {
    // A process id that certainly belonged to a process and is now free: the child ends at once
    // and is waited for, since a child not yet waited for still holds its id. _exit skips the exit
    // handlers and buffered output that the child shares with the test program.
    const pid_t dead = ::fork();
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    ::waitpid(dead, nullptr, 0);
    // The process id in the name is what lets a later run decide whether the file's owner is still
    // alive.
    const std::string stale = ".tavimor-" + std::to_string(dead) + "-0.tmp";
    // Carries the id of the test process, which lives throughout, so the file has to be taken as
    // one in use.
    const std::string live = ".tavimor-" + std::to_string(::getpid()) + "-3.tmp";
    const std::string target = file_name_of(good_);
    for (const auto& args : writing_commands(target)) {
        SCOPED_TRACE(args[0]);
        fs::remove_all(dir_ / "out");
        fs::create_directory(dir_ / "out");
        // The third name fits the pattern except that it has no number where the process id
        // belongs; the fourth is no such file at all. Neither may be deleted on a guess.
        for (const std::string& name : {stale, live, std::string(".tavimor-x-1.tmp"), std::string("notes.tmp")})
            write_file(dir_ / "out" / name, "left");
        EXPECT_EQ(run(args).exit_code, 0);
        const auto files = folder_contents(dir_ / "out");
        EXPECT_EQ(files.count(stale), 0u);
        for (const std::string& kept : {live, std::string(".tavimor-x-1.tmp"), std::string("notes.tmp")})
            EXPECT_EQ(files.count(kept), 1u) << kept;
    }
}

// Memory that runs out while a document is made fails that record only:
// nothing is written for it and the batch goes on.
TEST_F(cli, out_of_memory_fails_the_record_and_the_batch_goes_on) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "AddressSanitizer and ThreadSanitizer reserve more memory than any limit allows";
#endif
    // 10 MB of "]]>" make a 50 MB document, far past the limit; reading and
    // checking the record fit in it.
    std::string closing;
    for (int i = 0; i < 3500000; ++i) closing += "]]>";
    const std::string big = record_line("big", R"(, "comments": ")" + closing + "\"");
    write_file(dir_ / "mix.jsonl", record_line("one") + big + record_line("three"));
    write_file(dir_ / "big.json", big);
    run_options limited;
    limited.memory_limit = 40'000'000;

    const run_output batch = run({"generate", "mix.jsonl", "--out-dir", "out"}, limited);
    EXPECT_EQ(batch.exit_code, 4);
    EXPECT_EQ(batch.out, "2 written, 1 failed\n");
    EXPECT_EQ(batch.err, "mix.jsonl:2: out of memory; not written\n");
    EXPECT_EQ(folder_contents(dir_ / "out"),
              (std::map<std::string, std::string>{{file_name_of(record_line("one")), document_of(record_line("one"))},
                                                  {file_name_of(record_line("three")), document_of(record_line("three"))}}));

    const run_output fill = run({"fill", "big.json"}, limited);
    EXPECT_EQ(fill.exit_code, 4);
    EXPECT_EQ(fill.out, "");
    EXPECT_EQ(fill.err, "tavimor-cli: big.json: out of memory; not written\n");
}

// A record past 64 MiB fails alone, at once, without being held; the batch
// goes on with the next line.
TEST_F(cli, record_larger_than_64_mib_fails_and_the_batch_goes_on) {
    const std::string after = record_line("after");
    {
        // 65 MiB of NUL bytes (a sparse file), then a line end and a good record.
        std::ofstream lines(dir_ / "long.jsonl", std::ios::binary);
        lines.seekp(65 << 20);
        lines << "\n" << after;
    }
    fs::resize_file(dir_ / "a_file", 65 << 20);
    const run_output batch = run({"generate", "long.jsonl", "a_file", "--out-dir", "out"});
    EXPECT_EQ(batch.exit_code, 2);
    EXPECT_EQ(batch.out, "1 written, 2 failed\n");
    EXPECT_EQ(batch.err, "long.jsonl:1: record larger than 64 MiB\ntavimor-cli: a_file: record larger than 64 MiB\n");
    EXPECT_EQ(folder_contents(dir_ / "out"), (std::map<std::string, std::string>{{file_name_of(after), document_of(after)}}));

    // A record of exactly 64 MiB is taken whatever its line end; one byte
    // more is not.
    struct size_case {
        const char* title;
        std::size_t size;
        const char* line_end;
        bool taken;
    };
    const size_case sizes[] = {{"64 MiB, LF", 64 << 20, "\n", true},
                               {"64 MiB, CRLF", 64 << 20, "\r\n", true},
                               {"64 MiB and a byte, CRLF", (64 << 20) + 1, "\r\n", false}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.title);
        fs::remove_all(dir_ / "out");
        fs::create_directory(dir_ / "out");
        std::string record = record_line("exact");
        record.pop_back();  // the line end
        record.pop_back();  // the closing brace, after JSON blanks that fill the record to its size
        record += std::string(c.size - record.size() - 1, ' ') + "}";
        write_file(dir_ / "exact.jsonl", record + c.line_end + after);
        const run_output result = run({"generate", "exact.jsonl", "--out-dir", "out"});
        EXPECT_EQ(result.exit_code, c.taken ? 0 : 2);
        EXPECT_EQ(result.out, c.taken ? "2 written, 0 failed\n" : "1 written, 1 failed\n");
        EXPECT_EQ(fs::exists(dir_ / "out" / file_name_of(record_line("exact"))), c.taken);
    }

    // read has a limit of its own, for documents, named as such.
    const run_output read = run({"read", "a_file"});
    EXPECT_EQ(read.exit_code, 2);
    EXPECT_EQ(read.out, "");
    EXPECT_EQ(read.err, "tavimor-cli: a_file: document larger than 64 MiB\n");
}

// One size bound for what the tool writes and reads again: a document of
// exactly max_file_size bytes is written and reads back; one byte more and
// neither fill nor generate writes it. read writes no record (nor CSV row)
// past the bound that fill or generate would refuse: a quote in a value is
// one byte in the document and two in JSON and CSV.
TEST_F(cli, nothing_past_the_size_bound_is_written_and_what_is_reads_back) {
    const std::string read_back = ", the most tavimor-cli and the form read back";
    InstrumentRecord record = read_instrument_document(golden_).record;  // reads back as it is
    record.comments = "x";
    record.comments.assign(max_file_size + 1 - xml_parse_and_fill(instrument_template, record).size(), 'x');
    write_file(dir_ / "at.json", record_to_json(record));
    EXPECT_EQ(run({"fill", "at.json", "-o", "out/at.xml"}).exit_code, 0);
    EXPECT_EQ(fs::file_size(dir_ / "out" / "at.xml"), max_file_size);
    const run_output at = run({"read", "out/at.xml"});
    EXPECT_EQ(at.exit_code, 0);
    EXPECT_EQ(at.err, "");
    EXPECT_TRUE(at.out == record_to_json(record));  // not printed: 64 MiB

    record.comments += 'x';
    const std::string past = record_to_json(record);
    record.comments.clear();
    write_file(dir_ / "past.json", past);
    std::string past_line = past;  // its values hold no line end: without its own, it is one line
    past_line.erase(std::remove(past_line.begin(), past_line.end(), '\n'), past_line.end());
    write_file(dir_ / "past.jsonl", past_line + "\n" + record_line("small"));
    const std::string too_large =
        "document larger than 64 MiB (" + std::to_string(max_file_size + 1) + " bytes)" + read_back + "; not written";
    const run_output fill = run({"fill", "past.json", "-o", "out/past.xml"});
    EXPECT_EQ(fill.exit_code, 2);
    EXPECT_EQ(fill.err, "tavimor-cli: past.json: " + too_large + "\n");
    const run_output batch = run({"generate", "past.jsonl", "--out-dir", "out"});
    EXPECT_EQ(batch.exit_code, 2);
    EXPECT_EQ(batch.out, "1 written, 1 failed\n");
    EXPECT_EQ(batch.err, "past.jsonl:1: " + too_large + "\n");
    EXPECT_TRUE(fs::exists(dir_ / "out" / file_name_of(record_line("small"))));
    EXPECT_FALSE(fs::exists(dir_ / "out" / "past.xml"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "out"), fs::directory_iterator()), 2);  // at.xml and small's

    record.comments.assign(std::size_t{34} << 20, '"');
    write_file(dir_ / "quotes.xml", xml_parse_and_fill(instrument_template, record));
    const run_output json = run({"read", "quotes.xml"});
    EXPECT_EQ(json.exit_code, 2);
    EXPECT_EQ(json.out, "");
    EXPECT_EQ(json.err.substr(0, json.err.find('(')), "tavimor-cli: quotes.xml: record larger than 64 MiB ");
    EXPECT_EQ(json.err.substr(json.err.find(')') + 1), read_back + "; not written\n");
    const run_output table = run({"read", "--format", "csv", "quotes.xml", "doc.xml"});
    EXPECT_EQ(table.exit_code, 2);
    EXPECT_EQ(table.out, csv_header(',') + csv_row_of(read_instrument_document(golden_).record, ','));
    EXPECT_EQ(table.err.substr(0, table.err.find('(')), "tavimor-cli: quotes.xml: row larger than 64 MiB ");
    EXPECT_EQ(table.err.substr(table.err.find(')') + 1), read_back + "; left out\n");
}

// Names with characters XML cannot hold: the file name comes from the same
// cleaned record as the document. Line ends, tabs, other controls and
// bidirectional controls become "_" in the file's name only; the document
// keeps them, and what reaches the terminal is escaped.
TEST_F(cli, file_names_and_messages_come_from_the_cleaned_record) {
    struct name_case {
        const char* json_name;  // as written in JSON
        const char* uid;        // as the document holds it (nullptr: not checked)
        const char* file_name;
    };
    const name_case cases[] = {
        {R"(Vertex\u001b[31m 70v\u0007)", "INSTRU_VERTEX[31M_70V_TRANSMISSION_GEOLAB",
         "INSTRU_VERTEX[31M_70V_TRANSMISSION_GEOLAB.xml"},
        {R"(a\u0000b)", "INSTRU_AB_TRANSMISSION_GEOLAB", "INSTRU_AB_TRANSMISSION_GEOLAB.xml"},
        {R"(tab\tin\u0085side)", "INSTRU_TAB\tIN\u0085SIDE_TRANSMISSION_GEOLAB",
         "INSTRU_TAB_IN_SIDE_TRANSMISSION_GEOLAB.xml"},
        {R"(line\nfeed\rreturn)", nullptr,  // a carriage return is written as a reference
         "INSTRU_LINE_FEED_RETURN_TRANSMISSION_GEOLAB.xml"},
        {R"(gpj\u202e.exe)", "INSTRU_GPJ\u202E.EXE_TRANSMISSION_GEOLAB", "INSTRU_GPJ_.EXE_TRANSMISSION_GEOLAB.xml"},
        {R"(\u202a\u202b\u202c\u202d\u2066\u2067\u2068\u2069x)",
         "INSTRU_\u202A\u202B\u202C\u202D\u2066\u2067\u2068\u2069X_TRANSMISSION_GEOLAB",
         "INSTRU_________X_TRANSMISSION_GEOLAB.xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json_name);
        fs::remove_all(dir_ / "out");
        fs::create_directory(dir_ / "out");
        const std::string record = record_line(c.json_name);
        write_file(dir_ / "r.jsonl", record);
        const run_output first = run({"generate", "r.jsonl", "--out-dir", "out"});
        EXPECT_EQ(first.exit_code, 0);
        EXPECT_EQ(without_rule_warnings(first.err), "");
        const std::string document = read_file(dir_ / "out" / c.file_name);
        if (c.uid) {
            EXPECT_NE(document.find("<uid>" + std::string(c.uid) + "<!--"), std::string::npos);
        }
        EXPECT_EQ(document, xml_parse_and_fill(instrument_template, parse_record_json(record).record));

        const run_output again = run({"generate", "r.jsonl", "--out-dir", "out"});
        EXPECT_EQ(without_rule_warnings(again.err), std::string("r.jsonl:1: out/") + c.file_name + ": already exists; use --force to replace it\n");
    }
    // Values of dropped characters only count as not given.
    write_file(dir_ / "empty_name.json", "{" + std::string(mandatory_values) + R"(, "name": "\u0001\ufffe"})");
    const run_output invalid = run({"validate", "empty_name.json"});
    EXPECT_EQ(invalid.exit_code, 1);
    EXPECT_EQ(invalid.out, "Instrument name is mandatory! Please, fill this field. Focus on name\n");
}

// The small ones: each exits with its code and says why.
TEST_F(cli, standard_streams_suffixes_and_drop_folders) {
    // The suffix has to count in capitals too: read as a single record, two objects in one file
    // would be malformed.
    write_file(dir_ / "UPPER.JSONL", record_line("upper 1") + record_line("upper 2"));
    const run_output upper = run({"generate", "UPPER.JSONL", "--out-dir", "out"});
    EXPECT_EQ(upper.exit_code, 0) << upper.err;
    EXPECT_EQ(upper.out, "2 written, 0 failed\n");

    // A closed standard input is an error of reading, not an empty input; for generate the latter
    // would pass as a batch of 0 records with exit code 0.
    run_options closed;
    closed.stdin_closed = true;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"validate", "-"}, {"generate", "-", "--out-dir", "out"}}) {
        SCOPED_TRACE(args[0]);
        const run_output result = run(args, closed);
        EXPECT_EQ(result.exit_code, 3);
        EXPECT_NE(result.err.find("<stdin>"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(": cannot read: Bad file descriptor\n"), std::string::npos) << result.err;
    }

    // A folder one may write but not read.
    fs::create_directory(dir_ / "drop");
    // Write and enter, but not list. As root the tool runs as another user, so the bits for others
    // matter; otherwise the test's own user is the owner and the owner's bits do.
    fs::permissions(dir_ / "drop", fs::perms(::geteuid() == 0 ? 0733 : 0300));
    const run_output dropped = run_unprivileged({"generate", "good.json", "--out-dir", "drop"});
    // Read permission is given back before the folder is listed, because the test itself may not
    // be root.
    fs::permissions(dir_ / "drop", fs::perms::owner_all);
    EXPECT_EQ(dropped.exit_code, 0) << dropped.err;
    EXPECT_EQ(folder_contents(dir_ / "drop"), (std::map<std::string, std::string>{{file_name_of(good_), document_of(good_)}}));
}

// --force replaces a file as the form's save does: the permission bits stay,
// and a file the user may not write is kept.
TEST_F(cli, force_keeps_permission_bits_and_refuses_read_only_files) {
    // Both commands that take --force for a document have to treat the old file alike.
    const std::string target = file_name_of(good_);
    const fs::path path = dir_ / "out" / target;
    for (const auto& args : {std::vector<std::string>{"generate", "good.json", "--out-dir", "out", "--force"},
                             {"fill", "good.json", "-o", "out/" + target, "--force"}}) {
        SCOPED_TRACE(args[0]);
        write_file(path, "old");
        // A mode unlikely to be that of a newly created file, so finding it again means that it
        // was carried over from the old file to its replacement.
        fs::permissions(path, fs::perms(0640));
        EXPECT_EQ(run(args).exit_code, 0);
        EXPECT_EQ(read_file(path), document_of(good_));
        EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));

        write_file(path, "old");
        fs::permissions(path, fs::perms(0444));
        // Everyone may create files in the folder, so the refusal can only come from the file's
        // own mode. Replacing by rename needs no right to the old file, so the tool has to look at
        // its mode itself.
        fs::permissions(dir_ / "out", fs::perms(0777));
        // Refused for an unprivileged user and, the file having no write
        // bit, for the test's own user, even root.
        for (const bool unprivileged : {true, false}) {
            const run_output refused = unprivileged ? run_unprivileged(args) : run(args);
            EXPECT_EQ(refused.exit_code, 3);
            EXPECT_NE(refused.err.find("out/" + target + ": read-only; not replaced\n"), std::string::npos)
                << refused.err;
            EXPECT_EQ(folder_contents(dir_ / "out"), (std::map<std::string, std::string>{{target, "old"}}));
        }
        // The next round writes to this file again, which an ordinary user could not do while it
        // is read-only.
        fs::permissions(path, fs::perms(0644));
    }
}

// Every command that the README's tavimor-cli section and the manual page's
// examples show, each run by the shell as shown in a fresh folder holding the
// files they name, exits as its comment says (0 unless "exit N").
TEST_F(cli, every_command_the_readme_and_manual_show_works) {
    std::vector<std::string> commands;
    {
        std::istringstream readme(read_file(fs::path(TAVIMOR_SOURCE_DIR) / "README.md"));
        bool in_section = false;
        bool in_block = false;
        for (std::string line; std::getline(readme, line);) {
            if (line.rfind("## ", 0) == 0) in_section = line.find("tavimor-cli") != std::string::npos;
            if (in_section && line.rfind("```", 0) == 0) in_block = !in_block && line == "```sh";
            else if (in_section && in_block) commands.push_back(line);
        }
    }
    // The manual's examples as a reader copies them: the page as man shows
    // it, so roff's quoting and escapes are what the shell gets. Example
    // lines are indented deeper than the text around them.
    {
        run_options shell;
        shell.program = "/bin/sh";
        const std::string page = (fs::path(TAVIMOR_SOURCE_DIR) / "docs" / "tavimor-cli.1").string();
        const run_output shown = run_tool({"-ec", "LC_ALL=C.UTF-8 MANWIDTH=1000 man -l -P cat \"$0\"", page}, shell);
        ASSERT_EQ(shown.exit_code, 0) << shown.err;
        std::istringstream manual(shown.out);
        bool in_examples = false;
        std::size_t examples_shown = 0;
        for (std::string line; std::getline(manual, line);) {
            if (!line.empty() && line[0] != ' ') in_examples = line == "EXAMPLES";
            if (!in_examples || line.rfind("          ", 0) != 0) continue;
            commands.push_back(line.substr(line.find_first_not_of(' ')));
            ++examples_shown;
        }
        ASSERT_GE(examples_shown, 10u) << shown.out;
    }
    ASSERT_GE(commands.size(), 20u);

    fs::create_directory(dir_ / "bin");
    fs::create_symlink(TAVIMOR_CLI, dir_ / "bin" / "tavimor-cli");
    write_file(dir_ / "bin" / "some-export", "#!/bin/sh\ncat \"${SOME_EXPORT:-records.jsonl}\"\n");
    fs::permissions(dir_ / "bin" / "some-export", fs::perms(0755));
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    ::setenv("PATH", ((dir_ / "bin").string() + ":" + path).c_str(), 1);
    InstrumentRecord sheet = parse_record_json(record_line("from a sheet")).record;
    for (const std::string& command_line : commands) {
        SCOPED_TRACE(command_line);
        std::string command = command_line.substr(0, command_line.find("  #"));
        const std::size_t exit_at = command_line.find("exit ", command.size());
        const int expected = exit_at == std::string::npos ? 0 : std::stoi(command_line.substr(exit_at + 5));
        for (const char bracket : {'[', ']'})
            command.erase(std::remove(command.begin(), command.end(), bracket), command.end());

        const fs::path folder = dir_ / "shown";
        fs::remove_all(folder);
        fs::create_directories(folder / "out");
        fs::copy(examples, folder / "examples");
        fs::copy_file(examples / "worked_example.json", folder / "record.json");
        fs::copy_file(examples / "worked_example.xml", folder / "doc.xml");
        fs::copy_file(examples / "batch.jsonl", folder / "records.jsonl");
        write_file(folder / "instruments.csv", csv_header(',') + csv_row_of(sheet, ','));
        // The workbook the commands read, unless the command makes it.
        if (command.find("-o instruments.xlsx") == std::string::npos)
            write_file(folder / "instruments.xlsx", xlsx_inventory({sheet}).bytes);
        write_file(folder / "out" / "minimal.xml", document_of(read_file(examples / "minimal.json")));
        ::setenv("SOME_EXPORT", command.find("--format csv -") != std::string::npos ? "instruments.csv" : "records.jsonl", 1);
        run_options shell;
        shell.program = "/bin/sh";
        shell.folder = folder;
        const run_output result = run_tool({"-ec", command}, shell);
        EXPECT_EQ(result.exit_code, expected) << result.err;
    }
    ::setenv("PATH", path.c_str(), 1);
    ::unsetenv("SOME_EXPORT");
}

// Values the database may refuse: a warning line each on standard error,
// the exit code and the documents unchanged, unless --strict fails the record.
TEST_F(cli, database_rule_warnings_on_stderr_and_strict_failures) {
    const std::string long_name = std::string(300, 'x');
    const char* strict_text = "the database may refuse this record; not accepted under --strict";
    struct warning_case {
        const char* title;
        std::string extra;    // values beside the mandatory ones and the name "n"
        std::string warning;  // after "tavimor-cli: <input>: warning: "; empty for none
        std::string key;      // the field --strict names
    };
    const std::vector<warning_case> cases{
        {"no warning", "", "", ""},
        {"source power of 300 characters", R"(, "source_power": ")" + long_name + "\"",
         "Source power: 300 characters; the database takes 256", "source_power"},
        {"value outside its Enum list", R"(, "microscopy_imaging": "sometimes")",
         "Microscopy imaging: \"sometimes\" is not one of the 6 entries the database takes", "microscopy_imaging"},
        {"ampersand in an identifier", R"(, "lab_previous_1_acronym": "R&D")",
         "Previous laboratory 1 identifier: \"&\" from Previous laboratory 1 acronym \"R&D\"; the database "
         "takes letters, digits, \"_\", \"-\"",
         "lab_previous_1_acronym"},
        {"CDATA end and a bidirectional control", R"(, "lab_previous_1_acronym": "a]]\u202e")",
         "Previous laboratory 1 identifier: \"]\", U+202E from Previous laboratory 1 acronym \"a]]\\u202e\"; "
         "the database takes letters, digits, \"_\", \"-\"",
         "lab_previous_1_acronym"},
        {"year of twenty digits", R"(, "pub_name_1": "Smith", "pub_year_1": "12345678901234567890")",
         "Publication 1 identifier: \"12345678901234567890\" is not a year; the database takes "
         "PUBLI_FirstAuthorName_Year(Letter)",
         "pub_year_1"},
    };
    for (const warning_case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string record = record_line("n", c.extra);
        write_file(dir_ / "r.json", record);
        const std::string warned = c.warning.empty() ? "" : "tavimor-cli: r.json: warning: " + c.warning + "\n";

        const run_output plain = run({"validate", "r.json"});
        EXPECT_EQ(plain.exit_code, 0);
        EXPECT_EQ(plain.out, "");
        EXPECT_EQ(plain.err, warned);
        const run_output strict = run({"validate", "--strict", "r.json"});
        EXPECT_EQ(strict.exit_code, c.warning.empty() ? 0 : 1);
        EXPECT_EQ(strict.out, c.warning.empty() ? "" : std::string(strict_text) + " Focus on " + c.key + "\n");
        EXPECT_EQ(strict.err, warned);

        fs::remove_all(dir_ / "out");
        fs::create_directory(dir_ / "out");
        write_file(dir_ / "r.jsonl", record_line("first") + record);
        const std::string line_warned = c.warning.empty() ? "" : "r.jsonl:2: warning: " + c.warning + "\n";
        const run_output generated = run({"generate", "r.jsonl", "--out-dir", "out"});
        EXPECT_EQ(generated.exit_code, 0);
        EXPECT_EQ(generated.out, "2 written, 0 failed\n");
        EXPECT_EQ(generated.err, line_warned);
        EXPECT_EQ(read_file(dir_ / "out" / file_name_of(record)), document_of(record));
        fs::remove_all(dir_ / "out");
        fs::create_directory(dir_ / "out");
        const run_output strictly = run({"generate", "--strict", "r.jsonl", "--out-dir", "out"});
        EXPECT_EQ(strictly.exit_code, c.warning.empty() ? 0 : 1);
        EXPECT_EQ(strictly.out, c.warning.empty() ? "2 written, 0 failed\n" : "1 written, 1 failed\n");
        EXPECT_EQ(strictly.err, line_warned + (c.warning.empty() ? "" : "r.jsonl:2: " + std::string(strict_text) + "\n"));
        EXPECT_EQ(fs::exists(dir_ / "out" / file_name_of(record)), c.warning.empty());
    }
}

}  // namespace
}  // namespace tavimor::cli::testing
