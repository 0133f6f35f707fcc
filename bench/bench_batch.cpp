// SPDX-License-Identifier: MIT
// Batch speed of `tavimor-cli generate` against the disk's own limit for
// safe writes.
//
// Writes N distinct records as one JSON Lines file, runs `generate` on it
// into a fresh folder, and beside it runs a plain C loop that makes the
// system calls `generate` makes for each new file (open an unnamed file with
// O_TMPFILE, write, fsync, link it into place, close) for N files of the same
// names and sizes in a fresh folder of the same parent. Rounds alternate the
// two so that a busy disk hurts both alike. Prints the medians and ranges of
// both rates and of the CPU time (user + system) each spends per record, and
// the peak resident memory of `generate` for 1,000 and for N records with its
// growth per record. The last line gives the ratio of the rates (goal: at
// least 80 %) and of the CPU per record (goal: at most 1.5).
//
// The peak memory that wait4 reports for a child includes the memory of the
// process it was forked from (Linux keeps it across exec). So `generate` is
// started by a small launcher forked at the very beginning, before this
// program holds its records; the launcher's own size, printed beside the
// figures, is the floor of what can be measured.
//
// Usage: bench_batch [RECORDS (10000)] [PARENT_FOLDER (temp folder)] [ROUNDS (10)]
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "instrument_core/filler.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"
#include "instrument_core/validation.h"

namespace fs = std::filesystem;
using namespace tavimor;
using clock_type = std::chrono::steady_clock;

namespace {

[[noreturn]] void die(const std::string& what) {
    std::perror(what.c_str());
    std::exit(1);
}

// The sample record, made distinct by its name and current laboratory.
InstrumentRecord batch_record(std::size_t i) {
    InstrumentRecord record = sample_record();
    record.name = "Vertex " + std::to_string(i) + "v";
    record.lab_current_acronym = "LAB" + std::to_string(i % 97);
    return record;
}

struct run_figures {
    double seconds = 0;
    double cpu_seconds = 0;  // user and system
    long peak_rss_kib = 0;
    int exit_code = -1;
};

double seconds_of(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

bool read_all(int fd, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, bytes, size);
        if (n <= 0) return false;
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool write_all(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size) == static_cast<ssize_t>(size);
}

// Runs `generate` from a process forked while this one is small; see the top.
class launcher {
public:
    launcher() {
        int requests[2];
        int replies[2];
        if (::pipe(requests) != 0 || ::pipe(replies) != 0) die("pipe");
        pid_ = ::fork();
        if (pid_ < 0) die("fork");
        if (pid_ == 0) {
            ::close(requests[1]);
            ::close(replies[0]);
            serve(requests[0], replies[1]);
            _exit(0);
        }
        ::close(requests[0]);
        ::close(replies[1]);
        requests_ = requests[1];
        replies_ = replies[0];
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        floor_kib_ = usage.ru_maxrss;
    }
    ~launcher() {
        ::close(requests_);
        ::close(replies_);
        ::waitpid(pid_, nullptr, 0);
    }
    launcher(const launcher&) = delete;
    launcher& operator=(const launcher&) = delete;

    // The launcher's own peak, below which no figure can go.
    long floor_kib() const { return floor_kib_; }

    run_figures run_generate(const fs::path& input, const fs::path& out_dir) {
        const std::string request = input.string() + '\0' + out_dir.string();
        const std::size_t size = request.size();
        run_figures figures;
        if (!write_all(requests_, &size, sizeof size) || !write_all(requests_, request.data(), size) ||
            !read_all(replies_, &figures, sizeof figures))
            die("launcher");
        return figures;
    }

private:
    static void serve(int requests, int replies) {
        std::size_t size = 0;
        while (read_all(requests, &size, sizeof size)) {
            std::string request(size, '\0');
            if (!read_all(requests, request.data(), size)) return;
            const std::string input = request.substr(0, request.find('\0'));
            const std::string out_dir = request.substr(request.find('\0') + 1);
            const auto start = clock_type::now();
            const pid_t pid = ::fork();
            if (pid < 0) _exit(1);
            if (pid == 0) {
                const int null = ::open("/dev/null", O_WRONLY);
                if (null < 0 || ::dup2(null, 1) < 0) _exit(127);
                ::execl(TAVIMOR_CLI, TAVIMOR_CLI, "generate", input.c_str(), "--out-dir", out_dir.c_str(),
                        static_cast<char*>(nullptr));
                _exit(127);
            }
            int status = 0;
            rusage usage{};
            if (::wait4(pid, &status, 0, &usage) != pid) _exit(1);
            run_figures figures;
            figures.seconds = std::chrono::duration<double>(clock_type::now() - start).count();
            figures.cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
            figures.peak_rss_kib = usage.ru_maxrss;
            figures.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (!write_all(replies, &figures, sizeof figures)) return;
        }
    }

