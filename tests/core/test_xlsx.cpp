// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "instrument_core/record_json.h"
#include "instrument_core/xlsx_reader.h"
#include "instrument_core/xlsx_template.h"
#include "records.h"
#include "workbooks.h"

namespace tavimor {
namespace {

using test_workbooks::workbook_parts;
using test_workbooks::zipped;

// What a workbook gives, as the tables below write it: "! <error>" for the
// workbook as a whole, else per row "<row> <record as one-line JSON>" or
// "<row> ! <error>", each warning as "<row> warning: <text>" before it.
std::vector<std::string> shown(const xlsx_read_result& result) {
    // An error of the whole workbook is the only line then, so such a case also proves that no
    // rows are expected beside it.
    if (!result) return {"! " + result.error};
    std::vector<std::string> lines;
    for (const xlsx_row& row : result.rows) {
        for (const std::string& warning : row.warnings) lines.push_back(std::to_string(row.row) + " warning: " + warning);
        if (!row.parsed) {
            // Its place is on its row, at the cell the error names where it names one.
            EXPECT_EQ(row.parsed.line, row.row) << row.parsed.error;
            // These checks run inside the helper for every refused row, so each table case also
            // tests the reported place without listing it. They are not fatal, and the list of
            // lines is still completed.
            EXPECT_GT(row.parsed.column, 0u) << row.parsed.error;
            const std::string cell = "cell " + cell_name(row.parsed.line - 1, row.parsed.column - 1) + ":";
            // Searching backwards from position 0 tests whether the text starts with "cell ".
            // Errors about the header, such as an unknown column, name no cell and skip the
            // comparison.
            if (row.parsed.error.rfind("cell ", 0) == 0) {
                EXPECT_EQ(row.parsed.error.rfind(cell, 0), 0u) << row.parsed.error;
            }
            lines.push_back(std::to_string(row.row) + " ! " + row.parsed.error);
            continue;
        }
        // A JSON object of this library keeps its keys sorted, so expected lines list "comments"
        // before "name" whatever the order of the columns.
        nlohmann::json kept = nlohmann::json::object();
        // Empty fields are left out, which keeps the expected lines short; a field that should
        // have been filled shows up as a missing key. A carriage return in a value is dumped as
        // the two characters \r, which is how the raw strings in the table spell it.
        for (const record_field& field : record_fields)
            if (!(row.parsed.record.*field.member).empty())
                kept[std::string(field.name)] = row.parsed.record.*field.member;
        lines.push_back(std::to_string(row.row) + " " + kept.dump());
    }
    return lines;
}

// The text goes into the XML as it is, so a caller has to escape markup characters itself. The
// xml:space attribute marks blanks at the ends as part of the value.
std::string inline_cell(const std::string& reference, const std::string& text) {
    return "<c r=\"" + reference + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text + "</t></is></c>";
}
// The style is an index into the cell formats that workbook_parts puts in the workbook. In the
// table, cells with styles 0, 3 and 6 give their digits, 1 and 5 are refused for a number format
// of their own, and 2 and 4 are read as dates. Changing the order of those formats changes what
// the cases mean.
std::string number_cell(const std::string& reference, const std::string& value, int style = 0) {
    return "<c r=\"" + reference + "\" s=\"" + std::to_string(style) + "\"><v>" + value + "</v></c>";
}
// Sets only the row's own number; the references inside the cells have to name the same row, since
// nothing here brings the two into line.
std::string row_of(int number, const std::string& cells) {
    return "<row r=\"" + std::to_string(number) + "\">" + cells + "</row>";
}

// Shared strings of every case: 0 name, 1 pub_year_1, 2 comments, 3 rich
// text with a phonetic run, 4 a key unknown.
const std::string shared_items =
    "<si><t>name</t></si><si><t>pub_year_1</t></si><si><t>comments</t></si>"
    "<si><r><t>Ver</t></r><r><rPr><b/></rPr><t>tex</t></r><rPh sb=\"0\" eb=\"1\"><t>phonetic</t></rPh></si>"
    "<si><t>nom</t></si>";
// Refers to the shared strings by index, so A is name, B is pub_year_1 and C is comments, provided
// that shared_items goes into the same workbook. Column D has no key, which the stray value case
// relies on.
const std::string header = row_of(1, "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                                     "<c r=\"C1\" t=\"s\"><v>2</v></c>");

// One sheet and the lines that shown must give for it. Cells without a reference take the next
// place: in the row numbered 4, "x" is A4, the empty cell uses up B4 and "z" lands in C4, the
// comments. The row after it has no number either and counts as 5.
struct sheet_case {
    const char* title;
    std::string rows;  // after the header, unless the case has its own
    std::vector<std::string> expected;
};

// Every kind of cell a spreadsheet stores, each row at its row number and
// each refused cell named.
TEST(xlsx_reader, cells_give_their_text_or_a_refusal_naming_them) {
    // Some expectations worked out: "_x005F_" stands for an underscore, so "_x005F_x0041_" reads
    // as the text "_x0041_" and not as "A"; the halves "_xD83D_" and "_xDE00_" join into one
    // emoji; "_x00" is too short for an escape and stays. The rich string gives "Ver" and "tex" as
    // "Vertex" and leaves its phonetic run out. 1234567890123456 has 16 digits, one more than the
    // 15 a spreadsheet number keeps.
    const std::vector<sheet_case> cases{
        {"shared, rich and inline text",
         header + row_of(2, "<c r=\"A2\" t=\"s\"><v>3</v></c>" + inline_cell("B2", "2000") +
                                "<c r=\"C2\" t=\"inlineStr\"><is><r><t>a</t></r><r><t xml:space=\"preserve\"> b</t>"
                                "</r></is></c>"),
         {R"(2 {"comments":"a b","name":"Vertex","pub_year_1":"2000"})"}},
        {"escaped characters decoded, an escaped underscore kept",
         header + row_of(2, inline_cell("A2", "V_x000D_x") + inline_cell("C2", "_x005F_x0041_ _xD83D__xDE00_ _x00")),
         {R"(2 {"comments":"_x0041_ 😀 _x00","name":"V\rx"})"}},
        {"whole numbers taken by the digits they show",
         header + row_of(2, number_cell("A2", "7", 3) + number_cell("B2", "2000") + number_cell("C2", "-5", 6)),
         {R"(2 {"comments":"-5","name":"7","pub_year_1":"2000"})"}},
        {"numbers not shown as typed refused",
         header + row_of(2, number_cell("B2", "300000", 1)) + row_of(3, number_cell("B3", "1.23456789012346E+19")) +
             row_of(4, number_cell("B4", "1.5")) + row_of(5, number_cell("B5", "2000", 5)) +
             row_of(6, number_cell("C6", "1234567890123456")),
         {"2 ! cell B2: the number 300000 shown in a number format of its own, so not as typed; format the column "
          "as Text and type the value again",
          "3 ! cell B3: the number 1.23456789012346E+19, not a whole number of at most 15 digits: the spreadsheet "
          "changed what was typed; format the column as Text and type the value again",
          "4 ! cell B4: the number 1.5, not a whole number of at most 15 digits: the spreadsheet changed what was "
          "typed; format the column as Text and type the value again",
          "5 ! cell B5: the number 2000 shown in a number format of its own, so not as typed; format the column as "
          "Text and type the value again",
          "6 ! cell C6: the number 1234567890123456, not a whole number of at most 15 digits: the spreadsheet "
          "changed what was typed; format the column as Text and type the value again"}},
        {"dates, true/false and error values refused",
         header + row_of(2, number_cell("C2", "45000", 2)) + row_of(3, number_cell("C3", "45000", 4)) +
             row_of(4, "<c r=\"C4\" t=\"b\"><v>1</v></c>") + row_of(5, "<c r=\"C5\" t=\"e\"><v>#VALUE!</v></c>") +
             row_of(6, "<c r=\"C6\" t=\"d\"><v>2027-03-01</v></c>"),
         {"2 ! cell C2: a date or time (stored as the number 45000) where text was expected; format the column as "
          "Text and type the value again",
          "3 ! cell C3: a date or time (stored as the number 45000) where text was expected; format the column as "
          "Text and type the value again",
          "4 ! cell C4: a true/false value (TRUE) where text was expected; format the column as Text and type the "
          "value again",
          "5 ! cell C5: the error value #VALUE! where text was expected",
          "6 ! cell C6: a date (2027-03-01) where text was expected; format the column as Text and type the value "
          "again"}},
        {"a formula's cached value taken with a warning",
         header + row_of(2, inline_cell("A2", "V") + "<c r=\"C2\" t=\"str\"><f>A2&amp;\"x\"</f><v>Vx</v></c>"),
         {"2 warning: cell C2: a formula stood here; its value \"Vx\" was taken", R"(2 {"comments":"Vx","name":"V"})"}},
        {"empty rows and cells skipped, positions without references follow on",
         header + row_of(2, "<c r=\"A2\"/>" + inline_cell("B2", "")) + "<row r=\"4\"><c t=\"inlineStr\"><is><t>x"
                                                                         "</t></is></c><c/><c t=\"inlineStr\"><is>"
                                                                         "<t>z</t></is></c></row><row><c r=\"A5\" "
                                                                         "t=\"inlineStr\"><is><t>w</t></is></c></row>",
         {R"(4 {"comments":"z","name":"x"})", R"(5 {"name":"w"})"}},
        {"a value in a column the header does not name",
         header + row_of(2, inline_cell("A2", "V") + inline_cell("D2", "stray")),
         {"2 ! cell D2: a value in a column the header does not name"}},
        {"header after empty rows, keys in any order, unnamed columns",
         row_of(2, "<c r=\"A2\"/>") + row_of(3, inline_cell("B3", "comments") + inline_cell("D3", "name")) +
             row_of(4, inline_cell("B4", "c") + inline_cell("D4", "n")),
         {R"(4 {"comments":"c","name":"n"})"}},
        {"an unknown key ends the sheet",
         row_of(1, "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>4</v></c>") +
             row_of(2, inline_cell("A2", "V")),
         {"1 ! unknown column \"nom\"; the sheet was not read"}},
        {"a key given twice ends the sheet",
         row_of(1, inline_cell("A1", "name") + inline_cell("B1", "name")) + row_of(2, inline_cell("A2", "V")),
         {"1 ! column \"name\" given twice; the sheet was not read"}},
        {"a number as a header",
         row_of(1, number_cell("A1", "2000")), {"1 ! unknown column \"2000\"; the sheet was not read"}},
        {"a shared string the workbook lacks",
         header + row_of(2, "<c r=\"A2\" t=\"s\"><v>99</v></c>"),
         {"2 ! cell A2: shared string \"99\", which the workbook does not hold"}},
        {"no header", row_of(1, "<c r=\"A1\"/>"), {"! no header row naming the columns in sheet \"Records\""}},
        {"rows out of order",
         header + row_of(3, inline_cell("A3", "V")) + row_of(2, inline_cell("A2", "W")),
         {"! sheet \"Records\": row \"2\" after row 3; a sheet's rows come in order"}},
        {"cells out of order",
         header + row_of(2, inline_cell("B2", "2000") + inline_cell("A2", "V")),
         {"! sheet \"Records\": cells of row 2 out of order"}},
    };
    for (const sheet_case& c : cases) {
        SCOPED_TRACE(c.title);
        // The case's rows are packed into a complete zipped workbook and read from its bytes, so
        // the archive, the shared strings and the styles are exercised along with the cells.
        const xlsx_read_result read = read_xlsx_records(zipped(workbook_parts(c.rows, shared_items)));
        EXPECT_EQ(shown(read), c.expected);
        // The sheet's name is given even when all its rows were refused; only an error of the
        // whole workbook skips this check.
        if (read) {
            EXPECT_EQ(read.sheet, "Records");
        }
    }
}

// Holds the bytes of a complete file rather than rows, because these cases fail before any record
// is read. The error is compared in full, including its advice.
struct workbook_case {
    const char* title;
    std::string bytes;
    const char* error;
};

// Works on a copy, so the plain workbook can serve every case. An existing part is replaced and a
// new name adds a part, as the macro case does with xl/vbaProject.bin.
test_workbooks::parts with(test_workbooks::parts parts, const std::string& name, const std::string& content) {
    parts[name] = content;
    return parts;
}

// Workbooks refused as a whole, each with what to do about it.
TEST(xlsx_reader, workbooks_that_cannot_be_read_are_refused_saying_why) {
    // A workbook without a fault of its own. Each case built from it changes one part, so a
    // refusal can only come from that part.
    const test_workbooks::parts plain = workbook_parts(header + row_of(2, inline_cell("A2", "V")), shared_items);
    // Opens 40 elements inside the cell and closes them all, so the sheet is well-formed and goes
    // past the limit of 32 by depth alone.
    std::string nested = "<c r=\"A2\" t=\"inlineStr\"><is>";
    for (int i = 0; i < 40; ++i) nested += "<r>";
    for (int i = 0; i < 40; ++i) nested += "</r>";
    nested += "</is></c>";
    // 65 MiB of blanks in one cell, which puts the sheet just past the bound of 64 MiB that the
    // error names.
    const std::string huge_sheet =
        test_workbooks::sheet_of(header + row_of(2, inline_cell("A2", std::string(std::size_t{65} << 20, ' '))));
    test_workbooks::parts no_sheet = plain;
    // Empties the workbook's list of sheets but leaves the sheet part in the archive: the list
    // decides whether there is a sheet, not the part.
    no_sheet["xl/workbook.xml"] = std::string("<workbook xmlns=\"") + test_workbooks::main_namespace + "\"><sheets/></workbook>";
    // "PK\x03\x04 broken" starts with the signature of a zip archive and so gets past the test
    // that stops the CSV; it is refused when the archive is opened, with a different message.
    const std::vector<workbook_case> cases{
        {"an OLE file", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'),
         "an encrypted workbook, or one in the old .xls format (an OLE file, not a zip archive); save it as an .xlsx "
         "workbook without a password"},
        {"a CSV", "name,technique\n", "not an .xlsx workbook (not a zip archive)"},
        {"a broken zip", "PK\x03\x04 broken", "not a workbook that can be read (its zip archive: Not a zip archive)"},
        {"no content types", zipped({{"xl/workbook.xml", "<workbook/>"}}),
         "not an .xlsx workbook (no [Content_Types].xml)"},
        {"macros by content type",
         zipped(with(plain, "[Content_Types].xml",
                     "<Types><Override PartName=\"/xl/workbook.xml\" "
                     "ContentType=\"application/vnd.ms-excel.sheet.macroEnabled.main+xml\"/></Types>")),
         "a workbook with macros (.xlsm), which is not read; save it as an .xlsx workbook"},
        {"macros by their part", zipped(with(plain, "xl/vbaProject.bin", "VBA")),
         "a workbook with macros (.xlsm), which is not read; save it as an .xlsx workbook"},
        {"a DOCTYPE",
         zipped(with(plain, "xl/sharedStrings.xml",
                     "<!DOCTYPE sst [<!ENTITY big \"bigbigbig\">]><sst><si><t>&big;</t></si></sst>")),
         "xl/sharedStrings.xml holds a DOCTYPE declaration, which a workbook has no use for; not read"},
        {"nested too deep", zipped(with(plain, "xl/worksheets/sheet1.xml", test_workbooks::sheet_of(row_of(1, nested)))),
         "xl/worksheets/sheet1.xml nests its elements deeper than 32; not read"},
        {"not well-formed", zipped(with(plain, "xl/worksheets/sheet1.xml", "<worksheet><sheetData>")),
         "xl/worksheets/sheet1.xml is not well-formed XML (line 1: Extra content at the end of the document)"},
        {"a sheet past the record bound", zipped(with(plain, "xl/worksheets/sheet1.xml", huge_sheet)),
         "sheet larger than 64 MiB, the most tavimor-cli and the form read"},
        {"no sheet", zipped(no_sheet), "a workbook without a sheet"},
    };
    for (const workbook_case& c : cases) {
        SCOPED_TRACE(c.title);
        const xlsx_read_result read = read_xlsx_records(c.bytes);
        EXPECT_EQ(read.error, c.error);
        EXPECT_TRUE(read.rows.empty());
        // The CSV is the only case whose bytes start with 'n'. The others, the OLE file and the
        // broken zip among them, must be taken for workbooks although reading refuses them, so
        // that a user gets the reason from the reader.
        EXPECT_TRUE(looks_like_workbook(c.bytes) == (c.bytes[0] != 'n'));
    }
}

// Values at the edges of what a cell holds, besides the project's edge
// records: what spreadsheets would convert, what reads as an escape, line
// breaks, and the longest cell.
std::vector<std::pair<std::string, InstrumentRecord>> cell_edge_records() {
    std::vector<std::pair<std::string, InstrumentRecord>> cases;
    // Keeps only the edge records that fit into cells: the result of xlsx_row_problem is true when
    // there is no problem. The row number passed here matters only for the cell name in an error
    // text, which is not used.
    for (auto& [title, record] : test_records::edge_records())
        if (xlsx_row_problem(record, 1)) cases.emplace_back(title, record);
    InstrumentRecord spreadsheet = test_records::minimal_record();
    // Each of these would come back changed if it were stored as anything but text: "007" as a
    // number loses its zeros, the 20 digits of pub_year_1 exceed a number's precision, and a
    // leading "=", "+", "-" or "@" can start a formula.
    spreadsheet.name = "007";
    spreadsheet.source_power = "0532";
    spreadsheet.pub_name_1 = "Smith";
    spreadsheet.pub_year_1 = "12345678901234567890";
    spreadsheet.comments = "=HYPERLINK(\"http://elsewhere/\"&A1,\"Click\")";
    spreadsheet.lab_current_comment = "+1";
    spreadsheet.lab_previous_1_acronym = "-2";
    spreadsheet.lab_previous_1_comment = "@SUM(A1)";
    spreadsheet.technique_name = "3e5 TRUE 1/2 Mar 3 (123)";
    // Plain text that looks like escapes. The writer has to escape the underscores, or reading
    // back would turn "_x0041_" into "A".
    spreadsheet.detector_1 = "_x0041_ _x005F_ _xD83D_";
    // An XML parser turns a raw carriage return, alone or before a line feed, into a line feed, so
    // these survive only if they are written as escapes.
    spreadsheet.detector_2 = "\r\n\n\r \t";
    cases.emplace_back("what spreadsheets convert", spreadsheet);
    InstrumentRecord longest = test_records::minimal_record();
    longest.comments = std::string(max_cell_characters, 'a');
    longest.lab_current_comment.clear();
    // One character of two bytes each time, so the value takes 65,534 bytes and still fits: the
    // limit does not count bytes.
    for (std::size_t i = 0; i < max_cell_characters; ++i) longest.lab_current_comment += "é";
    longest.technique_name.clear();
    // An emoji takes two UTF-16 units. Half of 32,767 rounds down to 16,383 emoji, which are
    // 32,766 units, and the "a" added after the loop fills the last one.
    for (std::size_t i = 0; i < max_cell_characters / 2; ++i) longest.technique_name += "😀";
    longest.technique_name += "a";
    cases.emplace_back("cells of 32,767 characters", longest);
    return cases;
}

// Records -> an inventory -> records again, every value the same.
TEST(xlsx_inventory, every_value_reads_back_the_same) {
    const auto cases = cell_edge_records();
    // Guards against a filter that lets hardly any edge record through, which would leave the test
    // passing on very little.
    ASSERT_GE(cases.size(), 10u);
    std::vector<InstrumentRecord> records;
    // Keeps the order of cases, so one index serves both lists below.
    for (const auto& [title, record] : cases) records.push_back(record);
    const xlsx_write_result written = xlsx_inventory(records);
    ASSERT_TRUE(written) << written.error;
    const xlsx_read_result read = read_xlsx_records(written.bytes);
    ASSERT_TRUE(read) << read.error;
    EXPECT_EQ(read.sheet, records_sheet_name);
    // Counts the rows read, while i counts the records written. The two drift apart at each empty
    // record, which is passed over without moving this one.
    std::size_t at = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].first);
        // A record of nothing at all is an empty row, which reading skips.
        if (record_to_json(records[i]) == record_to_json(InstrumentRecord())) continue;
        ASSERT_LT(at, read.rows.size());
        // The header is row 1 and record 0 stands in row 2. A skipped record still takes up its
        // row, so the number follows i and not the count of rows read.
        EXPECT_EQ(read.rows[at].row, i + 2);
        ASSERT_TRUE(read.rows[at].parsed) << read.rows[at].parsed.error;
        // A formula would be read with a warning, so none here shows that the value starting with
        // "=" was stored as text.
        EXPECT_TRUE(read.rows[at].warnings.empty());
        EXPECT_EQ(record_to_json(read.rows[at].parsed.record), record_to_json(records[i]));
        ++at;
    }
    // Every row read has been matched with a record; a surplus row would leave this count short.
    EXPECT_EQ(at, read.rows.size());
}

