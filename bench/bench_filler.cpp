// Cost of filling the template, next to libxml2's own floor for the same work
// (parse the template, serialise its root).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <memory>
#include <string>

#include "instrument_core/filler.h"
#include "instrument_core/template.h"
#include "instrument_core/validation.h"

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

}  // namespace

BENCHMARK_MAIN();
