// Cost of filling the template, next to libxml2's own floor for the same work
// (parse the template, serialise its root), and of reading a document back.
// The last line printed is the ratio of reading to filling the sample record.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "instrument_core/filler.h"
#include "instrument_core/reader.h"
#include "instrument_core/template.h"
#include "instrument_core/validation.h"
#include "documents.h"

using namespace tavimor;

namespace {

InstrumentRecord kibibyte_record() {
    const std::string mix = "Lörem ipsum & µ-dolor/sit ‘amet’ 𝔸 <x> \t\r\n]]> ";
    std::string value;
    while (value.size() < 1024) value += mix;
    value.resize(1024);
    while ((static_cast<unsigned char>(value.back()) & 0xC0) == 0x80) value.pop_back();  // keep UTF-8 whole
    InstrumentRecord record;
    for (const auto& field : record_fields) record.*field.member = value;
    return record;
}

void fill_sample_record(benchmark::State& state) {
    const InstrumentRecord record = sample_record();
    for (auto _ : state) benchmark::DoNotOptimize(xml_parse_and_fill(instrument_template, record));
}
BENCHMARK(fill_sample_record);

void fill_kibibyte_record(benchmark::State& state) {
    const InstrumentRecord record = kibibyte_record();
    for (auto _ : state) benchmark::DoNotOptimize(xml_parse_and_fill(instrument_template, record));
}
BENCHMARK(fill_kibibyte_record);

// libxml2 alone: parse the template with the filler's options and serialise
// the root the same way, into a string.
void libxml2_parse_and_serialise(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
            xmlReadMemory(instrument_template.data(), static_cast<int>(instrument_template.size()), nullptr,
                          "UTF-8", XML_PARSE_NOBLANKS | XML_PARSE_NOCDATA | XML_PARSE_NONET),
            &xmlFreeDoc);
        std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)> buffer(xmlBufferCreate(), &xmlBufferFree);
        xmlOutputBufferPtr output = xmlOutputBufferCreateBuffer(buffer.get(), nullptr);
        xmlNodeDumpOutput(output, doc.get(), xmlDocGetRootElement(doc.get()), 0, 1, "UTF-8");
        xmlOutputBufferClose(output);
        std::string out(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
                        static_cast<size_t>(xmlBufferLength(buffer.get())));
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(libxml2_parse_and_serialise);

void read_sample_document(benchmark::State& state) {
    const std::string document = xml_parse_and_fill(instrument_template, sample_record());
    for (auto _ : state) benchmark::DoNotOptimize(read_instrument_document(document));
}
BENCHMARK(read_sample_document);

void read_kibibyte_document(benchmark::State& state) {
    const std::string document = xml_parse_and_fill(instrument_template, kibibyte_record());
    for (auto _ : state) benchmark::DoNotOptimize(read_instrument_document(document));
}
BENCHMARK(read_kibibyte_document);

// A billion-laughs document: refused at its DOCTYPE, before any entity.
void read_entity_bomb(benchmark::State& state) {
    const std::string bomb = test_documents::entity_bomb();
    for (auto _ : state) benchmark::DoNotOptimize(read_instrument_document(bomb));
}
BENCHMARK(read_entity_bomb);

// Keeps the console output and the CPU time of every run, by name.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[run.run_name.function_name] = run.GetAdjustedCPUTime();
            else if (run.run_type == Run::RT_Iteration)
                times_[run.run_name.function_name].push_back(run.GetAdjustedCPUTime());
        }
    }

    // The median CPU time of a benchmark, in its time unit; 0 when it did not run.
    double median(const std::string& name) {
        if (auto found = medians_.find(name); found != medians_.end()) return found->second;
        std::vector<double>& times = times_[name];
        if (times.empty()) return 0;
        std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
        return times[times.size() / 2];
    }

private:
    std::map<std::string, double> medians_;
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double read = reporter.median("read_sample_document");
    const double fill = reporter.median("fill_sample_record");
    if (read > 0 && fill > 0)
        std::printf("read/fill CPU time on the sample record: %.2f (read %.1f us, fill %.1f us)\n", read / fill,
                    read / 1000, fill / 1000);
    return 0;
}
