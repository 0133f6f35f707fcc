// SPDX-License-Identifier: MIT
// What the database's rules add to `tavimor-cli validate`, per record.
//
// validate reads a record's JSON, makes it XML-safe and runs the checks;
// with the rules it also looks for warnings and words them as it prints
// them. Both passes run over the same 10,000 distinct records (JSON texts in
// memory, so that the disk does not hide the difference): 97 in 100 like the
// sample record, three raising warnings (a long technique name, an "&" in an
// acronym, a value outside its list). Rounds alternate the two. Prints the
// medians and ranges of both, and of the rules alone on records already
// read; the last line gives with / without (goal: at most 1.10).
//
// Usage: bench_rules [ROUNDS (21)]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "instrument_core/database_rules.h"
#include "instrument_core/record_json.h"
#include "instrument_core/text_rules.h"
#include "instrument_core/validation.h"

using namespace tavimor;
using clock_type = std::chrono::steady_clock;

namespace {

constexpr std::size_t record_count = 10000;

std::vector<std::string> record_texts() {
    std::vector<std::string> made;
    for (std::size_t i = 0; i < record_count; ++i) {
        InstrumentRecord record = sample_record();
        record.name = "Vertex " + std::to_string(i) + "v";
        record.lab_current_acronym = "LAB" + std::to_string(i % 97);
        if (i % 100 == 3) record.technique_name = std::string(300, 't');
        if (i % 100 == 36) record.lab_previous_1_acronym = "R&D";
        if (i % 100 == 69) record.microscopy_imaging = "sometimes";
        made.push_back(record_to_json(record));
    }
    return made;
}

// One pass of validate over every text; the count keeps the work from being dropped.
template <bool with_rules>
std::size_t validate_all(const std::vector<std::string>& texts) {
    std::size_t seen = 0;
    for (const std::string& text : texts) {
        record_parse_result parsed = parse_record_json(text);
        if (!parsed.values_xml_safe) make_xml_safe(parsed.record);
        seen += !verification_as_form(parsed.record);
        if constexpr (with_rules)
            for (const rule_warning& warning : database_rule_warnings(parsed.record))
                seen += description(warning, parsed.record).size();
    }
    return seen;
}

template <class Work>
double milliseconds(Work&& work, std::size_t& sink) {
    const auto start = clock_type::now();
    sink += work();
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

struct spread {
    double median, low, high;
};

spread of(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    const std::vector<std::string> texts = record_texts();
    std::vector<InstrumentRecord> records;
    for (const std::string& text : texts) records.push_back(parse_record_json(text).record);
    built_in_database_rules();

    std::vector<double> without, with, alone;
    std::size_t sink = 0;
    for (int round = 0; round < rounds; ++round) {
        without.push_back(milliseconds([&] { return validate_all<false>(texts); }, sink));
        with.push_back(milliseconds([&] { return validate_all<true>(texts); }, sink));
        alone.push_back(milliseconds(
            [&] {
                std::size_t found = 0;
                for (const InstrumentRecord& record : records) found += database_rule_warnings(record).size();
                return found;
            },
            sink));
    }
    if (sink == std::size_t(-1)) std::puts("");  // keeps the passes' work from being dropped
    const spread a = of(without), b = of(with), c = of(alone);
    std::printf("validate without the rules: %7.2f ms for %zu records (%.2f-%.2f)\n", a.median, texts.size(), a.low,
                a.high);
    std::printf("validate with the rules:    %7.2f ms (%.2f-%.2f)\n", b.median, b.low, b.high);
    std::printf("the rules alone:            %7.2f ms, %.0f ns a record (%.2f-%.2f)\n", c.median,
                c.median * 1e6 / double(records.size()), c.low, c.high);
    std::printf("with / without the rules: %.3f (goal <= 1.10), medians of %d rounds\n", b.median / a.median, rounds);
    return 0;
}
