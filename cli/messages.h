// The tool's messages on standard error: one line each, with text from
// outside quoted by the core's shown_text.h.
#pragma once

#include <string_view>

#include "instrument_core/shown_text.h"

namespace tavimor::cli {

// Prints one message line on standard error, control characters escaped.
void print_error(std::string_view line);

}  // namespace tavimor::cli
