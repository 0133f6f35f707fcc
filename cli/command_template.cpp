// SPDX-License-Identifier: MIT
// template: the worked example as a record, JSON or a CSV header and row.
#include "cli/subcommands.h"

#include <CLI/CLI.hpp>

#include <memory>

#include "cli/command_parts.h"
#include "cli/csv_records.h"
#include "instrument_core/record_json.h"
#include "instrument_core/template.h"

namespace tavimor::cli {
namespace {

// The worked example as a record to start from: JSON, or a CSV header and row.
int run_template(bool csv, char separator) {
    const InstrumentRecord example = worked_example_record();
    const std::string text =
        csv ? csv_header(separator) + csv_row_of(example, separator) : record_to_json(example);
    return print_output(text);
}

struct template_options {
    std::string format = "json";
    std::string separator = ",";
};

}  // namespace

subcommand add_template_command(CLI::App& app) {
    auto options = std::make_shared<template_options>();
    CLI::App* template_cmd = app.add_subcommand(
        "template", "Print the worked example as a record to start from, or as a CSV header and row for a spreadsheet");
    add_csv_options(*template_cmd, options->format, options->separator, "json (the default) or csv");
    return {template_cmd,
            [options] { return run_template(options->format == "csv", separator_named(options->separator)); }};
}

}  // namespace tavimor::cli
