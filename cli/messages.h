// The tool's messages on standard error: one line each, with text from
// outside quoted by the core's shown_text.h.
#pragma once

#include <string_view>

#include "instrument_core/shown_text.h"

namespace tavimor::cli {

// Prints one message line on standard error, control characters escaped.
void print_error(std::string_view line);

// True once a message could not be written: the files are written all the
// same, and the run ends with a non-zero exit code.
bool messages_lost();

}  // namespace tavimor::cli
