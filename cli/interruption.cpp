// SPDX-License-Identifier: MIT
#include "cli/interruption.h"

#include <csignal>

#include "instrument_core/platform.h"

namespace tavimor::cli {
namespace {

// 0 means no signal yet, as no signal has that number; volatile makes each poll read it afresh.
volatile std::sig_atomic_t received = 0;

extern "C" void note_signal(int signal) {
    // A later signal changes nothing: SIGTERM after SIGINT still reports SIGINT.
    if (received == 0) received = signal;
}

}  // namespace

void watch_interruptions() {
#ifdef _WIN32
    std::signal(SIGINT, note_signal);
    std::signal(SIGTERM, note_signal);
#else
    // No SA_RESTART: a read that waits for input returns at once, so a run
    // waiting on a pipe stops too.
    struct sigaction action {};
    action.sa_handler = note_signal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Writes then fail with EPIPE or EFBIG instead.
    for (const int signal : {SIGPIPE, SIGXFSZ}) ::sigaction(signal, &ignore, nullptr);
#endif
}

int interruption() { return received; }

std::string interruption_text() {
    switch (received) {
    case SIGINT:
        return "interrupted by SIGINT";
    case SIGTERM:
        return "interrupted by SIGTERM";
#ifndef _WIN32
    case SIGHUP:
        return "interrupted by SIGHUP";
#endif
    default:
        return "interrupted";
    }
}

// Meaningful only once interruption() is nonzero: SIGINT, 2, gives 130.
int interrupted_exit_code() { return 128 + received; }

}  // namespace tavimor::cli
