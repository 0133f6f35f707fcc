// SPDX-License-Identifier: MIT
// The form's own command-line options, answered before the application object
// exists: `tavimor --version` and `tavimor --help`.
#pragma once

#include <cstdio>
#include <cstring>

inline constexpr const char* form_usage_text =
    "Usage: tavimor [FILE]\n"
    "Opens the desktop form that describes a spectroscopy instrument and saves its XML import file.\n"
    "FILE, when given, is opened at start: an instrument document (.xml) or a draft\n"
    "(.tavimor.json or .json); a file named otherwise is recognised by its first character.\n"
    "\n"
    "Options:\n"
    "  --help     Print this usage and exit\n"
    "  --version  Print the version and exit\n"
    "\n"
    "For scripts and batches: tavimor-cli --help. Manual: man tavimor.\n";

// `tavimor --version` and `tavimor --help` answer on standard output before
// anything of Qt starts, so they need no display. Returns the exit status,
// or -1 when the first argument is neither option.
inline int answer_information_option(int argc, char** argv) {
    if (argc < 2 || argv[1] == nullptr) return -1;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::fputs("tavimor " TAVIMOR_VERSION "\n", stdout);
    } else if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(form_usage_text, stdout);
    } else {
        return -1;
    }
    // A full disk or a closed pipe shows only when the buffer is written.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::perror("tavimor: cannot write to standard output");
        return 1;
    }
    return 0;
}

