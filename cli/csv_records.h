// SPDX-License-Identifier: MIT
// Records in CSV, as spreadsheets write them: read by generate, written by
// read and template.
//
// Reading (csv_record_reader): the first row names the columns, record keys
// in any order, each at most once; every later row is one record, a key the
// header lacks being the empty text. The separator is the one a first line
// "sep=;" names (as one spreadsheet program writes it; any one ASCII
// character but a quote), or else the one found from the header row (',', ';' or tab);
// an input that starts with a UTF-16 byte order mark (either order) is
// refused as a whole, since libcsv splits bytes and every cell would hold
// stray NULs; a UTF-8 byte order mark, CRLF, LF and CR line ends, mixed too, and RFC 4180
// quoting (separators, quotes and line breaks inside quoted cells) are
// accepted, and cells are kept exactly as written, blanks included. libcsv
// splits the cells; this file finds the separator, puts each cell in its
// record value and counts lines, so that a message names the line its row
// starts on. The header keeps only its named columns, so that a header of
// millions of empty names costs no more than a short one.
//
// Writing (csv_header, csv_row): the 41 keys in record order, then one row
// per record, rows ended by CRLF. Every cell is quoted by default, so that
// a spreadsheet told to take quoted cells as text changes none; "minimal"
// quotes a cell only where it must be, and "formula-safe" also puts a '
// before a cell a spreadsheet would take for a formula (which changes the
// value: the table then no longer reads back to the same documents).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "instrument_core/record.h"
#include "instrument_core/record_json.h"

namespace tavimor::cli {

// The separators a CSV may use, as --separator names them and as they are
// written; the first is the default.
struct csv_separator {
    std::string_view name;
    char character;
};
inline constexpr csv_separator csv_separators[] = {{",", ','}, {";", ';'}, {"tab", '\t'}};

// How a table's cells are quoted, as --quote names it; the first is the
// default.
enum class csv_quoting { all, minimal, formula_safe };
struct csv_quote_mode {
    std::string_view name;
    csv_quoting quoting;
};
inline constexpr csv_quote_mode csv_quote_modes[] = {
    {"all", csv_quoting::all}, {"minimal", csv_quoting::minimal}, {"formula-safe", csv_quoting::formula_safe}};

// One row of a CSV input: a record, or why the row gives none.
struct csv_row {
    std::size_t line = 0;  // the line the row starts on; 0 for the input as a whole
    record_parse_result parsed;
};

// Reads records from a CSV input given in pieces, holding one row at a time.
// Rows come out as they are completed. A header that names an unknown or
// repeated column, broken quoting and a row past record_limit end the
// reading, since the rest of the input cannot be split into rows with any
// certainty: the rest is only counted, and finish() gives one failed row
// that says which lines were not read ("...; lines 12-101 were not read").
// A row whose cells do not match the header fails alone; a row of empty
// cells is skipped like a blank line. No line number points past the end of
// the input: an input without a header row fails as a whole (line 0).
class csv_record_reader {
public:
    csv_record_reader();
    ~csv_record_reader();
    csv_record_reader(const csv_record_reader&) = delete;
    csv_record_reader& operator=(const csv_record_reader&) = delete;

    // Reads the next piece of the input.
    void feed(std::string_view piece);

    // Ends the input: its last row comes out, or the error that ended the
    // reading, with the lines it left unread.
    void finish();

    // True once an error ended the reading: no row comes out before
    // finish(), and further pieces are only counted.
    bool stopped() const;

    // The line the row being read starts on.
    std::size_t line() const;

    // The rows completed so far, in order; the caller takes them and clears it.
    std::vector<csv_row>& rows();

private:
    struct state;
    std::unique_ptr<state> state_;
};

// The header row: the 41 keys in record order.
std::string csv_header(char separator, csv_quoting quoting = csv_quoting::all);

// One record as a row under csv_header.
std::string csv_row_of(const InstrumentRecord& record, char separator, csv_quoting quoting = csv_quoting::all);

// The worked example of the documentation, the record `template` prints.
InstrumentRecord worked_example_record();

}  // namespace tavimor::cli
