// SPDX-License-Identifier: MIT
#include "cli/csv_records.h"

#include <csv.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "cli/record_input.h"
#include "cli/spreadsheet_cells.h"
#include "instrument_core/record_columns.h"
#include "instrument_core/shown_text.h"

namespace tavimor::cli {
namespace {

// A row that gives no record, and why; line 0 is the input as a whole.
csv_row refused_row(std::size_t line, std::string why) {
    csv_row row;
    row.line = line;
    row.parsed.fail(result_status::invalid, std::move(why));
    row.parsed.line = line;
    return row;
}

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// libcsv is given at most this much at once, so that the size of a row is
// checked often.
constexpr std::size_t piece_size = 65536;

// The smallest step by which a cell's buffer grows.
constexpr std::size_t min_block = 4096;

// The header is looked at for its separator once its first line has come,
// or this much of it.
constexpr std::size_t header_sample = 65536;

// libcsv's cell buffer is given back between cells past this size.
constexpr std::size_t kept_cell_buffer = std::size_t{1} << 20;

// The separator of a header line: the most frequent of ',', ';' and tab
// outside quotes; ',' for a line of one column.
char separator_of(std::string_view line) {
    std::array<std::size_t, std::size(csv_separators)> counts{};
    bool quoted = false;
    for (const char c : line) {
        if (c == '"') quoted = !quoted;
        if (quoted) continue;
        for (std::size_t i = 0; i < counts.size(); ++i)
            if (c == csv_separators[i].character) ++counts[i];
    }
    const auto most = std::max_element(counts.begin(), counts.end());
    return csv_separators[static_cast<std::size_t>(most - counts.begin())].character;
}

// The separator a first line "sep=;" names (any case; any one character but
// a quote or a control other than tab), or 0 for any other line.
char separator_line(std::string_view line) {
    constexpr std::string_view key = "sep=";
    if (line.size() != key.size() + 1 || !ends_with_ignoring_case(line.substr(0, key.size()), key)) return 0;
    const char c = line.back();
    return c == '\t' || (c >= ' ' && c < 0x7F && c != '"') ? c : 0;
}

// The header line: the first line after the byte order mark that is not
// blank, and whether its end has come.
struct header_line {
    std::string_view text;
    bool complete;
};

header_line header_line_of(std::string_view input) {
    if (input.substr(0, byte_order_mark.size()) == byte_order_mark) input.remove_prefix(byte_order_mark.size());
    const std::size_t start = std::min(input.find_first_not_of("\r\n"), input.size());
    const std::size_t end = input.find_first_of("\r\n", start);
    if (end == std::string_view::npos) return {input.substr(start), false};
    return {input.substr(start, end - start), true};
}

bool is_utf8(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t i = 0; i < length;) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c = 0;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

// Line breaks in a cell's text: CRLF, CR and LF are one each.
std::size_t line_breaks(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') ++count;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) ++count;
    }
    return count;
}

// Counts the lines of the input as given, whatever it holds: CRLF, LF and
// CR alone each end one, and bytes after the last line end make one more.
struct line_count {
    std::size_t ends = 0;
    bool after_cr = false;  // the last byte was a CR, whose LF may come next
    bool open = false;      // bytes came after the last line end

    void add(std::string_view piece) {
        if (after_cr && !piece.empty() && piece.front() == '\n') {
            piece.remove_prefix(1);
            after_cr = open = false;
        }
        if (piece.empty()) return;
        ends += static_cast<std::size_t>(std::count(piece.begin(), piece.end(), '\n'));
        for (std::size_t at = piece.find('\r'); at != std::string_view::npos; at = piece.find('\r', at + 1))
            if (at + 1 == piece.size() || piece[at + 1] != '\n') ++ends;
        after_cr = piece.back() == '\r';
        open = piece.back() != '\r' && piece.back() != '\n';
    }

