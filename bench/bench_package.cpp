// SPDX-License-Identifier: MIT
// Speed of making an import package against a plain copy of its bytes.
//
// The worked example with three documentations, each a 10 MB PDF file in the
// folder. A round packs them as the form and `tavimor-cli package` do
// (plan_package reads and checks the files, write_package builds the zip and
// writes it through the core's safe writer: temporary, fsync, rename), and
// beside it copies the same bytes (the document and the three files, read
// again) into one file of the same folder with open, write, fsync and close.
// Rounds alternate the two so that a busy disk hurts both alike. Prints the
// medians and ranges of both; the last line gives the copy's time over the
// package's (goal: at least 0.8).
//
// Usage: bench_package [FOLDER (temp folder)] [ROUNDS (10)] [MB (10)]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "instrument_core/filler.h"
#include "instrument_core/import_package.h"
#include "instrument_core/template.h"
#include "cli/csv_records.h"

namespace fs = std::filesystem;
using namespace tavimor;
using clock_type = std::chrono::steady_clock;

namespace {

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "bench_package: %s\n", what.c_str());
    std::exit(1);
}

// A PDF-looking file of `bytes` bytes that does not compress.
std::string pdf_bytes(std::size_t bytes, unsigned seed) {
    std::string data = "%PDF-1.7\n";
    std::mt19937_64 random(seed);
    while (data.size() + 8 <= bytes) {
        const std::uint64_t word = random();
        data.append(reinterpret_cast<const char*>(&word), 8);
    }
    data.resize(bytes, '\n');
    return data;
}

std::string read_whole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(fs::file_size(path)));
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!in) die("cannot read " + path.string());
    return bytes;
}

// The plain copy: every input read again and written into one file, synced.
void plain_copy(const std::vector<fs::path>& inputs, const std::string& document, const fs::path& out) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) die("cannot open " + out.string());
    const auto put = [&](const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0) die("cannot write " + out.string());
            done += static_cast<std::size_t>(n);
        }
    };
    put(document);
    for (const fs::path& input : inputs) put(read_whole(input));
    if (::fsync(fd) != 0 || ::close(fd) != 0) die("cannot sync " + out.string());
}

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void print_figures(const char* what, const std::vector<double>& seconds, std::size_t bytes) {
    const double mid = median(seconds);
    std::printf("%-8s median %7.1f ms (%.1f-%.1f ms), %6.0f MB/s\n", what, mid * 1e3,
                *std::min_element(seconds.begin(), seconds.end()) * 1e3,
                *std::max_element(seconds.begin(), seconds.end()) * 1e3, bytes / mid / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path parent = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 10;
    const std::size_t megabytes = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 10;
    if (rounds < 1 || megabytes < 1) die("usage: bench_package [FOLDER] [ROUNDS] [MB]");
    const fs::path folder = parent / ("tavimor-bench-package-" + std::to_string(::getpid()));
    fs::create_directories(folder);

    InstrumentRecord record = cli::worked_example_record();
    std::vector<fs::path> inputs;
    for (std::size_t i = 0; i < documentation_pairs.size(); ++i) {
        const std::string name = "documentation-" + std::to_string(i + 1) + ".pdf";
        record.*documentation_pairs[i].first = "Documentation " + std::to_string(i + 1);
        record.*documentation_pairs[i].second = name;
        inputs.push_back(folder / name);
        std::ofstream(inputs.back(), std::ios::binary) << pdf_bytes(megabytes * 1000 * 1000, unsigned(i + 1));
    }
    const fill_result filled = xml_parse_and_fill_checked(instrument_template, record);
    if (!filled) die("no document");
    package_sources sources;
    sources.beside_folder = folder.string();
    const fs::path zip = folder / "package.zip";
    const fs::path copy = folder / "copy.bin";

    std::vector<double> package_seconds;
    std::vector<double> copy_seconds;
    std::size_t zip_bytes = 0;
    for (int round = 0; round < rounds; ++round) {
        // Each starts without the other's output on the disk.
        fs::remove(zip);
        fs::remove(copy);
        const auto packed = [&] {
            const auto start = clock_type::now();
            const package_plan plan = plan_package(record, filled.document, sources);
            if (!plan.ok()) die(plan.error_lines().front());
            const write_result written = write_package(zip.string(), plan, false);
            if (!written) die(written.error);
            package_seconds.push_back(seconds_since(start));
        };
        const auto copied = [&] {
            const auto start = clock_type::now();
            plain_copy(inputs, filled.document, copy);
            copy_seconds.push_back(seconds_since(start));
        };
        if (round % 2) {
            copied();
            packed();
        } else {
            packed();
            copied();
        }
        zip_bytes = fs::file_size(zip);
    }
    const std::size_t copy_bytes = fs::file_size(copy);
    fs::remove_all(folder);

    std::printf("three %zu MB PDFs and the worked example's document, %d rounds in %s\n", megabytes, rounds,
                parent.string().c_str());
    print_figures("package", package_seconds, zip_bytes);
    print_figures("copy", copy_seconds, copy_bytes);
    const double ratio = median(copy_seconds) / median(package_seconds);
    std::printf("package speed / plain copy: %.2f (goal >= 0.8): %s\n", ratio, ratio >= 0.8 ? "met" : "NOT MET");
    return 0;
}
