// SPDX-License-Identifier: MIT
// Peak memory of one fill against the size of the document it makes, for
// records of a few MiB to tens of MiB.
//
// Each case runs in a child process of its own: the child resets its peak
// resident size to its current one (/proc/self/clear_refs), builds the
// record, fills it once and reads its peak (VmHWM). The figure is that peak
// less the resident size before the record was built, over the document's
// size: the record itself is counted. Cases: one value of repeated "]]>" (the
// document is five times the value), one value of plain text, and every value
// filled with a mix of accents, markup characters, line ends and "]]>".
// The last line is the worst growth of the peak per byte of document (goal:
// at most 3 plus a constant: the record and the document each held once,
// and a cleaned copy of the record when its values need it).
//
// Usage: bench_filler_memory [MIB...] (default 1 10 50)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/child_memory.h"
#include "instrument_core/filler.h"
#include "instrument_core/template.h"
#include "instrument_core/validation.h"

using namespace tavimor;

namespace {

std::string repeated(const std::string& piece, std::size_t size) {
    std::string text;
    text.reserve(size + piece.size());
    while (text.size() < size) text += piece;
    return text;
}

struct record_case {
    const char* title;
    InstrumentRecord (*make)(std::size_t bytes);
};

const record_case cases[] = {
    {"one value of \"]]>\"",
     [](std::size_t bytes) {
         InstrumentRecord record = sample_record();
         record.comments = repeated("]]>", bytes);
         return record;
     }},
    {"one value of plain text",
     [](std::size_t bytes) {
         InstrumentRecord record = sample_record();
         record.comments = repeated("plain text ", bytes);
         return record;
     }},
    {"41 values of mixed text",
     [](std::size_t bytes) {
         InstrumentRecord record;
         const std::string value = repeated("Lörem ipsum & µ-dolor/sit ‘amet’ <x> \t\r\n]]> ", bytes / 41);
         for (const auto& field : record_fields) record.*field.member = value;
         return record;
     }},
};

// What one fill took: its peak memory and its document, in bytes.
struct fill_memory {
    double peak = -1;
    double document = 0;
};

// Runs one case in a child; a negative peak when the child failed.
fill_memory measure(const record_case& c, std::size_t bytes) {
    return child_memory::in_child<fill_memory>([&] {
        child_memory::reset_peak();
        const long before = child_memory::status_kib("VmRSS");
        const InstrumentRecord record = c.make(bytes);
        const fill_result filled = xml_parse_and_fill_checked(instrument_template, record);
        const long peak = child_memory::status_kib("VmHWM");
        fill_memory measured;
        if (filled) measured = {static_cast<double>(peak - before) * 1024.0, static_cast<double>(filled.document.size())};
        return measured;
    });
}

}  // namespace

// Per case: the peak over the document at each size, and how much the peak
// grows per byte of document from the smallest size to the largest (what
// stays is the constant). The last line is the worst growth.
int main(int argc, char** argv) {
    std::vector<std::size_t> mib;
    for (int i = 1; i < argc; ++i) mib.push_back(std::stoul(argv[i]));
    if (mib.empty()) mib = {1, 10, 50};
    std::sort(mib.begin(), mib.end());

    double worst = 0;
    for (const auto& c : cases) {
        std::vector<fill_memory> measured;
        for (std::size_t size : mib) {
            measured.push_back(measure(c, size << 20));
            if (measured.back().peak < 0) {
                std::printf("%-26s %4zu MiB: the fill failed\n", c.title, size);
                return 1;
            }
            std::printf("%-26s %4zu MiB: peak memory %.2f x the document (%.1f MiB)\n", c.title, size,
                        measured.back().peak / measured.back().document, measured.back().peak / (1 << 20));
        }
        if (measured.size() < 2) continue;
        const double growth = (measured.back().peak - measured.front().peak) /
                              (measured.back().document - measured.front().document);
        std::printf("%-26s peak grows %.2f bytes per byte of document\n", c.title, growth);
        worst = std::max(worst, growth);
    }
    std::printf("worst growth of peak memory: %.2f bytes per byte of document (goal <= 3, plus a constant)\n", worst);
    return 0;
}
