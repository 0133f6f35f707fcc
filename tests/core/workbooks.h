// SPDX-License-Identifier: MIT
// Workbooks made part by part for the tests of the spreadsheet reader: a
// zip archive (libzip, in memory) of the parts a spreadsheet writes, any of
// which a test replaces, drops or adds to.
#pragma once

#include <zip.h>

#include <map>
#include <stdexcept>
#include <string>

namespace test_workbooks {

// Part name -> content.
using parts = std::map<std::string, std::string>;

// The bytes of a zip archive of the parts.
inline std::string zipped(const parts& content) {
    zip_error_t error;
    zip_error_init(&error);
    // The source starts with no bytes and grows as the archive is written to it, so nothing
    // touches the disk.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // ZIP_TRUNCATE starts an empty archive instead of reading the buffer as an existing one. On
    // success the archive takes over the reference to buffer.
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) throw std::runtime_error("zip archive not made");
    // zip_close gives up the archive's reference to the buffer. This extra one keeps the written
    // bytes alive so they can be read back below.
    zip_source_keep(buffer);
    for (const auto& [name, bytes] : content) {
        // The last argument, 0, leaves the bytes owned by the map. libzip reads them only in
        // zip_close, so content must stay alive and unchanged until then.
        zip_source_t* part = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        if (!part || zip_file_add(archive, name.c_str(), part, ZIP_FL_OVERWRITE) < 0)
            throw std::runtime_error("part not added: " + name);
    }
    // Compression and writing happen here, not in the loop, so a part that cannot be written shows
    // up as a failure of this call.
    if (zip_close(archive) != 0) throw std::runtime_error("zip archive not closed");
    zip_stat_t stat;
    if (zip_source_open(buffer) != 0 || zip_source_stat(buffer, &stat) != 0)
        throw std::runtime_error("zip archive not read back");
    // The size is that of the finished archive, known only after zip_close. The string is
    // allocated in full first, as the read fills it in place.
    std::string out(static_cast<std::size_t>(stat.size), '\0');
    // The read returns a signed count, -1 on failure, so the size is cast to match; a short read
    // counts as a failure too.
    if (zip_source_read(buffer, out.data(), stat.size) != static_cast<zip_int64_t>(stat.size))
        throw std::runtime_error("zip archive not read back");
    zip_source_close(buffer);
    // Gives back the reference taken by zip_source_keep; out already holds its own copy of the
    // bytes.
    zip_source_free(buffer);
    return out;
}

constexpr const char* main_namespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// A sheet of these rows ("<row r=\"1\">...</row>...").
inline std::string sheet_of(const std::string& rows) {
    // The std::string at the front makes + join text, as two char pointers cannot be added. The
    // rows go in unescaped, so the caller writes &amp; for an ampersand; empty rows give an empty
    // sheetData.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") + main_namespace +
           "\"><sheetData>" + rows + "</sheetData></worksheet>";
}

// Shared strings of these <si> items.
inline std::string strings_of(const std::string& items) {
    // A cell of type "s" names an item by its position from 0, so the order of items matters:
    // <v>1</v> means the second <si>.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"") + main_namespace + "\">" + items +
           "</sst>";
}

// A workbook whose first sheet "Records" holds these rows. Its cell styles:
// 0 General, 1 scientific (0.00E+00), 2 a date (built-in 14), 3 Text (@),
// 4 a date of its own (yyyy-mm-dd), 5 two decimals (0.00), 6 "0".
inline parts workbook_parts(const std::string& rows, const std::string& shared_items = "") {
    const std::string relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    // A sheet is found through its relationship id: "Records" has rId1, whose target, relative to
    // xl/, is xl/worksheets/sheet1.xml, while "Other" has rId4 and a target from the package root.
    // A cell's s attribute counts the xf entries of cellXfs from 0 and is not a numFmtId: s="4" is
    // the fifth, with numFmtId 164, defined in numFmts. New styles therefore belong at the end,
    // with count raised, or the existing numbers shift.
    return {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"xml\" "
         "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" "
         "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/></Types>"},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
             relationships + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"") +
                                main_namespace + "\" xmlns:r=\"" + relationships +
                                "\"><sheets><sheet name=\"Records\" sheetId=\"1\" r:id=\"rId1\"/><sheet "
                                "name=\"Other\" sheetId=\"2\" r:id=\"rId4\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"" +
             relationships + "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId4\" Type=\"" +
             relationships + "/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/><Relationship Id=\"rId2\" Type=\"" +
             relationships + "/sharedStrings\" Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"" +
             relationships + "/styles\" Target=\"styles.xml\"/></Relationships>"},
        {"xl/styles.xml",
         std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"") + main_namespace +
             "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/></numFmts>"
             "<cellStyleXfs count=\"1\"><xf numFmtId=\"11\"/></cellStyleXfs><cellXfs count=\"7\"><xf numFmtId=\"0\"/>"
             "<xf numFmtId=\"11\"/><xf numFmtId=\"14\"/><xf numFmtId=\"49\"/><xf numFmtId=\"164\"/>"
             "<xf numFmtId=\"2\"/><xf numFmtId=\"1\"/></cellXfs></styleSheet>"},
        {"xl/sharedStrings.xml", strings_of(shared_items)},
        {"xl/worksheets/sheet1.xml", sheet_of(rows)},
        {"xl/worksheets/sheet2.xml", sheet_of("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>name</t></is></c></row>")},
    };
}

}  // namespace test_workbooks
