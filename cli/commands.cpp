// SPDX-License-Identifier: MIT
#include "cli/commands.h"

#include "instrument_core/platform.h"
#ifdef _WIN32
#include <shellapi.h>
#endif

#include <CLI/CLI.hpp>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "instrument_core/atomic_write.h"
#include "cli/claimed_names.h"
#include "cli/csv_records.h"
#include "cli/interruption.h"
#include "cli/messages.h"
#include "cli/record_input.h"
#include "instrument_core/record_json.h"
#include "instrument_core/file_names.h"
#include "instrument_core/filler.h"
#include "instrument_core/reader.h"
#include "instrument_core/size_bound.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"
#include "instrument_core/validation.h"

namespace tavimor::cli {
namespace {

constexpr const char* program = "tavimor-cli";

#ifdef _WIN32
bool stderr_is_terminal() { return ::_isatty(::_fileno(stderr)) != 0; }
void hold_closed_standard_streams() {}
#else
bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }

// A standard stream the caller closed (<&-) is held by /dev/null opened the
// wrong way round: no file this program opens can take its number, and any
// use of it fails with "Bad file descriptor".
void hold_closed_standard_streams() {
    for (int fd = 0; fd <= 2; ++fd)
        if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
}
#endif

// The suffix of the documents generate and sample write.
constexpr const char* document_suffix = ".xml";

// The file name of a document: the instrument UID without control or
// bidirectional characters, shortened as the form shortens it to what the
// folder takes, and the suffix.
struct document_name {
    std::string name;
    bool shortened = false;
};

document_name document_file_name(std::string_view uid, std::size_t name_limit) {
    const std::string safe = file_name_safe(uid);
    std::string name = shortened_file_name(safe, name_limit, document_suffix);
    const bool shortened = name.size() < safe.size() + std::strlen(document_suffix);
    return {std::move(name), shortened};
}

// What tells one input file from another whatever path names it (device and
// file number; on Windows the volume's serial number and the file's index);
// empty for standard input or a file that cannot be asked.
std::string file_identity(const std::string& input) {
#ifdef _WIN32
    if (input == "-") return {};
    // Attributes alone: any file that can be read can be asked, even while
    // another program holds it open for writing.
    const HANDLE file = CreateFileW(to_wide(input).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    if (!known) return {};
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

// The message for a record whose document could not be made.
std::string not_made(const std::string& where, const char* reason) { return where + ": " + reason + "; not written"; }

// The exit code for an input that could not be read whole.
int read_failure_code(const input_text& content) {
    return content.state == input_text::status::too_large ? exit_bad_input : exit_file_system;
}

// One record read, parsed and cleaned, or why not and the exit code to end
// with.
struct loaded_record {
    InstrumentRecord record;
    std::string error;
    int code = exit_ok;
};

loaded_record load_record(const std::string& input) {
    const input_text content = read_whole_input(input);
    if (!content) return {{}, content.error, read_failure_code(content)};
    record_parse_result parsed = parse_record_json(content.text);
    if (!parsed) return {{}, shown_input(input) + ": " + parsed.error, exit_bad_input};
    return {xml_safe_record(std::move(parsed.record)), {}, exit_ok};
}

// Runs a command on one input; memory that runs out while the record or
// document is read or made fails the command naming the input, in the same
// words as a batch's record.
template <class Command>
int naming_input_when_out_of_memory(const std::string& input, const char* outcome, Command&& command) {
    try {
        return command();
    } catch (const std::bad_alloc&) {
        print_error(shown_input(input) + ": out of memory; " + outcome);
        return exit_no_document;
    }
}

// The checks a record passes before its document is written: the core's
// verification_function under the form's blank rule, so that validate and
// generate answer as the form does.
validation_result validate_for_writing(const InstrumentRecord& record) { return verification_as_form(record); }

int write_failure_code(const write_result& result) {
    print_error(result.error);
    return exit_file_system;
}

// A command's one input, and where its one output goes.
struct single_options {
    std::string input;
    std::string output;  // empty or "-": standard output
    bool force = false;
};

// Writes bytes where the options say; returns the exit code to end with.
int write_output(const single_options& options, std::string_view bytes) {
    if (!options.output.empty() && options.output != "-") {
        const write_result written = write_file_atomically(options.output, bytes, options.force);
        return written.ok() ? exit_ok : write_failure_code(written);
    }
    return print_output(bytes);
}

int fill_record(const single_options& options) {
    loaded_record loaded = load_record(options.input);
    if (loaded.code != exit_ok) {
        print_error(loaded.error);
        return loaded.code;
    }
    const fill_result filled = xml_parse_and_fill_checked(instrument_template, loaded.record);
    if (!filled) {
        print_error(not_made(shown_input(options.input), filled.description()));
        return exit_no_document;
    }
    // What read would refuse is not written: a document is read again.
    if (!fits_read_bound(filled.document.size())) {
        print_error(shown_input(options.input) + ": " + beyond_read_bound("document", filled.document.size()) +
                    "; not written");
        return exit_bad_input;
    }
    return write_output(options, filled.document);
}

struct validate_options {
    std::string input;
    bool json = false;
};

// validate's JSON line; a message quoting an input holds no raw control or
// bidirectional character: all but ASCII is written as \u escapes.
int print_validation_json(int ok, const std::string& message, const std::string& key) {
    return print_output("{\"ok\": " + std::to_string(ok) + ", \"message\": " +
                        nlohmann::json(message).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) +
                        ", \"key\": " + nlohmann::json(key).dump() + "}\n");
}

int validate_record(const validate_options& options) {
    const loaded_record loaded = load_record(options.input);
    if (loaded.code != exit_ok) {
        // The JSON a script waits for comes also for a record that cannot
        // be read; the reason goes to standard error as for any command.
        print_error(loaded.error);
        return std::max(loaded.code, options.json ? print_validation_json(0, loaded.error, {}) : exit_ok);
    }
    const validation_result result = validate_for_writing(loaded.record);
    int written = exit_ok;
    if (options.json)
        written = print_validation_json(result.ok, result.message, result.key);
    else if (!result)
        written = print_output(report_line(result) + "\n");
    if (written != exit_ok) return written;
    return result ? exit_ok : exit_invalid_record;
}

int run_sample(const std::string& folder_path) {
    const InstrumentRecord record = sample_record();
    const validation_result result = verification_function(record);
    if (!result) {
        print_output(report_line(result) + "\n");
        return exit_invalid_record;
    }
    output_folder folder(folder_path);
    if (!folder.ok()) {
        print_error(folder.error());
        return exit_file_system;
    }
    const std::string full_name = sample_file_name(record);
    const document_name named = document_file_name(
        std::string_view(full_name).substr(0, full_name.size() - std::strlen(document_suffix)), folder.name_limit());
    const std::string& file_name = named.name;
    if (named.shortened)
        print_error(folder.display_path(file_name) + ": sample file name shortened to the folder's name limit");
    const fill_result filled = xml_parse_and_fill_checked(instrument_template, record);
    if (!filled) {
        print_error(not_made(folder.display_path(file_name), filled.description()));
        return exit_no_document;
    }
    // Like the core's sample run, a previous sample document is replaced.
    const write_result written = folder.write(file_name, filled.document, true);
    if (!written.ok()) return write_failure_code(written);
    if (!folder.sync()) {
        print_error(folder.error());
        return exit_file_system;
    }
    return exit_ok;
}

struct generate_options {
    std::vector<std::string> inputs;
    std::string out_dir = ".";
    bool force = false;
    bool skip_existing = false;
    std::string stdin_format = "json";  // json: JSON Lines, or csv
};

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
        : folder_(folder), force_(options.force), skip_existing_(options.skip_existing), terminal_(terminal) {}

    // Starts an input; the records that follow come from it.
    void begin_input(const std::string& input) {
        flush();
        next_place_ += lines_in_input_;
        lines_in_input_ = 1;
        inputs_.push_back(
            {next_place_, shown_input(input), is_json_lines(input) || is_csv_input(input), file_identity(input)});
    }

    // Where a record of the current input is, for messages: "<input>" or
    // "<input>:<line>" (line 0 for an input that is one record).
    std::string where(std::size_t line) const {
        const input_place& input = inputs_.back();
        return line == 0 ? input.shown : input.shown + ":" + std::to_string(line);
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

    // Validates, fills and writes one record read at `line`, or reports why
    // it could not be read.
    void process(record_parse_result& parsed, std::size_t line) {
        ready_record& ready = next_ready(line);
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

    // A failure of the input itself, after what is ready.
    void fail(const std::string& message, int code) {
        flush();
        report_failure(message, code);
    }

    // Ends the batch: makes the new names durable and prints the summary.
    int finish() {
        flush();
        if (shown_progress_) print_error_text("\r\033[K");
        if (!folder_.sync()) {
            print_error(folder_.error());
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
            const std::string uid = instrument_uid(record.name, record.technique, record.lab_current_acronym);
            document_name named = document_file_name(uid, folder_.name_limit());
            ready.file_name = std::move(named.name);
            ready.shortened = named.shortened;
            if (const fill_status filled = xml_parse_and_fill_into(ready.document, instrument_template, record);
                filled != fill_status::ok)
                return ready.fails(not_made(where(line), fill_result{filled, {}}.description()), exit_no_document);
            if (!fits_read_bound(ready.document.size()))
                return ready.fails(where(line) + ": " + beyond_read_bound("document", ready.document.size()) +
                                       "; not written",
                                   exit_bad_input);
        } catch (const std::bad_alloc&) {
            ready.fails(not_made(where(line), "out of memory"), exit_no_document);
        }
    }

    void report_failure(const std::string& message, int code) {
        if (shown_progress_) print_error_text("\r\033[K");
        print_error(message);
        ++failed_;
        worst_ = std::max(worst_, code);
        step();
    }

    // Writes a ready record's document unless an earlier record of this
    // batch claimed its file name (or one the file system may take for it),
    // or, when asked, a file of that name exists.
    void write_ready(const ready_record& ready) {
        const std::size_t line = ready.line;
        if (ready.code != exit_ok) return report_failure(ready.message, ready.code);
        try {
            const std::string& file_name = ready.file_name;
            if (const claimed_names::claimant_info earlier = names_.claimant(file_name))
                return report_failure(where(line) + ": " + same_as(earlier, line), exit_file_system);
            if (ready.shortened)
                note(where(line) + ": instrument UID longer than the folder's name limit; file name shortened to " +
                     shown_text(file_name, std::numeric_limits<std::size_t>::max()));
            const claimed_names::place place = place_of(line);
            if (skip_existing_ && folder_.holds_file(file_name)) return skip(file_name, place);
            const write_result written = folder_.write(file_name, ready.document, force_);
            if (written.state == write_result::status::exists && skip_existing_) return skip(file_name, place);
            if (!written.ok()) return report_failure(where(line) + ": " + written.error, exit_file_system);
            names_.claim(file_name, place);
            ++written_;
            step();
        } catch (const std::bad_alloc&) {
            report_failure(not_made(where(line), "out of memory"), exit_no_document);
        }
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
        const std::string uid = earlier.name.substr(0, earlier.name.size() - std::strlen(document_suffix));
        return "same instrument UID as " + describe(earlier.by) + " (" + shown_text(uid) + "); not written";
    }

    // A message about a record that does not fail it.
    void note(const std::string& message) {
        if (shown_progress_) print_error_text("\r\033[K");
        print_error(message);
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
    bool terminal_;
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
    if (!pieces.ok()) return run.fail(shown_input(input) + ": " + pieces.error(), exit_file_system);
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
            return run.fail(run.where(csv.line()) + ": " + pieces.error(), exit_file_system);
        case piece_reader::status::piece:
            try {
                csv.feed(piece);
            } catch (const std::bad_alloc&) {
                hand_on();
                return run.fail(run.where(csv.line()) + ": out of memory; not read", exit_no_document);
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
    if (!lines.ok()) return run.fail(shown_input(input) + ": " + lines.error(), exit_file_system);
    std::string_view text;
    for (std::size_t line = 1; !interruption(); ++line) {
        if (!lines.line_ready()) run.flush();
        switch (lines.next(text)) {
        case line_reader::status::end:
            return;
        case line_reader::status::failed:
            if (interruption()) return;
            return run.fail(run.where(line) + ": " + lines.error(), exit_file_system);
        case line_reader::status::too_long:
            run.fail(run.where(line) + ": " + record_too_large, exit_bad_input);
            continue;
        case line_reader::status::out_of_memory:
            run.fail(run.where(line) + ": out of memory; not read", exit_no_document);
            continue;
        case line_reader::status::line:
            break;
        }
        // Without its line end, so that a position is a column of the line.
        while (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        if (!is_blank_json(text)) run.process(text, line);
    }
}

int run_generate(const generate_options& options) {
    output_folder folder(options.out_dir);
    if (!folder.ok()) {
        print_error(folder.error());
        return exit_file_system;
    }
    batch run(folder, options, stderr_is_terminal());
    for (const std::string& input : options.inputs) {
        if (interruption()) break;
        run.begin_input(input);
        if (is_csv_input(input) || (input == "-" && options.stdin_format == "csv")) {
            generate_from_csv(run, input);
            continue;
        }
        if (is_json_lines(input)) {
            generate_from_lines(run, input);
            continue;
        }
        try {
            const input_text content = read_whole_input(input);
            if (content)
                run.process(content.text, 0);
            else if (!interruption())
                run.fail(content.error, read_failure_code(content));
        } catch (const std::bad_alloc&) {
            run.fail(shown_input(input) + ": out of memory; not read", exit_no_document);
        }
    }
    return run.finish();
}

// Reads a document back into a record, each finding on standard error.
// Returns exit_ok or exit_not_carried with the record read, or the code of
// the failure, said on standard error, that left no record.
int read_document(const std::string& input, InstrumentRecord& record) {
    const std::string shown = shown_input(input);
    const input_text content = read_whole_input(input, max_document_size, "document larger than 64 MiB");
    if (!content) {
        print_error(content.error);
        return read_failure_code(content);
    }
    document_read_result document = read_instrument_document(content.text);
    if (!document) {
        print_error(shown + ": " + document.description());
        return document.status == document_read_status::out_of_memory ? exit_no_document : exit_bad_input;
    }
    for (const std::string& line : finding_lines(document)) print_error(shown + ": " + line);
    record = std::move(document.record);
    return document.findings.empty() ? exit_ok : exit_not_carried;
}

// The record as JSON on standard output or in the output file.
int run_read(const single_options& options) {
    InstrumentRecord record;
    const int code = read_document(options.input, record);
    if (code > exit_not_carried) return code;
    // A record fill and generate would refuse is not written (values of
    // line ends and quotes take two bytes each in JSON).
    const std::string json = record_to_json(std::move(record));
    if (!fits_read_bound(json.size())) {
        print_error(shown_input(options.input) + ": " + beyond_read_bound("record", json.size()) + "; not written");
        return exit_bad_input;
    }
    if (const int written = write_output(options, json)) return written;
    return code;
}

// Character of a --separator name (checked by the command line).
char separator_named(const std::string& name) {
    for (const csv_separator& separator : csv_separators)
        if (separator.name == name) return separator.character;
    return ',';
}

// Many documents as one CSV table, a row for each document read, in the
// order given; a document that cannot be read is reported and left out.
int run_read_table(const std::vector<std::string>& documents, const single_options& options, char separator) {
    std::string table = csv_header(separator);
    int worst = exit_ok;
    for (const std::string& input : documents) {
        InstrumentRecord record;
        int code = read_document(input, record);
        if (code <= exit_not_carried) {
            // A row generate would refuse is left out, as a document not read is.
            const std::string row = csv_row_of(record, separator);
            if (fits_read_bound(row.size())) {
                table += row;
            } else {
                print_error(shown_input(input) + ": " + beyond_read_bound("row", row.size()) + "; left out");
                code = exit_bad_input;
            }
        }
        worst = std::max(worst, code);
    }
    return std::max(worst, write_output(options, table));
}

// The worked example as a record to start from: JSON, or a CSV header and row.
int run_template(bool csv, char separator) {
    const InstrumentRecord example = worked_example_record();
    const std::string text =
        csv ? csv_header(separator) + csv_row_of(example, separator) : record_to_json(example);
    return print_output(text);
}

int run_subcommand(int argc, char** argv) {
#ifdef _WIN32
    // The runtime's argv is in the ANSI code page: take the arguments from the
    // wide command line as UTF-8 instead. Records and documents on the
    // standard streams are bytes, never line-end translated.
    std::vector<std::string> utf8_args;
    if (int count = 0; LPWSTR* wide_args = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) utf8_args.push_back(to_utf8(wide_args[i]));
        LocalFree(wide_args);
    }
    std::vector<char*> utf8_argv;
    for (std::string& arg : utf8_args) utf8_argv.push_back(arg.data());
    utf8_argv.push_back(nullptr);
    if (!utf8_args.empty()) {
        argc = static_cast<int>(utf8_args.size());
        argv = utf8_argv.data();
    }
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
#endif
    CLI::App app{"Builds instrument import documents for the KORVEL database from records in JSON or CSV, and reads "
                 "them back.",
                 program};
    // Options are "-x" and "--name" on every system: with Windows-style "/x"
    // options, CLI11 would take an absolute path such as "/data/r.json" for one.
    // Subcommands take this from the application when they are added.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string(program) + " " + TAVIMOR_VERSION, "Print the version and exit");
    app.require_subcommand(1);
    app.footer(
        "Exit codes: 0 done, 1 a record failed validation (read: the document holds what a record cannot carry), "
        "2 bad input, 3 file system error, 4 a document or record could not be made (out of memory, internal "
        "error).");

    single_options fill;
    CLI::App* fill_cmd = app.add_subcommand("fill", "Fill the template with one record, without validating it");
    fill_cmd->add_option("record", fill.input, "Record as a JSON object (- reads standard input)")->required();
    fill_cmd->add_option("-o,--output", fill.output, "Write the document to FILE instead of standard output");
    fill_cmd->add_flag("--force", fill.force, "Replace FILE if it exists");

    validate_options validate;
    CLI::App* validate_cmd =
        app.add_subcommand("validate", "Check one record; print \"<message> Focus on <key>\" if it fails");
    validate_cmd->add_option("record", validate.input, "Record as a JSON object (- reads standard input)")
        ->required();
    validate_cmd->add_flag("--json", validate.json, "Always print {\"ok\": 1|0, \"message\": ..., \"key\": ...}");

    std::string sample_dir = ".";
    CLI::App* sample_cmd =
        app.add_subcommand("sample", "Write the built-in sample record's document (replacing an older one)");
    sample_cmd->add_option("--dir", sample_dir, "Folder to write into (default: the working directory)");

    generate_options generate;
    CLI::App* generate_cmd = app.add_subcommand(
        "generate", "Validate records and write <instrument UID>.xml for each valid one");
    generate_cmd
        ->add_option("inputs", generate.inputs,
                     "Record files: .json (one record), .jsonl (one record per line), .csv or .tsv (a header "
                     "row of keys, one record per row), - (JSON Lines on standard input)")
        ->required();
    generate_cmd->add_option("--format", generate.stdin_format, "What - holds: json (JSON Lines, the default) or csv")
        ->check(CLI::IsMember({"json", "csv"}));
    generate_cmd->add_option("--out-dir", generate.out_dir, "Folder to write into (default: the working directory)");
    CLI::Option* generate_force = generate_cmd->add_flag("--force", generate.force, "Replace files that existed before the run");
    generate_cmd
        ->add_flag("--skip-existing", generate.skip_existing,
                   "Keep existing files and count them as skipped (to resume a batch)")
        ->excludes(generate_force);

    const auto add_csv_options = [](CLI::App* command, std::string& format, std::string& separator,
                                    const char* format_help) {
        command->add_option("--format", format, format_help)->check(CLI::IsMember({"json", "csv"}));
        command->add_option("--separator", separator, "Separator of the CSV: , (the default), ; or tab")
            ->check(CLI::IsMember({",", ";", "tab"}));
    };

    single_options read;
    std::vector<std::string> read_documents;
    std::string read_format = "json";
    std::string read_separator = ",";
    CLI::App* read_cmd = app.add_subcommand(
        "read", "Read instrument documents back into a record in JSON, or into one CSV table; say on standard error "
                "what they cannot carry");
    read_cmd
        ->add_option("documents", read_documents,
                     "Instrument document (- reads standard input); with --format csv, any number of them")
        ->required();
    read_cmd->add_option("-o,--output", read.output, "Write the record or table to FILE instead of standard output");
    read_cmd->add_flag("--force", read.force, "Replace FILE if it exists");
    add_csv_options(read_cmd, read_format, read_separator,
                    "json (one document's record, the default) or csv (a header row and a row per document)");

    std::string template_format = "json";
    std::string template_separator = ",";
    CLI::App* template_cmd = app.add_subcommand(
        "template", "Print the worked example as a record to start from, or as a CSV header and row for a spreadsheet");
    add_csv_options(template_cmd, template_format, template_separator, "json (the default) or csv");

    // A first word that is neither an option nor a subcommand is named.
    const auto names_it = [&](CLI::App* sub) { return sub->check_name(argv[1]); };
    if (argc > 1 && argv[1][0] != '-' && app.get_subcommands(names_it).empty()) {
        print_error(std::string(program) + ": unknown subcommand \"" + shown_text(argv[1]) + "\" (see " + program +
                    " --help)");
        return exit_bad_input;
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        print_error(std::string(program) + ": " + e.what() + " (see " + program + " --help)");
        return exit_bad_input;
    }

    if (fill_cmd->parsed())
        return naming_input_when_out_of_memory(fill.input, "not written", [&] { return fill_record(fill); });
    if (validate_cmd->parsed())
        return naming_input_when_out_of_memory(validate.input, "not checked", [&] { return validate_record(validate); });
    if (sample_cmd->parsed()) return run_sample(sample_dir);
    if (template_cmd->parsed()) return run_template(template_format == "csv", separator_named(template_separator));
    if (read_cmd->parsed() && read_format == "csv")
        return run_read_table(read_documents, read, separator_named(read_separator));
    if (read_cmd->parsed()) {
        if (read_documents.size() != 1) {
            print_error(std::string(program) + ": read takes one document; --format csv reads many (see " + program +
                        " read --help)");
            return exit_bad_input;
        }
        read.input = read_documents.front();
        return naming_input_when_out_of_memory(read.input, "not read", [&] { return run_read(read); });
    }
    return run_generate(generate);
}

// libxml2 is quiet: every failure of the core comes back as a result, and
// the tool says it in its own words.
void silent_libxml2_error(void*, const char*, ...) {}

}  // namespace

int run_cli(int argc, char** argv) {
    hold_closed_standard_streams();
    watch_interruptions();
    xmlSetGenericErrorFunc(nullptr, silent_libxml2_error);
    int code = exit_no_document;
    try {
        code = run_subcommand(argc, argv);
    } catch (const std::bad_alloc&) {
        print_error(std::string(program) + ": out of memory");
    } catch (const std::exception& e) {
        print_error(std::string(program) + ": internal error: " + e.what());
    }
    if (interruption() && code != interrupted_exit_code()) {
        print_error(std::string(program) + ": " + interruption_text());
        code = interrupted_exit_code();
    }
    // Messages that could not be shown never stopped the files; the exit
    // code still says that something went unsaid.
    if (messages_lost() && code == exit_ok) code = exit_file_system;
    return code;
}

}  // namespace tavimor::cli
