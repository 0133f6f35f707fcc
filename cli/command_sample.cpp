// SPDX-License-Identifier: MIT
// sample: the built-in sample record -> its document in a folder.
#include "cli/subcommands.h"

#include <CLI/CLI.hpp>

#include <cstring>
#include <memory>
#include <string_view>

#include "cli/command_parts.h"
#include "instrument_core/file_names.h"
#include "instrument_core/filler.h"
#include "instrument_core/template.h"

namespace tavimor::cli {
namespace {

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

}  // namespace

subcommand add_sample_command(CLI::App& app) {
    auto sample_dir = std::make_shared<std::string>(".");
    CLI::App* sample_cmd =
        app.add_subcommand("sample", "Write the built-in sample record's document (replacing an older one)");
    sample_cmd->add_option("--dir", *sample_dir, "Folder to write into (default: the working directory)");
    return {sample_cmd, [sample_dir] { return run_sample(*sample_dir); }};
}

}  // namespace tavimor::cli
