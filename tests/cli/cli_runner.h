// SPDX-License-Identifier: MIT
// Runs tavimor-cli as a real process with chosen standard streams, working
// folder, user and file-size limit, and collects what it printed.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tavimor::cli::testing {

// How to start the process.
struct run_options {
    std::string stdin_text;
    bool stdin_closed = false;                   // start with standard input closed (<&-)
    std::filesystem::path folder;                // working folder; empty keeps the test's
    uid_t user = 0;                              // 0 keeps the test's user
    std::string program;                         // run this instead of the tool built beside the tests;
                                                 // a relative path is found from `folder`
    rlim_t file_size_limit = RLIM_INFINITY;      // writes beyond it fail with EFBIG ...
    bool killed_past_file_size = false;          // ... or kill the process (SIGXFSZ)
    rlim_t memory_limit = RLIM_INFINITY;         // data segment and private mappings (RLIMIT_DATA)
    std::string stdout_path;                     // e.g. /dev/full; empty captures it
    bool stderr_terminal = false;                // standard error on a pseudo-terminal
    bool outputs_to_closed_pipe = false;         // standard output and error into a pipe nobody reads
                                                 // (as in `... 2>&1 | head -1` once head is gone)
    int stdout_fd = -1;                          // standard output into this descriptor of the test's
    int stderr_fd = -1;                          // ... and standard error (a pipe it holds); not captured
};

// What the process did.
struct run_output {
    int exit_code = -1;  // negative: killed by that signal
    std::string out;
    std::string err;
};

// A tool process started by start_tool and not yet waited for.
struct running_tool {
    pid_t pid = -1;
    std::string out_path;  // empty: standard output not captured
    std::string err_path;
};

// Starts the tool built beside the tests with these arguments (no terminal).
running_tool start_tool(const std::vector<std::string>& args, const run_options& options = {});

// Waits for a started tool and collects what it printed.
run_output wait_tool(const running_tool& tool);

// Runs the tool built beside the tests with these arguments.
run_output run_tool(const std::vector<std::string>& args, const run_options& options = {});

// Every regular file below folder (relative name -> content), to compare a
// folder before and after a run.
std::map<std::string, std::string> folder_contents(const std::filesystem::path& folder);

// The whole content of a file.
std::string read_file(const std::filesystem::path& path);

// Standard error without the lines warning of the database's rules
// ("<input>: warning: ..."), for a test about the other messages.
std::string without_rule_warnings(const std::string& err);

// Writes text to path, replacing it.
void write_file(const std::filesystem::path& path, const std::string& text);

}  // namespace tavimor::cli::testing
