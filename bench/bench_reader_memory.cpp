// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Tavimor developers
//
// Peak memory of `tavimor-cli read` against the size of the document it
// reads, for documents of one large value and one of millions of unknown
// elements.
//
// The documents are written to a temporary folder by a child process, so
// that this program stays small: the peak wait4 reports for a child
// includes the memory of the process it was forked from (Linux keeps it
// across exec). Each document is then read by `tavimor-cli read DOC`, its
// record going to /dev/null and its findings to a file, ROUNDS times; the
// figure is the smallest peak. A read of the worked example gives the
// program's own size (libraries, template), which is subtracted: what is
// left is what the document costs, input included. The last line is the
// worst of (peak - own size) / document size (goal: at most 3).
//
// Usage: bench_reader_memory [ROUNDS (3)]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "instrument_core/filler.h"
#include "instrument_core/template.h"
#include "instrument_core/validation.h"

namespace fs = std::filesystem;
using namespace tavimor;

namespace {

std::string repeated(const std::string& piece, std::size_t size) {
    std::string text;
    text.reserve(size + piece.size());
    while (text.size() < size) text += piece;
    return text;
}

std::string with_comments(const std::string& value) {
    InstrumentRecord record = sample_record();
    record.comments = value;
    return xml_parse_and_fill(instrument_template, record);
}

struct document_case {
    const char* title;
    const char* file;
    std::string (*make)();
};

const document_case cases[] = {
    {"worked example", "small.xml", [] { return with_comments("AT&T cell"); }},
    {"1 MB value of plain text", "plain_1.xml", [] { return with_comments(repeated("plain text ", 1'000'000)); }},
    {"30 MB value of plain text", "plain_30.xml", [] { return with_comments(repeated("plain text ", 30'000'000)); }},
    {"30 MB value in CDATA", "cdata_30.xml", [] { return with_comments(repeated("R&D \"notes\"\n", 30'000'000)); }},
    {"61 MiB of unknown elements", "unknown.xml",
     [] {
         std::string document = with_comments("");
         const std::size_t at = document.find("<type>");
         return document.insert(at, repeated("<colour>red</colour>", std::size_t{61} << 20));
     }},
};

// Writes every case's document into `folder` from a child process.
bool write_documents(const fs::path& folder) {
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        for (const document_case& c : cases) {
            std::ofstream out(folder / c.file, std::ios::binary);
            const std::string document = c.make();
            out.write(document.data(), static_cast<std::streamsize>(document.size()));
            if (!out) _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The peak resident size of one `tavimor-cli read`, in bytes; negative when it failed.
double peak_of_read(const fs::path& document, const fs::path& findings) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        const int err = ::open(findings.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (null < 0 || err < 0 || ::dup2(null, 1) < 0 || ::dup2(err, 2) < 0) _exit(127);
        ::execl(TAVIMOR_CLI, TAVIMOR_CLI, "read", document.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    char pattern[] = "/tmp/bench_reader_memory-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const fs::path folder = pattern;
    if (!write_documents(folder)) {
        std::printf("the documents could not be written into %s\n", pattern);
        return 1;
    }
    double own = 0;
    double worst = 0;
    for (const document_case& c : cases) {
        const fs::path document = folder / c.file;
        double peak = -1;
        for (int round = 0; round < rounds; ++round) {
            const double measured = peak_of_read(document, folder / "findings.txt");
            if (measured < 0) {
                std::printf("%-28s read failed\n", c.title);
                return 1;
            }
            peak = peak < 0 ? measured : std::min(peak, measured);
        }
        const double size = static_cast<double>(fs::file_size(document));
        if (own == 0) {
            own = peak;
            std::printf("%-28s %9.0f bytes: peak %.1f MiB, the program's own size\n", c.title, size, peak / (1 << 20));
            continue;
        }
        const double ratio = (peak - own) / size;
        worst = std::max(worst, ratio);
        std::printf("%-28s %9.0f bytes: peak %.1f MiB, (peak - own size) / document %.2f, findings %ju bytes\n",
                    c.title, size, peak / (1 << 20), ratio,
                    static_cast<std::uintmax_t>(fs::file_size(folder / "findings.txt")));
    }
    fs::remove_all(folder);
    std::printf("worst peak memory of read: %.2f x the document (goal <= 3)\n", worst);
    return 0;
}
