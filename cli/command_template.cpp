// SPDX-License-Identifier: MIT
// template: the worked example as a record, JSON or a CSV header and row, or
// as the first record of a spreadsheet template.
#include "cli/subcommands.h"

#include <CLI/CLI.hpp>

#include <memory>

#include "cli/command_parts.h"
#include "cli/csv_records.h"
#include "instrument_core/record_json.h"
#include "instrument_core/template.h"
#include "instrument_core/xlsx_template.h"

namespace tavimor::cli {
namespace {

struct template_options {
    std::string format = "json";
    std::string separator = ",";
    std::string quote = "all";
    single_options output;
};

// The worked example as a record to start from: JSON, a CSV header and row,
// or a workbook, which goes to a file alone.
int run_template(const template_options& options) {
    const InstrumentRecord example = worked_example_record();
    if (options.format == "xlsx") {
        if (!workbook_file_given(options.output, "template")) return exit_bad_input;
        return write_workbook(options.output, xlsx_template(example));
    }
    const char separator = separator_named(options.separator);
    const csv_quoting quoting = quoting_named(options.quote);
    const std::string text = options.format == "csv"
                                 ? csv_header(separator, quoting) + csv_row_of(example, separator, quoting)
                                 : record_to_json(example);
    return write_output(options.output, text);
}

}  // namespace

subcommand add_template_command(CLI::App& app) {
    auto options = std::make_shared<template_options>();
    CLI::App* template_cmd = app.add_subcommand(
        "template", "Print the worked example as a record to start from, as a CSV header and row, or as a spreadsheet "
        "template");
    add_csv_options(*template_cmd, options->format, options->separator, options->quote,
                    "json (the default), csv, or xlsx (a workbook with the form's lists, colours and help; needs -o)");
    template_cmd->add_option("-o,--output", options->output.output, "Write to FILE instead of standard output");
    template_cmd->add_flag("--force", options->output.force, "Replace FILE if it exists");
    return {template_cmd, [options] { return run_template(*options); }};
}

}  // namespace tavimor::cli
