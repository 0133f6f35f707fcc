// SPDX-License-Identifier: MIT
// The tool's writes to standard output and error. Messages go to standard
// error, one line each, with text from outside quoted by the core's
// shown_text.h. Every write is whole: a write cut short goes on from where
// it stopped, and one a signal interrupts (SIGTERM while a full pipe makes
// it wait) is made again, so that the message of an interrupted run still
// arrives.
#pragma once

#include <string_view>

#include "instrument_core/shown_text.h"

namespace tavimor::cli {

// Prints one message line on standard error, control characters escaped.
void print_error(std::string_view line);

// Writes text as it is on standard error (the progress line of a batch).
void print_error_text(std::string_view text);

// Writes text whole on standard output; a failed write is reported on
// standard error as "<stdout>: cannot write: <reason>" and gives
// exit_file_system, else exit_ok.
int print_output(std::string_view text);

// True once a message could not be written: the files are written all the
// same, and the run ends with a non-zero exit code.
bool messages_lost();

}  // namespace tavimor::cli
