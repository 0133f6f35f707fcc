// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/csv_records.h"
#include "cli/record_input.h"
#ifndef _WIN32
#include "cli_runner.h"
#include "tool_folder.h"
#endif
#include "instrument_core/checks.h"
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

// The tests read the worked example and the spreadsheet export from here, by full path, while what
// they write goes under the fixture's own folder. The build has to define TAVIMOR_SOURCE_DIR as a
// string.
const fs::path source_dir = fs::path(TAVIMOR_SOURCE_DIR);

// Reads a whole CSV text, handed over `piece` bytes at a time.
std::vector<csv_row> read_csv(std::string_view text, std::size_t piece) {
    // `piece` must be at least 1: with 0 the loop below would stay at the same position for a text
    // that is not empty. An empty text is not fed at all, so its result comes from finish() alone.
    csv_record_reader reader;
    std::vector<csv_row> rows;
    for (std::size_t at = 0; at < text.size(); at += piece) {
        reader.feed(text.substr(at, piece));
        // Rows are taken out after each feed, so the reader is also tested with its row list
        // emptied while a later row is still half read.
        for (csv_row& row : reader.rows()) rows.push_back(std::move(row));
        // Moving the rows leaves their husks in the vector; without this clear they would be
        // appended again after the next feed.
        reader.rows().clear();
    }
    // The end of the input can itself give rows: a last row without a line end, a quote left open,
    // or the error that no header was found. They are collected by a second pass over rows().
    reader.finish();
    for (csv_row& row : reader.rows()) rows.push_back(std::move(row));
    return rows;
}

// A row as the tables below write it: "<line> <record as one-line JSON>" or
// "<line> ! <error>".
std::string shown(const csv_row& row) {
    if (!row.parsed) return std::to_string(row.line) + " ! " + row.parsed.error;
    // An nlohmann::json object keeps its keys sorted, which is why "comments" stands before "name"
    // in the expected rows whatever the order of the columns.
    nlohmann::json kept = nlohmann::json::object();
    // Empty fields are left out, so an expected row names just the cells that hold something, and
    // a cell given as "" looks the same as a column that is absent.
    for (const record_field& field : record_fields)
        if (!(row.parsed.record.*field.member).empty()) kept[std::string(field.name)] = row.parsed.record.*field.member;
    return std::to_string(row.line) + " " + kept.dump();
}

// One CSV text and the rows it must give, in the form shown() writes. Both are std::string since
// some texts hold NUL bytes or are built by code.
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
        {"CRLF, LF and CR mixed, in quoted cells too",
         "name,comments\r\nA,t\nB,\"x\ry\"\rC,\"x\r\ny\nz\"\r\nD,u",
         {R"(2 {"comments":"t","name":"A"})", R"(3 {"comments":"x\ry","name":"B"})",
          R"(5 {"comments":"x\r\ny\nz","name":"C"})", R"(8 {"comments":"u","name":"D"})"}},
        {"a first line sep= names the separator",
         "sep=;\nname;comments\nA;x, y\n",
         {R"(3 {"comments":"x, y","name":"A"})"}},
        {"sep= over the separator the header suggests, with a byte order mark and CRLF",
         "\xEF\xBB\xBFSEP=,\r\nname,comments\r\nA,x; y; z\r\n",
         {R"(3 {"comments":"x; y; z","name":"A"})"}},
        {"sep= of a character the header cannot suggest", "sep=|\rname|technique\rA|t,u\r",
         {R"(3 {"name":"A","technique":"t,u"})"}},
        {"sep= of a tab, then a blank line", "sep=\t\n\nname\ttechnique\nA\tt\n",
         {R"(4 {"name":"A","technique":"t"})"}},
        {"sep= counts only as the first line",
         "\nsep=;\nname;technique\n",
         {"2 ! unknown column \"sep=\"; lines 2-3 were not read"}},
        {"a cell past 1 MiB, then more rows",
         "name,comments\nA,\"" + std::string(3 << 19, 'c') + "\"\nB,\"x\"\n",
         {"2 {\"comments\":\"" + std::string(3 << 19, 'c') + R"(","name":"A"})", R"(3 {"comments":"x","name":"B"})"}},
        {"a header of many columns without a name",
         "name" + std::string(100000, ',') + "technique\nA" + std::string(100000, ',') + "t\n",
         {R"(2 {"name":"A","technique":"t"})"}},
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
        {"separators in a quoted header cell do not count",
         "\"a,b,c\";name\nx;A\n",
         {"1 ! unknown column \"a,b,c\"; lines 1-2 were not read"}},
        {"one column: cells holding a separator stay whole",
         "name\nx; y; z\nc\td\n\"a, b\"\n",
         {R"(2 {"name":"x; y; z"})", R"(3 {"name":"c\td"})", R"(4 {"name":"a, b"})"}},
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
        {"empty input", "", {"0 ! no header row naming the columns"}},
        {"blank lines alone", "\r\n\n\r", {"0 ! no header row naming the columns"}},
        {"a sep= line alone", "sep=;\n\n", {"0 ! no header row naming the columns"}},
        // A spreadsheet's "Unicode text" export: refused as a whole, never
        // split into rows of stray bytes.
        {"UTF-16, little-endian", std::string("\xFF\xFEn\0a\0m\0e\0\r\0\n\0A\0\r\0\n\0", 20),
         {"0 ! UTF-16; save the file as UTF-8"}},
        {"UTF-16, big-endian", std::string("\xFE\xFF\0n\0a\0m\0e\0\n\0A\0\n", 16),
         {"0 ! UTF-16; save the file as UTF-8"}},
        {"unknown column", "name,nmae\nA,B\n", {"1 ! unknown column \"nmae\"; lines 1-2 were not read"}},
        {"repeated column",
         "\n\nname;technique;name\nA;t;B\n",
         {"3 ! column \"name\" given twice; lines 3-4 were not read"}},
        {"unclosed quote",
         "name,comments\nA,x\nB,\"y\nC,z\n",
         {R"(2 {"comments":"x","name":"A"})", "3 ! the quote opened on line 3 is never closed; lines 3-4 were not read"}},
        {"unclosed quote on a later line of its row, at the very end",
         "name,comments,technique\rA,\"x\ry\",\"",
         {"2 ! the quote opened on line 3 is never closed; lines 2-3 were not read"}},
        {"unclosed quote on line 12 of 101",
         "name,comments\n" + [] {
             std::string rows;
             for (int i = 2; i <= 11; ++i) rows += "A" + std::to_string(i) + ",x\n";
             rows += "B,\"y\n";
             for (int i = 13; i <= 101; ++i) rows += "C" + std::to_string(i) + ",z\r\n";
             return rows;
         }(),
         [] {
             // The ten rows before the quote must still come out, followed by one error for the
             // rest of the input and not one per swallowed row.
             std::vector<std::string> rows;
             for (int i = 2; i <= 11; ++i) rows.push_back(std::to_string(i) + R"( {"comments":"x","name":"A)" +
                                                          std::to_string(i) + R"("})");
             rows.push_back("12 ! the quote opened on line 12 is never closed; lines 12-101 were not read");
             return rows;
         }()},
        {"quote inside an unquoted cell ends the input",
         "name,comments\nA,5\" wafer\nB,y\n",
         {"2 ! a quote inside a cell that does not start with one (such a cell is written in quotes, its quotes "
          "twice); lines 2-3 were not read"}},
        {"text after a closing quote ends the input",
         "name,comments\n\"A\"x,y\nB,y\n\n",
         {"2 ! text after the closing quote of a cell (a quote inside a quoted cell is written twice); lines 2-4 "
          "were not read"}},
        {"blank after a closing quote ends the input",
         "name,comments\n\"A\" ,y",
         {"2 ! text after the closing quote of a cell (a quote inside a quoted cell is written twice); line 2 was "
          "not read"}},
    };
    // A failed comparison does not end the test, so one run reports the failures of all cases; the
    // trace says which case and which way of feeding.
    for (const csv_case& c : cases) {
        // size() + 1 hands the text over in one feed and stays above 0 for the empty text. One
        // byte at a time puts a boundary at the hardest places: between CR and LF, between the two
        // quotes of a doubled quote, inside a byte order mark and inside a UTF-8 character.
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
    // The rows are not taken out between feeds here; they gather in the reader and are looked at
    // once at the end.
    csv_record_reader reader;
    reader.feed("name,comments\nA,t\nB,\"");
    const std::string block(1 << 20, 'x');
    // The loop ends as soon as the reader stops. The bound on `fed` keeps it finite if the reader
    // should fail to stop: with a limit of 64 MiB it feeds at most 65 blocks of 1 MiB, one past
    // the limit.
    for (std::size_t fed = 0; fed <= record_limit && !reader.stopped(); fed += block.size()) reader.feed(block);
    reader.feed("\"\nC,t\n");
    reader.finish();
    std::vector<std::string> rows;
    for (const csv_row& row : reader.rows()) rows.push_back(shown(row));
    EXPECT_EQ(rows, (std::vector<std::string>{R"(2 {"comments":"t","name":"A"})",
                                              "3 ! record larger than 64 MiB; lines 3-4 were not read"}));
}