    std::size_t last_line() const { return ends + (open ? 1 : 0); }
};

// A quoted cell has its quotes doubled. With minimal quoting, only cells
// that hold the separator, a quote or a line break are quoted; formula-safe
// quoting puts a ' before a cell a spreadsheet takes for a formula.
void append_cell(std::string& out, std::string_view cell, char separator, csv_quoting quoting) {
    const char specials[] = {separator, '"', '\r', '\n'};
    if (quoting == csv_quoting::minimal &&
        cell.find_first_of(std::string_view(specials, sizeof specials)) == std::string_view::npos) {
        out += cell;
        return;
    }
    out += '"';
    if (quoting == csv_quoting::formula_safe && !formula_start(cell).empty()) out += '\'';
    for (const char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

struct csv_record_reader::state {
    state() {
        // Strict: a quote in an unquoted cell, text after a closing quote and
        // a quote left open are errors. Every line end is reported, so that
        // lines are counted. Blanks are part of the cells.
        if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL) != 0) throw std::bad_alloc();
        csv_set_space_func(&parser, [](unsigned char) { return 0; });
    }
    ~state() { csv_free(&parser); }

    static void on_cell(void* text, std::size_t size, void* self) {
        static_cast<state*>(self)->cell(std::string_view(static_cast<const char*>(text), size));
    }
    static void on_row_end(int end, void* self) { static_cast<state*>(self)->row_end(end); }

    void parse(std::string_view piece) {
        while (!piece.empty() && !stopped) {
            const std::string_view part = piece.substr(0, piece_size);
            piece.remove_prefix(part.size());
            // libcsv grows a cell's buffer by a fixed step: a step as large as
            // the buffer makes a long cell cost as many copies as doublings.
            csv_set_blk_size(&parser, std::max(min_block, csv_get_buffer_size(&parser)));
            const std::size_t parsed = csv_parse(&parser, part.data(), part.size(), on_cell, on_row_end, this);
            if (stopped) return;
            if (parsed < part.size()) return parse_failed();
            if (row_bytes + parser.entry_pos > record_limit) return fail(record_too_large);
        }
        give_back_cell_buffer();
    }

    // After a long cell, libcsv's buffer stays as large as the cell; between
    // cells it holds nothing and is given back, so that it is not held beside
    // the record and the document made of it. libcsv allocates a buffer
    // again when it finds none.
    void give_back_cell_buffer() {
        if (parser.entry_pos != 0 || parser.entry_size <= kept_cell_buffer) return;
        parser.free_func(parser.entry_buf);
        parser.entry_buf = nullptr;
        parser.entry_size = 0;
    }

    void parse_failed() {
        if (csv_error(&parser) != CSV_EPARSE) throw std::bad_alloc();
        fail(parser.quoted ? "text after the closing quote of a cell (a quote inside a quoted cell is written twice)"
                           : "a quote inside a cell that does not start with one (such a cell is written in quotes, "
                             "its quotes twice)");
    }

    void cell(std::string_view text) {
        if (stopped) return;
        line += line_breaks(text);
        after_cr = false;
        row_bytes += text.size();
        const std::size_t column = cells++;
        if (!header_read) return header_cell(text, column);
        if (text.empty()) return;
        row_has_value = true;
        if (column >= column_count || !row_error.empty()) return;
        const record_field* field = columns.field(column, next_named);
        if (!field)
            row_error = "a value in column " + std::to_string(column + 1) + ", which the header does not name";
        else if (!is_utf8(text))
            row_error = "value of " + quoted_key(field->name) + " is not UTF-8 (save the file as UTF-8)";
        else
            (record.*(field->member)).assign(text);
    }

    // A cell of the header: a key the columns below it hold, or no name.
    void header_cell(std::string_view name, std::size_t column) {
        if (name.empty()) return;
        row_has_value = true;
        if (std::string refused = columns.name(column, name); !refused.empty()) fail(std::move(refused));
    }

    void row_end(int end) {
        if (stopped) return;
        if (end == '\n' && !after_cr) ++line;
        if (end == '\r') ++line;
        after_cr = end == '\r';
        if (row_has_value) {
            if (!header_read) {
                column_count = cells;
                header_read = true;
            } else if (cells != column_count) {
                put_error(std::to_string(cells) + (cells == 1 ? " cell" : " cells") + " where the header has " +
                          std::to_string(column_count));
            } else if (!row_error.empty()) {
                put_error(std::move(row_error));
            } else {
                csv_row& row = rows.emplace_back();
                row.line = row_line;
                row.parsed.record = std::move(record);
            }
        } else if (!header_read) {
            columns.clear();  // a row of empty cells before the header
        }
        start_row();
    }

    void start_row() {
        record = InstrumentRecord();
        row_error.clear();
        cells = 0;
        row_bytes = 0;
        row_has_value = false;
        row_line = line;
        next_named = 0;
    }

    void put_error(std::string reason) { rows.push_back(refused_row(row_line, std::move(reason))); }

    // Ends the reading: the row being read fails, once the lines left are known.
    void fail(std::string reason) {
        failure = std::move(reason);
        failure_line = row_line;
        stopped = true;
    }

    // Holds the start of the input until its header line shows the separator.
    void take(std::string_view piece) {
        if (separator_known) return parse(piece);
        pending += piece;
        // Only a piece with a line end can complete the header line.
        if (pending.size() < header_sample &&
            (piece.find_first_of("\r\n") == std::string_view::npos || !header_line_of(pending).complete))
            return;
        start();
    }

    void start() {
        separator_known = true;
        std::string_view text = pending;
        // libcsv splits bytes: UTF-16 text would come out as cells of stray
        // NUL bytes, so it is refused as a whole, with the way out.
        for (const std::string_view mark : {std::string_view("\xFF\xFE"), std::string_view("\xFE\xFF")})
            if (text.substr(0, mark.size()) == mark) {
                stopped = true;
                utf16 = true;
                std::string().swap(pending);
                return;
            }
        if (text.substr(0, byte_order_mark.size()) == byte_order_mark) text.remove_prefix(byte_order_mark.size());
        const std::string_view first = text.substr(0, text.find_first_of("\r\n"));
        if (const char named_separator = separator_line(first)) {
            csv_set_delim(&parser, static_cast<unsigned char>(named_separator));
            if (first.size() < text.size()) line = row_line = 2;
            text.remove_prefix(first.size());
            // Its line end, whichever it is; a CR whose LF may still come is noted.
            if (!text.empty() && text.front() == '\r') {
                text.remove_prefix(1);
                after_cr = true;
            }
            if (!text.empty() && text.front() == '\n') {
                text.remove_prefix(1);
                after_cr = false;
            }
        } else {
            csv_set_delim(&parser, static_cast<unsigned char>(separator_of(header_line_of(text).text)));
        }
        parse(text);
        std::string().swap(pending);
    }

    void finish() {
        if (!separator_known) start();
        if (!stopped && csv_fini(&parser, on_cell, on_row_end, this) != 0)
            fail("the quote opened on line " + std::to_string(line) + " is never closed");
        if (utf16) {
            rows.push_back(refused_row(0, "UTF-16; save the file as UTF-8"));
        } else if (stopped) {
            const std::size_t last = std::max(failure_line, lines.last_line());
            const std::string not_read = last == failure_line
                                             ? "line " + std::to_string(last) + " was not read"
                                             : "lines " + std::to_string(failure_line) + "-" + std::to_string(last) +
                                                   " were not read";
            rows.push_back(refused_row(failure_line, failure + "; " + not_read));
        } else if (!header_read) {
            stopped = true;
            rows.push_back(refused_row(0, "no header row naming the columns"));
        }
    }

    csv_parser parser{};
    std::string pending;
    bool separator_known = false;
    bool stopped = false;
    bool utf16 = false;  // the input starts with a UTF-16 byte order mark
    bool finished = false;
    bool header_read = false;
    record_columns columns;           // the header's named columns
    std::size_t column_count = 0;     // the header's columns, named or not
    std::vector<csv_row> rows;

    // The error that ended the reading, and the line of its row.
    std::string failure;
    std::size_t failure_line = 0;

    // The row being read.
    InstrumentRecord record;
    std::string row_error;
    std::size_t cells = 0;
    std::size_t row_bytes = 0;
    std::size_t row_line = 1;
    std::size_t next_named = 0;  // the cursor of `columns` in the row
    bool row_has_value = false;

    std::size_t line = 1;  // the line being read
    bool after_cr = false;
    line_count lines;      // of the input as given, read or not
};

csv_record_reader::csv_record_reader() : state_(std::make_unique<state>()) {}
csv_record_reader::~csv_record_reader() = default;

void csv_record_reader::feed(std::string_view piece) {
    if (state_->finished) return;
    state_->lines.add(piece);
    if (!state_->stopped) state_->take(piece);
}

void csv_record_reader::finish() {
    if (state_->finished) return;
    state_->finished = true;
    state_->finish();
}

bool csv_record_reader::stopped() const { return state_->stopped; }

std::size_t csv_record_reader::line() const { return state_->row_line; }

std::vector<csv_row>& csv_record_reader::rows() { return state_->rows; }

std::string csv_header(char separator, csv_quoting quoting) {
    std::string out;
    for (const record_field& field : record_fields) {
        if (&field != record_fields.data()) out += separator;
        append_cell(out, field.name, separator, quoting);
    }
    return out + "\r\n";
}

std::string csv_row_of(const InstrumentRecord& record, char separator, csv_quoting quoting) {
    std::string out;
    for (const record_field& field : record_fields) {
        if (&field != record_fields.data()) out += separator;
        append_cell(out, record.*(field.member), separator, quoting);
    }
    return out + "\r\n";
}

InstrumentRecord worked_example_record() {
    InstrumentRecord record;
    record.lab_current_acronym = "GéoLab";
    record.lab_previous_1_acronym = "Ærø-lab";
    record.lab_previous_1_comment = "2009-2011";
    record.instrument_type = "FTIR spectrometer";
    record.name = "Vertex 70v";
    record.technique = "transmission";
    record.technique_name = "Vertex 70v MIR transmission";
    record.source = "Tungsten/Halogen lamp";
    record.spectral_analyzer_1 = "KBr/Ge beamsplitter";
    record.spectral_analyzer_2 = "Si beamsplitter";
    record.pub_name_1 = "van der kolm";
    record.pub_year_1 = "2000";
    record.pub_name_2 = "o'tarrin";
    record.pub_year_2 = "2000";
    record.comments = "AT&T cell";
    return record;
}

}  // namespace tavimor::cli
