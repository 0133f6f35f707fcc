// SPDX-License-Identifier: MIT
// Cost of filling the template, next to a yardstick that appends the same
// document's pieces (its fixed runs and its values, precomputed) to a
// std::string, to libxml2's own parse and serialise of the template, and to
// the same document made by a straightforward Python + lxml program
// (bench/lxml_reference.py, run beside this program), and of reading a
// document back. Unless told otherwise it runs 10 repetitions in random
// interleaving and reports their medians and ranges. The last line gives the
// ratios the bench is for, on the sample record (wall time, medians): fill /
// yardstick (goal <= 3) and Python + lxml / fill (goal >= 30).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/xmlsave.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "instrument_core/filler.h"
#include "instrument_core/kept_values.h"
#include "instrument_core/reader.h"
#include "instrument_core/record_json.h"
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

// The sample record filled into the same string each time.
void fill_sample_record_reused(benchmark::State& state) {
    const InstrumentRecord record = sample_record();
    std::string out;
    for (auto _ : state) {
        xml_parse_and_fill_into(out, instrument_template, record);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(fill_sample_record_reused);

// The sample document cut into fixed runs and values: a value is what stands
// between the tags of an element written on one line.
std::vector<std::string> pieces_of(const std::string& document) {
    std::vector<std::string> pieces(1);
    std::size_t from = 0;
    for (std::size_t line_end; (line_end = document.find('\n', from)) != std::string::npos; from = line_end + 1) {
        const std::string_view line(document.data() + from, line_end - from);
        const std::size_t open_end = line.find('>');
        const std::size_t close = line.rfind("</");
        const bool leaf = line.find_first_not_of(' ') != std::string_view::npos &&
                          line.compare(line.find_first_not_of(' '), 4, "<!--") != 0 && open_end != line.npos &&
                          close != line.npos && close > open_end;
        if (!leaf) {
            pieces.back().append(line).append("\n");
            continue;
        }
        pieces.back().append(line.substr(0, open_end + 1));
        pieces.emplace_back(line.substr(open_end + 1, close - open_end - 1));
        pieces.emplace_back(line.substr(close)).append("\n");
    }
    pieces.back().append(document.substr(from));
    return pieces;
}

// The yardstick: the sample document's pieces appended to a string sized
// for it, as plain string building would write the document.
void yardstick_sample_record(benchmark::State& state) {
    const std::string document = xml_parse_and_fill(instrument_template, sample_record());
    const std::vector<std::string> pieces = pieces_of(document);
    std::string check;
    for (const std::string& piece : pieces) check += piece;
    if (check != document || pieces.size() < 50) {
        state.SkipWithError("the yardstick's pieces do not make the sample document");
        return;
    }
    for (auto _ : state) {
        std::string out;
        out.reserve(document.size());
        for (const std::string& piece : pieces) out += piece;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["pieces"] = static_cast<double>(pieces.size());
}
BENCHMARK(yardstick_sample_record);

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

// The same document made by a straightforward Python + lxml program
// (bench/lxml_reference.py: parse the template, fill it, serialise it), in a
// process of its own, started once and asked for a run of documents at a time.
// It is compared only when it writes the very bytes the filler writes.
class python_reference {
public:
    python_reference() {
        const std::string expected = xml_parse_and_fill(instrument_template, sample_record());
        if (!write_temporary(template_file_, instrument_template) ||
            !write_temporary(record_file_, record_to_json(sample_record())) || !write_temporary(document_file_, ""))
            return;
        int requests[2];
        int replies[2];
        if (::pipe(requests) != 0 || ::pipe(replies) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(requests[0], 0);
            ::dup2(replies[1], 1);
            for (int p : {requests[0], requests[1], replies[0], replies[1]}) ::close(p);
            ::execl(TAVIMOR_PYTHON, TAVIMOR_PYTHON, TAVIMOR_LXML_REFERENCE, template_file_.c_str(),
                    record_file_.c_str(), document_file_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(requests[0]);
        ::close(replies[1]);
        requests_ = ::fdopen(requests[1], "w");
        replies_ = ::fdopen(replies[0], "r");
        char line[64] = {};
        const bool started = replies_ != nullptr && std::fgets(line, sizeof line, replies_) != nullptr &&
                             std::string(line) == "ready\n";
        if (started && file_text(document_file_) != expected) {
            error_ = "the Python reference writes another document than the filler";
            return;
        }
        ready_ = started;
        if (!started) error_ = "no Python with lxml (python3-lxml) to compare with";
    }
    ~python_reference() {
        if (requests_ != nullptr) std::fclose(requests_);
        if (replies_ != nullptr) std::fclose(replies_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        for (const std::string* file : {&template_file_, &record_file_, &document_file_})
            if (!file->empty()) std::remove(file->c_str());
    }
    python_reference(const python_reference&) = delete;
    python_reference& operator=(const python_reference&) = delete;

    bool ready() const { return ready_; }
    const std::string& error() const { return error_; }

    // Seconds one document took, over a run of `count`; < 0 on failure.
    double seconds_each(int count) {
        char line[64] = {};
        if (!ready_ || std::fprintf(requests_, "%d\n", count) < 0 || std::fflush(requests_) != 0 ||
            std::fgets(line, sizeof line, replies_) == nullptr)
            return -1;
        return std::atof(line);
    }

private:
    static bool write_temporary(std::string& name, std::string_view text) {
        char path[] = "/tmp/tavimor-reference-XXXXXX";
        const int fd = ::mkstemp(path);
        if (fd < 0) return false;
        name = path;
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        return written;
    }

    static std::string file_text(const std::string& name) {
        std::ifstream file(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    std::string template_file_;
    std::string record_file_;
    std::string document_file_;
    std::string error_;
    pid_t pid_ = -1;
    FILE* requests_ = nullptr;
    FILE* replies_ = nullptr;
    bool ready_ = false;
};

void python_lxml_fill_sample_record(benchmark::State& state) {
    static python_reference python;
    if (!python.ready()) {
        state.SkipWithError(python.error().c_str());
        return;
    }
    constexpr int runs = 20;  // per iteration, so that the pipe's cost is small
    for (auto _ : state) {
        const double seconds = python.seconds_each(runs);
        if (seconds < 0) {
            state.SkipWithError("the Python reference stopped");
            return;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(python_lxml_fill_sample_record)->UseManualTime();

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

// What Generate adds to a save to know whether the form's input is saved:
// the document read back and its values compared with the record.
void keep_check(benchmark::State& state, const InstrumentRecord& record) {
    const std::string document = xml_parse_and_fill(instrument_template, record);
    for (auto _ : state) {
        const document_read_result read = read_instrument_document(document);
        benchmark::DoNotOptimize(values_not_kept(record, read.record));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(document.size()));
}

void keep_check_sample_record(benchmark::State& state) { keep_check(state, sample_record()); }
BENCHMARK(keep_check_sample_record);

void keep_check_30_mib_comment(benchmark::State& state) {
    InstrumentRecord record = sample_record();
    record.comments.assign(std::size_t{30} << 20, 'x');
    keep_check(state, record);
}
BENCHMARK(keep_check_30_mib_comment)->Unit(benchmark::kMillisecond)->Iterations(3);

// A billion-laughs document: refused at its DOCTYPE, before any entity.
void read_entity_bomb(benchmark::State& state) {
    const std::string bomb = test_documents::entity_bomb();
    for (auto _ : state) benchmark::DoNotOptimize(read_instrument_document(bomb));
}
BENCHMARK(read_entity_bomb);

// Keeps the console output and the CPU and wall time of every run, by name.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                cpu_.medians[name] = run.GetAdjustedCPUTime();
                wall_.medians[name] = run.GetAdjustedRealTime();
            } else if (run.run_type == Run::RT_Iteration) {
                cpu_.times[name].push_back(run.GetAdjustedCPUTime());
                wall_.times[name].push_back(run.GetAdjustedRealTime());
            }
        }
    }

    // The median CPU or wall time of a benchmark, in its time unit; 0 when it did not run.
    double median_cpu(const std::string& name) { return cpu_.median(name); }
    double median_wall(const std::string& name) { return wall_.median(name); }

private:
    struct times {
        std::map<std::string, double> medians;
        std::map<std::string, std::vector<double>> times;

        double median(const std::string& name) {
            if (auto found = medians.find(name); found != medians.end()) return found->second;
            std::vector<double>& all = times[name];
            if (all.empty()) return 0;
            std::nth_element(all.begin(), all.begin() + all.size() / 2, all.end());
            return all[all.size() / 2];
        }
    };
    times cpu_;
    times wall_;
};

// Interleaved repetitions reported as medians, unless the caller chose.
std::vector<char*> with_default_repetitions(int argc, char** argv) {
    static char repetitions[] = "--benchmark_repetitions=10";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    std::vector<char*> args(argv, argv + argc);
    const bool chosen = std::any_of(args.begin(), args.end(), [](const char* arg) {
        return std::string(arg).rfind("--benchmark_repetitions", 0) == 0;
    });
    if (!chosen) args.insert(args.end(), {repetitions, interleaving, aggregates});
    args.push_back(nullptr);
    return args;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args = with_default_repetitions(argc, argv);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double read = reporter.median_cpu("read_sample_document");
    const double fill_cpu = reporter.median_cpu("fill_sample_record");
    if (read > 0 && fill_cpu > 0)
        std::printf("read/fill CPU time on the sample record: %.2f (read %.1f us, fill %.1f us)\n", read / fill_cpu,
                    read / 1000, fill_cpu / 1000);
    const double fill = reporter.median_wall("fill_sample_record");
    const double reused = reporter.median_wall("fill_sample_record_reused");
    const double yardstick = reporter.median_wall("yardstick_sample_record");
    const double libxml2 = reporter.median_wall("libxml2_parse_and_serialise");
    const double python = reporter.median_wall("python_lxml_fill_sample_record");
    if (fill <= 0 || yardstick <= 0) return 0;
    if (libxml2 > 0)
        std::printf("sample record: fill %.2f us (into a reused string %.2f us) = %.3f x libxml2's parse and "
                    "serialise of the template\n",
                    fill / 1000, reused / 1000, fill / libxml2);
    char against_python[32] = "n/a";
    if (python > 0) std::snprintf(against_python, sizeof against_python, "%.1f", python / fill);
    std::printf("sample record: fill %.2f us = %.2f x the yardstick's %.2f us (goal <= 3); the same document "
                "from Python + lxml = %s x the fill (goal >= 30)\n",
                fill / 1000, fill / yardstick, yardstick / 1000, against_python);
    return 0;
}
