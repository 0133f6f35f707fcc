// SPDX-License-Identifier: MIT
// The command line of tavimor-cli; each subcommand is added by its own
// add_<name>_command (subcommands.h), generate's batch is batch.h.
//
//   fill      record -> document, no validation (standard output or -o FILE)
//   validate  record -> "<message> Focus on <key>" when it fails
//   sample    the built-in sample record -> its document in a folder
//   generate  records (.json, .jsonl, - for JSON Lines on standard input,
//             .csv/.tsv tables read by csv_records.h)
//             -> "<instrument UID>.xml" each, after validation; a name is
//             written once per run (claimed_names.h), existing files are
//             kept, replaced (--force) or skipped (--skip-existing)
//   read      document -> its record (the reverse of fill), with findings
//             for what the record cannot carry; with --format csv, many
//             documents -> one table
//   template  the worked example as a record, JSON or a CSV header and row
//
// Inputs are read by record_input.h (at most 64 MiB a record) and parsed by
// the core's record_json.h, which also writes records; each record is cleaned
// once (xml_safe_record) for its validation, file name and document;
// documents are made by the core's checked filler, read back by its reader
// and written by the core's atomic_write.h. Errors go to standard error, one
// line each, naming the input and the reason (messages.h).
#pragma once

namespace tavimor::cli {

// Exit codes; a batch ends with the most serious one it met.
enum exit_code : int {
    exit_ok = 0,
    exit_invalid_record = 1,  // validation failed
    exit_not_carried = 1,     // read: the document holds what a record cannot carry
    exit_bad_input = 2,       // bad command line, malformed JSON, unknown key, wrong type
    exit_file_system = 3,     // unreadable input, unwritable output, existing output kept, name taken in the run
    exit_no_document = 4,     // a document could not be made: out of memory, internal error
    // Standard output's reader is gone (`... | head -c1`): the run ends
    // quietly with the status a shell shows for a writer SIGPIPE killed
    // (128 + 13), on every system, whether SIGPIPE was ignored or not.
    exit_broken_pipe = 141,
};

// Parses the command line, runs the subcommand and returns the exit code.
int run_cli(int argc, char** argv);

}  // namespace tavimor::cli