    pid_t pid_ = -1;
    int requests_ = -1;
    int replies_ = -1;
    long floor_kib_ = 0;
};

double cpu_seconds_of_this_process() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
}

// The floor: the system calls that writing these files safely takes, in a
// plain loop: open an unnamed file in the folder, write, fsync, give it its
// name, close. Returns its wall and CPU time.
run_figures run_plain_loop(const fs::path& out_dir, const std::vector<std::string>& names,
                           const std::vector<std::size_t>& sizes) {
    const std::string bytes(*std::max_element(sizes.begin(), sizes.end()), 'x');
    const int dir = ::open(out_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) die(out_dir.string());
    const double cpu_start = cpu_seconds_of_this_process();
    const auto start = clock_type::now();
    char fd_path[32];
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0) die("O_TMPFILE");
        std::snprintf(fd_path, sizeof fd_path, "/proc/self/fd/%d", fd);
        if (::write(fd, bytes.data(), sizes[i]) != static_cast<ssize_t>(sizes[i]) || ::fsync(fd) != 0 ||
            ::linkat(AT_FDCWD, fd_path, dir, names[i].c_str(), AT_SYMLINK_FOLLOW) != 0 || ::close(fd) != 0)
            die(names[i]);
    }
    run_figures figures;
    figures.seconds = std::chrono::duration<double>(clock_type::now() - start).count();
    figures.cpu_seconds = cpu_seconds_of_this_process() - cpu_start;
    figures.exit_code = 0;
    ::close(dir);
    return figures;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// "median M (range L-H)" of rates.
std::string rates(const std::vector<double>& values) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char text[96];
    std::snprintf(text, sizeof text, "median %.0f files/s (range %.0f-%.0f)", median(values), *low, *high);
    return text;
}

// "M us CPU per record (range L-H)".
std::string cpu_times(const std::vector<double>& values) {
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    char text[96];
    std::snprintf(text, sizeof text, "%.1f us CPU per record (range %.1f-%.1f)", median(values), *low, *high);
    return text;
}

bool on_ram_disk(const fs::path& folder) {
    struct statfs info {};
    return ::statfs(folder.c_str(), &info) == 0 && info.f_type == TMPFS_MAGIC;
}

}  // namespace

