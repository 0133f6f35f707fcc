// SPDX-License-Identifier: MIT
// What the database's rules add to `tavimor-cli validate`, per record.
//
// validate reads a record's JSON, makes it XML-safe and runs the checks;
// with the rules it also looks for warnings and words them. Both loops run
// over the same 10,000 distinct records (JSON texts in memory, so that the
// disk does not hide the difference): 97 in 100 like the sample record,
// three raising warnings (a long technique name, an "&" in an acronym, a
// value outside its list), which are then worded as validate prints them.
// Goal: validate_with_rules at most 1.10 x validate_without_rules.
// rules_alone gives the rules' own time per record, on records already read.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "instrument_core/database_rules.h"
#include "instrument_core/record_json.h"
#include "instrument_core/text_rules.h"
#include "instrument_core/validation.h"

using namespace tavimor;

namespace {

constexpr std::size_t record_count = 10000;

const std::vector<std::string>& record_texts() {
    static const std::vector<std::string> texts = [] {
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
    }();
    return texts;
}

template <bool with_rules>
void validate(benchmark::State& state) {
    const std::vector<std::string>& texts = record_texts();
    built_in_database_rules();
    for (auto _ : state) {
        std::size_t failed = 0, warned = 0;
        for (const std::string& text : texts) {
            record_parse_result parsed = parse_record_json(text);
            if (!parsed.values_xml_safe) make_xml_safe(parsed.record);
            failed += !verification_as_form(parsed.record);
            if constexpr (with_rules)
                for (const rule_warning& warning : database_rule_warnings(parsed.record))
                    warned += description(warning, parsed.record).size();
        }
        benchmark::DoNotOptimize(failed);
        benchmark::DoNotOptimize(warned);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(texts.size()));
}

void validate_without_rules(benchmark::State& state) { validate<false>(state); }
void validate_with_rules(benchmark::State& state) { validate<true>(state); }

}  // namespace

BENCHMARK(validate_without_rules)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(validate_with_rules)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);



namespace {
// The rules alone, on records already read.
void rules_alone(benchmark::State& state) {
    std::vector<InstrumentRecord> records;
    for (const std::string& text : record_texts()) records.push_back(parse_record_json(text).record);
    for (auto _ : state) {
        std::size_t warned = 0;
        for (const InstrumentRecord& record : records) warned += database_rule_warnings(record).size();
        benchmark::DoNotOptimize(warned);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(records.size()));
}
}  // namespace
BENCHMARK(rules_alone)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
