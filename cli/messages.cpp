// SPDX-License-Identifier: MIT
#include "cli/messages.h"

#include "instrument_core/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include "cli/commands.h"

namespace tavimor::cli {
namespace {

#ifdef _WIN32
constexpr int stdout_fd = 1;
constexpr int stderr_fd = 2;
long long write_some(int fd, const char* bytes, std::size_t size) {
    return ::_write(fd, bytes, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
#else
constexpr int stdout_fd = STDOUT_FILENO;
constexpr int stderr_fd = STDERR_FILENO;
long long write_some(int fd, const char* bytes, std::size_t size) { return ::write(fd, bytes, size); }
#endif

// Whether a message could not be written (standard error closed, a pipe
// whose reader is gone, a full disk); the run goes on and ends non-zero.
bool lost = false;

// Writes all of bytes: 0, or the error that stopped the write. The signals
// that end a run are caught without SA_RESTART, so a write waiting on a full
// pipe returns EINTR when one comes; the handler has only noted it, and the
// write is made again.
int write_whole(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const long long n = write_some(fd, bytes.data(), bytes.size());
        if (n > 0)
            bytes.remove_prefix(static_cast<std::size_t>(n));
        else if (n < 0 && errno != EINTR)
            return errno;
        else if (n == 0)
            return EIO;
    }
    return 0;
}

void write_error(std::string_view text) {
    if (write_whole(stderr_fd, text) != 0) lost = true;
}

}  // namespace

void print_error_at_line(std::string_view line) {
    // One write for the line and its end, so that messages of runs sharing
    // standard error do not interleave within a line.
    std::string shown = shown_text(line, std::numeric_limits<std::size_t>::max());
    shown += '\n';
    write_error(shown);
}

void print_error(std::string_view line) { print_error_at_line(std::string(program) + ": " + std::string(line)); }

void print_error_text(std::string_view text) { write_error(text); }

int print_output(std::string_view text) {
    if (const int error = write_whole(stdout_fd, text)) {
        if (error == EPIPE) return exit_broken_pipe;
        print_error(std::string("<stdout>: cannot write: ") + std::strerror(error));
        return exit_file_system;
    }
    return exit_ok;
}

bool messages_lost() { return lost; }

}  // namespace tavimor::cli
