// The subcommands of tavimor-cli and its command line.
//
//   fill      record -> document, no validation (standard output or -o FILE)
//   validate  record -> "<message> Focus on <key>" when it fails
//   sample    the built-in sample record -> its document in a folder
//   generate  records (.json, .jsonl, - for JSON Lines on standard input)
//             -> "<instrument UID>.xml" each, after validation
//   read      document -> its record (the reverse of fill), with findings
//             for what the record cannot carry
//
// Records are read and written by the core's record_json.h, documents made by
// its filler, read by its reader and written by atomic_write.h. Errors go to
// standard error, one line each, naming the input and the reason.
#pragma once

namespace tavimor::cli {

// Exit codes; a batch ends with the most serious one it met.
enum exit_code : int {
    exit_ok = 0,
    exit_invalid_record = 1,  // validation failed
    exit_not_carried = 1,     // read: the document holds what a record cannot carry
    exit_bad_input = 2,       // bad command line, malformed JSON, unknown key, wrong type
    exit_file_system = 3,     // unreadable input, unwritable output, existing output kept
};

// Parses the command line, runs the subcommand and returns the exit code.
int run_cli(int argc, char** argv);

}  // namespace tavimor::cli
