// SPDX-License-Identifier: MIT
// package: one record or document -> its import package, a zip of the
// document Generate writes and the PDF files its documentations name.
#include "cli/subcommands.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "cli/command_parts.h"
#include "instrument_core/filler.h"
#include "instrument_core/import_package.h"
#include "instrument_core/reader.h"
#include "instrument_core/record_json.h"
#include "instrument_core/size_bound.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"

namespace tavimor::cli {
namespace {

struct package_options {
    std::string input;
    std::string files_folder;
    std::string output;
    bool force = false;
};

// True when the input is an instrument document rather than a record: its
// name ends in .xml, or its first byte that is not white space is '<'.
bool is_document_input(const std::string& input, const std::string& text) {
    if (input.size() > 4 && input.compare(input.size() - 4, 4, ".xml") == 0) return true;
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '<';
}

// The record of the input, read as a document or as a record; exit_ok, or
// the code of the failure said on standard error. A document that holds
// what a record cannot carry is refused: its package would lose it.
int load_input(const std::string& input, InstrumentRecord& record) {
    const input_text content = read_whole_input(input, max_document_size, "input larger than 64 MiB");
    if (!content) {
        print_error(content.error);
        return read_failure_code(content);
    }
    if (!is_document_input(input, content.text)) {
        record_parse_result parsed = parse_record_json(content.text);
        if (!parsed) {
            print_error(shown_input(input) + ": " + parsed.error);
            return exit_bad_input;
        }
        record = xml_safe_record(std::move(parsed.record));
        return exit_ok;
    }
    const int code = read_document_text(input, content.text, record);
    if (code == exit_not_carried)
        print_error(shown_input(input) + ": the document holds what its package would lose; not packaged");
    return code;
}

int run_package(const package_options& options) {
    const std::string shown = shown_input(options.input);
    InstrumentRecord record;
    if (const int code = load_input(options.input, record); code != exit_ok) return code;
    const validation_result result = validate_for_writing(record);
    if (!result) {
        print_error(shown + ": " + report_line(result));
        return exit_invalid_record;
    }
    fill_result filled = xml_parse_and_fill_checked(instrument_template, record);
    if (!filled) {
        print_error(not_made(shown, filled.description()));
        return exit_no_document;
    }
    if (!fits_read_bound(filled.document.size())) {
        print_error(shown + ": " + beyond_read_bound("document", filled.document.size()) + "; not packaged");
        return exit_bad_input;
    }
    const package_plan plan =
        plan_record_package(record, std::move(filled.document), options.input, options.files_folder);
    for (const package_problem& problem : plan.problems)
        if (problem.warning()) print_error(shown + ": warning: " + problem.detail);
    if (!plan.ok()) {
        for (const std::string& line : plan.error_lines()) print_error(shown + ": " + line);
        return package_failure_code(plan);
    }
    const write_result written = write_package(options.output, plan, options.force);
    return written ? exit_ok : write_failure_code(written);
}

}  // namespace

subcommand add_package_command(CLI::App& app) {
    auto package = std::make_shared<package_options>();
    CLI::App* package_cmd = app.add_subcommand(
        "package", "Check a record or document and write its import package: one zip of the document and the PDF "
                   "files its documentations name");
    package_cmd
        ->add_option("input", package->input,
                     "Record as a JSON object or instrument document (.xml); - reads standard input")
        ->required();
    package_cmd->add_option("--files", package->files_folder,
                            "Folder of the documentation files (looked in before the input's own folder)");
    package_cmd->add_option("-o,--output", package->output, "The zip to write")->required();
    package_cmd->add_flag("--force", package->force, "Replace the zip if it exists");
    return {package_cmd, [package] {
                return naming_input_when_out_of_memory(package->input, "not packaged",
                                                       [&] { return run_package(*package); });
            }};
}

}  // namespace tavimor::cli