// Values made of what CSV must quote come back the same from the rows the
// writer makes, under each separator.
TEST(csv_writer, random_records_read_back_the_same_under_each_separator) {
    // Each piece is whole UTF-8, so any joining of them is valid text and no row fails for its
    // encoding. Joining also makes new cases, such as "\r" followed by "\n", or quotes at both
    // ends of a value.
    const std::vector<std::string> pieces = {",",    ";", "\t", "\"", "\"\"",         "\r", "\n",
                                             "\r\n", " ", "é",  "😀",  "\xEF\xBB\xBF", "a",  "0",
                                             "=1+2", "'", "\\", "",   "\x01"};
    // The fixed seed gives the same records on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(20261217);
    // Gives 0 to n - 1. n must be at least 1, since n - 1 would wrap around for 0.
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    // The generator runs on from one separator to the next, so each separator is tried with 300
    // other records.
    for (const csv_separator& separator : csv_separators) {
        SCOPED_TRACE(std::string(separator.name));
        std::vector<InstrumentRecord> records(300);
        // Header and rows bring their own line ends, so the table is made by plain appending.
        std::string table = csv_header(separator.character);
        for (InstrumentRecord& record : records) {
            // A field gets 0 to 3 pieces, and a piece may itself be empty, so empty cells occur
            // often beside filled ones.
            for (const record_field& field : record_fields)
                for (std::size_t n = pick(4); n > 0; --n) record.*field.member += pieces[pick(pieces.size())];
            record.name += "x";  // a row of empty cells is skipped like a blank line
            table += csv_row_of(record, separator.character);
        }
        // Pieces of 4096 bytes cut the table at places unrelated to its rows, so cells and line
        // ends also fall across two feeds.
        const std::vector<csv_row> rows = read_csv(table, 4096);
        // Has to end the test on failure: the loop below pairs row i with record i and would read
        // past the shorter list.
        ASSERT_EQ(rows.size(), records.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ASSERT_TRUE(rows[i].parsed) << rows[i].parsed.error;
            // Records are compared through their JSON text, which makes a failure readable as
            // well.
            EXPECT_EQ(record_to_json(rows[i].parsed.record), record_to_json(records[i])) << i;
            // Values hold line breaks, so the line of a row cannot be foretold from its index;
            // what must hold is that each row starts on a later line than the one before.
            if (i > 0) {
                EXPECT_GT(rows[i].line, rows[i - 1].line);
            }
        }
    }
}

// The tool run as a process (cli_runner.h, POSIX only): the Windows build runs
// the readers and writers above alone.
#ifndef _WIN32
// Each test works in a fresh folder holding what it writes.
class cli_csv : public tool_folder {};

