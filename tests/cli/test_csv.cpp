/*
 * Tests CSV reading and writing at two levels: directly on csv_record_reader and csv_row_of, and
 * through the command line tool run in a temporary folder. The direct tests feed text in pieces,
 * collect the rows with read_csv and compare them as short strings from shown, or as record JSON.
 * The command line tests build on cli_csv, whose folder holds the inputs, the out/ directory and
 * the tables the tool writes, and compare files, printed output and exit codes exactly. Expected
 * documents come from xml_parse_and_fill or from the files under examples/, so CSV is held to the
 * same bytes as the other routes.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "cli/csv_records.h"
#include "cli/record_input.h"
#include "cli_runner.h"
#include "instrument_core/file_names.h"
#include "instrument_core/filler.h"
#include "instrument_core/reader.h"
#include "instrument_core/record_json.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"
#include "instrument_core/validation.h"

namespace tavimor::cli::testing {
namespace {

namespace fs = std::filesystem;

// Root of the source tree, set by the build; the examples and the spreadsheet fixture are read
// from below it, whatever folder the tests are started in.
const fs::path source_dir = fs::path(TAVIMOR_SOURCE_DIR);

// Reads a whole CSV text, handed over `piece` bytes at a time.
std::vector<csv_row> read_csv(std::string_view text, std::size_t piece) {
    // `piece` must be greater than zero, or the loop below would never advance. The last piece may
    // be shorter, since substr stops at the end of the text.
    csv_record_reader reader;
    std::vector<csv_row> rows;
    // Feeding ends as soon as the reader reports that it stopped, as it does after an error that
    // ends the input. Empty text skips the loop, so its only row comes from finish().
    for (std::size_t at = 0; at < text.size() && !reader.stopped(); at += piece) {
        reader.feed(text.substr(at, piece));
        for (csv_row& row : reader.rows()) rows.push_back(std::move(row));
        // The rows were moved from but are still in the reader's vector; without clearing it they
        // would be collected again, emptied, after the next piece.
        reader.rows().clear();
    }
    // Some rows are known only at the end of the input: a last row without a line end, a quoted
    // cell that was never closed, or the error for a missing header. They are collected after this
    // call.
    reader.finish();
    for (csv_row& row : reader.rows()) rows.push_back(std::move(row));
    return rows;
}

// A row as the tables below write it: "<line> <record as one-line JSON>" or
// "<line> ! <error>".
std::string shown(const csv_row& row) {
    if (!row.parsed) return std::to_string(row.line) + " ! " + row.parsed.error;
    // A json object keeps its keys sorted, so the text does not depend on the order of the
    // columns: a table with name before comments still shows {"comments":...,"name":...}. Empty
    // fields are left out, which means an empty cell and an absent column look the same here.
    nlohmann::json kept = nlohmann::json::object();
    for (const record_field& field : record_fields)
        if (!(row.parsed.record.*field.member).empty()) kept[std::string(field.name)] = row.parsed.record.*field.member;
    return std::to_string(row.line) + " " + kept.dump();
}

// One CSV text and the rows it must give, in the format of shown. An empty `rows` means the text
// gives neither records nor errors.
struct csv_case {
    const char* title;
    std::string text;
    std::vector<std::string> rows;
};

// Every dialect a spreadsheet writes, and every error, each row at the line
// it starts on; the same whether the text comes whole or a byte at a time.
TEST(csv_reader, dialects_and_errors_give_rows_at_their_first_line) {
    const std::vector<csv_case> cases{
        {"comma",
         "name,technique\nA,t\nB,u\n",
         {R"(2 {"name":"A","technique":"t"})", R"(3 {"name":"B","technique":"u"})"}},
        {"semicolon, commas in cells", "name;comments\nA;x, y\n", {R"(2 {"comments":"x, y","name":"A"})"}},
        {"tab, semicolons in cells", "name\tcomments\nA\tx; y\n", {R"(2 {"comments":"x; y","name":"A"})"}},
        {"byte order mark", "\xEF\xBB\xBFname;technique\nA;t\n", {R"(2 {"name":"A","technique":"t"})"}},
        {"byte order mark, then a blank line",
         "\xEF\xBB\xBF\r\nname;technique\r\nA;t\r\n",
         {R"(3 {"name":"A","technique":"t"})"}},
        {"CRLF",
         "name,technique\r\nA,t\r\n\r\nB,u",
         {R"(2 {"name":"A","technique":"t"})", R"(4 {"name":"B","technique":"u"})"}},
        {"CR alone",
         "name,technique\rA,t\rB,u\r",
         {R"(2 {"name":"A","technique":"t"})", R"(3 {"name":"B","technique":"u"})"}},
        {"quoted line breaks",
         "name,comments\nA,\"x\r\ny\nz\"\nB,\"\"\n",
         {R"(2 {"comments":"x\r\ny\nz","name":"A"})", R"(5 {"name":"B"})"}},
        {"quotes, separators in quoted cells",
         "name,comments\n\"5\"\" wafer\",\"a,\"\"b\"\"\"\n",
         {R"(2 {"comments":"a,\"b\"","name":"5\" wafer"})"}},
        {"empty cells and blanks kept", "name,comments,technique\n A ,,\t\n", {R"(2 {"name":" A ","technique":"\t"})"}},
        {"column subset in another order, years as written",
         "pub_year_1,name\n2000,A\n02000,B\n",
         {R"(2 {"name":"A","pub_year_1":"2000"})", R"(3 {"name":"B","pub_year_1":"02000"})"}},
        {"quoted header, no line end at the end",
         "\"name\";\"technique\"\n\"A\";2000",
         {R"(2 {"name":"A","technique":"2000"})"}},
        {"blank lines and rows of empty cells are skipped",
         "\n;;\nname;technique\n;\n\n;;;\nA;t\n",
         {R"(7 {"name":"A","technique":"t"})"}},
        {"a column without a name holds nothing",
         "name,,technique,\nA,,t,\nB,x,u,\n",
         {R"(2 {"name":"A","technique":"t"})", "3 ! a value in column 2, which the header does not name"}},
        {"short and long rows fail alone",
         "name,technique\nA\nB,t,x\nC,u\n",
         {"2 ! 1 cell where the header has 2", "3 ! 3 cells where the header has 2",
          R"(4 {"name":"C","technique":"u"})"}},
        {"invalid UTF-8 fails its row alone",
         "name,technique\n\xC3(,t\nB,u\n",
         {"2 ! value of \"name\" is not UTF-8 (save the file as UTF-8)", R"(3 {"name":"B","technique":"u"})"}},
        {"header only", "name,technique\r\n", {}},
        {"empty input", "", {"1 ! no header row naming the columns"}},
        {"unknown column", "name,nmae\nA,B\n", {"1 ! unknown column \"nmae\""}},
        {"repeated column", "\n\nname;technique;name\nA;t;B\n", {"3 ! column \"name\" given twice"}},
        {"unclosed quote",
         "name,comments\nA,x\nB,\"y\nC,z\n",
         {R"(2 {"comments":"x","name":"A"})", "3 ! a quoted cell is not closed: a quote is missing"}},
        {"quote inside an unquoted cell ends the input",
         "name,comments\nA,5\" wafer\nB,y\n",
         {"2 ! a quote inside a cell that does not start with one (such a cell is written in quotes, its quotes "
          "twice)"}},
        {"text after a closing quote ends the input",
         "name,comments\n\"A\"x,y\nB,y\n",
         {"2 ! text after the closing quote of a cell (a quote inside a quoted cell is written twice)"}},
        {"blank after a closing quote ends the input",
         "name,comments\n\"A\" ,y\n",
         {"2 ! text after the closing quote of a cell (a quote inside a quoted cell is written twice)"}},
    };
    for (const csv_case& c : cases) {
        // One more than the size gives the whole text in one feed and stays above zero for the
        // empty case. Pieces of one byte split every CRLF, doubled quote, byte order mark and
        // multi-byte character, so the reader has to carry its state from one feed to the next.
        for (const std::size_t piece : {c.text.size() + 1, std::size_t{1}}) {
            SCOPED_TRACE(std::string(c.title) + (piece == 1 ? ", a byte at a time" : ""));
            std::vector<std::string> rows;
            for (const csv_row& row : read_csv(c.text, piece)) rows.push_back(shown(row));
            EXPECT_EQ(rows, c.rows);
        }
    }
}

// A row past the record limit fails at its first line and ends the input,
// without the reader holding more than that row.
TEST(csv_reader, row_past_the_record_limit_ends_the_input) {
    csv_record_reader reader;
    reader.feed("name,comments\nA,t\nB,\"");
    const std::string block(1 << 20, 'x');
    // Blocks of 1 MiB are fed until their total passes record_limit or the reader stops. The bound
    // is inclusive: if the reader never stopped, one block more than the limit would go in, so the
    // test ends either way.
    for (std::size_t fed = 0; fed <= record_limit && !reader.stopped(); fed += block.size()) reader.feed(block);
    // This closes the cell and adds a well-formed row C. C must be absent from the expected rows,
    // which shows that input fed after the stop is ignored.
    reader.feed("\"\nC,t\n");
    reader.finish();
    std::vector<std::string> rows;
    for (const csv_row& row : reader.rows()) rows.push_back(shown(row));
    EXPECT_EQ(rows, (std::vector<std::string>{R"(2 {"comments":"t","name":"A"})", "3 ! record larger than 64 MiB"}));
}

// Values made of what CSV must quote come back the same from the rows the
// writer makes, under each separator.
TEST(csv_writer, random_records_read_back_the_same_under_each_separator) {
    // Separators, quotes, line breaks, a byte order mark in mid-text, a control character and
    // formula-like text. Each piece is complete UTF-8, so any sequence of them is valid and no row
    // may fail for its encoding.
    const std::vector<std::string> pieces = {",",    ";", "\t", "\"", "\"\"",         "\r", "\n",
                                             "\r\n", " ", "é",  "😀",  "\xEF\xBB\xBF", "a",  "0",
                                             "=1+2", "'", "\\", "",   "\x01"};
    // The fixed seed repeats the same records from run to run with the same standard library. The
    // engine is shared by the separators, so each one gets different records.
    std::mt19937 random(20261217);
    // Gives an index from 0 to n - 1. n must not be zero, because n - 1 would wrap to the largest
    // size_t.
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (const csv_separator& separator : csv_separators) {
        SCOPED_TRACE(std::string(separator.name));
        std::vector<InstrumentRecord> records(300);
        std::string table = csv_header(separator.character);
        for (InstrumentRecord& record : records) {
            // Each field gets zero to three pieces, so empty cells occur beside cells that need
            // quoting.
            for (const record_field& field : record_fields)
                for (std::size_t n = pick(4); n > 0; --n) record.*field.member += pieces[pick(pieces.size())];
            record.name += "x";  // a row of empty cells is skipped like a blank line
            table += csv_row_of(record, separator.character);
        }
        // Pieces of 4096 bytes make rows and quoted cells fall across feeds at arbitrary places.
        const std::vector<csv_row> rows = read_csv(table, 4096);
        // A fatal check, because the loop below indexes both vectors with the same i.
        ASSERT_EQ(rows.size(), records.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_TRUE(rows[i].parsed) << rows[i].parsed.error;
            EXPECT_EQ(record_to_json(rows[i].parsed.record), record_to_json(records[i])) << i;
            if (i > 0) {
                // Lines must rise strictly but not by one: a row whose cells hold line breaks
                // pushes the next row further down.
                EXPECT_GT(rows[i].line, rows[i - 1].line);
            }
        }
    }
}

// Each test works in a fresh folder holding what it writes.
class cli_csv : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable string,
        // and afterwards it holds the name of the folder created.
        std::string pattern = (fs::temp_directory_path() / "tavimor-csv-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::create_directory(dir_ / "out");
    }
    void TearDown() override {
        // Passing an error_code keeps remove_all from throwing, so a failed cleanup does not fail
        // the test.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Runs the tool with the test's folder as its working folder, which is why the arguments and
    // the expected messages use relative names such as out/ and batch.csv.
    run_output run(const std::vector<std::string>& args, const std::string& stdin_text = "") {
        run_options options;
        options.folder = dir_;
        options.stdin_text = stdin_text;
        return run_tool(args, options);
    }

    fs::path dir_;
};

// Documents without findings: random valid records and the examples.
std::vector<std::string> round_trip_documents(std::size_t count) {
    const std::vector<std::string> pieces = {"é", "Æ", "ß", " ", "\t", "\n", "\r\n", ",", ";", "\"", "'", "&",
                                             "<", "]]>", "😀", "a", "Z", "0", "-", "2000", "NULL", "=SUM(A1)"};
    std::mt19937 random(20261218);
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::vector<std::string> documents;
    std::set<std::string> uids;
    // Keeps a record only if its document reads back without findings, the record read passes
    // verification_function, and its UID is new. UIDs must differ because generate names files by
    // UID and refuses a second row with the same one. Random records that break a rule are simply
    // dropped.
    const auto keep = [&](const InstrumentRecord& record) {
        const std::string document = xml_parse_and_fill(instrument_template, record);
        const document_read_result read = read_instrument_document(document);
        if (!read || !read.findings.empty() || !verification_function(read.record)) return;
        if (!uids.insert(instrument_uid(read.record.name, read.record.technique, read.record.lab_current_acronym))
                 .second)
            return;
        documents.push_back(document);
    };
    keep(parse_record_json(read_file(source_dir / "examples/worked_example.json")).record);
    keep(sample_record());
    // The cap of 100 attempts for each document wanted, 30000 for 300, stops the loop if too many
    // records are dropped. The result can then be shorter than `count`, so the caller has to check
    // its size.
    for (int attempt = 0; documents.size() < count && attempt < 100 * static_cast<int>(count); ++attempt) {
        InstrumentRecord record;
        // About one field in three gets one to four pieces; the others start empty, so optional
        // values are often absent.
        for (const record_field& field : record_fields)
            if (pick(3) == 0)
                for (std::size_t n = 1 + pick(4); n > 0; --n) record.*field.member += pieces[pick(pieces.size())];
        // The suffix makes each mandatory value non-empty and different between attempts, so few
        // records are dropped for a missing value or a repeated UID.
        for (const record_value value : mandatory_values) record.*value += "m" + std::to_string(attempt);
        // Where the first value of a pair is set, the second is overwritten with a year from 1950
        // to 2029, as random text would not do there. Pairs without a first value are left as they
        // are, for keep to accept or drop.
        for (const value_pair& pair : publication_pairs)
            if (!(record.*pair.first).empty()) record.*pair.second = std::to_string(1950 + pick(80));
        keep(record);
    }
    return documents;
}

// Documents -> one CSV table -> documents again, byte for byte, under each
// separator; rows keep the order the documents were given in.
TEST_F(cli_csv, documents_to_csv_and_back_are_the_same_bytes) {
    const std::vector<std::string> documents = round_trip_documents(300);
    ASSERT_GE(documents.size(), 300u);
    std::vector<std::string> args{"read", "--format", "csv", "-o", "inventory.csv"};
    fs::create_directory(dir_ / "in");
    for (std::size_t i = 0; i < documents.size(); ++i) {
        write_file(dir_ / "in" / (std::to_string(i) + ".xml"), documents[i]);
        args.push_back("in/" + std::to_string(i) + ".xml");
    }
    for (const csv_separator& separator : csv_separators) {
        SCOPED_TRACE(std::string(separator.name));
        // Files from the previous separator must go: generate refuses to replace existing
        // documents, and leftovers could hide a document that was not written.
        fs::remove_all(dir_ / "out");
        fs::remove(dir_ / "inventory.csv");
        std::vector<std::string> read_args = args;
        read_args.insert(read_args.end(), {"--separator", std::string(separator.name)});
        const run_output read = run(read_args);
        ASSERT_EQ(read.exit_code, 0) << read.err;
        const std::string table = read_file(dir_ / "inventory.csv");
        // Only the header line is compared here, up to the first CRLF; the rows are checked
        // through the documents they produce.
        EXPECT_EQ(table.substr(0, table.find("\r\n")), csv_header(separator.character).substr(0, table.find("\r\n")));
        fs::create_directory(dir_ / "out");
        // No format or separator is given, so the tool has to take CSV from the file name and find
        // the separator in the table itself.
        const run_output generated = run({"generate", "inventory.csv", "--out-dir", "out"});
        ASSERT_EQ(generated.exit_code, 0) << generated.err;
        EXPECT_EQ(generated.out, std::to_string(documents.size()) + " written, 0 failed\n");
        for (const std::string& document : documents) {
            // Each document is looked up by the UID of its own record, not by its row, and the
            // name goes through the same shortening as a long UID needs.
            const InstrumentRecord record = read_instrument_document(document).record;
            const std::string uid = instrument_uid(record.name, record.technique, record.lab_current_acronym);
            const std::string name = shortened_file_name(file_name_safe(uid), 255, ".xml");
            ASSERT_EQ(read_file(dir_ / "out" / name), document) << name;
        }
    }
}

// A table saved by a spreadsheet program gives the documents of the same
// records written as JSON. spreadsheet_export.csv was made with LibreOffice
// Calc 7.4: the records typed into spreadsheet.ods (years as numbers, a cell
// with a line break, quotes and a semicolon), exported with
//   soffice --headless --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1' spreadsheet.ods
// (separator ';', text quoted with '"', UTF-8, from the first row).
TEST_F(cli_csv, spreadsheet_export_gives_the_documents_of_its_records) {
    // The years are JSON numbers here and text in the table; both must lead to the same document.
    // The second record carries the line break, quotes and semicolon that the export has to quote.
    const std::vector<std::string> records{
        R"({"name": "Vertex 70v", "technique": "transmission", "instrument_type": "FTIR spectrometer",
            "technique_name": "Vertex 70v MIR transmission", "lab_current_acronym": "GéoLab",
            "source": "Tungsten/Halogen lamp", "pub_name_1": "van der kolm", "pub_year_1": 2000,
            "comments": "AT&T cell"})",
        R"({"name": "LabRAM HR", "technique": "Raman scattering", "instrument_type": "Raman spectrometer",
            "technique_name": "LabRAM HR Raman", "lab_current_acronym": "Ærø-lab",
            "lab_current_comment": "Room 12; ground floor", "source": "Nd:YAG laser", "pub_name_1": "o'tarrin",
            "pub_year_1": 1998, "comments": "Cell \"B\" only\ntwo lines"})",
        R"({"name": "Cary 5000", "technique": "reflection", "instrument_type": "UV-Vis-NIR spectrometer",
            "technique_name": "Cary 5000 reflection", "lab_current_acronym": "IPAG",
            "lab_current_comment": "since 2011, shared", "source": "Deuterium lamp"})",
    };
    const run_output result =
        run({"generate", (source_dir / "tests/cli/csv/spreadsheet_export.csv").string(), "--out-dir", "out"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "3 written, 0 failed\n");
    for (const std::string& json : records) {
        const record_parse_result parsed = parse_record_json(json);
        ASSERT_TRUE(parsed) << parsed.error;
        const InstrumentRecord& r = parsed.record;
        // These UIDs are short and plain, so the file name is the UID itself without the
        // shortening used for random records.
        const std::string name = instrument_uid(r.name, r.technique, r.lab_current_acronym) + ".xml";
        EXPECT_EQ(read_file(dir_ / "out" / name), xml_parse_and_fill(instrument_template, r)) << name;
    }
}

// One run of the tool with all it must print and leave behind. The cases share a folder, so
// `written` lists what earlier cases left as well.
struct command_case {
    const char* title;
    std::vector<std::string> args;
    std::string stdin_text;
    // In these cases 0 is success, 1 findings in a document that was still read, 2 a usage or
    // header error with nothing produced, and 3 a run where some inputs failed and others gave
    // output.
    int exit_code;
    std::string out;
    // Compared exactly, except that an empty text with exit code 2 asks only for a message
    // starting with the tool's name.
    std::string err;
    std::vector<std::string> written;  // files in out/ afterwards
};

// CSV inputs go through the batch as JSON Lines do: validation, names taken
// earlier in the run, existing files, exit codes and messages naming the
// input and the row's first line; read takes many documents only as CSV.
TEST_F(cli_csv, csv_batches_and_tables_behave_as_json_lines) {
    const std::string golden = read_file(source_dir / "examples/worked_example.xml");
    const std::string mandatory = "lab_current_acronym;instrument_type;technique;technique_name;name\n";
    write_file(dir_ / "doc.xml", golden);
    write_file(dir_ / "foreign.xml", "<html/>\n");
    // The worked example with one unknown element put before <type>: the read reports a finding
    // but yields the same record, so its row equals that of doc.xml.
    write_file(dir_ / "edited.xml",
               golden.substr(0, golden.find("<type>")) + "<colour>red</colour>" + golden.substr(golden.find("<type>")));
    write_file(dir_ / "batch.csv", mandatory + "L;T;t;\"n\nm\";A\nL;T;t;n;C\nL;T;t;n\nL;T;t;\"x\r\ny\";A\nL;;t;n;D\n");
    // The upper-case ending and the different column order are deliberate: the file must still be
    // taken as a table, and its record has the UID of A in batch.csv.
    write_file(dir_ / "more.TSV",
               "name\ttechnique\ttechnique_name\tinstrument_type\tlab_current_acronym\nA\tt\tn\tT\tL\n");
    // Already in place before the first case, so the row of C has to fail; the content is checked
    // again after the last case.
    write_file(dir_ / "out/INSTRU_C_T_L.xml", "kept");
    const std::vector<std::string> all = {"INSTRU_A_T_L.xml", "INSTRU_C_T_L.xml", "INSTRU_E_T_L.xml"};
    const std::string row = csv_row_of(read_instrument_document(golden).record, ',');
    const std::string header = csv_header(',');
    const std::string template_csv = header + csv_row_of(worked_example_record(), ',');
    // The order matters. The first case writes A, which the next one skips and --force then
    // replaces; standard input adds E, which completes `all`. The case that puts inventory.csv
    // into out/ comes last, because every later listing would include it.
    const std::vector<command_case> cases{
        {"a batch with every kind of failure",
         {"generate", "batch.csv", "more.TSV", "--out-dir", "out"},
         "",
         3,
         "1 written, 5 failed\n",
         "batch.csv:4: out/INSTRU_C_T_L.xml: already exists; use --force to replace it\n"
         "batch.csv:5: 4 cells where the header has 5\n"
         "batch.csv:6: same instrument UID as line 2 (INSTRU_A_T_L); not written\n"
         "batch.csv:8: Instrument type is mandatory! Please, fill this field. Focus on type\n"
         "more.TSV:2: same instrument UID as batch.csv:2 (INSTRU_A_T_L); not written\n",
         {"INSTRU_A_T_L.xml", "INSTRU_C_T_L.xml"}},
        {"skip existing",
         {"generate", "--skip-existing", "more.TSV", "--out-dir", "out"},
         "",
         0,
         "0 written, 1 skipped, 0 failed\n",
         "",
         {"INSTRU_A_T_L.xml", "INSTRU_C_T_L.xml"}},
        {"force",
         {"generate", "--force", "more.TSV", "--out-dir", "out"},
         "",
         0,
         "1 written, 0 failed\n",
         "",
         {"INSTRU_A_T_L.xml", "INSTRU_C_T_L.xml"}},
        {"standard input as CSV",
         {"generate", "--format", "csv", "-", "--out-dir", "out"},
         mandatory + "L;T;t;n;E\n",
         0,
         "1 written, 0 failed\n",
         "",
         {"INSTRU_A_T_L.xml", "INSTRU_C_T_L.xml", "INSTRU_E_T_L.xml"}},
        {"a header error names the input",
         {"generate", "--format", "csv", "-", "--out-dir", "out"},
         "name,nmae\n",
         2,
         "0 written, 1 failed\n",
         "<stdin>:1: unknown column \"nmae\"\n",
         {"INSTRU_A_T_L.xml", "INSTRU_C_T_L.xml", "INSTRU_E_T_L.xml"}},
        {"a bad format", {"generate", "--format", "xls", "-"}, "", 2, "", "", all},
        {"read documents into a table",
         {"read", "--format", "csv", "doc.xml", "foreign.xml", "edited.xml", "nowhere.xml", "-"},
         golden,
         3,
         header + row + row + row,
         "foreign.xml: line 1, column 6: not an instrument document: the root element is <html> in no namespace, "
         "not <import> in the namespace \"http://korvel.example.org/schema/import\"\n"
         "edited.xml: /import/instrument/colour: element not in an instrument document; not kept\n"
         "nowhere.xml: cannot read: No such file or directory\n",
         all},
        {"findings only",
         {"read", "--format", "csv", "edited.xml", "--separator", "tab"},
         "",
         1,
         csv_header('\t') + csv_row_of(read_instrument_document(golden).record, '\t'),
         "edited.xml: /import/instrument/colour: element not in an instrument document; not kept\n",
         all},
        {"two documents need CSV",
         {"read", "doc.xml", "doc.xml"},
         "",
         2,
         "",
         "tavimor-cli: read takes one document; --format csv reads many (see tavimor-cli read --help)\n",
         all},
        {"a bad separator", {"read", "--format", "csv", "doc.xml", "--separator", "|"}, "", 2, "", "", all},
        {"template as CSV", {"template", "--format", "csv"}, "", 0, template_csv, "", all},
        {"template as JSON", {"template"}, "", 0, record_to_json(worked_example_record()), "", all},
        {"a table into a file",
         {"read", "--format", "csv", "doc.xml", "-o", "out/inventory.csv"},
         "",
         0,
         "",
         "",
         {"INSTRU_A_T_L.xml", "INSTRU_C_T_L.xml", "INSTRU_E_T_L.xml", "inventory.csv"}},
    };
    for (const command_case& c : cases) {
        SCOPED_TRACE(c.title);
        const run_output result = run(c.args, c.stdin_text);
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        EXPECT_EQ(result.out, c.out);
        // rfind with position 0 can match only at the start, so this checks the prefix and leaves
        // the rest of the usage message free.
        if (c.err.empty() && c.exit_code == 2)
            EXPECT_EQ(result.err.rfind("tavimor-cli: ", 0), 0u) << result.err;
        else
            EXPECT_EQ(result.err, c.err);
        std::vector<std::string> written;
        for (const auto& entry : fs::directory_iterator(dir_ / "out")) written.push_back(entry.path().filename());
        // directory_iterator gives entries in no fixed order, while the expected names are listed
        // sorted.
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, c.written);
    }
    // No case forces a run over batch.csv, so the file placed before the first case must be
    // untouched.
    EXPECT_EQ(read_file(dir_ / "out/INSTRU_C_T_L.xml"), "kept");
    EXPECT_EQ(read_file(dir_ / "out/inventory.csv"), header + row);
}

// The template's row is the worked example: its document is the example's.
TEST_F(cli_csv, template_row_gives_the_worked_example_document) {
    // The record built into the tool must match the example file; otherwise the comparison of
    // documents at the end would rest on two different examples.
    EXPECT_EQ(record_to_json(worked_example_record()),
              record_to_json(parse_record_json(read_file(source_dir / "examples/worked_example.json")).record));
    const run_output printed = run({"template", "--format", "csv", "--separator", ";"});
    ASSERT_EQ(printed.exit_code, 0);
    // The printed table goes straight in as standard input, which has no file name to show its
    // format, hence --format csv. The semicolon is not passed on, so generate has to recognise it.
    const run_output generated = run({"generate", "--format", "csv", "-", "--out-dir", "out"}, printed.out);
    ASSERT_EQ(generated.exit_code, 0) << generated.err;
    EXPECT_EQ(read_file(dir_ / "out/INSTRU_VERTEX_70V_TRANSMISSION_GEOLAB.xml"),
              read_file(source_dir / "examples/worked_example.xml"));
}

}  // namespace
}  // namespace tavimor::cli::testing
