#include "cli/messages.h"

#include <cstdio>
#include <limits>

namespace tavimor::cli {
namespace {

// Whether a message could not be written (standard error closed, a pipe
// whose reader is gone, a full disk); the run goes on and ends non-zero.
bool lost = false;

}  // namespace

void print_error(std::string_view line) {
    const std::string shown = shown_text(line, std::numeric_limits<std::size_t>::max());
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    std::fputc('\n', stderr);
    if (std::ferror(stderr)) {
        lost = true;
        std::clearerr(stderr);
    }
}

bool messages_lost() { return lost; }

}  // namespace tavimor::cli