// Documents without findings: random valid records and the examples.
std::vector<std::string> round_trip_documents(std::size_t count) {
    // Characters that XML, CSV or a spreadsheet treats specially, mixed with plain ones.
    // Combinations that do not survive as a clean document are dropped by `keep` below, so new
    // pieces can be added freely.
    const std::vector<std::string> pieces = {"é", "Æ", "ß", " ", "\t", "\n", "\r\n", ",", ";", "\"", "'", "&",
                                             "<", "]]>", "😀", "a", "Z", "0", "-", "2000", "NULL", "=SUM(A1)"};
    std::mt19937 random(20261218);
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::vector<std::string> documents;
    std::set<std::string> uids;
    // Keeps the document made from a record if it reads back without findings and passes the
    // validation that generate applies. The checks use the record as read back, since that is what
    // the tool will see when it reads the file.
    const auto keep = [&](const InstrumentRecord& record) {
        const std::string document = xml_parse_and_fill(instrument_template, record);
        const document_read_result read = read_instrument_document(document);
        if (!read || !read.findings.empty() || !verification_function(read.record)) return;
        // Two documents with one UID would share an output file, and generate refuses the second
        // in a run. The UID is compared and not the name, because different values can give the
        // same UID: technique "t" appears in it as "T".
        if (!uids.insert(instrument_uid(read.record.name, read.record.technique, read.record.lab_current_acronym))
                 .second)
            return;
        documents.push_back(document);
    };
    // The two fixed records go first, so they are among the documents however the random ones turn
    // out.
    keep(parse_record_json(read_file(source_dir / "examples/worked_example.json")).record);
    keep(sample_record());
    // The number of attempts is bounded, 30000 for 300 documents, so the loop ends even if nearly
    // every record is refused. The caller must therefore check how many documents it got.
    for (int attempt = 0; documents.size() < count && attempt < 100 * static_cast<int>(count); ++attempt) {
        InstrumentRecord record;
        // About one field in three is filled, with 1 to 4 pieces.
        for (const record_field& field : record_fields)
            if (pick(3) == 0)
                for (std::size_t n = 1 + pick(4); n > 0; --n) record.*field.member += pieces[pick(pieces.size())];
        // Mandatory fields get "m" and the attempt's number at their end, for example "m17", so
        // none is empty and values differ from attempt to attempt.
        for (const mandatory_check& check : mandatory_checks) record.*check.value += "m" + std::to_string(attempt);
        // Where the first field of a pair is filled, the second is overwritten with a year from
        // 1950 to 2029, as the validation wants both or neither. A second field filled by chance
        // beside an empty first one is left to the check in `keep`.
        for (const value_pair& pair : publication_pairs)
            if (!(record.*pair.first).empty()) record.*pair.second = std::to_string(1950 + pick(80));
        keep(record);
    }
    return documents;
}

// Maps the word given to --quote to its enum value. An unknown word fails the running test; the
// value returned after that just lets the function finish.
csv_quoting quoting_of(std::string_view name) {
    for (const csv_quote_mode& mode : csv_quote_modes)
        if (mode.name == name) return mode.quoting;
    ADD_FAILURE() << name;
    return csv_quoting::all;
}

