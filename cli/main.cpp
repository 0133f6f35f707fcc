// SPDX-License-Identifier: MIT
#include "cli/commands.h"

// Hands the arguments to run_cli unchanged; its result becomes the exit code.
int main(int argc, char** argv) { return tavimor::cli::run_cli(argc, argv); }
