// SPDX-License-Identifier: MIT
// Reading time per byte of document for the shapes that once made the
// reader quadratic (see reader_shape in tests/core/documents.h) against a
// plain document of the same size, at 100 KB and 10 MB, read in interleaved
// rounds in this process. Prints, per size and shape, the median processor
// time per byte (other processes on the machine do not count) and its ratio
// to the plain document's; a linear reader keeps every ratio small and the
// same at both sizes.
//
// Usage: bench_reader_scaling [ROUNDS (5)] [SIZES in bytes (100000 10000000)]
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <string>
#include <vector>

#include "documents.h"
#include "instrument_core/reader.h"

using namespace tavimor;
using test_documents::reader_shape;

namespace {

struct shape_case {
    reader_shape shape;
    std::size_t size;
    std::string document;
    std::vector<double> ns_per_byte;
    bool read = false;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::stoi(argv[1]) : 5;
    std::vector<std::size_t> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::stoul(argv[i]));
    if (sizes.empty()) sizes = {100'000, 10'000'000};

    std::vector<shape_case> cases;
    for (std::size_t size : sizes)
        for (reader_shape shape : test_documents::reader_shapes)
            cases.push_back({shape, size, test_documents::reader_document(shape, size), {}});
    for (int round = 0; round < rounds; ++round) {
        for (shape_case& c : cases) {
            // A small document is read again until 50 ms have passed, for a measurable time.
            const std::clock_t start = std::clock();
            std::clock_t took = 0;
            int reads = 0;
            for (; reads == 0 || took < CLOCKS_PER_SEC / 20; ++reads) {
                c.read = static_cast<bool>(read_instrument_document(c.document));
                took = std::clock() - start;
            }
            const double ns = 1e9 * static_cast<double>(took) / CLOCKS_PER_SEC;
            c.ns_per_byte.push_back(ns / reads / static_cast<double>(c.document.size()));
        }
    }
    double plain = 0;
    for (const shape_case& c : cases) {
        const double time = median(c.ns_per_byte);
        if (c.shape == reader_shape::plain) plain = time;
        std::printf("%9zu bytes, %-24s %8.2f ns per byte, %7.2f x plain (%s)\n", c.document.size(),
                    test_documents::reader_shape_name(c.shape), time, time / plain, c.read ? "read" : "refused");
    }
    return 0;
}
