// SPDX-License-Identifier: MIT
// How the cost of a fill grows with the size of the values: records whose 41
// values each hold 10 KiB, 100 KiB or 1 MiB of mixed text (accents, markup
// characters, line ends, "]]>"), filled in interleaved rounds in this
// process, each into a string of its own that every fill reuses (as a batch
// or the preview does) and, beside it, into a fresh string. Prints the time
// per byte of document for each size (median and range); the last line is
// the ratio of the 1 MiB values' time per byte to the 10 KiB values' when
// the string is reused (goal: at most 1.3, a fill linear in its values), and
// the same with fresh strings, whose pages the system must provide anew.
//
// Usage: bench_filler_scaling [ROUNDS (10)]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "instrument_core/filler.h"
#include "instrument_core/template.h"

using namespace tavimor;

namespace {

InstrumentRecord record_of(std::size_t value_size) {
    const std::string mix = "Lörem ipsum & µ-dolor/sit ‘amet’ <x> \t\r\n]]> ";
    std::string value;
    while (value.size() < value_size) value += mix;
    value.resize(value_size);
    while ((static_cast<unsigned char>(value.back()) & 0xC0) == 0x80) value.pop_back();  // keep UTF-8 whole
    InstrumentRecord record;
    for (const auto& field : record_fields) record.*field.member = value;
    return record;
}

struct size_case {
    std::size_t value_size;
    int fills_per_round;
    InstrumentRecord record;
    std::size_t document_size = 0;
    std::string reused;
    std::vector<double> ns_per_byte;        // into the reused string
    std::vector<double> fresh_ns_per_byte;  // into fresh strings
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::stoi(argv[1]) : 10;
    std::vector<size_case> cases;
    for (auto [size, fills] :
         {std::pair{std::size_t{10} << 10, 40}, {std::size_t{100} << 10, 4}, {std::size_t{1} << 20, 1}})
        cases.push_back({size, fills, record_of(size), 0, {}, {}, {}});

    for (int round = 0; round < rounds; ++round) {
        for (size_case& c : cases) {
            auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < c.fills_per_round; ++i) {
                if (!xml_parse_and_fill_into(c.reused, instrument_template, c.record)) return 1;
                c.document_size = c.reused.size();
            }
            std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
            c.ns_per_byte.push_back(took.count() / c.fills_per_round / static_cast<double>(c.document_size));
            start = std::chrono::steady_clock::now();
            for (int i = 0; i < c.fills_per_round; ++i)
                if (xml_parse_and_fill(instrument_template, c.record).size() != c.document_size) return 1;
            took = std::chrono::steady_clock::now() - start;
            c.fresh_ns_per_byte.push_back(took.count() / c.fills_per_round / static_cast<double>(c.document_size));
        }
    }
    for (const size_case& c : cases) {
        const auto [low, high] = std::minmax_element(c.ns_per_byte.begin(), c.ns_per_byte.end());
        const auto [fresh_low, fresh_high] = std::minmax_element(c.fresh_ns_per_byte.begin(), c.fresh_ns_per_byte.end());
        std::printf("values of %5zu KiB: document %6.1f MiB, %.2f ns per byte (range %.2f-%.2f), fresh strings %.2f "
                    "(range %.2f-%.2f), %d rounds\n",
                    c.value_size >> 10, static_cast<double>(c.document_size) / (1 << 20), median(c.ns_per_byte),
                    *low, *high, median(c.fresh_ns_per_byte), *fresh_low, *fresh_high, rounds);
    }
    std::printf("time per byte of document, 1 MiB values / 10 KiB values: %.2f into a reused string (goal <= 1.3), "
                "%.2f into fresh strings\n",
                median(cases.back().ns_per_byte) / median(cases.front().ns_per_byte),
                median(cases.back().fresh_ns_per_byte) / median(cases.front().fresh_ns_per_byte));
    return 0;
}
