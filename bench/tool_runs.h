// SPDX-License-Identifier: MIT
// What the benches that time tavimor-cli as a process share: failing loud,
// CPU seconds from rusage, medians, and the records of a batch.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "instrument_core/validation.h"

namespace tool_runs {

[[noreturn]] inline void die(const std::string& what) {
    std::perror(what.c_str());
    std::exit(1);
}

inline double seconds_of(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Wall and CPU (user + system) seconds of one run.
struct run_figures {
    double seconds = 0;
    double cpu_seconds = 0;
    int status = 0;  // as wait4 gives it
};

// Runs `program` with these arguments in `folder`, standard output dropped.
inline run_figures run_program(const char* program, const std::filesystem::path& folder,
                               const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) die("fork");
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, 1) < 0 || ::chdir(folder.c_str()) != 0) _exit(127);
        std::vector<char*> argv{const_cast<char*>(program)};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(program, argv.data());
        _exit(127);
    }
    run_figures figures;
    rusage usage{};
    if (::wait4(pid, &figures.status, 0, &usage) != pid) die("wait4");
    figures.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    return figures;
}

// The sample record, made distinct by its name and current laboratory, with
// a comment that holds a separator, a quote and a line break.
inline tavimor::InstrumentRecord batch_record(std::size_t i) {
    tavimor::InstrumentRecord record = tavimor::sample_record();
    record.name = "Vertex " + std::to_string(i) + "v";
    record.lab_current_acronym = "LAB" + std::to_string(i % 97);
    record.comments = "Cell \"" + std::to_string(i) + "\", purged;\nsee the log book";
    return record;
}

}  // namespace tool_runs