// A value no cell holds is refused naming its cell and key, never cut.
TEST(xlsx_inventory, values_no_cell_holds_are_refused_naming_the_cell) {
    // The field is given as a member pointer, so one loop can place the bad text in any field
    // while the rest of the record stays valid.
    struct problem_case {
        const char* title;
        record_value value;
        std::string text;
        std::string problem;
    };
    std::string emoji;
    // 16,384 emoji of two UTF-16 units each make 32,768, one past the limit, although there are
    // only half as many characters. The error reports the units.
    for (std::size_t i = 0; i < 16384; ++i) emoji += "😀";
    const std::vector<problem_case> cases{
        {"32,768 characters", &InstrumentRecord::comments, std::string(32768, 'a'),
         "cell AO7 (comments): 32768 characters, more than the 32767 a spreadsheet cell holds; not cut"},
        {"32,768 UTF-16 units", &InstrumentRecord::name, emoji,
         "cell H7 (name): 32768 characters, more than the 32767 a spreadsheet cell holds; not cut"},
        {"not UTF-8", &InstrumentRecord::name, "\xFF name",
         "cell H7 (name): bytes that are not UTF-8 or a character XML forbids, which no cell holds"},
        {"a control character", &InstrumentRecord::detector_1, "\x02",
         "cell T7 (detector_1): bytes that are not UTF-8 or a character XML forbids, which no cell holds"},
    };
    for (const problem_case& c : cases) {
        SCOPED_TRACE(c.title);
        InstrumentRecord record = test_records::minimal_record();
        record.*c.value = c.text;
        // Rows count from 0 here, so 6 appears in the text as row 7, as in "H7".
        EXPECT_EQ(xlsx_row_problem(record, 6).error, c.problem);
        // The bad record comes second: the header has index 0, the good record 1 and this one 2,
        // hence the 2 in the comparison below. One bad record refuses the whole inventory, the
        // good one included.
        const xlsx_write_result written = xlsx_inventory({test_records::minimal_record(), record});
        EXPECT_FALSE(written);
        EXPECT_EQ(written.error, xlsx_row_problem(record, 2).error);
    }
}

