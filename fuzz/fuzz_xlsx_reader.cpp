// SPDX-License-Identifier: MIT
// Reads the input as a workbook, and aborts unless every outcome is said:
// a workbook refused has a reason and no rows, rows come in increasing
// order, each row is a record holding a value or a failure with its reason,
// and every record read comes back the same from the inventory written of
// it. An input whose first byte is 'S' is the bytes of a first sheet and,
// after a NUL, of its shared strings, put in a workbook around them, so that
// the sheet reader is reached past the archive.
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "instrument_core/record_json.h"
#include "instrument_core/xlsx_reader.h"
#include "instrument_core/xlsx_template.h"

namespace {

std::string zipped(const std::map<std::string, std::string>& parts) {
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, nullptr);
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr) : nullptr;
    if (!archive) std::abort();
    zip_source_keep(buffer);
    for (const auto& [name, bytes] : parts)
        if (zip_file_add(archive, name.c_str(), zip_source_buffer(archive, bytes.data(), bytes.size(), 0), 0) < 0)
            std::abort();
    if (zip_close(archive) != 0) std::abort();
    zip_stat_t stat;
    if (zip_source_open(buffer) != 0 || zip_source_stat(buffer, &stat) != 0) std::abort();
    std::string out(static_cast<std::size_t>(stat.size), '\0');
    if (zip_source_read(buffer, out.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) std::abort();
    zip_source_close(buffer);
    zip_source_free(buffer);
    return out;
}

std::string wrapped(std::string_view sheet, std::string_view strings) {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string rels = "http://schemas.openxmlformats.org/package/2006/relationships";
    return zipped({
        {"[Content_Types].xml", "<Types/>"},
        {"_rels/.rels", "<Relationships xmlns=\"" + rels + "\"><Relationship Id=\"r\" Type=\"" + rel +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns:r=\"" + rel + "\"><sheets><sheet name=\"S\" r:id=\"a\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"" + rels + "\"><Relationship Id=\"a\" Type=\"" + rel +
             "/worksheet\" Target=\"s.xml\"/><Relationship Id=\"b\" Type=\"" + rel +
             "/sharedStrings\" Target=\"t.xml\"/></Relationships>"},
        {"xl/s.xml", std::string(sheet)},
        {"xl/t.xml", std::string(strings)},
    });
}

bool holds_a_value(const tavimor::InstrumentRecord& record) {
    for (const auto& field : tavimor::record_fields)
        if (!(record.*field.member).empty()) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string bytes(input);
    if (!input.empty() && input.front() == 'S') {
        input.remove_prefix(1);
        const std::size_t nul = input.find('\0');
        bytes = nul == std::string_view::npos ? wrapped(input, "<sst/>")
                                              : wrapped(input.substr(0, nul), input.substr(nul + 1));
    }
    const tavimor::xlsx_read_result read = tavimor::read_xlsx_records(bytes);
    if (!read) {
        if (read.error.empty() || !read.rows.empty()) std::abort();
        return 0;
    }
    std::size_t last_row = 0;
    std::vector<tavimor::InstrumentRecord> records;
    for (const tavimor::xlsx_row& row : read.rows) {
        if (row.row <= last_row) std::abort();
        last_row = row.row;
        if (!row.parsed) continue;
        if (!holds_a_value(row.parsed.record)) std::abort();
        if (tavimor::xlsx_row_problem(row.parsed.record, records.size() + 1)) records.push_back(row.parsed.record);
    }
    if (records.empty()) return 0;
    const tavimor::xlsx_write_result written = tavimor::xlsx_inventory(records);
    if (!written) std::abort();
    const tavimor::xlsx_read_result again = tavimor::read_xlsx_records(written.bytes);
    if (!again || again.rows.size() != records.size()) std::abort();
    for (std::size_t i = 0; i < records.size(); ++i)
        if (!again.rows[i].parsed || tavimor::record_to_json(again.rows[i].parsed.record) !=
                                         tavimor::record_to_json(records[i]))
            std::abort();
    return 0;
}