// Documents -> one CSV table -> documents again, byte for byte, under each
// separator and the quoting that keeps values; rows keep the order the
// documents were given in.
TEST_F(cli_csv, documents_to_csv_and_back_are_the_same_bytes) {
    const std::vector<std::string> documents = round_trip_documents(300);
    // round_trip_documents may give up early, and a short list would make this test weaker without
    // a sign of it.
    ASSERT_GE(documents.size(), 300u);
    // The options common to every round; the inputs are added once below, and the separator and
    // quoting in each round.
    std::vector<std::string> args{"read", "--format", "csv", "-o", "inventory.csv"};
    fs::create_directory(dir_ / "in");
    for (std::size_t i = 0; i < documents.size(); ++i) {
        // Files are named by index and passed relative to the test's folder, in the order of
        // `documents`, which is the order of the rows in the table.
        write_file(dir_ / "in" / (std::to_string(i) + ".xml"), documents[i]);
        args.push_back("in/" + std::to_string(i) + ".xml");
    }
    // formula-safe is left out, since its added ' changes the values and the documents would not
    // come back the same.
    for (const char* quote : {"all", "minimal"})
    for (const csv_separator& separator : csv_separators) {
        SCOPED_TRACE(std::string(separator.name) + ", --quote " + quote);
        // generate refuses to replace a file without --force, so the files of the round before
        // have to go. Removing the table too makes sure that the one read below was written in
        // this round.
        fs::remove_all(dir_ / "out");
        fs::remove(dir_ / "inventory.csv");
        std::vector<std::string> read_args = args;
        read_args.insert(read_args.end(), {"--separator", std::string(separator.name), "--quote", quote});
        const run_output read = run(read_args);
        ASSERT_EQ(read.exit_code, 0) << read.err;
        const std::string table = read_file(dir_ / "inventory.csv");
        // The first line alone is compared, cut at its CRLF, to show that the header follows the
        // separator and quoting asked for. The rows are checked by what generate makes of them.
        EXPECT_EQ(table.substr(0, table.find("\r\n")),
                  csv_header(separator.character, quoting_of(quote)).substr(0, table.find("\r\n")));
        fs::create_directory(dir_ / "out");
        // generate is not told the separator or the quoting; it must find the separator from the
        // header.
        const run_output generated = run({"generate", "inventory.csv", "--out-dir", "out"});
        ASSERT_EQ(generated.exit_code, 0) << generated.err;
        EXPECT_EQ(generated.out, std::to_string(documents.size()) + " written, 0 failed\n");
        for (const std::string& document : documents) {
            // The expected file name is worked out from the document itself by the same steps:
            // UID, characters safe in a file name, then at most 255 bytes with the suffix. Random
            // values can make a UID longer than that.
            const InstrumentRecord record = read_instrument_document(document).record;
            const std::string uid = instrument_uid(record.name, record.technique, record.lab_current_acronym);
            const std::string name = shortened_file_name(file_name_safe(uid), 255, ".xml");
            // Ends the test at the first difference; otherwise one fault could print hundreds of
            // whole documents.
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
    // The same three records as in the spreadsheet, typed as JSON. Years are JSON numbers here, so
    // they must give the same text as the cells do. Keys left out stand for empty cells.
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
    // The table is read from the source tree by its full path, while the output goes into the
    // test's own folder. The separator ';' is not passed, as a user would not pass it either.
    const run_output result =
        run({"generate", (source_dir / "tests/cli/csv/spreadsheet_export.csv").string(), "--out-dir", "out"});
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "3 written, 0 failed\n");
    for (const std::string& json : records) {
        const record_parse_result parsed = parse_record_json(json);
        // parse_record_json reports a bad record in its result, so a typing error in the list
        // above shows up here and not as a puzzling difference between documents.
        ASSERT_TRUE(parsed) << parsed.error;
        const InstrumentRecord& r = parsed.record;
        // These UIDs are short and need no further change for a file name, so the suffix is simply
        // added.
        const std::string name = instrument_uid(r.name, r.technique, r.lab_current_acronym) + ".xml";
        EXPECT_EQ(read_file(dir_ / "out" / name), xml_parse_and_fill(instrument_template, r)) << name;
    }
}

// One run of the tool and what it must give. The tests below share this type but fill `written`
// for the folder they look at.
struct command_case {
    const char* title;
    std::vector<std::string> args;
    // Given to the tool's standard input; left empty where the arguments have no "-".
    std::string stdin_text;
    int exit_code;
    std::string out;
    // The expected text on standard error. In the batch test, an empty text together with exit
    // code 2 means that just the "tavimor-cli: " at the start is checked, for messages whose
    // wording is not fixed here.
    std::string err;
    std::vector<std::string> written;  // files in out/ afterwards
};

// CSV inputs go through the batch as JSON Lines do: validation, names taken
// earlier in the run, existing files, exit codes and messages naming the
// input and the row's first line; read takes many documents only as CSV.
TEST_F(cli_csv, csv_batches_and_tables_behave_as_json_lines) {
    const std::string golden = read_file(source_dir / "examples/worked_example.xml");
    // Semicolons separate the cells and the name comes last, so a row with its last cell missing
    // has 4 cells where the header has 5.
    const std::string mandatory = "lab_current_acronym;instrument_type;technique;technique_name;name\n";
    write_file(dir_ / "doc.xml", golden);
    write_file(dir_ / "foreign.xml", "<html/>\n");
    // An element the format does not know is put in before <type>. The example must contain
    // <type>: if it were not found, the second substr would throw.
    write_file(dir_ / "edited.xml",
               golden.substr(0, golden.find("<type>")) + "<colour>red</colour>" + golden.substr(golden.find("<type>")));
    write_file(dir_ / "batch.csv", mandatory + "L;T;t;\"n\nm\";A\nL;T;t;n;C\nL;T;t;n\nL;T;t;\"x\r\ny\";A\nL;;t;n;D\n");
    // Its suffix is in capitals and its columns are in another order. The record has the UID of
    // the first row of batch.csv, which tests that names are remembered across the inputs of one
    // run.
    write_file(dir_ / "more.TSV",
               "name\ttechnique\ttechnique_name\tinstrument_type\tlab_current_acronym\nA\tt\tn\tT\tL\n");
    // Stands in the way of the record C. Its content is compared after the last case, so no run,
    // not even the one with --force, may have touched it.
    write_file(dir_ / "out/INSTRU_C_T_L.xml", "kept");
    {
        // An open quote on line 12 of 101: the rows before it are written.
        std::string open_quote = mandatory;
        // Each name carries the line its row stands on, Q2 to Q11, so the files written tell which
        // rows were read.
        for (int i = 2; i <= 11; ++i) open_quote += "L;T;t;n;Q" + std::to_string(i) + "\n";
        // The quote before n is never closed, so the rows S13 to S101 become part of this cell and
        // must give no files.
        open_quote += "L;T;t;\"n;R\n";
        for (int i = 13; i <= 101; ++i) open_quote += "L;T;t;n;S" + std::to_string(i) + "\n";
        write_file(dir_ / "open_quote.csv", open_quote);
    }
    write_file(dir_ / "blank.csv", "\n\n");
    // The length is needed because the text holds NUL bytes.
    write_file(dir_ / "utf16.csv", std::string("\xFF\xFEn\0a\0m\0e\0\r\0\n\0A\0\r\0\n\0", 20));
    // A cell of this row holds both a comma and a semicolon, so it stays whole only if '|' from
    // the first line is taken as the separator.
    write_file(dir_ / "excel.csv", "sep=|\r\nlab_current_acronym|instrument_type|technique|technique_name|name\r\n"
                                   "L|T|t|n, m; o|X\r\n");
    // A second output folder for cases that would otherwise add to out/, whose content is compared
    // after each run.
    fs::create_directory(dir_ / "q");
    // What out/ holds once the case with standard input has written E. Later cases use this list
    // to show that they leave out/ alone.
    const std::vector<std::string> all = {"INSTRU_A_T_L.xml", "INSTRU_C_T_L.xml", "INSTRU_E_T_L.xml"};
    // The row expected for doc.xml, and also for edited.xml, since the unknown element is reported
    // but not kept.
    const std::string row = csv_row_of(read_instrument_document(golden).record, ',');
    const std::string header = csv_header(',');
    const std::string template_csv = header + csv_row_of(worked_example_record(), ',');
    // The cases run in this order on the same folder and build on each other: the first writes A,
    // which the next one skips and the one after replaces. Moving a case changes what the others
    // must find. With the open quote, exit code 2 is expected although ten rows were written. In
    // the table read from five inputs, foreign.xml and nowhere.xml give messages but no rows, so
    // three rows remain: doc.xml, edited.xml and standard input.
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
         "<stdin>:1: unknown column \"nmae\"; line 1 was not read\n",
         {"INSTRU_A_T_L.xml", "INSTRU_C_T_L.xml", "INSTRU_E_T_L.xml"}},
        {"an open quote that ends the file names the lines not read",
         {"generate", "open_quote.csv", "--out-dir", "q"},
         "",
         2,
         "10 written, 1 failed\n",
         "open_quote.csv:12: the quote opened on line 12 is never closed; lines 12-101 were not read\n",
         all},
        {"no header in a file of blank lines: the file as a whole",
         {"generate", "blank.csv", "--out-dir", "q"},
         "",
         2,
         "0 written, 1 failed\n",
         "tavimor-cli: blank.csv: no header row naming the columns\n",
         all},
        {"a UTF-16 file, named as a whole",
         {"generate", "utf16.csv", "--out-dir", "q"},
         "",
         2,
         "0 written, 1 failed\n",
         "tavimor-cli: utf16.csv: UTF-16; save the file as UTF-8\n",
         all},
        {"a sep= line is no header: its separator splits the rows below it",
         {"generate", "excel.csv", "--out-dir", "q"},
         "",
         0,
         "1 written, 0 failed\n",
         "",
         all},
        {"CR line ends on standard input",
         {"generate", "--format", "csv", "-", "--out-dir", "q"},
         "name,technique,technique_name,instrument_type,lab_current_acronym\rA,t,n,T,M\r\rB,t,n,T,M\r",
         0,
         "2 written, 0 failed\n",
         "",
         all},
        {"a bad format", {"generate", "--format", "xls", "-"}, "", 2, "", "", all},
        {"read documents into a table",
         {"read", "--format", "csv", "doc.xml", "foreign.xml", "edited.xml", "nowhere.xml", "-"},
         golden,
         3,
         header + row + row + row,
         "tavimor-cli: foreign.xml: line 1, column 6: not an instrument document: the root element is <html> in no "
         "namespace, "
         "not <import> in the namespace \"http://korvel.example.org/schema/import\"\n"
         "tavimor-cli: edited.xml: /import/instrument/colour: element not in an instrument document; not kept\n"
         "tavimor-cli: nowhere.xml: cannot read: No such file or directory\n",
         all},
        {"findings only",
         {"read", "--format", "csv", "edited.xml", "--separator", "tab"},
         "",
         1,
         csv_header('\t') + csv_row_of(read_instrument_document(golden).record, '\t'),
         "tavimor-cli: edited.xml: /import/instrument/colour: element not in an instrument document; not kept\n",
         all},
        {"two documents need CSV",
         {"read", "doc.xml", "doc.xml"},
         "",
         2,
         "",
         "tavimor-cli: read takes one document; --format csv or xlsx reads many (see tavimor-cli read --help)\n",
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
        // rfind with position 0 looks for the text at the very start alone, so this tests a
        // prefix. Otherwise warnings from the validation rules are taken out first, since they are
        // not what these cases are about.
        if (c.err.empty() && c.exit_code == 2)
            EXPECT_EQ(result.err.rfind("tavimor-cli: ", 0), 0u) << result.err;
        else
            EXPECT_EQ(without_rule_warnings(result.err), c.err);
        std::vector<std::string> written;
        // A path converts to std::string by itself on POSIX systems, where this part is built.
        for (const auto& entry : fs::directory_iterator(dir_ / "out")) written.push_back(entry.path().filename());
        // A directory is listed in no fixed order, so the names are sorted, and the expected lists
        // have to be written in sorted order.
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, c.written);
    }
    EXPECT_EQ(read_file(dir_ / "out/INSTRU_C_T_L.xml"), "kept");
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(dir_ / "q")) written.push_back(entry.path().filename());
    EXPECT_EQ(written.size(), 10u + 1 + 2);  // Q2-Q11, the sep= file's row, the CR-ended rows
    EXPECT_TRUE(fs::exists(dir_ / "q/INSTRU_X_T_L.xml"));
    // The table written with -o by the last case must hold the same bytes that went to standard
    // output without it.
    EXPECT_EQ(read_file(dir_ / "out/inventory.csv"), header + row);
}

