// SPDX-License-Identifier: MIT
// The subcommands of tavimor-cli. Each add_<name>_command adds its
// subcommand, options and help to the command line and returns what runs it
// once the command line has been read; run_cli adds each one, so a new
// subcommand is one such function and one line there.
#pragma once

#include <functional>

namespace CLI {
class App;
}

namespace tavimor::cli {

// A subcommand on the command line, and what runs it when it was given.
struct subcommand {
    CLI::App* command = nullptr;
    std::function<int()> run;  // returns the exit code
};

subcommand add_fill_command(CLI::App& app);
subcommand add_validate_command(CLI::App& app);
subcommand add_sample_command(CLI::App& app);
subcommand add_generate_command(CLI::App& app);
subcommand add_read_command(CLI::App& app);
subcommand add_template_command(CLI::App& app);
subcommand add_package_command(CLI::App& app);

}  // namespace tavimor::cli
