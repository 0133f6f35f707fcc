// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// Peak memory of `tavimor-cli generate` on CSV inputs against their size.
//
// Each input is written to a file, piece by piece, so that this process
// stays small; `generate` runs on it in a child whose peak resident size the
// system reports at its end (wait4, ru_maxrss). That peak includes what the
// child had before it started the tool, so the figure is the peak less the
// peak of a run on a CSV of one short row, over the input's size. Inputs: a
// header of 60 M columns without a name and a row under it, a row with a
// 1 MB cell, one with a 30 MB cell, and 62 MiB of rows ended by CR alone.
// The last line is the worst growth per byte of input (goal: at most 3).
//
// Usage: bench_csv_memory [PARENT_FOLDER (temp folder)] [COLUMNS (60000000)]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void die(const std::string& what) {
    std::perror(what.c_str());
    std::exit(1);
}

constexpr const char* header = "lab_current_acronym,instrument_type,technique,technique_name,name,comments";
constexpr const char* row_start = "L,T,t,n,A,";

// Writes `count` copies of text, in large blocks.
void repeat(std::ofstream& out, const std::string& text, std::size_t count) {
    const std::size_t per_block = std::max<std::size_t>(1, (std::size_t{1} << 20) / text.size());
    std::string block;
    for (std::size_t i = 0; i < per_block; ++i) block += text;
    for (; count >= per_block; count -= per_block) out << block;
    for (; count > 0; --count) out << text;
}

struct input_case {
    std::string title;
    std::function<void(std::ofstream&)> write;
};

// The peak resident size of generate on one input, in bytes.
double peak_of(const fs::path& input, const fs::path& out_dir) {
    fs::remove_all(out_dir);
    fs::create_directory(out_dir);
    const pid_t pid = ::fork();
    if (pid < 0) die("fork");
    if (pid == 0) {
        // Messages of rows that fail are not what is measured.
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0) _exit(127);
        ::execl(TAVIMOR_CLI, TAVIMOR_CLI, "generate", input.c_str(), "--out-dir", out_dir.c_str(),
                static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) die("wait4");
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 3) {
        std::fprintf(stderr, "generate %s: exit status %d\n", input.c_str(), status);
        std::exit(1);
    }
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path parent = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const std::size_t columns = argc > 2 ? std::stoul(argv[2]) : 60000000;

    std::string pattern = (parent / "tavimor-bench-csv-memory-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) die("mkdtemp");
    const fs::path work = pattern;

    const auto cell_row = [](std::size_t bytes) {
        return [bytes](std::ofstream& out) {
            out << header << "\n" << row_start;
            repeat(out, std::string(1000, 'c'), bytes / 1000);
            out << "\n";
        };
    };
    const std::vector<input_case> cases{
        {"a header of " + std::to_string(columns) + " columns without a name, and a row",
         [columns](std::ofstream& out) {
             out << header;
             repeat(out, ",", columns);
             out << "\n" << row_start << "x";
             repeat(out, ",", columns);
             out << "\n";
         }},
        {"a row with a 1 MB cell", cell_row(1000000)},
        {"a row with a 30 MB cell", cell_row(30000000)},
        {"62 MiB of rows ended by CR alone",
         [](std::ofstream& out) {
             out << header << "\r";
             const std::string row = row_start + std::string(1000, 'c') + "\r";
             repeat(out, row, (std::size_t{62} << 20) / row.size());
         }},
    };

    const fs::path small = work / "small.csv";
    {
        std::ofstream out(small, std::ios::binary);
        out << header << "\n" << row_start << "x\n";
    }
    const double base = peak_of(small, work / "out");
    std::printf("one short row: peak %.1f MB (subtracted below)\n", base / 1e6);

    double worst = 0;
    for (const input_case& c : cases) {
        const fs::path input = work / "input.csv";
        {
            std::ofstream out(input, std::ios::binary);
            c.write(out);
        }
        const double size = static_cast<double>(fs::file_size(input));
        const double peak = peak_of(input, work / "out");
        const double growth = (peak - base) / size;
        worst = std::max(worst, growth);
        std::printf("%s: input %.1f MB, peak %.1f MB, peak / input %.2f, (peak - short row) / input %.2f\n",
                    c.title.c_str(), size / 1e6, peak / 1e6, peak / size, growth);
        std::fflush(stdout);
        fs::remove(input);
    }
    fs::remove_all(work);
    std::printf("worst (peak - short row) / input size: %.2f (goal <= 3)\n", worst);
    return 0;
}