// --format says how every later input on the command line is read, whatever
// its name; an input before any --format is read by its suffix.
TEST_F(cli_csv, format_applies_to_every_input_after_it) {
    const std::string header = "lab_current_acronym,instrument_type,technique,technique_name,name\n";
    write_file(dir_ / "a.txt", header + "L,T,transmission,n,A\n");
    write_file(dir_ / "b.txt", header + "L,T,transmission,n,B\n");
    // One record spread over several lines: it is valid as JSON but not as JSON Lines, so reading
    // it shows that the format json was in force.
    write_file(dir_ / "c.txt", "{\n  \"lab_current_acronym\": \"L\", \"instrument_type\": \"T\",\n"
                               "  \"technique\": \"transmission\", \"technique_name\": \"n\", \"name\": \"C\"\n}\n");
    // Two records, one on each line: valid as JSON Lines but not as one JSON record, the
    // counterpart of c.txt.
    write_file(dir_ / "de.txt", "{\"lab_current_acronym\": \"L\", \"instrument_type\": \"T\", \"technique\": \"transmission\", "
                                "\"technique_name\": \"n\", \"name\": \"D\"}\n"
                                "{\"lab_current_acronym\": \"L\", \"instrument_type\": \"T\", \"technique\": \"transmission\", "
                                "\"technique_name\": \"n\", \"name\": \"E\"}\n");
    write_file(dir_ / "f.csv", header + "L,T,transmission,n,F\n");
    write_file(dir_ / "g.tsv", "name\ttechnique\ttechnique_name\tinstrument_type\tlab_current_acronym\nG\ttransmission\tn\tT\tL\n");
    const std::string c_text = read_file(dir_ / "c.txt");
    // The .txt names say nothing about the content, so a file is read rightly only if the right
    // --format reached it. In the case with three formats, de.txt gives D and E as JSON Lines,
    // c.txt gives C as JSON and b.txt gives B as CSV: 4 written. With --format tsv, f.csv is still
    // read by its commas, so the format does not force the separator.
    const std::vector<command_case> cases{
        {"csv for a name without its suffix", {"generate", "--format", "csv", "a.txt"}, "", 0,
         "1 written, 0 failed\n", "", {"INSTRU_A_TRANSMISSION_L.xml"}},
        {"a name without a suffix is one JSON record", {"generate", "a.txt"}, "", 2, "0 written, 1 failed\n",
         "tavimor-cli: a.txt: malformed JSON at line 1, column 1: syntax error while parsing value - invalid "
         "literal; last read: 'l'\n",
         {}},
        {"every later input, not the next alone", {"generate", "--format", "csv", "a.txt", "b.txt"}, "", 0,
         "2 written, 0 failed\n", "", {"INSTRU_A_TRANSMISSION_L.xml", "INSTRU_B_TRANSMISSION_L.xml"}},
        {"a later --format takes over",
         {"generate", "--format", "jsonl", "de.txt", "--format", "json", "c.txt", "--format=csv", "b.txt"}, "", 0,
         "4 written, 0 failed\n", "", {"INSTRU_B_TRANSMISSION_L.xml", "INSTRU_C_TRANSMISSION_L.xml", "INSTRU_D_TRANSMISSION_L.xml", "INSTRU_E_TRANSMISSION_L.xml"}},
        {"suffixes before the first --format", {"generate", "f.csv", "g.tsv", "--format", "csv", "a.txt"}, "", 0,
         "3 written, 0 failed\n", "", {"INSTRU_A_TRANSMISSION_L.xml", "INSTRU_F_TRANSMISSION_L.xml", "INSTRU_G_TRANSMISSION_L.xml"}},
        {"--format over a suffix", {"generate", "--format", "tsv", "f.csv", "g.tsv"}, "", 0,
         "2 written, 0 failed\n", "", {"INSTRU_F_TRANSMISSION_L.xml", "INSTRU_G_TRANSMISSION_L.xml"}},
        {"standard input as one JSON record", {"generate", "--format", "json", "-"}, c_text, 0,
         "1 written, 0 failed\n", "", {"INSTRU_C_TRANSMISSION_L.xml"}},
        {"standard input as JSON Lines without --format", {"generate", "-"}, read_file(dir_ / "de.txt"), 0,
         "2 written, 0 failed\n", "", {"INSTRU_D_TRANSMISSION_L.xml", "INSTRU_E_TRANSMISSION_L.xml"}},
        {"a --format after the last input applies to none", {"generate", "f.csv", "--format", "csv"}, "", 2, "",
         "tavimor-cli: --format csv comes after the last input; give it before the inputs it is for (see "
         "tavimor-cli generate --help)\n",
         {}},
    };
    int round = 0;
    for (const command_case& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case writes into its own folder, o0, o1 and so on. The same records occur in
        // several cases and would otherwise be refused as existing files.
        const std::string folder = "o" + std::to_string(round++);
        fs::create_directory(dir_ / folder);
        std::vector<std::string> args = c.args;
        // Put right after the command word, so the order of inputs and --format stays as the case
        // gives it; that order is what is tested. `args` must therefore hold at least the command.
        args.insert(args.begin() + 1, {"--out-dir", folder});
        const run_output result = run(args, c.stdin_text);
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        EXPECT_EQ(result.out, c.out);
        // Compared in full, with no warnings taken out, so the records in these inputs must be
        // ones the validation rules do not warn of.
        EXPECT_EQ(result.err, c.err);
        std::vector<std::string> written;
        for (const auto& entry : fs::directory_iterator(dir_ / folder)) written.push_back(entry.path().filename());
        std::sort(written.begin(), written.end());
        EXPECT_EQ(written, c.written);
    }
}

