// SPDX-License-Identifier: MIT
// `tavimor-cli generate` from CSV against the same from JSON Lines.
//
// Writes N distinct records (values that CSV must quote among them) once as
// JSON Lines and once as CSV, and runs `generate` on each into a fresh
// folder, alternating the two over the rounds so that a busy machine hurts
// both alike. Prints the medians of wall and CPU time (user + system) of both;
// the last line gives their ratios, CSV / JSON Lines, with the goal on the
// CPU time, which other work on the machine disturbs least (goal: <= 1.1).
//
// Usage: bench_csv_batch [RECORDS (10000)] [PARENT_FOLDER (temp folder)] [ROUNDS (7)]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/csv_records.h"
#include "tool_runs.h"
#include "instrument_core/record_json.h"
#include "instrument_core/validation.h"

namespace fs = std::filesystem;
using namespace tavimor;

using namespace tool_runs;

namespace {

run_figures run_generate(const fs::path& input, const fs::path& out_dir, std::size_t records) {
    fs::create_directory(out_dir);
    const run_figures figures =
        run_program(TAVIMOR_CLI, fs::current_path(), {"generate", input.string(), "--out-dir", out_dir.string()});
    const int status = figures.status;
    const auto written =
        static_cast<std::size_t>(std::distance(fs::directory_iterator(out_dir), fs::directory_iterator{}));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || written != records) {
        std::fprintf(stderr, "generate %s: exit status %d, %zu files written of %zu\n", input.c_str(), status, written,
                     records);
        std::exit(1);
    }
    fs::remove_all(out_dir);
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t records = argc > 1 ? std::stoul(argv[1]) : 10000;
    const fs::path parent = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
    const int rounds = argc > 3 ? std::stoi(argv[3]) : 7;

    std::string pattern = (parent / "tavimor-bench-csv-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) die("mkdtemp");
    const fs::path work = pattern;
    {
        std::ofstream json_lines(work / "records.jsonl", std::ios::binary);
        std::ofstream csv(work / "records.csv", std::ios::binary);
        csv << cli::csv_header(';');
        for (std::size_t i = 0; i < records; ++i) {
            const InstrumentRecord record = batch_record(i);
            std::string json = record_to_json(record);
            json.erase(std::remove(json.begin(), json.end(), '\n'), json.end());  // its own line ends are blanks
            json_lines << json << '\n';
            csv << cli::csv_row_of(record, ';');
        }
    }
    std::printf("%zu records, %d rounds, folder %s\n", records, rounds, parent.c_str());

    std::vector<double> json_wall, json_cpu, csv_wall, csv_cpu;
    for (int round = 0; round < rounds; ++round) {
        const bool csv_first = round % 2 == 1;
        for (int turn = 0; turn < 2; ++turn) {
            const bool csv = (turn == 0) == csv_first;
            const run_figures figures =
                run_generate(work / (csv ? "records.csv" : "records.jsonl"), work / "out", records);
            (csv ? csv_wall : json_wall).push_back(figures.seconds);
            (csv ? csv_cpu : json_cpu).push_back(figures.cpu_seconds);
        }
        std::printf("round %d: JSON Lines %.3f s (%.3f s CPU), CSV %.3f s (%.3f s CPU)\n", round + 1, json_wall.back(),
                    json_cpu.back(), csv_wall.back(), csv_cpu.back());
        std::fflush(stdout);
    }
    fs::remove_all(work);
    std::printf("median: JSON Lines %.3f s (%.3f s CPU), CSV %.3f s (%.3f s CPU)\n", median(json_wall),
                median(json_cpu), median(csv_wall), median(csv_cpu));
    std::printf("CSV / JSON Lines: %.3f CPU (goal <= 1.1), %.3f wall\n", median(csv_cpu) / median(json_cpu),
                median(csv_wall) / median(json_wall));
    return 0;
}