int main(int argc, char** argv) {
    launcher tool;
    const std::size_t records = argc > 1 ? std::stoul(argv[1]) : 10000;
    const fs::path parent = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
    const int rounds = argc > 3 ? std::stoi(argv[3]) : 10;
    const std::size_t small = std::min<std::size_t>(1000, records);

    std::string pattern = (parent / "tavimor-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) die("mkdtemp");
    const fs::path work = pattern;

    std::vector<std::string> names;
    std::vector<std::size_t> sizes;
    {
        std::ofstream all(work / "records.jsonl");
        std::ofstream first(work / "first.jsonl");
        for (std::size_t i = 0; i < records; ++i) {
            const InstrumentRecord record = batch_record(i);
            nlohmann::ordered_json object;
            for (const auto& field : record_fields)
                if (!(record.*field.member).empty()) object[std::string(field.name)] = record.*field.member;
            const std::string line = object.dump() + "\n";
            all << line;
            if (i < small) first << line;
            names.push_back(instrument_uid(record.name, record.technique, record.lab_current_acronym) + ".xml");
            sizes.push_back(xml_parse_and_fill(instrument_template, record).size());
        }
    }
    std::size_t total = 0;
    for (std::size_t size : sizes) total += size;
    const bool ram_disk = on_ram_disk(work);
    std::printf("%zu records, %zu bytes per document on average, folder %s (%s)\n", records, total / records,
                parent.c_str(), ram_disk ? "RAM disk" : "disk");

    std::vector<double> loop_rates;
    std::vector<double> generate_rates;
    std::vector<double> cpu_per_record;
    std::vector<double> loop_cpu_per_record;
    std::vector<double> cpu_ratios;
    long rss_all = 0;
    for (int round = 0; round < rounds; ++round) {
        const fs::path loop_dir = work / ("loop-" + std::to_string(round));
        const fs::path generate_dir = work / ("generate-" + std::to_string(round));
        fs::create_directory(loop_dir);
        fs::create_directory(generate_dir);
        ::sync();
        const run_figures loop = run_plain_loop(loop_dir, names, sizes);
        ::sync();
        const run_figures generated = tool.run_generate(work / "records.jsonl", generate_dir);
        if (generated.exit_code != 0) {
            std::fprintf(stderr, "generate exited with %d\n", generated.exit_code);
            return 1;
        }
        const auto written = static_cast<std::size_t>(
            std::distance(fs::directory_iterator(generate_dir), fs::directory_iterator{}));
        if (written != records) {
            std::fprintf(stderr, "generate wrote %zu files, not %zu\n", written, records);
            return 1;
        }
        loop_rates.push_back(static_cast<double>(records) / loop.seconds);
        generate_rates.push_back(static_cast<double>(records) / generated.seconds);
        cpu_per_record.push_back(generated.cpu_seconds / static_cast<double>(records) * 1e6);
        loop_cpu_per_record.push_back(loop.cpu_seconds / static_cast<double>(records) * 1e6);
        cpu_ratios.push_back(cpu_per_record.back() / loop_cpu_per_record.back());
        rss_all = std::max(rss_all, generated.peak_rss_kib);
        std::printf("round %d: plain loop %.0f files/s, %.1f us CPU per record; generate %.0f files/s, %.1f us CPU "
                    "per record\n",
                    round + 1, loop_rates.back(), loop_cpu_per_record.back(), generate_rates.back(),
                    cpu_per_record.back());
        std::fflush(stdout);
        fs::remove_all(loop_dir);
        fs::remove_all(generate_dir);
    }

    const fs::path small_dir = work / "small";
    fs::create_directory(small_dir);
    const run_figures small_run = tool.run_generate(work / "first.jsonl", small_dir);

    std::printf("peak RSS of generate: %zu records %ld KiB, %zu records %ld KiB (floor: the launcher's %ld KiB)",
                small, small_run.peak_rss_kib, records, rss_all, tool.floor_kib());
    if (records > small)
        std::printf(", %.1f bytes more per record", static_cast<double>(rss_all - small_run.peak_rss_kib) * 1024.0 /
                                                        static_cast<double>(records - small));
    std::printf("\nplain loop %s, %s\ngenerate   %s, %s\n", rates(loop_rates).c_str(),
                cpu_times(loop_cpu_per_record).c_str(), rates(generate_rates).c_str(), cpu_times(cpu_per_record).c_str());
    std::vector<double> rate_ratios;
    for (std::size_t i = 0; i < loop_rates.size(); ++i) rate_ratios.push_back(generate_rates[i] / loop_rates[i]);
    const auto [rate_low, rate_high] = std::minmax_element(rate_ratios.begin(), rate_ratios.end());
    const auto [cpu_low, cpu_high] = std::minmax_element(cpu_ratios.begin(), cpu_ratios.end());
    std::printf("generate / plain loop: rate %.1f%% (rounds %.1f-%.1f%%, goal >= 80%%), CPU per record %.2f x "
                "(rounds %.2f-%.2f, goal <= 1.5), on a %s\n",
                100.0 * median(rate_ratios), 100.0 * *rate_low, 100.0 * *rate_high, median(cpu_ratios), *cpu_low,
                *cpu_high, ram_disk ? "RAM disk" : "disk");
    fs::remove_all(work);
    return 0;
}