// A table of one record's cells, each written as `cell` writes it, after
// the header of the 41 keys written the same way.
std::string table_of(const std::map<std::string, std::string>& values,
                     const std::function<std::string(const std::string&)>& cell) {
    std::string header;
    std::string row;
    // Header and row are built side by side from record_fields, so the cells stand in the tool's
    // own column order, whatever the order of `values`.
    for (const record_field& field : record_fields) {
        // The comma operator puts both additions under the one condition. The header decides for
        // both: after the first column it is not empty, while the row may still be, if its first
        // cell is empty and written without quotes.
        if (!header.empty()) header += ',', row += ',';
        header += cell(std::string(field.name));
        // A key without a value still gets its cell, written by `cell` from an empty text: "" when
        // quoted, nothing when minimal.
        const auto value = values.find(std::string(field.name));
        row += cell(value == values.end() ? std::string() : value->second);
    }
    return header + "\r\n" + row + "\r\n";
}

// Puts a cell in quotes and doubles the quotes in it, so 5" wafer becomes "5"" wafer". It is
// written out here rather than taken from the writer, so that the expected tables do not depend on
// the code under test.
std::string quoted_cell(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// read and template quote every cell unless told otherwise; a value a
// spreadsheet would run as a formula is warned of, naming the document and
// the key, and prefixed with ' only when asked, since that changes it.
TEST_F(cli_csv, tables_quote_every_cell_and_warn_of_formulas) {
    // Four values start with a character a spreadsheet takes for a formula: +, @, - and =. The
    // year has a leading zero that must survive, and the comment holds quotes and a comma, so it
    // needs quoting even in minimal mode.
    const std::map<std::string, std::string> values{
        {"lab_current_acronym", "L"}, {"instrument_type", "T"}, {"technique", "t"}, {"technique_name", "n"},
        {"name", "A"}, {"source", "+5 V"}, {"detector_1", "@home"}, {"pub_name_1", "-Smith"},
        {"pub_year_1", "0532"}, {"comments", "=HYPERLINK(\"http://elsewhere/\"&A1,\"Click\")"}};
    InstrumentRecord record;
    // find_record_field is dereferenced at once, so each key above has to be one of the record's
    // own.
    for (const auto& [key, value] : values) record.*(find_record_field(key)->member) = value;
    const std::string document = xml_parse_and_fill(instrument_template, record);
    write_file(dir_ / "f.xml", document);
    // Builds the four expected warnings, which differ between the modes in their ending alone.
    // They must stand in the order in which the tool prints them, as standard error is compared as
    // a whole.
    const auto warnings = [](const char* ending) {
        std::string text;
        for (const char* key_start : {"source: starts with \"+\"", "detector_1: starts with \"@\"",
                                      "pub_name_1: starts with \"-\"", "comments: starts with \"=\""})
            text += std::string("tavimor-cli: f.xml: warning: column ") + key_start +
                    ", which a spreadsheet takes for a formula" + ending + "\n";
        return text;
    };
    // Quotes are added just for a comma, a quote, CR or LF. So "+5 V" is written bare, while the
    // comment is quoted and its own quotes are doubled.
    const auto minimal = [](const std::string& text) {
        return text.find_first_of(",\"\r\n") == std::string::npos ? text : quoted_cell(text);
    };
    // A value starting with =, +, -, @, tab or CR gets a ' inside the quotes: +5 V becomes "'+5
    // V". The year 0532 and empty cells are quoted but otherwise unchanged.
    const auto formula_safe = [](const std::string& text) {
        return quoted_cell(text.empty() || std::string("=+-@\t\r").find(text[0]) == std::string::npos ? text
                                                                                                       : "'" + text);
    };
    // The template's values are spelled out and not taken from worked_example_record(), so the
    // test notices a change to that record. None starts like a formula: in "2009-2011" the sign is
    // not at the front, so no warnings are expected.
    const std::map<std::string, std::string> example{
        {"lab_current_acronym", "GéoLab"}, {"lab_previous_1_acronym", "Ærø-lab"},
        {"lab_previous_1_comment", "2009-2011"}, {"instrument_type", "FTIR spectrometer"},
        {"name", "Vertex 70v"}, {"technique", "transmission"}, {"technique_name", "Vertex 70v MIR transmission"},
        {"source", "Tungsten/Halogen lamp"}, {"spectral_analyzer_1", "KBr/Ge beamsplitter"},
        {"spectral_analyzer_2", "Si beamsplitter"}, {"pub_name_1", "van der kolm"}, {"pub_year_1", "2000"},
        {"pub_name_2", "o'tarrin"}, {"pub_year_2", "2000"}, {"comments", "AT&T cell"}};
    // The quoting does not silence the warnings: even with formula-safe they are printed, but say
    // that the ' was written. The first two cases expect the same output, which fixes `all` as the
    // default.
    const std::vector<command_case> cases{
        {"read quotes every cell", {"read", "--format", "csv", "f.xml"}, "", 0, table_of(values, quoted_cell),
         warnings(" (--quote formula-safe writes a ' before it)"), {}},
        {"--quote all is the default", {"read", "--format", "csv", "--quote", "all", "f.xml"}, "", 0,
         table_of(values, quoted_cell), warnings(" (--quote formula-safe writes a ' before it)"), {}},
        {"--quote minimal keeps the older output", {"read", "--format", "csv", "--quote", "minimal", "f.xml"}, "", 0,
         table_of(values, minimal), warnings(" (--quote formula-safe writes a ' before it)"), {}},
        {"--quote formula-safe", {"read", "--format", "csv", "--quote", "formula-safe", "f.xml"}, "", 0,
         table_of(values, formula_safe), warnings("; written after a '"), {}},
        {"template quotes every cell", {"template", "--format", "csv"}, "", 0, table_of(example, quoted_cell), "",
         {}},
        {"template, minimal", {"template", "--format", "csv", "--quote", "minimal"}, "", 0,
         table_of(example, minimal), "", {}},
        {"an unknown quoting", {"read", "--format", "csv", "--quote", "none", "f.xml"}, "", 2, "",
         "tavimor-cli: --quote: none not in {all,minimal,formula-safe} (see tavimor-cli --help)\n", {}},
    };
    for (const command_case& c : cases) {
        SCOPED_TRACE(c.title);
        const run_output result = run(c.args, c.stdin_text);
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, c.err);
    }
    // What read wrote by default and with minimal quoting reads back to the
    // same document, formulas, leading zeros and all.
    for (const char* quote : {"all", "minimal"}) {
        SCOPED_TRACE(quote);
        // The table stays in memory and is passed on through standard input, so no file name takes
        // part in choosing the format.
        const run_output table = run({"read", "--format", "csv", "--quote", quote, "f.xml"});
        // Both rounds write the same file, and generate would refuse the second one if the first
        // were still there.
        fs::remove_all(dir_ / "out");
        fs::create_directory(dir_ / "out");
        const run_output generated = run({"generate", "--format", "csv", "-", "--out-dir", "out"}, table.out);
        EXPECT_EQ(generated.exit_code, 0) << generated.err;
        EXPECT_EQ(read_file(dir_ / "out/INSTRU_A_T_L.xml"), document);
    }
}

