// SPDX-License-Identifier: MIT
// generate's batch: records from any number of inputs (.json, .jsonl, - for
// JSON Lines on standard input, .csv/.tsv tables read by csv_records.h,
// .xlsx workbooks read by xlsx_reader.h),
// each validated, named "<instrument UID>.xml" (or, packaged with its PDFs,
// "<instrument UID>.zip") and written into one output folder; a name is written once per run (claimed_names.h), existing files
// are kept, replaced (force) or skipped (skip_existing); a long batch shows
// its progress on a terminal and every batch ends with its counts.
#pragma once

#include <string>
#include <vector>

#include "cli/record_input.h"

namespace tavimor::cli {

// An input of the batch and how it is read.
struct batch_input {
    std::string name;
    input_kind kind;
};

struct generate_options {
    std::vector<batch_input> inputs;
    std::string out_dir = ".";
    bool force = false;
    bool skip_existing = false;
    // A record whose values the database may refuse is not written.
    bool strict = false;
    // Write each record's import package, "<instrument UID>.zip", instead
    // of its document; its PDFs are looked for in files_folder (when given)
    // and beside the record's input.
    bool package = false;
    std::string files_folder;
};

// Runs the batch; returns the most serious exit code it met.
int run_generate(const generate_options& options);

}  // namespace tavimor::cli
