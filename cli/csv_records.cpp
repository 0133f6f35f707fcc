#include "cli/csv_records.h"

#include <csv.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "cli/record_input.h"
#include "instrument_core/shown_text.h"

namespace tavimor::cli {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

// libcsv is given at most this much at once, so that the size of a row is
// checked often.
constexpr std::size_t piece_size = 65536;

// The smallest step by which a cell's buffer grows.
constexpr std::size_t min_block = 4096;

// The header is looked at for its separator once its first line has come,
// or this much of it.
constexpr std::size_t header_sample = 65536;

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

// A column name as a message quotes it.
std::string quoted(std::string_view name) { return "\"" + shown_text(name) + "\""; }

// Cells that hold the separator, a quote or a line break are quoted, their
// quotes doubled.
void append_cell(std::string& out, std::string_view cell, char separator) {
    const char specials[] = {separator, '"', '\r', '\n'};
    if (cell.find_first_of(std::string_view(specials, sizeof specials)) == std::string_view::npos) {
        out += cell;
        return;
    }
    out += '"';
    for (const char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

bool is_csv_input(std::string_view input) {
    return ends_with_ignoring_case(input, ".csv") || ends_with_ignoring_case(input, ".tsv");
}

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
        if (!header_read) {
            if (!text.empty()) row_has_value = true;
            header.emplace_back(text);
            return;
        }
        if (text.empty()) return;
        row_has_value = true;
        if (column >= columns.size() || !row_error.empty()) return;
        const record_field* field = columns[column];
        if (!field)
            row_error = "a value in column " + std::to_string(column + 1) + ", which the header does not name";
        else if (!is_utf8(text))
            row_error = "value of " + quoted(field->name) + " is not UTF-8 (save the file as UTF-8)";
        else
            (record.*(field->member)).assign(text);
    }

    void row_end(int end) {
        if (stopped) return;
        if (end == '\n' && !after_cr) ++line;
        if (end == '\r') ++line;
        after_cr = end == '\r';
        if (cells > 0 && row_has_value) {
            if (!header_read)
                read_header();
            else if (cells != columns.size())
                put_error(std::to_string(cells) + (cells == 1 ? " cell" : " cells") + " where the header has " +
                          std::to_string(columns.size()));
            else if (!row_error.empty())
                put_error(std::move(row_error));
            else
                rows.push_back({row_line, {std::move(record), {}}});
        }
        if (stopped) return;
        start_row();
    }

    void start_row() {
        header.clear();
        record = InstrumentRecord();
        row_error.clear();
        cells = 0;
        row_bytes = 0;
        row_has_value = false;
        row_line = line;
    }

    void read_header() {
        std::vector<bool> seen(record_fields.size());
        for (const std::string& name : header) {
            const record_field* field = name.empty() ? nullptr : find_record_field(name);
            if (!name.empty() && !field) return fail("unknown column " + quoted(name));
            if (field) {
                const auto index = static_cast<std::size_t>(field - record_fields.data());
                if (seen[index]) return fail("column " + quoted(name) + " given twice");
                seen[index] = true;
            }
            columns.push_back(field);
        }
        header_read = true;
    }

    void put_error(std::string reason) { rows.push_back({row_line, {{}, std::move(reason)}}); }

    void fail(std::string reason) {
        put_error(std::move(reason));
        stopped = true;
    }

    // Holds the start of the input until its header line shows the separator.
    void take(std::string_view piece) {
        if (separator_known) return parse(piece);
        pending += piece;
        if (pending.size() < header_sample && !header_line_of(pending).complete) return;
        start();
    }

    void start() {
        separator_known = true;
        csv_set_delim(&parser, static_cast<unsigned char>(separator_of(header_line_of(pending).text)));
        std::string_view text = pending;
        if (text.substr(0, byte_order_mark.size()) == byte_order_mark) text.remove_prefix(byte_order_mark.size());
        parse(text);
        std::string().swap(pending);
    }

    void finish() {
        if (!separator_known) start();
        if (stopped) return;
        if (csv_fini(&parser, on_cell, on_row_end, this) != 0)
            return fail("a quoted cell is not closed: a quote is missing");
        if (!stopped && !header_read) fail("no header row naming the columns");
    }

    csv_parser parser{};
    std::string pending;
    bool separator_known = false;
    bool stopped = false;
    bool header_read = false;
    std::vector<std::string> header;
    std::vector<const record_field*> columns;  // nullptr for a column without a name
    std::vector<csv_row> rows;

    // The row being read.
    InstrumentRecord record;
    std::string row_error;
    std::size_t cells = 0;
    std::size_t row_bytes = 0;
    std::size_t row_line = 1;
    bool row_has_value = false;

    std::size_t line = 1;  // the line being read
    bool after_cr = false;
};

csv_record_reader::csv_record_reader() : state_(std::make_unique<state>()) {}
csv_record_reader::~csv_record_reader() = default;

void csv_record_reader::feed(std::string_view piece) {
    if (!state_->stopped) state_->take(piece);
}

void csv_record_reader::finish() {
    if (!state_->stopped) state_->finish();
}

void csv_record_reader::stop(std::string reason) {
    if (!state_->stopped) state_->fail(std::move(reason));
}

bool csv_record_reader::stopped() const { return state_->stopped; }

std::vector<csv_row>& csv_record_reader::rows() { return state_->rows; }

std::string csv_header(char separator) {
    std::string out;
    for (const record_field& field : record_fields) {
        if (!out.empty()) out += separator;
        out += field.name;
    }
    return out + "\r\n";
}

std::string csv_row_of(const InstrumentRecord& record, char separator) {
    std::string out;
    for (const record_field& field : record_fields) {
        if (&field != record_fields.data()) out += separator;
        append_cell(out, record.*(field.member), separator);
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