// generate warns of each cell that looks like a spreadsheet changed it,
// naming the line and the column; the records are written as they are and
// the exit code is the one without warnings.
TEST_F(cli_csv, generate_warns_of_cells_a_spreadsheet_damaged) {
    const std::string header =
        "lab_current_acronym,instrument_type,technique,technique_name,name,pub_name_1,pub_year_1,comments\r\n";
    // `row` holds the last four cells: name, pub_name_1, pub_year_1 and comments. The four
    // mandatory cells before them are the same in all cases.
    struct damage_case {
        const char* title;
        std::string row;  // the cells after lab_current_acronym,instrument_type,technique,technique_name
        int exit_code;
        std::string err;
    };
    // The text with the misread byte order mark is the bytes EF BB BF taken as three 8-bit
    // characters and written as UTF-8 again. Its literal is split before "A" because A is a hex
    // digit and would be read as part of the escape. The last two cases are near misses that must
    // stay silent: "E+5" has no digits in front, "Err:5090" has one digit too many, and "0532" and
    // "7" are years of 1 to 4 digits.
    const std::vector<damage_case> cases{
        {"a year in scientific notation", "A,Smith,1.23456789012346E+019,", 0,
         "d.csv:2: warning: column pub_year_1: \"1.23456789012346E+019\" looks like a number a spreadsheet wrote "
         "in scientific notation\n"},
        {"a value in scientific notation", "A,Smith,2000,3.00E+05", 0,
         "d.csv:2: warning: column comments: \"3.00E+05\" looks like a number a spreadsheet wrote in scientific "
         "notation\n"},
        {"a year of 5 digits", "A,Smith,20001,", 0,
         "d.csv:2: warning: column pub_year_1: \"20001\" is not a year of 1 to 4 digits\n"},
        {"a year with a fraction", "A,Smith,2000.5,", 0,
         "d.csv:2: warning: column pub_year_1: \"2000.5\" is not a year of 1 to 4 digits\n"},
        {"error values", "#VALUE!,Smith,2000,Err:509", 0,
         "d.csv:2: warning: column name: \"#VALUE!\" is a spreadsheet's error value\n"
         "d.csv:2: warning: column comments: \"Err:509\" is a spreadsheet's error value\n"},
        {"a byte order mark read as 8-bit text", "\xC3\xAF\xC2\xBB\xC2\xBF" "A,,,", 0,
         "d.csv:2: warning: column name: \"\xC3\xAF\xC2\xBB\xC2\xBF" "A\" starts with a byte order mark read in "
         "the wrong encoding (import the file as UTF-8)\n"},
        {"a warning does not hide a failure", "A,,20001,", 1,
         "d.csv:2: warning: column pub_year_1: \"20001\" is not a year of 1 to 4 digits\n"
         "d.csv:2: Publication 1 first author name is mandatory if publication 1 year if filled! Please, fill or "
         "empty both fields. Focus on pub_name_1\n"},
        {"values a spreadsheet keeps", "A,Smith,0532,E+5 1.5E Err:5090 #VALUE", 0, ""},
        {"short years", "A,Smith,7,", 0, ""},
    };
    for (const damage_case& c : cases) {
        SCOPED_TRACE(c.title);
        write_file(dir_ / "d.csv", header + "L,T,transmission,n," + c.row + "\r\n");
        // Most cases share one name and thus one output file, so the folder is emptied before each
        // run.
        fs::remove_all(dir_ / "out");
        fs::create_directory(dir_ / "out");
        const run_output result = run({"generate", "d.csv", "--out-dir", "out"});
        EXPECT_EQ(result.exit_code, c.exit_code);
        // Each table has a single row, so the exit code alone tells which summary is due. Warnings
        // must not change either of them.
        EXPECT_EQ(result.out, c.exit_code == 0 ? "1 written, 0 failed\n" : "0 written, 1 failed\n");
        // The database's rules warn of some of these values too, in their
        // own words; the cells' warnings and the errors are what is checked.
        std::string said;
        // Lines with a warning are kept if it is about a column; lines without a warning are
        // errors and are kept too. What drops out is the validation rules' own warnings.
        std::istringstream lines(result.err);
        for (std::string line; std::getline(lines, line);)
            if (line.find(": warning: ") == std::string::npos || line.find(": warning: column ") != std::string::npos)
                said += line + "\n";
        EXPECT_EQ(said, c.err);
    }
}

