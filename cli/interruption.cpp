#include "cli/interruption.h"

#include <csignal>
#include <utility>

#include "cli/platform.h"

namespace tavimor::cli {
namespace {

volatile std::sig_atomic_t received = 0;

extern "C" void note_signal(int signal) {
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

int interrupted_exit_code() { return 128 + received; }

std::thread thread_without_interruptions(std::function<void()> body) {
#ifdef _WIN32
    return std::thread(std::move(body));
#else
    // A new thread starts with its creator's signal mask: blocked here for
    // the moment it is created, and in it for good.
    sigset_t interruptions;
    sigemptyset(&interruptions);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interruptions, signal);
    sigset_t before;
    ::pthread_sigmask(SIG_BLOCK, &interruptions, &before);
    struct restore {
        const sigset_t& mask;
        ~restore() { ::pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restored{before};
    return std::thread(std::move(body));
#endif
}

}  // namespace tavimor::cli
