// SPDX-License-Identifier: MIT
#include "cli/batch.h"

#include "instrument_core/platform.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/claimed_names.h"
#include "cli/command_parts.h"
#include "cli/csv_records.h"
#include "cli/interruption.h"
#include "cli/spreadsheet_cells.h"
#include "instrument_core/filler.h"
#include "instrument_core/record_json.h"
#include "instrument_core/size_bound.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"
#include "instrument_core/unique_handle.h"
#include "instrument_core/xlsx_reader.h"

namespace tavimor::cli {
namespace {

// Whether standard error is a terminal that takes the progress line's
// control sequences: not one that TERM calls "dumb" (an editor's shell
// buffer), nor on POSIX one without a TERM at all.
bool progress_shown() {
    const char* term = std::getenv("TERM");
    if (term && std::string_view(term) == "dumb") return false;
#ifdef _WIN32
    return ::_isatty(::_fileno(stderr)) != 0;
#else
    return term && *term && ::isatty(STDERR_FILENO) == 1;
#endif
}

// What tells one input file from another whatever path names it (device and
// file number; on Windows the volume's serial number and the file's index);
// empty for standard input or a file that cannot be asked.
std::string file_identity(const std::string& input) {
#ifdef _WIN32
    if (input == "-") return {};
    // Attributes alone: any file that can be read can be asked, even while
    // another program holds it open for writing.
    const unique_handle file(CreateFileW(to_wide(input).c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return {};
    BY_HANDLE_FILE_INFORMATION information{};
    if (GetFileInformationByHandle(file.get(), &information) == 0) return {};
    const auto index = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    return std::to_string(information.dwVolumeSerialNumber) + ":" + std::to_string(index);
#else
    struct stat status {};
    if (input == "-" || ::stat(input.c_str(), &status) != 0) return {};
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
#endif
}

// A batch longer than this shows its progress on a terminal.
constexpr std::size_t progress_after = 300;
constexpr std::size_t progress_every = 100;

// Runs a batch: validates, fills and writes each record, remembers the file
// names it claimed, counts, and shows its progress on a terminal.
//
// Records are made ready (read, checked, named, filled) a few at a time and
// then written one after the other, in input order, with every message in
// that order too: the work of each kind then runs with its code and data at
// hand, and the files come out faster than one record at a time. Whatever
// is ready is written before the batch waits for more input and before
// every message of its own.
class batch {
public:
    batch(output_folder& folder, const generate_options& options, bool terminal)
        : folder_(folder), force_(options.force), skip_existing_(options.skip_existing), strict_(options.strict),
          terminal_(terminal),
          package_(options.package), files_folder_(options.files_folder),
          suffix_(options.package ? package_suffix : document_suffix) {}

    // Starts an input; the records that follow come from it.
    void begin_input(const batch_input& input) {
        flush();
        next_place_ += lines_in_input_;
        lines_in_input_ = 1;
        inputs_.push_back({next_place_, shown_input(input.name), input.kind != input_kind::record,
                           file_identity(input.name), input.name, {}});
    }

    // Names the sheet the current input's records come from; their lines
    // are then the sheet's rows.
    void name_sheet(std::string sheet) {
        inputs_.back().sheet = std::move(sheet);
        inputs_.back().json_lines = true;
    }

    // Where a record of the current input is, for messages: "<input>",
    // "<input>:<line>" (line 0 for an input that is one record) or, in a
    // workbook, "<input>:<sheet>!<row>".
    std::string where(std::size_t line) const {
        const input_place& input = inputs_.back();
        if (line == 0) return input.shown;
        return input.shown + ":" + (input.sheet.empty() ? "" : shown_text(input.sheet) + "!") + std::to_string(line);
    }

    // A message about the record at `line` that does not fail it, after
    // what is ready.
    void warn(const std::string& message, std::size_t line) {
        flush();
        say(message, line);
    }

    // Validates, fills and writes one record text found at `line`. The
    // record is read into the batch's own, whose memory serves every record.
    void process(std::string_view text, std::size_t line) {
        ready_record& ready = next_ready(line);
        try {
            parse_record_json_into(parsed_, text, line != 0);
        } catch (const std::bad_alloc&) {
            ready.fails(not_made(where(line), "out of memory"), exit_no_document);
            return made_ready(ready);
        }
        prepare(ready, parsed_);
        made_ready(ready);
    }

    // Validates, fills and writes one record read at `line` of a table, or
    // reports why it could not be read; first warns of each of its cells
    // that looks like a spreadsheet changed it.
    void process(record_parse_result& parsed, std::size_t line) {
        ready_record& ready = next_ready(line);
        try {
            if (parsed)
                for (const cell_warning& warning : spreadsheet_damage(parsed.record))
                    ready.warnings.push_back(where(line) + ": warning: column " + std::string(warning.key) + ": " +
                                             warning.text);
        } catch (const std::bad_alloc&) {
            ready.warnings.clear();  // a warning is no reason to fail the record
        }
        prepare(ready, parsed);
        made_ready(ready);
    }

    // Writes what is ready, in order.
    void flush() {
        for (std::size_t i = 0; i < ready_count_; ++i) {
            // An interruption ends the batch after the file being written.
            if (interruption()) break;
            write_ready(ready_[i]);
        }
        for (std::size_t i = 0; i < ready_count_; ++i)
            if (ready_[i].document.capacity() > kept_document_capacity) std::string().swap(ready_[i].document);
        ready_count_ = 0;
        ready_bytes_ = 0;
    }

    // A failure of the input itself, after what is ready; line 0 for the
    // input as a whole.
    void fail(const std::string& message, int code, std::size_t line = 0) {
        flush();
        report_failure(message, code, line);
    }

    // Ends the batch: makes the new names durable and prints the summary.
    int finish() {
        flush();
        if (shown_progress_) print_error_text("\r\033[K");
        if (!folder_.sync()) {
            // The files written are in place; only whether their names last is in doubt.
            print_error(folder_.error() + "; the files written are in place, but may not survive a power cut");
            worst_ = std::max(worst_, static_cast<int>(exit_file_system));
        }
        if (interruption()) {
            print_output(counts() + "; " + interruption_text() + ", later records not read\n");
            return interrupted_exit_code();
        }
        worst_ = std::max(worst_, print_output(counts() + "\n"));
        return worst_;
    }

private:
    struct input_place {
        std::size_t first;  // the place of the input's line 1 (or of its one record)
        std::string shown;
        bool json_lines;
        std::string identity;  // file_identity: empty for standard input
        std::string path;      // as given, "-" for standard input
        std::string sheet;     // the workbook's sheet its records come from
    };

    // A record made ready to be written, or the failure to report in its
    // place. Kept from one group to the next, so that its strings keep their
    // memory.
    struct ready_record {
        std::size_t line = 0;
        int code = exit_ok;       // a failure's exit code; exit_ok: ready
        std::string message;      // the failure's message
        std::string file_name;
        bool shortened = false;   // the name was shortened to the folder's limit
        std::string document;
        package_plan plan;        // with --package: the document and its files
        std::vector<std::string> warnings;  // its damaged cells and the database's rules it breaks, said first

        void fails(std::string why, int failure) {
            message = std::move(why);
            code = failure;
        }
    };

    // How many records are made ready before they are written, and how many
    // bytes of documents at most: a large document is written at once.
    static constexpr std::size_t group_size = 16;
    static constexpr std::size_t group_bytes = std::size_t{4} << 20;
    // A document buffer larger than this is given back after its group.
    static constexpr std::size_t kept_document_capacity = std::size_t{1} << 20;

    ready_record& next_ready(std::size_t line) {
        lines_in_input_ = std::max(lines_in_input_, line);
        if (ready_count_ == ready_.size()) ready_.emplace_back();
        ready_record& ready = ready_[ready_count_];
        ready.line = line;
        ready.code = exit_ok;
        ready.warnings.clear();
        return ready;
    }

    void made_ready(const ready_record& ready) {
        ++ready_count_;
        if (ready.code == exit_ok) ready_bytes_ += ready.document.size();
        if (ready_count_ == group_size || ready_bytes_ >= group_bytes) flush();
    }

    // Checks, names and fills the record, or says why it is not written.
    // The fill writes over the document an earlier record left, so that
    // only bytes past it are new memory to the string.
    void prepare(ready_record& ready, record_parse_result& parsed) {
        const std::size_t line = ready.line;
        try {
            if (!parsed) return ready.fails(where(line) + ": " + parsed.error, exit_bad_input);
            if (!parsed.values_xml_safe) make_xml_safe(parsed.record);
            const InstrumentRecord& record = parsed.record;
            const validation_result result = validate_for_writing(record);
            if (!result) return ready.fails(where(line) + ": " + report_line(result), exit_invalid_record);
            // The database's rules, after the cells' warnings; only theirs
            // fail a record under --strict.
            const std::vector<std::string> rules = rule_warning_lines(where(line), record).lines;
            ready.warnings.insert(ready.warnings.end(), rules.begin(), rules.end());
            if (strict_ && !rules.empty())
                return ready.fails(where(line) + ": " + strict_failure, exit_invalid_record);
            const std::string uid = instrument_uid(record.name, record.technique, record.lab_current_acronym);
            document_name named = document_file_name(uid, folder_.name_limit(), suffix_);
            ready.file_name = std::move(named.name);
            ready.shortened = named.shortened;
            if (const outcome filled = xml_parse_and_fill_into(ready.document, instrument_template, record); !filled)
                return ready.fails(not_made(where(line), filled.description()), exit_no_document);
            if (!fits_read_bound(ready.document.size()))
                return ready.fails(where(line) + ": " + beyond_read_bound("document", ready.document.size()) +
                                       "; not written",
                                   exit_bad_input);
            if (package_) {
                ready.plan = plan_record_package(record, ready.document, inputs_.back().path, files_folder_);
                if (!ready.plan.ok())
                    return ready.fails(where(line) + ": " + package_problems_line(ready.plan),
                                       package_failure_code(ready.plan));
            }
        } catch (const std::bad_alloc&) {
            ready.fails(not_made(where(line), "out of memory"), exit_no_document);
        }
    }

    void report_failure(const std::string& message, int code, std::size_t line) {
        say(message, line);
        ++failed_;
        worst_ = std::max(worst_, code);
        step();
    }

    // Writes a ready record's document unless an earlier record of this
    // batch claimed its file name (or one the file system may take for it),
    // or, when asked, a file of that name exists.
    void write_ready(const ready_record& ready) {
        const std::size_t line = ready.line;
        for (const std::string& warning : ready.warnings) say(warning, line);
        if (ready.code != exit_ok) return report_failure(ready.message, ready.code, line);
        try {
            const std::string& file_name = ready.file_name;
            if (const claimed_names::claimant_info earlier = names_.claimant(file_name))
                return report_failure(where(line) + ": " + same_as(earlier, line), exit_file_system, line);
            if (ready.shortened)
                say(where(line) + ": instrument UID longer than the folder's name limit; file name shortened to " +
                        shown_text(file_name, std::numeric_limits<std::size_t>::max()),
                    line);
            const claimed_names::place place = place_of(line);
            if (skip_existing_ && folder_.holds_file(file_name)) return skip(file_name, place);
            const write_result written = write(ready);
            if (written.status == result_status::exists && skip_existing_) return skip(file_name, place);
            if (!written) return report_failure(where(line) + ": " + written.error, exit_file_system, line);
            names_.claim(file_name, place);
            ++written_;
            step();
        } catch (const std::bad_alloc&) {
            report_failure(not_made(where(line), "out of memory"), exit_no_document, line);
        }
    }

    // Writes the record's document, or its package with the warnings of the
    // database's rules said first.
    write_result write(const ready_record& ready) {
        if (!package_) return folder_.write(ready.file_name, ready.document, force_);
        for (const package_problem& problem : ready.plan.problems)
            if (problem.warning()) say(where(ready.line) + ": warning: " + problem.detail, ready.line);
        std::string error;
        write_result written = folder_.write_made(ready.file_name, package_producer(ready.plan, error), force_);
        if (!written && !error.empty())
            written.error = folder_.display_path(ready.file_name) + ": " + error + "; not written";
        return written;
    }

    // Why a record whose file name was claimed is not written: the same
    // record read again from an input given twice, or another record whose
    // instrument UID names the same file.
    std::string same_as(const claimed_names::claimant_info& earlier, std::size_t line) const {
        const input_place& input = input_of(earlier.by);
        const input_place& current = inputs_.back();
        if (&input != &current && !current.identity.empty() && input.identity == current.identity &&
            earlier.by - input.first == place_of(line) - current.first)
            return "the same input given twice (" + describe(earlier.by) + "); not written";
        const std::string uid = earlier.name.substr(0, earlier.name.size() - suffix_.size());
        return "same instrument UID as " + describe(earlier.by) + " (" + shown_text(uid) + "); not written";
    }

    // Prints a message about the record at `line` of the current input (0:
    // the input as a whole) below the progress line.
    void say(const std::string& message, std::size_t line) {
        if (shown_progress_) print_error_text("\r\033[K");
        if (line == 0)
            print_error(message);
        else
            print_error_at_line(message);
    }

    void skip(const std::string& file_name, claimed_names::place place) {
        names_.claim(file_name, place);
        ++skipped_;
        step();
    }

    // Places number the records of all inputs in one sequence; the last
    // one stands for any place past it.
    claimed_names::place place_of(std::size_t line) const {
        constexpr claimed_names::place last = std::numeric_limits<claimed_names::place>::max();
        const std::size_t place = inputs_.back().first + (line == 0 ? 0 : line - 1);
        return place >= last ? last : static_cast<claimed_names::place>(place);
    }

    // The input a place is in.
    const input_place& input_of(claimed_names::place place) const {
        auto input = std::upper_bound(inputs_.begin(), inputs_.end(), place,
                                      [](claimed_names::place p, const input_place& i) { return p < i.first; });
        return *(input - 1);
    }

    // An earlier record's place as the message shows it: "line 3" in the
    // same input, "other.jsonl:3" or "record.json" in another.
    std::string describe(claimed_names::place place) const {
        if (place == std::numeric_limits<claimed_names::place>::max()) return "an earlier record";
        const input_place& input = input_of(place);
        if (!input.json_lines) return input.shown;
        const std::string line = std::to_string(place - input.first + 1);
        if (!input.sheet.empty())
            return (&input == &inputs_.back() ? "" : input.shown + ":") + shown_text(input.sheet) + "!" + line;
        return &input == &inputs_.back() ? "line " + line : input.shown + ":" + line;
    }

    std::string counts() const {
        std::string text = std::to_string(written_) + " written, ";
        if (skip_existing_) text += std::to_string(skipped_) + " skipped, ";
        return text + std::to_string(failed_) + " failed";
    }

    void step() {
        const std::size_t done = written_ + skipped_ + failed_;
        if (!terminal_ || done <= progress_after || (done != progress_after + 1 && done % progress_every != 0)) return;
        print_error_text("\r" + std::to_string(done) + " records done (" + counts() + ")");
        shown_progress_ = true;
    }

    output_folder& folder_;
    bool force_;
    bool skip_existing_;
    bool strict_;
    bool terminal_;
    bool package_;
    std::string files_folder_;
    std::string_view suffix_;
    bool shown_progress_ = false;
    std::size_t written_ = 0;
    std::size_t skipped_ = 0;
    std::size_t failed_ = 0;
    int worst_ = exit_ok;
    claimed_names names_;
    record_parse_result parsed_;      // the record read, its memory reused from record to record
    std::vector<ready_record> ready_;  // the group being made ready: its first ready_count_
    std::size_t ready_count_ = 0;
    std::size_t ready_bytes_ = 0;     // of their documents
    std::vector<input_place> inputs_;
    std::size_t next_place_ = 1;
    std::size_t lines_in_input_ = 0;
};

// Feeds a CSV input to the batch a piece at a time; each row goes on as
// soon as it is complete, so memory stays that of the longest row, whatever
// its line ends. After an error that ends the reading, the rest is read only
// to count its lines, which the error names.
void generate_from_csv(batch& run, const std::string& input) {
    piece_reader pieces(input);
    if (!pieces.state()) return run.fail(shown_input(input) + ": " + pieces.state().error, exit_file_system);
    csv_record_reader csv;
    const auto hand_on = [&] {
        // A piece holds many rows: an interruption stops before the next.
        for (csv_row& row : csv.rows())
            if (!interruption()) run.process(row.parsed, row.line);
        csv.rows().clear();
    };
    std::string_view piece;
    while (!interruption()) {
        // What is ready is written before a read that may wait.
        run.flush();
        switch (pieces.next(piece)) {
        case piece_reader::status::end:
            csv.finish();
            return hand_on();
        case piece_reader::status::failed:
            // An error that ended the reading is said first, with the lines
            // counted until the read failed.
            if (csv.stopped()) csv.finish();
            hand_on();
            if (interruption()) return;
            return run.fail(run.where(csv.line()) + ": " + pieces.state().error, exit_file_system, csv.line());
        case piece_reader::status::piece:
            try {
                csv.feed(piece);
            } catch (const std::bad_alloc&) {
                hand_on();
                return run.fail(run.where(csv.line()) + ": out of memory; not read", exit_no_document, csv.line());
            }
            break;
        }
        hand_on();
    }
}

// Feeds a JSON Lines input to the batch one line at a time, so memory stays
// that of the longest line (at most record_limit) whatever the number of
// records.
void generate_from_lines(batch& run, const std::string& input) {
    line_reader lines(input);
    if (!lines.state()) return run.fail(shown_input(input) + ": " + lines.state().error, exit_file_system);
    std::string_view text;
    for (std::size_t line = 1; !interruption(); ++line) {
        if (!lines.line_ready()) run.flush();
        switch (lines.next(text)) {
        case line_reader::status::end:
            return;
        case line_reader::status::failed:
            if (interruption()) return;
            return run.fail(run.where(line) + ": " + lines.state().error, exit_file_system, line);
        case line_reader::status::too_long:
            run.fail(run.where(line) + ": " + record_too_large, exit_bad_input, line);
            continue;
        case line_reader::status::out_of_memory:
            run.fail(run.where(line) + ": out of memory; not read", exit_no_document, line);
            continue;
        case line_reader::status::line:
            break;
        }
        // Without its line end, so that a position is a column of the line.
        while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (!is_blank_json(text)) run.process(text, line);
    }
}

// Hands the rows of a workbook's first sheet to the batch as they are read,
// each warning about a row said before the row goes on; an error that ends
// the reading comes after the rows before it.
void generate_from_xlsx(batch& run, const std::string& input, const std::string& bytes) {
    bool named = false;
    const xlsx_read_result sheet = read_xlsx_records(bytes, [&](const std::string& sheet_name, xlsx_row& row) {
        if (interruption()) return;
        if (!named) {
            run.name_sheet(sheet_name);
            named = true;
        }
        for (const std::string& warning : row.warnings) run.warn(run.where(row.row) + ": " + warning, row.row);
        run.process(row.parsed, row.row);
    });
    if (!sheet && !interruption()) run.fail(shown_input(input) + ": " + sheet.error, exit_bad_input);
}

}  // namespace

int run_generate(const generate_options& options) {
    output_folder folder(options.out_dir);
    if (!folder.ok()) {
        print_error(folder.error());
        return exit_file_system;
    }
    batch run(folder, options, progress_shown());
    for (const batch_input& given : options.inputs) {
        if (interruption()) break;
        run.begin_input(given);
        const std::string& input = given.name;
        if (given.kind == input_kind::csv) {
            generate_from_csv(run, input);
            continue;
        }
        if (given.kind == input_kind::json_lines) {
            generate_from_lines(run, input);
            continue;
        }
        // A workbook and a record are read whole; a record's bytes that make
        // a workbook are read as one.
        const bool workbook = given.kind == input_kind::xlsx;
        try {
            const input_text content = workbook
                                           ? read_whole_input(input, record_limit, "workbook larger than 64 MiB")
                                           : read_whole_input(input);
            if (content && (workbook || looks_like_workbook(content.text)))
                generate_from_xlsx(run, input, content.text);
            else if (content)
                run.process(content.text, 0);
            else if (!interruption())
                run.fail(content.error, read_failure_code(content));
        } catch (const std::bad_alloc&) {
            run.fail(shown_input(input) + ": out of memory; not read", exit_no_document);
        }
    }
    return run.finish();
}

}  // namespace tavimor::cli
