// SPDX-License-Identifier: MIT
#include "cli/command_parts.h"

#include <CLI/CLI.hpp>

#include <cstring>
#include <utility>

#include "cli/csv_records.h"
#include "instrument_core/file_names.h"
#include "instrument_core/record_json.h"
#include "instrument_core/text_rules.h"

namespace tavimor::cli {

document_name document_file_name(std::string_view uid, std::size_t name_limit) {
    const std::string safe = file_name_safe(uid);
    std::string name = shortened_file_name(safe, name_limit, document_suffix);
    const bool shortened = name.size() < safe.size() + std::strlen(document_suffix);
    return {std::move(name), shortened};
}

std::string not_made(const std::string& where, const char* reason) { return where + ": " + reason + "; not written"; }

int read_failure_code(const input_text& content) {
    return content.state == input_text::status::too_large ? exit_bad_input : exit_file_system;
}

loaded_record load_record(const std::string& input) {
    const input_text content = read_whole_input(input);
    if (!content) return {{}, content.error, read_failure_code(content)};
    record_parse_result parsed = parse_record_json(content.text);
    if (!parsed) return {{}, shown_input(input) + ": " + parsed.error, exit_bad_input};
    return {xml_safe_record(std::move(parsed.record)), {}, exit_ok};
}

validation_result validate_for_writing(const InstrumentRecord& record) { return verification_as_form(record); }

int write_failure_code(const write_result& result) {
    print_error(result.error);
    return exit_file_system;
}

int write_output(const single_options& options, std::string_view bytes) {
    if (!options.output.empty() && options.output != "-") {
        const write_result written = write_file_atomically(options.output, bytes, options.force);
        return written.ok() ? exit_ok : write_failure_code(written);
    }
    return print_output(bytes);
}

void add_csv_options(CLI::App& command, std::string& format, std::string& separator, const char* format_help) {
    command.add_option("--format", format, format_help)->check(CLI::IsMember({"json", "csv"}));
    command.add_option("--separator", separator, "Separator of the CSV: , (the default), ; or tab")
        ->check(CLI::IsMember({",", ";", "tab"}));
}

char separator_named(const std::string& name) {
    for (const csv_separator& separator : csv_separators)
        if (separator.name == name) return separator.character;
    return ',';
}

}  // namespace tavimor::cli
