// SPDX-License-Identifier: MIT
// generate: records -> "<instrument UID>.xml" each, after validation, or
// with --package "<instrument UID>.zip", the document with its PDFs.
#include "cli/subcommands.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <vector>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/messages.h"

namespace tavimor::cli {
namespace {

// The inputs and the --format options as given, in any order.
struct given_inputs {
    std::vector<std::string> names;
    std::vector<std::string> formats;
    CLI::Option* names_option = nullptr;
    CLI::Option* formats_option = nullptr;
};

// Pairs each input with its format: the last --format before it on the
// command line, else its suffix. CLI11 keeps the order in which it took
// each value, options and inputs alike. A --format after the last input
// applies to none and is refused, so that it is never silently ignored.
bool pair_inputs_with_formats(const CLI::App& command, const given_inputs& given, std::vector<batch_input>& inputs) {
    const input_format* format = nullptr;
    bool format_unused = false;
    std::size_t next_name = 0;
    std::size_t next_format = 0;
    for (const CLI::Option* taken : command.parse_order()) {
        if (taken == given.formats_option && next_format < given.formats.size()) {
            format = input_format_named(given.formats[next_format++]);
            format_unused = true;
        } else if (taken == given.names_option && next_name < given.names.size()) {
            const std::string& name = given.names[next_name++];
            inputs.push_back({name, format ? format->kind : input_kind_of(name)});
            format_unused = false;
        }
    }
    if (format_unused) {
        print_error("--format " + given.formats.back() +
                    " comes after the last input; give it before the inputs it is for (see " + program +
                    " generate --help)");
        return false;
    }
    return true;
}

}  // namespace

subcommand add_generate_command(CLI::App& app) {
    auto generate = std::make_shared<generate_options>();
    auto given = std::make_shared<given_inputs>();
    CLI::App* generate_cmd = app.add_subcommand(
        "generate", "Validate records and write <instrument UID>.xml for each valid one");
    given->names_option = generate_cmd
        ->add_option("inputs", given->names,
                     "Record files: .json (one record), .jsonl (one record per line), .csv or .tsv (a header "
                     "row of keys, one record per row), .xlsx (the same in the first sheet of a workbook), - (JSON "
                     "Lines on standard input)")
        ->required();
    std::vector<std::string> format_names;
    for (const input_format& format : input_formats) format_names.emplace_back(format.name);
    given->formats_option =
        generate_cmd
            ->add_option("--format", given->formats,
                         "How each later input is read, whatever its name: json (one record), jsonl (one record "
                         "per line), csv or tsv (a table), xlsx (a workbook); without it, by the input's suffix")
            ->expected(1)
            ->allow_extra_args(false)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
            ->check(CLI::IsMember(format_names));
    generate_cmd->add_option("--out-dir", generate->out_dir, "Folder to write into (default: the working directory)");
    CLI::Option* generate_force =
        generate_cmd->add_flag("--force", generate->force, "Replace files that existed before the run");
    generate_cmd
        ->add_flag("--skip-existing", generate->skip_existing,
                   "Keep existing files and count them as skipped (to resume a batch)")
        ->excludes(generate_force);
    generate_cmd->add_flag("--strict", generate->strict,
                           "Do not write a record whose values the database may refuse (the warnings); exit 1");
    CLI::Option* generate_package = generate_cmd->add_flag(
        "--package", generate->package,
        "Write <instrument UID>.zip instead: the document with the PDF files its documentations name");
    generate_cmd
        ->add_option("--files", generate->files_folder,
                     "With --package: folder of the documentation files (looked in before each input's folder)")
        ->needs(generate_package);
    return {generate_cmd, [generate, given, generate_cmd] {
                if (!pair_inputs_with_formats(*generate_cmd, *given, generate->inputs)) return int{exit_bad_input};
                return run_generate(*generate);
            }};
}

}  // namespace tavimor::cli
