// SPDX-License-Identifier: MIT
// What the subcommands share: the program's name, one record read and
// cleaned, one document read back, one output written, a document's file
// name, a record's import package, and the exit codes of the failures they
// have in common.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/csv_records.h"
#include "cli/messages.h"
#include "cli/record_input.h"
#include "instrument_core/atomic_write.h"
#include "instrument_core/file_names.h"
#include "instrument_core/import_package.h"
#include "instrument_core/record.h"
#include "instrument_core/validation.h"

namespace CLI {
class App;
}

namespace tavimor {
struct xlsx_write_result;
}

namespace tavimor::cli {

// The file name of a document: the instrument UID without control or
// bidirectional characters, shortened as the form shortens it to what the
// folder takes, and the suffix.
struct document_name {
    std::string name;
    bool shortened = false;
};

document_name document_file_name(std::string_view uid, std::size_t name_limit,
                                 std::string_view suffix = document_suffix);

// The message for a record whose document could not be made.
std::string not_made(const std::string& where, std::string_view reason);

// The exit code for an input that could not be read whole.
int read_failure_code(const input_text& content);

// One record read, parsed and cleaned, or why not and the exit code to end
// with.
struct loaded_record : outcome {
    InstrumentRecord record;
    int code = exit_ok;
};

loaded_record load_record(const std::string& input);

// Reads a document back into a record, each finding on standard error.
// Returns exit_ok or exit_not_carried with the record read, or the code of
// the failure, said on standard error, that left no record.
int read_document(const std::string& input, InstrumentRecord& record);
// The same for a document already read from `input`.
int read_document_text(const std::string& input, std::string_view text, InstrumentRecord& record);

// The import package of a record and its document (import_package.h): the
// documentations' files looked for in `files_folder` (if given), then beside
// `input` (the working folder for standard input), the database's rules as
// warnings.
package_plan plan_record_package(const InstrumentRecord& record, std::string document, const std::string& input,
                                 const std::string& files_folder);

// The exit code for a plan's problems: a file not found or unreadable is a
// file system error, any other problem bad input.
int package_failure_code(const package_plan& plan);

// The plan's problems that stop it, in one line.
std::string package_problems_line(const package_plan& plan);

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
validation_result validate_for_writing(const InstrumentRecord& record);

// The database's rules the record's values break (database_rules.h), one
// line each for standard error ("<where>: warning: <rule>"), and the key of
// the first one's field.
struct rule_warning_report {
    std::vector<std::string> lines;
    std::string first_key;
};
rule_warning_report rule_warning_lines(const std::string& where, const InstrumentRecord& record);

// What ends a record that --strict fails for its warnings.
inline constexpr const char* strict_failure = "the database may refuse this record; not accepted under --strict";

// Says why a write failed; returns the exit code to end with.
int write_failure_code(const write_result& result);

// A command's one input, and where its one output goes.
struct single_options {
    std::string input;
    std::string output;  // empty or "-": standard output
    bool force = false;
};

// Writes bytes where the options say; returns the exit code to end with.
int write_output(const single_options& options, std::string_view bytes);

// A workbook goes to a file alone: false, said as "<command> --format xlsx
// writes a workbook, which needs a file: -o FILE.xlsx", when the options
// name none.
bool workbook_file_given(const single_options& options, const char* command);

// Writes a workbook made for the options' file; one not made is reported
// ("<file>: <why>; not written", exit_no_document). Returns the exit code
// to end with.
int write_workbook(const single_options& options, const xlsx_write_result& workbook);

// A command's --format (json, csv or xlsx), --separator and --quote options.
void add_csv_options(CLI::App& command, std::string& format, std::string& separator, std::string& quote,
                     const char* format_help);

// Character of a --separator name (checked by the command line).
char separator_named(const std::string& name);

// The quoting a --quote name gives (checked by the command line).
csv_quoting quoting_named(const std::string& name);

}  // namespace tavimor::cli
