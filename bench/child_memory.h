// SPDX-License-Identifier: MIT
// Peak memory measured in a child process of its own, so that one case's
// peak is never another's: the child starts its peak afresh, does the work
// and hands back a plain value through a pipe.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <type_traits>

namespace child_memory {

// A field of /proc/self/status in KiB (VmRSS, VmHWM); -1 when there is none.
inline long status_kib(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

// Makes the process's peak resident size (VmHWM) its current one.
inline void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// What `work()` returns, run in a forked child; `failed` when the child
// could not be started or did not report.
template <class Result, class Work>
Result in_child(Work work, Result failed = {}) {
    static_assert(std::is_trivially_copyable_v<Result>, "a child hands back plain bytes");
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return failed;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return failed;
    }
    if (pid == 0) {
        ::close(pipe_fds[0]);
        const Result result = work();
        _exit(::write(pipe_fds[1], &result, sizeof result) == sizeof result ? 0 : 1);
    }
    ::close(pipe_fds[1]);
    Result result = failed;
    if (::read(pipe_fds[0], &result, sizeof result) != sizeof result) result = failed;
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return result;
}

}  // namespace child_memory
