// SPDX-License-Identifier: MIT
// Workbooks against CSV in tavimor-cli, for the same records:
//   generate of N records from an .xlsx against the same from a CSV, and
//   read --format xlsx of N documents against read --format csv.
//
// Each pair alternates over the rounds so that a busy machine hurts both
// alike. Prints the medians of wall and CPU time (user + system) of each;
// the goal is on the CPU time, which other work on the machine disturbs
// least: xlsx / CSV <= 2 for both.
//
// Usage: bench_xlsx [RECORDS (10000)] [PARENT_FOLDER (temp folder)] [ROUNDS (5)]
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
#include "instrument_core/filler.h"
#include "instrument_core/template.h"
#include "instrument_core/validation.h"
#include "instrument_core/xlsx_template.h"

namespace fs = std::filesystem;
using namespace tavimor;

using namespace tool_runs;

namespace {

// Runs the tool in `folder` with these arguments; it must succeed.
run_figures run_tool(const fs::path& folder, const std::vector<std::string>& args) {
    const run_figures figures = run_program(TAVIMOR_CLI, folder, args);
    if (!WIFEXITED(figures.status) || WEXITSTATUS(figures.status) != 0) {
        std::fprintf(stderr, "tavimor-cli %s: exit status %d\n", args.front().c_str(), figures.status);
        std::exit(1);
    }
    return figures;
}

// Times the two command lines in turn over the rounds; `between` runs
// before each (to clear what the last one wrote).
template <typename Between>
void compare(const char* what, const fs::path& folder, const std::vector<std::string>& csv,
             const std::vector<std::string>& xlsx, int rounds, Between between) {
    std::vector<double> csv_wall, csv_cpu, xlsx_wall, xlsx_cpu;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool is_xlsx = (turn == 0) == (round % 2 == 1);
            between();
            const run_figures figures = run_tool(folder, is_xlsx ? xlsx : csv);
            (is_xlsx ? xlsx_wall : csv_wall).push_back(figures.seconds);
            (is_xlsx ? xlsx_cpu : csv_cpu).push_back(figures.cpu_seconds);
        }
    }
    std::printf("%s: median CSV %.3f s (%.3f s CPU), xlsx %.3f s (%.3f s CPU); xlsx / CSV: %.2f CPU (goal <= 2), "
                "%.2f wall\n",
                what, median(csv_wall), median(csv_cpu), median(xlsx_wall), median(xlsx_cpu),
                median(xlsx_cpu) / median(csv_cpu), median(xlsx_wall) / median(csv_wall));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t records = argc > 1 ? std::stoul(argv[1]) : 10000;
    const fs::path parent = argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path();
    const int rounds = argc > 3 ? std::stoi(argv[3]) : 5;

    std::string pattern = (parent / "tavimor-bench-xlsx-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) die("mkdtemp");
    const fs::path work = pattern;
    std::vector<InstrumentRecord> all;
    std::vector<std::string> read_csv{"read", "--format", "csv", "--force", "-o", "inventory.csv"};
    std::vector<std::string> read_xlsx{"read", "--format", "xlsx", "--force", "-o", "inventory.xlsx"};
    fs::create_directory(work / "docs");
    {
        std::ofstream csv(work / "records.csv", std::ios::binary);
        csv << cli::csv_header(',');
        for (std::size_t i = 0; i < records; ++i) {
            all.push_back(batch_record(i));
            csv << cli::csv_row_of(all.back(), ',');
            const std::string name = "docs/" + std::to_string(i) + ".xml";
            std::ofstream(work / name, std::ios::binary) << xml_parse_and_fill(instrument_template, all.back());
            read_csv.push_back(name);
            read_xlsx.push_back(name);
        }
    }
    const xlsx_write_result workbook = xlsx_inventory(all);
    if (!workbook) {
        std::fprintf(stderr, "workbook: %s\n", workbook.error.c_str());
        return 1;
    }
    std::ofstream(work / "records.xlsx", std::ios::binary) << workbook.bytes;
    std::printf("%zu records, %d rounds, folder %s\n", records, rounds, parent.c_str());

    compare("generate", work, {"generate", "records.csv", "--out-dir", "out"},
            {"generate", "records.xlsx", "--out-dir", "out"}, rounds, [&] {
                fs::remove_all(work / "out");
                fs::create_directory(work / "out");
            });
    compare("read", work, read_csv, read_xlsx, rounds, [] {});
    fs::remove_all(work);
    return 0;
}