// The template read back gives its example, as the only record.
TEST(xlsx_template, reads_back_as_its_example) {
    // Writing and reading are checked against each other: the headings have to be keys the reader
    // knows, and anything else the template holds must not turn into a second record.
    const xlsx_write_result written = xlsx_template(test_records::worked_example());
    ASSERT_TRUE(written) << written.error;
    const xlsx_read_result read = read_xlsx_records(written.bytes);
    ASSERT_TRUE(read) << read.error;
    ASSERT_EQ(read.rows.size(), 1u);
    // The row right under the header, numbered from 1.
    EXPECT_EQ(read.rows[0].row, 2u);
    EXPECT_EQ(record_to_json(read.rows[0].parsed.record), record_to_json(test_records::worked_example()));
}

// The row comes first, the column second, both from 0. Letters have no zero, so Z (25) is followed
// by AA (26). Column 40 is 26 + 14: the first letter is A, the second the one at index 14, O.
// 16383 is XFD, the last column of an .xlsx sheet.
TEST(xlsx_template, cell_names_count_columns_as_spreadsheets_do) {
    EXPECT_EQ(cell_name(0, 0), "A1");
    EXPECT_EQ(cell_name(6, 1), "B7");
    EXPECT_EQ(cell_name(0, 25), "Z1");
    EXPECT_EQ(cell_name(0, 26), "AA1");
    EXPECT_EQ(cell_name(9, 40), "AO10");
    EXPECT_EQ(cell_name(0, 16383), "XFD1");
}

}  // namespace
}  // namespace tavimor
