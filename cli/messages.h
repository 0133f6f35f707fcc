// SPDX-License-Identifier: MIT
// The tool's writes to standard output and error. Messages go to standard
// error, one line each, with text from outside quoted by the core's
// shown_text.h. A message starts with the program's name
// ("tavimor-cli: nosuch.json: cannot read: ..."), except one about a line
// of an input, which starts with that place ("list.csv:7: ..."), as a
// compiler's do, so that editors and scripts can go to the line. Every write is whole: a write cut short goes on from where
// it stopped, and one a signal interrupts (SIGTERM while a full pipe makes
// it wait) is made again, so that the message of an interrupted run still
// arrives.
#pragma once

#include <string_view>

#include "instrument_core/shown_text.h"

namespace tavimor::cli {

inline constexpr const char* program = "tavimor-cli";

// Prints one message line on standard error after the program's name,
// control characters escaped.
void print_error(std::string_view line);

// Prints one message line that starts with "<input>:<line>:" as it is,
// control characters escaped.
void print_error_at_line(std::string_view line);

// Writes text as it is on standard error (the progress line of a batch).
void print_error_text(std::string_view text);

// Writes text whole on standard output; a failed write is reported on
// standard error as "tavimor-cli: <stdout>: cannot write: <reason>" and gives
// exit_file_system, else exit_ok. An output whose reader is gone (EPIPE) is
// not an error to report: it gives exit_broken_pipe, nothing said.
int print_output(std::string_view text);

// True once a message could not be written: the files are written all the
// same, and the run ends with a non-zero exit code.
bool messages_lost();

}  // namespace tavimor::cli
