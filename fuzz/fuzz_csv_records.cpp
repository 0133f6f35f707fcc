// SPDX-License-Identifier: MIT
// Reads the input as a CSV of records, whole and in two pieces split where
// its first byte says, and aborts unless both give the same rows, lines only
// grow and never pass the input's last line, and every record read comes
// back the same from the row the writer makes of it, under each separator.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/csv_records.h"
#include "instrument_core/record_json.h"

namespace {

using tavimor::cli::csv_record_reader;
using tavimor::cli::csv_row;

std::vector<csv_row> read_rows(std::string_view text, std::size_t split) {
    csv_record_reader reader;
    std::vector<csv_row> rows;
    const auto take = [&] {
        for (csv_row& row : reader.rows()) rows.push_back(std::move(row));
        reader.rows().clear();
    };
    reader.feed(text.substr(0, split));
    take();
    reader.feed(text.substr(split));
    reader.finish();
    take();
    return rows;
}

// The input's last line: CRLF, LF and CR alone each end one.
std::size_t input_last_line(std::string_view text) {
    std::size_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
    return lines + (!text.empty() && text.back() != '\n' && text.back() != '\r' ? 1 : 0);
}

std::string shown(const csv_row& row) {
    return std::to_string(row.line) + (row.parsed ? tavimor::record_to_json(row.parsed.record) : row.parsed.error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t split = size == 0 ? 0 : data[0] % (size + 1);
    const std::vector<csv_row> whole = read_rows(text, text.size());
    const std::vector<csv_row> split_rows = read_rows(text, split);
    if (whole.size() != split_rows.size()) std::abort();
    const std::size_t lines = input_last_line(text);
    std::size_t last_line = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (shown(whole[i]) != shown(split_rows[i])) std::abort();
        if (whole[i].line < last_line || whole[i].line > lines) std::abort();
        last_line = whole[i].line;
        if (!whole[i].parsed) continue;
        for (const auto& separator : tavimor::cli::csv_separators) {
            const std::string again = tavimor::cli::csv_header(separator.character) +
                                      tavimor::cli::csv_row_of(whole[i].parsed.record, separator.character);
            const std::vector<csv_row> back = read_rows(again, again.size());
            if (back.size() != 1 || !back[0].parsed || back[0].line != 2 ||
                tavimor::record_to_json(back[0].parsed.record) != tavimor::record_to_json(whole[i].parsed.record))
                std::abort();
        }
    }
    return 0;
}
