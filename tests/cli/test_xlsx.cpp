// SPDX-License-Identifier: MIT
// Spreadsheet workbooks through the tool: the template, inventories read
// back into the same documents, and the messages of a workbook's rows.
#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "tool_folder.h"
#include "instrument_core/file_names.h"
#include "instrument_core/filler.h"
#include "instrument_core/reader.h"
#include "instrument_core/role_colors.h"
#include "instrument_core/field_texts.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"
#include "instrument_core/validation.h"
#include "instrument_core/xlsx_template.h"
#include "tests/core/records.h"
#include "tests/core/workbooks.h"

namespace tavimor::cli::testing {
namespace {

namespace fs = std::filesystem;

// Runs the command-line tool as a process on real files and compares exit codes, messages and
// written bytes with what is expected. Documents come from records filled into the XML template or
// from the examples folder, go through the tool's read command into a workbook, and come back
// through its generate command. Other workbooks are made by the template command or put together
// here part by part. The relative names in the arguments resolve in the fixture's dir_, so the run
// that writes a workbook has to come before the run that consumes it.
const fs::path source_dir = fs::path(TAVIMOR_SOURCE_DIR);

// Adds nothing to its base; the separate type gives these tests a suite name of their own. The
// base's SetUp has already made dir_ and its "out" folder when a test body starts.
class cli_xlsx : public tool_folder {};

// The documents of the project's edge records and of values a spreadsheet
// would change (leading zeros, a 20-digit year, formula-looking text, line
// breaks, cells of 32,767 characters), each valid and without findings.
std::vector<std::string> edge_documents() {
    std::vector<InstrumentRecord> records;
    for (const auto& [title, record] : test_records::edge_records()) records.push_back(record);
    // Starts from a fresh minimal record on each call, so that one case's odd values never leak
    // into the next.
    const auto add = [&](auto change) {
        InstrumentRecord r = test_records::minimal_record();
        change(r);
        records.push_back(r);
    };
    // As a number, "007" would come back as 7, and a double keeps only about 17 significant
    // digits, too few for this year.
    add([](InstrumentRecord& r) {
        r.name = "007";
        r.lab_current_acronym = "0532";
        r.pub_name_1 = "Smith";
        r.pub_year_1 = "12345678901234567890";
    });
    // Text that begins with =, + or @ is open to being taken for a formula, and a spreadsheet
    // commonly reads "(123)" as minus 123.
    add([](InstrumentRecord& r) {
        r.name = "=1+1";
        r.comments = "=HYPERLINK(\"http://elsewhere/\"&A1,\"Click\")";
        r.lab_current_comment = "+1 -2 @SUM(A1)";
        r.technique_name = "3e5 TRUE 1/2 Mar 3 (123)";
        r.pub_name_1 = "Doe";
        r.pub_year_1 = "(123)";
    });
    // An XML parser turns a literal CR or CRLF into LF, so the three line endings stay distinct
    // only where the CR is written escaped. In a workbook "_x0041_" is itself the escape for "A",
    // so its underscore needs escaping to come back as typed. The emoji lies outside the 16-bit
    // range and takes two UTF-16 units.
    add([](InstrumentRecord& r) {
        r.name = "lines";
        r.comments = "line 1\nline 2\r\nline 3\r";
        r.detector_1 = "_x0041_ é Æ 😀";
    });
    add([](InstrumentRecord& r) {
        r.name = "longest";
        r.comments = std::string(max_cell_characters, 'c');
        r.lab_current_comment.clear();
        // Appended in a loop because the filling constructor repeats a single char, while this
        // letter is two bytes in UTF-8. The result is 32,767 characters but 65,534 bytes, which
        // tells a limit counted in characters from one counted in bytes.
        for (std::size_t i = 0; i < max_cell_characters; ++i) r.lab_current_comment += "é";
    });
    std::vector<std::string> documents;
    std::set<std::string> uids;
    for (const InstrumentRecord& record : records) {
        const std::string document = xml_parse_and_fill(instrument_template, record);
        const document_read_result read = read_instrument_document(document);
        // Drops a record silently when its document doesn't read back, has findings or fails the
        // form's rules. The check uses the record as read, not the one filled in, since that is
        // what the tool will see.
        if (!read || !read.findings.empty() || !verification_as_form(read.record)) continue;
        // The uid decides the name of the generated file, so two documents with one uid would land
        // on the same path. The first one wins. A document dropped above never reaches this set
        // and so can't block a later one.
        if (!uids.insert(instrument_uid(read.record.name, read.record.technique, read.record.lab_current_acronym))
                 .second)
            continue;
        documents.push_back(document);
    }
    return documents;
}

// Works out the name that generate gives a document, starting from the record read out of it,
// because edge_documents returns only the text. The steps must match the tool's own: build the
// uid, make it fit for a file name, then shorten it with the extension in account.
std::string file_name_of(const std::string& document) {
    const InstrumentRecord record = read_instrument_document(document).record;
    return shortened_file_name(file_name_safe(instrument_uid(record.name, record.technique, record.lab_current_acronym)),
                               255, ".xml");
}

// Documents -> one workbook -> documents again, byte for byte.
TEST_F(cli_xlsx, documents_to_workbook_and_back_are_the_same_bytes) {
    const std::vector<std::string> documents = edge_documents();
    // edge_documents leaves out unfit records without a word, so this floor keeps the round trip
    // from passing on a list that has shrunk to little or nothing.
    ASSERT_GE(documents.size(), 10u);
    std::vector<std::string> args{"read", "--format", "xlsx", "-o", "inventory.xlsx"};
    fs::create_directory(dir_ / "in");
    for (std::size_t i = 0; i < documents.size(); ++i) {
        write_file(dir_ / "in" / (std::to_string(i) + ".xml"), documents[i]);
        args.push_back("in/" + std::to_string(i) + ".xml");
    }
    const run_output read = run(args);
    ASSERT_EQ(read.exit_code, 0) << read.err;
    // Warnings go to standard error too, so an empty text shows that no value drew even a remark.
    EXPECT_EQ(read.err, "");
    const run_output generated = run({"generate", "inventory.xlsx", "--out-dir", "out"});
    ASSERT_EQ(generated.exit_code, 0) << generated.err;
    EXPECT_EQ(generated.out, std::to_string(documents.size()) + " written, 0 failed\n");
    // Each result is looked up by its uid name, not by the numbered input name, so the order of
    // the rows plays no part.
    for (const std::string& document : documents) EXPECT_EQ(read_file(dir_ / "out" / file_name_of(document)), document);
}

// A value longer than a cell leaves its document out, naming the cell; the
// others are written.
TEST_F(cli_xlsx, a_value_no_cell_holds_leaves_its_document_out) {
    InstrumentRecord too_long = test_records::minimal_record();
    // One past the limit: 32,767 + 1 = 32,768, the shortest length that must be refused.
    too_long.comments = std::string(max_cell_characters + 1, 'c');
    write_file(dir_ / "long.xml", xml_parse_and_fill(instrument_template, too_long));
    write_file(dir_ / "fine.xml", read_file(source_dir / "examples/worked_example.xml"));
    const run_output read = run({"read", "--format", "xlsx", "-o", "inventory.xlsx", "long.xml", "fine.xml"});
    EXPECT_EQ(read.exit_code, 2);
    // AO is column 26 + 15 = 41, the place of comments among the fields, and row 2 is the first
    // below the header. A field added before comments moves this cell name.
    EXPECT_EQ(read.err, "tavimor-cli: long.xml: cell AO2 (comments): 32768 characters, more than the 32767 a "
                        "spreadsheet cell holds; not cut; left out\n");
    const run_output generated = run({"generate", "inventory.xlsx", "--out-dir", "out"});
    EXPECT_EQ(generated.out, "1 written, 0 failed\n");
    EXPECT_EQ(read_file(dir_ / "out/INSTRU_VERTEX_70V_TRANSMISSION_GEOLAB.xml"),
              read_file(source_dir / "examples/worked_example.xml"));
}

// The template's first record is the worked example: its document is the example's.
TEST_F(cli_xlsx, template_gives_the_worked_example_document) {
    const run_output made = run({"template", "--format", "xlsx", "-o", "instruments.xlsx"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    const run_output generated = run({"generate", "instruments.xlsx", "--out-dir", "out"});
    ASSERT_EQ(generated.exit_code, 0) << generated.err;
    EXPECT_EQ(generated.out, "1 written, 0 failed\n");
    EXPECT_EQ(read_file(dir_ / "out/INSTRU_VERTEX_70V_TRANSMISSION_GEOLAB.xml"),
              read_file(source_dir / "examples/worked_example.xml"));
}

// A workbook is found by its name in any case, by its content or by
// --format xlsx on standard input, and each message names the row (and the
// cell to blame) in its sheet.
TEST_F(cli_xlsx, workbook_rows_are_named_by_file_sheet_and_row) {
    // Row 3 is missing on purpose: messages must use the row's own number, not a running count.
    // Row 2 is complete, with a formula in C2 that carries its stored value and a plain number in
    // F2. Row 4 holds a number with a style, and row 5 has only a name.
    const std::string rows =
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>name</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>"
        "technique</t></is></c><c r=\"C1\" t=\"inlineStr\"><is><t>instrument_type</t></is></c><c r=\"D1\" "
        "t=\"inlineStr\"><is><t>technique_name</t></is></c><c r=\"E1\" t=\"inlineStr\"><is><t>lab_current_acronym"
        "</t></is></c><c r=\"F1\" t=\"inlineStr\"><is><t>pub_year_1</t></is></c><c r=\"G1\" t=\"inlineStr\"><is>"
        "<t>pub_name_1</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>A</t></is></c><c r=\"B2\" t=\"inlineStr\"><is><t>t</t>"
        "</is></c><c r=\"C2\" t=\"str\"><f>\"FTIR \"&amp;\"spectrometer\"</f><v>FTIR spectrometer</v></c><c "
        "r=\"D2\" t=\"inlineStr\"><is><t>n</t></is></c><c r=\"E2\" t=\"inlineStr\"><is><t>L</t></is></c><c r=\"F2\">"
        "<v>2000</v></c><c r=\"G2\" t=\"inlineStr\"><is><t>Smith</t></is></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"inlineStr\"><is><t>B</t></is></c><c r=\"F4\" s=\"1\"><v>300000</v></c></row>"
        "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>C</t></is></c></row>";
    write_file(dir_ / "book.bin", test_workbooks::zipped(test_workbooks::workbook_parts(rows)));
    struct naming {
        const char* title;
        std::vector<std::string> args;
        std::string shown;
    };
    // The same bytes under both names, so the rounds differ only in how the workbook is
    // recognised.
    fs::copy_file(dir_ / "book.bin", dir_ / "BOOK.XLSX");
    const std::vector<naming> namings{
        {"by name", {"BOOK.XLSX"}, "BOOK.XLSX"},
        {"by content", {"book.bin"}, "book.bin"},
        {"standard input", {"--format", "xlsx", "-"}, "<stdin>"},
    };
    for (const naming& n : namings) {
        SCOPED_TRACE(n.title);
        // Without a fresh folder, the file written in one round would satisfy the existence check
        // of the next.
        fs::remove_all(dir_ / "out");
        fs::create_directory(dir_ / "out");
        std::vector<std::string> args{"generate", "--out-dir", "out"};
        args.insert(args.end(), n.args.begin(), n.args.end());
        // The workbook is fed to standard input in every round, though only the last one asks for
        // it with "-".
        const run_output generated = run(args, read_file(dir_ / "book.bin"));
        EXPECT_EQ(generated.exit_code, 2);
        EXPECT_EQ(generated.out, "1 written, 2 failed\n");
        // Row 2 draws a note and a warning yet is still written, while rows 4 and 5 fail, which
        // gives the 1 and 2 counted above. Messages come in row order.
        EXPECT_EQ(generated.err,
                  n.shown + ":Records!2: cell C2: a formula stood here; its value \"FTIR spectrometer\" was taken\n" +
                      n.shown +
                      ":Records!2: warning: Instrument technique: \"t\" is not one of the 20 entries the database "
                      "takes\n" +
                      n.shown +
                      ":Records!4: cell F4: the number 300000 shown in a number format of its own, so not as typed; "
                      "format the column as Text and type the value again\n" +
                      n.shown + ":Records!5: Instrument type is mandatory! Please, fill this field. Focus on type\n");
        EXPECT_TRUE(fs::exists(dir_ / "out/INSTRU_A_T_L.xml"));
    }
}

struct refusal_case {
    const char* title;
    std::vector<std::string> args;
    std::string err;
};

// What the tool refuses of workbooks, and how it says so.
TEST_F(cli_xlsx, refusals_say_why) {
    test_workbooks::parts macros = test_workbooks::workbook_parts("");
    // Three bytes are no real macro project, so the refusal can't depend on the part being
    // readable.
    macros["xl/vbaProject.bin"] = "VBA";
    write_file(dir_ / "macros.xlsm", test_workbooks::zipped(macros));
    // A signature of 8 bytes plus 504 zeros makes 512 bytes with no workbook inside, so the
    // refusal has to come without any content to parse.
    write_file(dir_ / "locked.xlsx", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
    // The file a.xml is never created. The single message expected for it shows that the missing
    // -o is reported before any input is opened.
    const std::vector<refusal_case> cases{
        {"macros", {"generate", "macros.xlsm"},
         "tavimor-cli: macros.xlsm: a workbook with macros (.xlsm), which is not read; save it as an .xlsx workbook\n"},
        {"encrypted", {"generate", "locked.xlsx"},
         "tavimor-cli: locked.xlsx: an encrypted workbook, or one in the old .xls format (an OLE file, not a zip archive); save "
         "it as an .xlsx workbook without a password\n"},
        {"template to standard output", {"template", "--format", "xlsx"},
         "tavimor-cli: template --format xlsx writes a workbook, which needs a file: -o FILE.xlsx\n"},
        {"inventory to standard output", {"read", "--format", "xlsx", "a.xml"},
         "tavimor-cli: read --format xlsx writes a workbook, which needs a file: -o FILE.xlsx\n"},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.title);
        const run_output result = run(c.args);
        EXPECT_EQ(result.exit_code, 2);
        EXPECT_EQ(result.err, c.err);
    }
}

// What openpyxl finds in a workbook (xlsx_facts.py).
nlohmann::json workbook_facts(const fs::path& workbook) {
    const std::string command = std::string(TAVIMOR_PYTHON) + " " +
                                (source_dir / "tests/cli/xlsx_facts.py").string() + " " + workbook.string();
    FILE* pipe = popen(command.c_str(), "r");
    // The null JSON returned on failure is not an object, so the caller's is_object assertion
    // turns it into a test failure.
    if (pipe == nullptr) return {};
    std::string out;
    char buffer[65536];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, got);
    // Checked only after the output has been drained. A script that failed may have printed part
    // of its JSON, which must not be parsed.
    if (pclose(pipe) != 0) return {};
    return nlohmann::json::parse(out);
}

// Opaque alpha, then two hex digits for each channel: red 255, green 128, blue 0 gives "FFFF8000".
// The buffer holds these eight characters and the terminator.
std::string argb(rgb_color color) {
    char text[9];
    snprintf(text, sizeof text, "FF%02X%02X%02X", color.red, color.green, color.blue);
    return text;
}

// Opened by an independent reader, the template and an inventory hold every
// value as text, the header painted in the roles' colours with each label
// and help text, the form's lists as drop-downs and the years checked.
TEST_F(cli_xlsx, an_independent_reader_finds_text_cells_colours_and_lists) {
    ASSERT_EQ(run({"template", "--format", "xlsx", "-o", "template.xlsx"}).exit_code, 0);
    write_file(dir_ / "doc.xml", read_file(source_dir / "examples/worked_example.xml"));
    // The same document is named twice to show that read keeps a row for each argument and doesn't
    // merge equal ones; the count of 2 below relies on it.
    ASSERT_EQ(run({"read", "--format", "xlsx", "-o", "inventory.xlsx", "doc.xml", "doc.xml"}).exit_code, 0);
    for (const char* name : {"template.xlsx", "inventory.xlsx"}) {
        SCOPED_TRACE(name);
        const bool is_template = std::string(name) == "template.xlsx";
        const nlohmann::json facts = workbook_facts(dir_ / name);
        ASSERT_TRUE(facts.is_object());
        EXPECT_EQ(facts["sheets"][0], records_sheet_name);
        EXPECT_EQ(facts["frozen"], "A2");
        // Stops the test on a mismatch, since the loop indexes the header, record_fields and
        // field_texts by the same position.
        ASSERT_EQ(facts["header"].size(), record_fields.size());
        for (std::size_t i = 0; i < record_fields.size(); ++i) {
            const record_field& field = record_fields[i];
            SCOPED_TRACE(std::string(field.name));
            EXPECT_EQ(facts["header"][i]["value"], field.name);
            EXPECT_EQ(facts["header"][i]["fill"], argb(colors_of(field.role).border));
            EXPECT_EQ(facts["header"][i]["comment"], std::string(field_texts[i].label) + " (" +
                                                         colors_of(field.role).need + ")\n" + field_texts[i].help);
            EXPECT_EQ(facts["column_formats"][i], "@");
            EXPECT_GE(facts["column_widths"][i].get<double>(), 10.0);
        }
        ASSERT_EQ(facts["cells"].size(), is_template ? 1u : 2u);
        // A cell left empty takes its column's format, text, as checked above.
        for (const auto& row : facts["cells"])
            for (const auto& cell : row)
                if (!cell["value"].is_null()) {
                    EXPECT_EQ(cell["format"], "@");
                    // "s" is openpyxl's type for a string; a number or a formula would show
                    // another letter.
                    EXPECT_EQ(cell["type"], "s") << cell.dump();
                }
        if (!is_template) {
            EXPECT_TRUE(facts["checks"].empty());
            continue;
        }
        EXPECT_EQ(facts["sheets"], nlohmann::json({"Instruments", "Columns", "Lists"}));
        EXPECT_EQ(facts["states"], nlohmann::json({"visible", "visible", "hidden"}));
        std::size_t checked = 0;
        for (std::size_t i = 0; i < record_fields.size(); ++i) {
            const record_field& field = record_fields[i];
            SCOPED_TRACE(std::string(field.name));
            // Row index 0 is row 1, so the name ends in a single "1" to cut off: index 0 gives
            // "A1" and then "A", index 40 gives "AO1" and then "AO".
            const std::string column = cell_name(0, i).substr(0, cell_name(0, i).size() - 1);
            const nlohmann::json* check = nullptr;
            // A check must cover its column from below the header to row 1,048,576, the last a
            // sheet can have; a shorter range counts as no check.
            for (const auto& found : facts["checks"])
                if (found["range"] == column + "2:" + column + "1048576") check = &found;
            if (field.list == nullptr && !is_year_value(field.member)) {
                EXPECT_EQ(check, nullptr);
                continue;
            }
            ASSERT_NE(check, nullptr);
            ++checked;
            EXPECT_TRUE((*check)["blank_allowed"].get<bool>());
            // Past the test above, a field without a list can only be a year, which has a custom
            // rule in place of a drop-down.
            if (field.list == nullptr) {
                EXPECT_EQ((*check)["type"], "custom");
                EXPECT_TRUE((*check)["stops"].get<bool>());
                continue;
            }
            nlohmann::json entries = nlohmann::json::array();
            // Entry 0 and the "Other..." entry are not offered: with count 5 and other_index 4,
            // entries 1, 2 and 3 remain. A negative other_index skips nothing further.
            for (int e = 1; e < field.list->count; ++e)
                if (e != field.list->other_index) entries.push_back(field.list->entries[e]);
            EXPECT_EQ((*check)["type"], "list");
            EXPECT_EQ((*check)["entries"], entries);
            // A list with "Other..." takes any text besides its entries.
            EXPECT_EQ((*check)["stops"].get<bool>(), field.list->other_index < 0);
        }
        // Each expected check was found once above, so equal totals mean the sheet carries no
        // surplus ones.
        EXPECT_EQ(checked, facts["checks"].size());
    }
}

}  // namespace
}  // namespace tavimor::cli::testing
