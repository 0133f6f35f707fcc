// SPDX-License-Identifier: MIT
// validate: one record -> "<message> Focus on <key>" when it fails.
#include "cli/subcommands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "cli/command_parts.h"

namespace tavimor::cli {
namespace {

struct validate_options {
    std::string input;
    bool json = false;
    bool strict = false;
};

// validate's JSON line; a message quoting an input holds no raw control or
// bidirectional character: all but ASCII is written as \u escapes.
int print_validation_json(int ok, const std::string& message, const std::string& key) {
    return print_output("{\"ok\": " + std::to_string(ok) + ", \"message\": " +
                        nlohmann::json(message).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace) +
                        ", \"key\": " + nlohmann::json(key).dump() + "}\n");
}

int validate_record(const validate_options& options) {
    const loaded_record loaded = load_record(options.input);
    if (!loaded) {
        // The JSON a script waits for comes also for a record that cannot
        // be read; the reason goes to standard error as for any command.
        print_error(loaded.error);
        return std::max(loaded.code, options.json ? print_validation_json(0, loaded.error, {}) : exit_ok);
    }
    validation_result result = validate_for_writing(loaded.record);
    // What the database may refuse is said on standard error; under
    // --strict it fails a record that passed the checks.
    const rule_warning_report warnings = rule_warning_lines(shown_input(options.input), loaded.record);
    for (const std::string& line : warnings.lines) print_error(line);
    if (result && options.strict && !warnings.lines.empty()) {
        result.ok = 0;
        result.message = strict_failure;
        result.key = warnings.first_key;
    }
    int written = exit_ok;
    if (options.json)
        written = print_validation_json(result.ok, result.message, result.key);
    else if (!result)
        written = print_output(report_line(result) + "\n");
    if (written != exit_ok) return written;
    return result ? exit_ok : exit_invalid_record;
}

}  // namespace

subcommand add_validate_command(CLI::App& app) {
    auto validate = std::make_shared<validate_options>();
    CLI::App* validate_cmd =
        app.add_subcommand("validate", "Check one record; print \"<message> Focus on <key>\" if it fails");
    validate_cmd->add_option("record", validate->input, "Record as a JSON object (- reads standard input)")
        ->required();
    validate_cmd->add_flag("--json", validate->json, "Always print {\"ok\": 1|0, \"message\": ..., \"key\": ...}");
    validate_cmd->add_flag("--strict", validate->strict,
                           "Fail the record (exit 1) when the database may refuse a value (the warnings)");
    return {validate_cmd, [validate] {
                return naming_input_when_out_of_memory(validate->input, "not checked",
                                                       [&] { return validate_record(*validate); });
            }};
}

}  // namespace tavimor::cli
