// SPDX-License-Identifier: MIT
// Start-up time of a program's window: from exec to its first top-level
// window being mapped on the X server, taken from the server's MapNotify
// event (no polling). Two programs run in interleaved rounds so that both see
// the same machine; the last line gives the ratio of their medians.
//
//   bench_window_start ROUNDS PROGRAM BASELINE
//
// Needs DISPLAY. Each started program is killed once its window is mapped.
#include <X11/Xlib.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

double now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Starts the program, waits (at most 30 s) for a window of the root to be
// mapped and returns the milliseconds from the fork to that event.
std::optional<double> time_to_map(Display* display, const char* program) {
    // Drop what earlier rounds left in the queue.
    XSync(display, True);
    const double start = now_ms();
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        execl(program, program, static_cast<char*>(nullptr));
        _exit(127);
    }
    std::optional<double> mapped;
    const int fd = ConnectionNumber(display);
    while (!mapped && now_ms() - start < 30000) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect) {
                mapped = now_ms() - start;
                break;
            }
        }
        if (mapped) break;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        timeval wait{0, 100000};
        select(fd + 1, &readable, nullptr, nullptr, &wait);
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) return std::nullopt;  // ended without a window
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return mapped;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void report(const char* name, const std::vector<double>& times) {
    std::printf("%-40s median %7.1f ms  min %7.1f  max %7.1f  (%zu rounds)\n", name, median(times),
                *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()),
                times.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ROUNDS PROGRAM BASELINE\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "%s: cannot open the display (is DISPLAY set?)\n", argv[0]);
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);

    std::vector<double> program_times;
    std::vector<double> baseline_times;
    // One unmeasured start of each warms the file cache.
    for (int round = -1; round < rounds; ++round) {
        // Alternate which goes first, so neither always follows the other.
        const bool program_first = round % 2 == 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool is_program = (turn == 0) == program_first;
            const std::optional<double> t = time_to_map(display, is_program ? argv[2] : argv[3]);
            if (!t) {
                std::fprintf(stderr, "%s: %s showed no window\n", argv[0], is_program ? argv[2] : argv[3]);
                return 1;
            }
            if (round >= 0) (is_program ? program_times : baseline_times).push_back(*t);
        }
    }
    XCloseDisplay(display);
    report(argv[2], program_times);
    report(argv[3], baseline_times);
    std::printf("ratio of medians (program / baseline): %.2f\n", median(program_times) / median(baseline_times));
    return 0;
}
