// SPDX-License-Identifier: MIT
// SIGINT, SIGTERM and SIGHUP end a run cleanly: the handler only notes the
// signal; the file being written is finished (or, if it cannot be, left
// unnamed), nothing is left half-done, and the run stops before the next
// record, saying it was interrupted. SIGPIPE and SIGXFSZ are ignored, so a
// closed pipe or a file-size limit is an error of one write, reported where
// it happens, never the end of the run.
#pragma once

#include <string>

namespace tavimor::cli {

// Installs the handlers and ignores SIGPIPE and SIGXFSZ (nothing on Windows
// but Ctrl-C, which is noted the same way).
void watch_interruptions();

// The signal that asked the run to stop, or 0.
int interruption();

// "interrupted by SIGTERM" and the like.
std::string interruption_text();

// The exit code of an interrupted run: 128 + the signal's number, as a shell
// reports a program ended by that signal.
int interrupted_exit_code();

}  // namespace tavimor::cli
