// SPDX-License-Identifier: MIT
// generate: records -> "<instrument UID>.xml" each, after validation, or
// with --package "<instrument UID>.zip", the document with its PDFs.
#include "cli/subcommands.h"

#include <CLI/CLI.hpp>

#include <memory>

#include "cli/batch.h"

namespace tavimor::cli {

subcommand add_generate_command(CLI::App& app) {
    auto generate = std::make_shared<generate_options>();
    CLI::App* generate_cmd = app.add_subcommand(
        "generate", "Validate records and write <instrument UID>.xml for each valid one");
    generate_cmd
        ->add_option("inputs", generate->inputs,
                     "Record files: .json (one record), .jsonl (one record per line), .csv or .tsv (a header "
                     "row of keys, one record per row), .xlsx (the same in the first sheet of a workbook), - (JSON "
                     "Lines on standard input)")
        ->required();
    generate_cmd->add_option("--format", generate->stdin_format, "What - holds: json (JSON Lines, the default), csv or xlsx")
        ->check(CLI::IsMember({"json", "csv", "xlsx"}));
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
    return {generate_cmd, [generate] { return run_generate(*generate); }};
}

}  // namespace tavimor::cli
