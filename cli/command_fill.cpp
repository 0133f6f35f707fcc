// SPDX-License-Identifier: MIT
// fill: one record -> its document, without validation.
#include "cli/subcommands.h"

#include <CLI/CLI.hpp>

#include <memory>

#include "cli/command_parts.h"
#include "instrument_core/filler.h"
#include "instrument_core/size_bound.h"
#include "instrument_core/template.h"

namespace tavimor::cli {
namespace {

// Each step returns its own exit code as soon as it fails, and write_output comes last, so a
// record that fails to load, fill or fit leaves the output untouched.
int fill_record(const single_options& options) {
    loaded_record loaded = load_record(options.input);
    if (!loaded) {
        print_error(loaded.error);
        return loaded.code;
    }
    // The record goes to the template without validate_for_writing, so only a failure of the
    // filling itself ends here with exit_no_document.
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

}  // namespace

subcommand add_fill_command(CLI::App& app) {
    // CLI11 keeps references to these fields and writes them while parsing, after this function
    // has returned. The returned action holds the shared pointer too, which keeps the options
    // alive until it runs.
    auto fill = std::make_shared<single_options>();
    CLI::App* fill_cmd = app.add_subcommand("fill", "Fill the template with one record, without validating it");
    fill_cmd->add_option("record", fill->input, "Record as a JSON object (- reads standard input)")->required();
    fill_cmd->add_option("-o,--output", fill->output, "Write the document to FILE instead of standard output");
    fill_cmd->add_flag("--force", fill->force, "Replace FILE if it exists");
    return {fill_cmd, [fill] {
                // The inner lambda may capture by reference because it is called before this one
                // returns.
                return naming_input_when_out_of_memory(fill->input, "not written", [&] { return fill_record(*fill); });
            }};
}

}  // namespace tavimor::cli
