#include "cli/messages.h"

#include <cstdio>
#include <limits>

namespace tavimor::cli {

void print_error(std::string_view line) {
    const std::string shown = shown_text(line, std::numeric_limits<std::size_t>::max());
    std::fwrite(shown.data(), 1, shown.size(), stderr);
    std::fputc('\n', stderr);
}

}  // namespace tavimor::cli
