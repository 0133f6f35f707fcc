// SPDX-License-Identifier: MIT
// sample: the built-in sample record -> its document in a folder.
#include "cli/subcommands.h"

#include <CLI/CLI.hpp>

#include <memory>

#include "cli/command_parts.h"
#include "instrument_core/validation.h"

namespace tavimor::cli {
namespace {

// The core's sample run, its outcome in the tool's words and exit codes.
int run_sample(const std::string& folder_path) {
    const sample_result result = demo_function(folder_path);
    if (result.status == result_status::invalid) {
        print_output(result.error + "\n");
        return exit_invalid_record;
    }
    if (result.shortened)
        print_error(result.shown_path + ": sample file name shortened to the folder's name limit");
    if (result) return exit_ok;
    if (result.not_filled()) {
        print_error(not_made(result.shown_path, result.error));
        return exit_no_document;
    }
    print_error(result.error);
    return exit_file_system;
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
