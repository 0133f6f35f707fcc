// SPDX-License-Identifier: MIT
// Reading record inputs: a whole file (or standard input) holding one
// record, JSON Lines read one line at a time, or pieces as they come for a
// reader that splits them itself (CSV). Reading is bounded, so a record past
// the limit is refused without holding it, and every read error is reported.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "instrument_core/outcome.h"
#include "instrument_core/size_bound.h"
#include "instrument_core/unique_handle.h"

namespace tavimor::cli {

// The largest record the tool reads, and how a larger one is reported.
inline constexpr std::size_t record_limit = max_file_size;
inline constexpr const char* record_too_large = "record larger than 64 MiB";

// How an input is named in messages: "<stdin>" for "-", else its name.
std::string shown_input(const std::string& input);

// True when name ends in suffix, ASCII letters compared in any case.
bool ends_with_ignoring_case(std::string_view name, std::string_view suffix);

// How a record input is read: one JSON record, JSON Lines, a table or a
// workbook's first sheet.
enum class input_kind { record, json_lines, csv, xlsx };

// The formats an input may be given in, as --format names them, and the
// suffix (in any case) that gives an input its format where no --format
// does. A new format is one row here and its reader in the batch.
struct input_format {
    std::string_view name;
    input_kind kind;
    std::string_view suffix;
    std::string_view other_suffix = {};
};
inline constexpr input_format input_formats[] = {
    {"json", input_kind::record, ".json"},
    {"jsonl", input_kind::json_lines, ".jsonl"},
    {"csv", input_kind::csv, ".csv"},
    {"tsv", input_kind::csv, ".tsv"},  // the table's separator is found from its header, as for csv
    {"xlsx", input_kind::xlsx, ".xlsx", ".xlsm"},  // .xlsm: refused by the reader, which says why
};

// The format of an input given without --format: by its suffix; "-"
// (standard input) is JSON Lines, any other name one JSON record.
input_kind input_kind_of(std::string_view input);

// The format --format names, or nullptr.
const input_format* input_format_named(std::string_view name);

// The whole content of one input; error names the input and the reason.
// Statuses: too_large past the limit, failed when the system refused.
struct input_text : outcome {
    std::string text;
};

// Reads a file, or standard input for "-", up to `limit` bytes; a longer
// input is too_large, reported as "<input>: <too_large>".
input_text read_whole_input(const std::string& input, std::size_t limit = record_limit,
                            const char* too_large = record_too_large);

// Reads an input in pieces as they come, for readers that find their own
// line ends (CSV, whose rows may end in a CR alone): memory stays one piece.
class piece_reader {
public:
    enum class status { piece, end, failed };

    // Opens the input ("-" is standard input); state() tells whether it opened.
    explicit piece_reader(const std::string& input);
    piece_reader(const piece_reader&) = delete;
    piece_reader& operator=(const piece_reader&) = delete;

    // Whether the input opened and was read so far, or why not (failed,
    // "cannot read: <reason>").
    const outcome& state() const { return state_; }

    // The next piece, valid until the next call; end at the end of the
    // input, failed on a read error.
    status next(std::string_view& piece);

private:
    unique_fd file_;  // the input opened; none for standard input
    int fd_ = -1;     // what is read: file_ or standard input
    outcome state_;
    std::unique_ptr<char[]> buffer_;
};

// Reads JSON Lines one line at a time, holding at most one line of
// record_limit bytes: a longer line is reported and skipped.
class line_reader {
public:
    enum class status { line, too_long, out_of_memory, end, failed };

    // Opens the input ("-" is standard input); state() tells whether it opened.
    explicit line_reader(const std::string& input);
    line_reader(const line_reader&) = delete;
    line_reader& operator=(const line_reader&) = delete;

    // Whether the input opened and was read so far, or why not (failed,
    // "cannot read: <reason>").
    const outcome& state() const { return state_; }

    // The next line, without its line feed; too_long for a line past
    // record_limit, out_of_memory for one that could not be held (the rest
    // of either is skipped on the next call), end at the end of the input,
    // failed on a read error.
    status next(std::string_view& line);

    // True when next() has its answer in hand and reads nothing first
    // (which may wait, on a pipe or a terminal).
    bool line_ready();

private:
    int fill();  // reads more; 0 or the error
    static bool within_limit(std::string_view line);
    status fail(int error);

    unique_fd file_;  // the input opened; none for standard input
    int fd_ = -1;     // what is read: file_ or standard input
    bool skipping_ = false;
    bool at_end_ = false;
    outcome state_;
    std::string buffer_;
    std::size_t start_ = 0;    // first byte of buffer_ not yet returned
    std::size_t scanned_ = 0;  // bytes from start_ known to hold no line end
};

}  // namespace tavimor::cli
