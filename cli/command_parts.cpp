// SPDX-License-Identifier: MIT
#include "cli/command_parts.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "cli/csv_records.h"
#include "instrument_core/database_rules.h"
#include "instrument_core/file_names.h"
#include "instrument_core/reader.h"
#include "instrument_core/size_bound.h"
#include "instrument_core/record_json.h"
#include "instrument_core/text_rules.h"
#include "instrument_core/xlsx_template.h"

namespace tavimor::cli {

document_name document_file_name(std::string_view uid, std::size_t name_limit, std::string_view suffix) {
    const std::string safe = file_name_safe(uid);
    std::string name = shortened_file_name(safe, name_limit, suffix);
    // Compared with the cleaned name, not the raw UID, so characters that file_name_safe drops do
    // not count as shortening. With a cleaned name of 300 bytes and a 4-byte suffix, a result
    // under 304 bytes is reported as shortened.
    const bool shortened = name.size() < safe.size() + suffix.size();
    return {std::move(name), shortened};
}

int read_document(const std::string& input, InstrumentRecord& record) {
    const std::string shown = shown_input(input);
    const input_text content = read_whole_input(input, max_document_size, "document larger than 64 MiB");
    if (!content) {
        print_error(content.error);
        return read_failure_code(content);
    }
    return read_document_text(input, content.text, record);
}

int read_document_text(const std::string& input, std::string_view text, InstrumentRecord& record) {
    const std::string shown = shown_input(input);
    document_read_result document = read_instrument_document(text);
    if (!document) {
        print_error(shown + ": " + document.description());
        // Running out of memory gets the same code as a bad_alloc caught by
        // naming_input_when_out_of_memory; any other failure is the document's own and counts as
        // bad input.
        return document.status == result_status::out_of_memory ? exit_no_document : exit_bad_input;
    }
    for (const std::string& line : finding_lines(document)) print_error(shown + ": " + line);
    record = std::move(document.record);
    // Moving the record out leaves the findings in place, so they can still be tested here. With
    // exit_not_carried the record is filled all the same, and callers must decide whether to use
    // it: read goes on, package stops.
    return document.findings.empty() ? exit_ok : exit_not_carried;
}

package_plan plan_record_package(const InstrumentRecord& record, std::string document, const std::string& input,
                                 const std::string& files_folder) {
    package_sources sources;
    sources.files_folder = files_folder;
    // The path is taken as UTF-8 and turned back into UTF-8 below. "in/a.json" gives "in", while a
    // bare "a.json" has an empty parent, which becomes "." for the working folder.
    const std::filesystem::path beside = std::filesystem::u8path(input).parent_path();
    sources.beside_folder = input == "-" || beside.empty() ? std::string(".") : beside.u8string();
    return plan_package(record, std::move(document), sources, package_warnings(record));
}

int package_failure_code(const package_plan& plan) {
    int code = exit_ok;
    for (const package_problem& problem : plan.problems) {
        if (problem.warning()) continue;
        const bool file_system = problem.kind == package_problem_kind::not_found ||
                                 problem.kind == package_problem_kind::unreadable;
        // With several problems the numerically largest code wins, whatever their order. A plan
        // that holds nothing but warnings stays at exit_ok.
        code = std::max(code, static_cast<int>(file_system ? exit_file_system : exit_bad_input));
    }
    return code;
}

std::string package_problems_line(const package_plan& plan) {
    std::string line;
    // The space goes before each problem but the first: "A." and "B." become "A. B. Not packaged."
    for (const std::string& problem : plan.error_lines()) line += (line.empty() ? "" : " ") + problem;
    return line + " Not packaged.";
}

std::string not_made(const std::string& where, std::string_view reason) {
    return where + ": " + std::string(reason) + "; not written";
}

int read_failure_code(const input_text& content) {
    // An input over the limit was reachable but is refused for its size, so it is bad input; every
    // other read failure counts as a file system error.
    return content.status == result_status::too_large ? exit_bad_input : exit_file_system;
}

loaded_record load_record(const std::string& input) {
    loaded_record loaded;
    const input_text content = read_whole_input(input);
    if (!content) {
        loaded.fail(content.status, content.error);
        loaded.code = read_failure_code(content);
        return loaded;
    }
    record_parse_result parsed = parse_record_json(content.text);
    if (!parsed) {
        // Assigns the outcome base alone, which takes over the parser's status and leaves the
        // record and code of loaded as they were. The error is then replaced by one that names the
        // input, so this must come first.
        static_cast<outcome&>(loaded) = parsed;
        loaded.error = shown_input(input) + ": " + parsed.error;
        loaded.code = exit_bad_input;
        return loaded;
    }
    // Cleaning happens here, once parsing has succeeded, so callers can hand the record to the
    // filler as it is.
    loaded.record = xml_safe_record(std::move(parsed.record));
    return loaded;
}

rule_warning_report rule_warning_lines(const std::string& where, const InstrumentRecord& record) {
    rule_warning_report report;
    for (const rule_warning& warning : database_rule_warnings(record)) {
        // The lines are empty only at the first warning, so this test must stay ahead of the
        // push_back. Without warnings both the lines and the key stay empty.
        if (report.lines.empty()) report.first_key = std::string(field_key(warning.value));
        report.lines.push_back(where + ": warning: " + description(warning, record));
    }
    return report;
}

validation_result validate_for_writing(const InstrumentRecord& record) { return verification_as_form(record); }

// Meant for a failed result only: it prints the error and returns a failure code without looking
// at whether the write succeeded.
int write_failure_code(const write_result& result) {
    print_error(result.error);
    return exit_file_system;
}

int write_output(const single_options& options, std::string_view bytes) {
    // The force option matters only in this branch; standard output has nothing to replace.
    if (!options.output.empty() && options.output != "-") {
        const write_result written = write_file_atomically(options.output, bytes, options.force);
        return written ? exit_ok : write_failure_code(written);
    }
    return print_output(bytes);
}

bool workbook_file_given(const single_options& options, const char* command) {
    // The same test as in write_output, and the two must agree, or a workbook could end up on
    // standard output. read calls this before it opens any document, so a missing -o fails at
    // once.
    if (!options.output.empty() && options.output != "-") return true;
    print_error(std::string(command) + " --format xlsx writes a workbook, which needs a file: -o FILE.xlsx");
    return false;
}

int write_workbook(const single_options& options, const xlsx_write_result& workbook) {
    if (!workbook) {
        print_error(shown_input(options.output) + ": " + workbook.error + "; not written");
        return exit_no_document;
    }
    return write_output(options, workbook.bytes);
}

// The three strings are bound by reference and must outlive the parsing. An option that is not
// given leaves its string alone, so the caller's initial values are the defaults.
void add_csv_options(CLI::App& command, std::string& format, std::string& separator, std::string& quote,
                     const char* format_help) {
    command.add_option("--format", format, format_help)->check(CLI::IsMember({"json", "csv", "xlsx"}));
    command.add_option("--separator", separator, "Separator of the CSV: , (the default), ; or tab")
        ->check(CLI::IsMember({",", ";", "tab"}));
    std::vector<std::string> quote_names;
    // The accepted names come from the table that quoting_named searches, so a mode added there is
    // accepted and found without a change here.
    for (const csv_quote_mode& mode : csv_quote_modes) quote_names.emplace_back(mode.name);
    command
        .add_option("--quote", quote,
                    "Quoting of the CSV: all (every cell, the default), minimal (only where a cell must be), or "
                    "formula-safe (every cell, and a ' before one a spreadsheet takes for a formula: this "
                    "changes those values)")
        ->check(CLI::IsMember(quote_names));
}

csv_quoting quoting_named(const std::string& name) {
    for (const csv_quote_mode& mode : csv_quote_modes)
        if (mode.name == name) return mode.quoting;
    return csv_quoting::all;
}

char separator_named(const std::string& name) {
    for (const csv_separator& separator : csv_separators)
        if (separator.name == name) return separator.character;
    // Reached only by a name missing from csv_separators. The names accepted by --separator are
    // listed by hand in add_csv_options, so one added there but not to the table would silently
    // give a comma.
    return ',';
}

}  // namespace tavimor::cli
