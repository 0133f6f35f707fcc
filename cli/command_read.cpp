// SPDX-License-Identifier: MIT
// read: documents -> their record, or one CSV table of many, with findings.
#include "cli/subcommands.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cli/command_parts.h"
#include "cli/csv_records.h"
#include "cli/spreadsheet_cells.h"
#include "instrument_core/reader.h"
#include "instrument_core/record_json.h"
#include "instrument_core/size_bound.h"
#include "instrument_core/xlsx_template.h"

namespace tavimor::cli {
namespace {

// The record as JSON on standard output or in the output file.
int run_read(const single_options& options) {
    InstrumentRecord record;
    const int code = read_document(options.input, record);
    if (code > exit_not_carried) return code;
    // A record fill and generate would refuse is not written (values of
    // line ends and quotes take two bytes each in JSON).
    const std::string json = record_to_json(std::move(record));
    if (!fits_read_bound(json.size())) {
        print_error(shown_input(options.input) + ": " + beyond_read_bound("record", json.size()) + "; not written");
        return exit_bad_input;
    }
    if (const int written = write_output(options, json)) return written;
    return code;
}

// Warns of each value of a document's record that a spreadsheet would take
// for a formula and run on opening the table: a document may come from
// anywhere.
void warn_of_formulas(const std::string& input, const InstrumentRecord& record, csv_quoting quoting) {
    for (const record_field& field : record_fields) {
        const std::string_view start = formula_start(record.*(field.member));
        if (start.empty()) continue;
        print_error(shown_input(input) + ": warning: column " + std::string(field.name) + ": starts with \"" +
                    shown_text(start) + "\", which a spreadsheet takes for a formula" +
                    (quoting == csv_quoting::formula_safe ? "; written after a '"
                                                          : " (--quote formula-safe writes a ' before it)"));
    }
}

// Many documents as one CSV table, a row for each document read, in the
// order given; a document that cannot be read is reported and left out.
int run_read_table(const std::vector<std::string>& documents, const single_options& options, char separator,
                   csv_quoting quoting) {
    std::string table = csv_header(separator, quoting);
    int worst = exit_ok;
    for (const std::string& input : documents) {
        InstrumentRecord record;
        int code = read_document(input, record);
        if (code <= exit_not_carried) {
            warn_of_formulas(input, record, quoting);
            // A row generate would refuse is left out, as a document not read is.
            const std::string row = csv_row_of(record, separator, quoting);
            if (fits_read_bound(row.size())) {
                table += row;
            } else {
                print_error(shown_input(input) + ": " + beyond_read_bound("row", row.size()) + "; left out");
                code = exit_bad_input;
            }
        }
        worst = std::max(worst, code);
    }
    return std::max(worst, write_output(options, table));
}

// Many documents as one workbook, a row of text cells for each document
// read, in the order given; a document that cannot be read, or a value no
// cell holds, is reported and left out.
int run_read_workbook(const std::vector<std::string>& documents, const single_options& options) {
    if (!workbook_file_given(options, "read")) return exit_bad_input;
    std::vector<InstrumentRecord> records;
    int worst = exit_ok;
    for (const std::string& input : documents) {
        InstrumentRecord record;
        int code = read_document(input, record);
        if (code <= exit_not_carried) {
            if (const outcome problem = xlsx_row_problem(record, records.size() + 1); !problem) {
                print_error(shown_input(input) + ": " + problem.error + "; left out");
                code = exit_bad_input;
            } else {
                records.push_back(std::move(record));
            }
        }
        worst = std::max(worst, code);
    }
    return std::max(worst, write_workbook(options, xlsx_inventory(records)));
}

struct read_options {
    single_options output;  // its input: the one document read to JSON
    std::vector<std::string> documents;
    std::string format = "json";
    std::string separator = ",";
    std::string quote = "all";
};

int run_read_command(read_options& read) {
    if (read.format == "csv")
        return run_read_table(read.documents, read.output, separator_named(read.separator),
                              quoting_named(read.quote));
    if (read.format == "xlsx") return run_read_workbook(read.documents, read.output);
    if (read.documents.size() != 1) {
        print_error(std::string("read takes one document; --format csv or xlsx reads many (see ") + program +
                    " read --help)");
        return exit_bad_input;
    }
    read.output.input = read.documents.front();
    return naming_input_when_out_of_memory(read.output.input, "not read", [&] { return run_read(read.output); });
}

}  // namespace

subcommand add_read_command(CLI::App& app) {
    auto read = std::make_shared<read_options>();
    CLI::App* read_cmd = app.add_subcommand(
        "read", "Read instrument documents back into a record in JSON, or into one CSV table or workbook; say on "
                "standard error what they cannot carry");
    read_cmd
        ->add_option("documents", read->documents,
                     "Instrument document (- reads standard input); with --format csv or xlsx, any number of them")
        ->required();
    read_cmd->add_option("-o,--output", read->output.output,
                         "Write the record or table to FILE instead of standard output");
    read_cmd->add_flag("--force", read->output.force, "Replace FILE if it exists");
    add_csv_options(*read_cmd, read->format, read->separator, read->quote,
                    "json (one document's record, the default), csv (a header row and a row per document) or "
                    "xlsx (the same as a workbook of text cells; needs -o)");
    return {read_cmd, [read] { return run_read_command(*read); }};
}

}  // namespace tavimor::cli
