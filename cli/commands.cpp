#include "cli/commands.h"

#include "cli/platform.h"
#ifdef _WIN32
#include <shellapi.h>
#endif

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/atomic_write.h"
#include "instrument_core/record_json.h"
#include "instrument_core/filler.h"
#include "instrument_core/reader.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"
#include "instrument_core/validation.h"

namespace tavimor::cli {
namespace {

constexpr const char* program = "tavimor-cli";

// The few file and terminal calls that differ between POSIX and Windows.
#ifdef _WIN32
constexpr int stdin_fd = 0;

// Paths are UTF-8; Windows' wide calls take them as UTF-16. Binary mode keeps
// the bytes as they are, and the handles are not inherited.
int open_input(const std::string& path) {
    const std::wstring wide = to_wide(path);
    if (wide.empty()) {
        errno = ENOENT;
        return -1;
    }
    return ::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
long long read_some(int fd, char* buffer, std::size_t size) { return ::_read(fd, buffer, static_cast<unsigned>(size)); }
void close_input(int fd) { ::_close(fd); }
FILE* open_lines(const std::string& path) {
    const std::wstring wide = to_wide(path);
    if (wide.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    return ::_wfopen(wide.c_str(), L"rbN");
}
bool stderr_is_terminal() { return ::_isatty(::_fileno(stderr)) != 0; }
#else
constexpr int stdin_fd = STDIN_FILENO;

int open_input(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }
long long read_some(int fd, char* buffer, std::size_t size) { return ::read(fd, buffer, size); }
void close_input(int fd) { ::close(fd); }
FILE* open_lines(const std::string& path) { return std::fopen(path.c_str(), "re"); }
bool stderr_is_terminal() { return ::isatty(STDERR_FILENO) == 1; }
#endif

// Reads a file one line at a time, line end included, however long the line.
class line_reader {
public:
    explicit line_reader(FILE* file) : file_(file) {}
    ~line_reader() { std::free(buffer_); }
    line_reader(const line_reader&) = delete;
    line_reader& operator=(const line_reader&) = delete;

    // The next line; false at the end of the file or on a read error.
    bool next(std::string_view& line) {
#ifdef _WIN32
        // No getline() outside POSIX.
        text_.clear();
        for (int c; (c = std::getc(file_)) != EOF;) {
            text_.push_back(static_cast<char>(c));
            if (c == '\n') break;
        }
        line = text_;
        return !text_.empty();
#else
        const ssize_t length = ::getline(&buffer_, &capacity_, file_);
        if (length < 0) return false;
        line = std::string_view(buffer_, static_cast<std::size_t>(length));
        return true;
#endif
    }

private:
    FILE* file_;
    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    std::string text_;
};

// A batch longer than this shows its progress on a terminal.
constexpr std::size_t progress_after = 300;
constexpr std::size_t progress_every = 100;

std::string shown_input(const std::string& input) { return input == "-" ? "<stdin>" : input; }

bool is_json_lines(const std::string& input) {
    constexpr std::string_view suffix = ".jsonl";
    return input == "-" || (input.size() >= suffix.size() &&
                            input.compare(input.size() - suffix.size(), suffix.size(), suffix) == 0);
}

void print_error(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

// The whole content of a file, or of standard input for "-".
struct read_result {
    std::string text;
    std::string error;
};

read_result read_input(const std::string& input) {
    const int fd = input == "-" ? stdin_fd : open_input(input);
    if (fd < 0) return {{}, shown_input(input) + ": cannot read: " + std::strerror(errno)};
    read_result result;
    char buffer[65536];
    for (;;) {
        const long long n = read_some(fd, buffer, sizeof buffer);
        if (n > 0) {
            result.text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            result.error = shown_input(input) + ": cannot read: " + std::strerror(errno);
            break;
        }
    }
    if (fd != stdin_fd) close_input(fd);
    return result;
}

// Reads and parses one record; on failure prints the reason and returns the
// exit code to end with.
int load_record(const std::string& input, InstrumentRecord& record) {
    const read_result content = read_input(input);
    if (!content.error.empty()) {
        print_error(content.error);
        return exit_file_system;
    }
    record_parse_result parsed = parse_record_json(content.text);
    if (!parsed) {
        print_error(shown_input(input) + ": " + parsed.error);
        return exit_bad_input;
    }
    record = std::move(parsed.record);
    return exit_ok;
}

// Flushes standard output; a failed write (full disk, closed pipe) is reported.
int flush_stdout() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return exit_ok;
    print_error(std::string("<stdout>: cannot write: ") + std::strerror(errno));
    return exit_file_system;
}

int write_failure_code(const write_result& result) {
    print_error(result.error);
    return exit_file_system;
}

struct fill_options {
    std::string input;
    std::string output;
    bool force = false;
};

int run_fill(const fill_options& options) {
    InstrumentRecord record;
    if (const int code = load_record(options.input, record)) return code;
    const std::string document = xml_parse_and_fill(instrument_template, record);
    if (!options.output.empty() && options.output != "-") {
        const write_result written = write_file_atomically(options.output, document, options.force);
        return written.ok() ? exit_ok : write_failure_code(written);
    }
    std::fwrite(document.data(), 1, document.size(), stdout);
    return flush_stdout();
}

struct validate_options {
    std::string input;
    bool json = false;
};

int run_validate(const validate_options& options) {
    InstrumentRecord record;
    if (const int code = load_record(options.input, record)) return code;
    const validation_result result = verification_function(record);
    if (options.json) {
        std::printf("{\"ok\": %d, \"message\": %s, \"key\": %s}\n", result.ok,
                    nlohmann::json(result.message).dump().c_str(), nlohmann::json(result.key).dump().c_str());
    } else if (!result) {
        std::printf("%s\n", report_line(result).c_str());
    }
    if (const int code = flush_stdout()) return code;
    return result ? exit_ok : exit_invalid_record;
}

int run_sample(const std::string& folder_path) {
    const InstrumentRecord record = sample_record();
    const validation_result result = verification_function(record);
    if (!result) {
        std::printf("%s\n", report_line(result).c_str());
        return exit_invalid_record;
    }
    output_folder folder(folder_path);
    if (!folder.ok()) {
        print_error(folder.error());
        return exit_file_system;
    }
    // Like the core's sample run, a previous sample document is replaced.
    const write_result written =
        folder.write(sample_file_name(record), xml_parse_and_fill(instrument_template, record), true);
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
};

// Counts of a batch, its failure lines and, on a terminal, its progress.
class batch {
public:
    batch(output_folder& folder, bool force, bool terminal) : folder_(folder), force_(force), terminal_(terminal) {}

    // Validates, fills and writes one record text; where is "<input>" or
    // "<input>:<line>".
    void process(std::string_view text, const std::string& where, bool one_line) {
        record_parse_result parsed = parse_record_json(text, one_line);
        if (!parsed) return fail(where + ": " + parsed.error, exit_bad_input);
        const InstrumentRecord& record = parsed.record;
        const validation_result result = verification_function(record);
        if (!result) return fail(where + ": " + report_line(result), exit_invalid_record);
        const std::string file_name =
            instrument_uid(record.name, record.technique, record.lab_current_acronym) + ".xml";
        const write_result written =
            folder_.write(file_name, xml_parse_and_fill(instrument_template, record), force_);
        if (!written.ok()) return fail(where + ": " + written.error, exit_file_system);
        ++written_;
        step();
    }

    void fail(const std::string& line, int code) {
        if (shown_progress_) std::fputs("\r\033[K", stderr);
        print_error(line);
        ++failed_;
        worst_ = std::max(worst_, code);
        step();
    }

    // Ends the batch: makes the renames durable and prints the summary.
    int finish() {
        if (shown_progress_) std::fputs("\r\033[K", stderr);
        if (!folder_.sync()) {
            print_error(folder_.error());
            worst_ = std::max(worst_, static_cast<int>(exit_file_system));
        }
        std::printf("%zu written, %zu failed\n", written_, failed_);
        if (std::fflush(stdout) != 0) worst_ = std::max(worst_, static_cast<int>(exit_file_system));
        return worst_;
    }

private:
    void step() {
        const std::size_t done = written_ + failed_;
        if (!terminal_ || done <= progress_after || (done != progress_after + 1 && done % progress_every != 0)) return;
        std::fprintf(stderr, "\r%zu records done (%zu written, %zu failed)", done, written_, failed_);
        shown_progress_ = true;
    }

    output_folder& folder_;
    bool force_;
    bool terminal_;
    bool shown_progress_ = false;
    std::size_t written_ = 0;
    std::size_t failed_ = 0;
    int worst_ = exit_ok;
};

// Feeds a JSON Lines input to the batch one line at a time, so memory stays
// that of the longest line whatever the number of records.
void generate_from_lines(batch& run, const std::string& input) {
    const std::string shown = shown_input(input);
    FILE* file = input == "-" ? stdin : open_lines(input);
    if (!file) return run.fail(shown + ": cannot read: " + std::strerror(errno), exit_file_system);
    std::unique_ptr<FILE, int (*)(FILE*)> owner(file == stdin ? nullptr : file, &std::fclose);
    line_reader lines(file);
    std::size_t line_number = 0;
    std::string_view text;
    while (lines.next(text)) {
        ++line_number;
        // Without its line end, so that a position is a column of the line.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
        if (is_blank_json(text)) continue;
        run.process(text, shown + ":" + std::to_string(line_number), true);
    }
    if (std::ferror(file))
        run.fail(shown + ":" + std::to_string(line_number + 1) + ": cannot read: " + std::strerror(errno),
                 exit_file_system);
}

int run_generate(const generate_options& options) {
    output_folder folder(options.out_dir);
    if (!folder.ok()) {
        print_error(folder.error());
        return exit_file_system;
    }
    batch run(folder, options.force, stderr_is_terminal());
    for (const std::string& input : options.inputs) {
        if (is_json_lines(input)) {
            generate_from_lines(run, input);
            continue;
        }
        const read_result content = read_input(input);
        if (!content.error.empty())
            run.fail(content.error, exit_file_system);
        else
            run.process(content.text, input, false);
    }
    return run.finish();
}

struct read_options {
    std::string input;
    std::string output;
    bool force = false;
};

// Reads a document back into a record: the record as JSON on standard output
// or in the output file, each finding on standard error.
int run_read(const read_options& options) {
    const read_result content = read_input(options.input);
    if (!content.error.empty()) {
        print_error(content.error);
        return exit_file_system;
    }
    const std::string shown = shown_input(options.input);
    const document_read_result document = read_instrument_document(content.text);
    if (!document) {
        print_error(shown + ": " + document.description());
        return document.status == document_read_status::out_of_memory ? exit_file_system : exit_bad_input;
    }
    for (const std::string& finding : document.findings) print_error(shown + ": " + finding);
    const std::string json = record_to_json(document.record);
    if (!options.output.empty() && options.output != "-") {
        const write_result written = write_file_atomically(options.output, json, options.force);
        if (!written.ok()) return write_failure_code(written);
    } else {
        std::fwrite(json.data(), 1, json.size(), stdout);
        if (const int code = flush_stdout()) return code;
    }
    return document.findings.empty() ? exit_ok : exit_not_carried;
}

}  // namespace

int run_cli(int argc, char** argv) {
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
    CLI::App app{"Builds instrument import documents for the KORVEL database from records in JSON, and reads them "
                 "back.",
                 program};
    app.set_version_flag("--version", TAVIMOR_VERSION, "Print the version and exit");
    app.require_subcommand(1);
    app.footer(
        "Exit codes: 0 done, 1 a record failed validation (read: the document holds what a record cannot carry), "
        "2 bad input, 3 file system error.");

    fill_options fill;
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
                     "Record files: .json (one record), .jsonl (one record per line), - (JSON Lines on "
                     "standard input)")
        ->required();
    generate_cmd->add_option("--out-dir", generate.out_dir, "Folder to write into (default: the working directory)");
    generate_cmd->add_flag("--force", generate.force, "Replace existing files");

    read_options read;
    CLI::App* read_cmd = app.add_subcommand(
        "read", "Read an instrument document back into a record in JSON; say on standard error what it cannot carry");
    read_cmd->add_option("document", read.input, "Instrument document (- reads standard input)")->required();
    read_cmd->add_option("-o,--output", read.output, "Write the record to FILE instead of standard output");
    read_cmd->add_flag("--force", read.force, "Replace FILE if it exists");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);
        print_error(std::string(program) + ": " + e.what() + " (see " + program + " --help)");
        return exit_bad_input;
    }

    if (fill_cmd->parsed()) return run_fill(fill);
    if (validate_cmd->parsed()) return run_validate(validate);
    if (sample_cmd->parsed()) return run_sample(sample_dir);
    if (read_cmd->parsed()) return run_read(read);
    return run_generate(generate);
}

}  // namespace tavimor::cli