// Rows ended by CR alone are read one by one: a file of them larger than
// the record limit is no one record too large, and each row is named by its
// own line.
TEST_F(cli_csv, cr_ended_rows_beyond_the_record_limit_are_read_one_by_one) {
    // 10 bytes of short cells, 65536 of comment and the CR make 65547 bytes, far below the limit
    // for one record.
    const std::string row = "L,T,t,n,A," + std::string(std::size_t{1} << 16, 'c') + "\r";
    std::string table = "lab_current_acronym,instrument_type,technique,technique_name,name,comments\r";
    // The division rounds down, so one more row passes the limit and the second adds some room.
    // With a limit of 64 MiB it gives 1023 + 2 = 1025 rows.
    const std::size_t rows = record_limit / row.size() + 2;
    for (std::size_t i = 0; i < rows; ++i) table += row;
    // Without this the test could pass on a table too small to show anything, should the row or
    // the limit change.
    ASSERT_GT(table.size(), record_limit);
    write_file(dir_ / "cr.csv", table);
    const run_output result = run({"generate", "cr.csv", "--out-dir", "out"});
    EXPECT_EQ(result.exit_code, 3);
    // The rows are identical and so share one UID: the first is written and each later one fails
    // with its own message. That makes the number of messages a count of the rows read.
    EXPECT_EQ(result.out, "1 written, " + std::to_string(rows - 1) + " failed\n");
    const std::string err = without_rule_warnings(result.err);
    EXPECT_EQ(err.substr(0, err.find('\n')), "cr.csv:3: same instrument UID as line 2 (INSTRU_A_T_L); not written");
    // One message for each failed row, and nothing else left on standard error.
    EXPECT_EQ(static_cast<std::size_t>(std::count(err.begin(), err.end(), '\n')), rows - 1);
    EXPECT_NE(result.err.find("cr.csv:" + std::to_string(rows + 1) + ": "), std::string::npos);
}

// The template's row is the worked example: its document is the example's.
TEST_F(cli_csv, template_row_gives_the_worked_example_document) {
    // The record built into the tool and the example file are kept separately; this comparison
    // fails when one is changed without the other.
    EXPECT_EQ(record_to_json(worked_example_record()),
              record_to_json(parse_record_json(read_file(source_dir / "examples/worked_example.json")).record));
    // The separator is given here as the character itself; the generate run below gets no word of
    // it and has to recognise it from the header.
    const run_output printed = run({"template", "--format", "csv", "--separator", ";"});
    ASSERT_EQ(printed.exit_code, 0);
    const run_output generated = run({"generate", "--format", "csv", "-", "--out-dir", "out"}, printed.out);
    ASSERT_EQ(generated.exit_code, 0) << generated.err;
    // The file name comes from the UID of "Vertex 70v", "transmission" and "GéoLab": in capitals,
    // the blank as an underscore and é as E.
    EXPECT_EQ(read_file(dir_ / "out/INSTRU_VERTEX_70V_TRANSMISSION_GEOLAB.xml"),
              read_file(source_dir / "examples/worked_example.xml"));
}

#endif  // _WIN32

}  // namespace
}  // namespace tavimor::cli::testing
