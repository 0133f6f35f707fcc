// SPDX-License-Identifier: MIT
#include "instrument_core/database_rules.h"
#include "instrument_core/import_package.h"

#include <unicode/utf8.h>
#include <zip.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "instrument_core/file_names.h"
#include "instrument_core/shown_text.h"
#include "instrument_core/text_rules.h"

namespace tavimor {
namespace {

namespace fs = std::filesystem;

// What a PDF file begins with.
constexpr std::string_view pdf_magic = "%PDF-";

// The longest file name of a member: what the common file systems take.
constexpr std::size_t longest_member_name = default_name_limit;

// The words of each fault; the form translates them.
constexpr std::array<std::pair<name_fault, const char*>, 6> name_fault_texts{{
    {name_fault::separator, QT_TRANSLATE_NOOP("MainWindow", "it holds a folder separator")},
    {name_fault::dot_name, QT_TRANSLATE_NOOP("MainWindow", "it names a folder")},
    {name_fault::drive, QT_TRANSLATE_NOOP("MainWindow", "it holds a colon, which names a drive")},
    {name_fault::control, QT_TRANSLATE_NOOP("MainWindow", "it holds a control or bidirectional character")},
    {name_fault::not_utf8, QT_TRANSLATE_NOOP("MainWindow", "it holds bytes that are not UTF-8")},
    {name_fault::too_long, QT_TRANSLATE_NOOP("MainWindow", "it is longer than 255 bytes")},
}};

// What is wrong with the characters of a name: bytes that are not UTF-8
// (found first wherever they stand), else a control or bidirectional character.
name_fault character_fault(std::string_view name) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto length = static_cast<std::int32_t>(name.size());
    name_fault found = name_fault::none;
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) return name_fault::not_utf8;
        if (is_control_or_bidi(static_cast<char32_t>(c))) found = name_fault::control;
    }
    return found;
}

std::string path_text(const fs::path& path) { return path.u8string(); }

fs::path path_of(const std::string& text) { return fs::u8path(text); }

// The folder a found or looked-for file is named by in messages.
std::string folder_text(const fs::path& folder) {
    const std::string text = path_text(folder);
    return text.empty() || text == "." ? std::string("the working folder") : shown_text(text);
}

bool ascii_case_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A documentation's file as found: its size and how it begins, or why not.
// A file looked at: its size and kind, or why it cannot go into the package
// (not_found; failed when it cannot be read; too_large past a zip member's
// bound, the error then giving its size).
struct found_file : outcome {
    std::uint64_t size = 0;
    bool pdf = false;  // begins with pdf_magic
};

// Looks at a file without reading it whole: the package reads it while the
// zip is written.
found_file look_at(const fs::path& path) {
    found_file found;
    const auto refused = [&found](result_status status, std::string why) {
        found.fail(status, std::move(why));
        return found;
    };
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return refused(result_status::not_found, {});
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) return refused(result_status::failed, error.message());
    found.size = size;
    if (size > largest_zip_member) return refused(result_status::too_large, std::to_string(size) + " bytes");
    std::ifstream in(path, std::ios::binary);
    if (!in) return refused(result_status::failed, "it cannot be opened");
    char start[8] = {};
    in.read(start, static_cast<std::streamsize>(pdf_magic.size()));
    if (in.bad()) return refused(result_status::failed, "a read failed");
    found.pdf = std::string_view(start, static_cast<std::size_t>(in.gcount())) == pdf_magic;
    return found;
}

// True when two files hold the same bytes (the same file, or a copy).
bool same_bytes(const fs::path& a, const fs::path& b) {
    std::error_code error;
    if (fs::equivalent(a, b, error)) return true;
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    std::array<char, 1 << 14> x;
    std::array<char, 1 << 14> y;
    while (first && second) {
        first.read(x.data(), x.size());
        second.read(y.data(), y.size());
        const auto count = static_cast<std::size_t>(first.gcount());
        if (count != static_cast<std::size_t>(second.gcount()) || std::memcmp(x.data(), y.data(), count) != 0)
            return false;
    }
    return !first.bad() && !second.bad() && first.eof() && second.eof();
}

// libzip's error state, freed with the holder.
struct zip_error_holder {
    zip_error_t error;
    zip_error_holder() { zip_error_init(&error); }
    ~zip_error_holder() { zip_error_fini(&error); }
    zip_error_holder(const zip_error_holder&) = delete;
    zip_error_holder& operator=(const zip_error_holder&) = delete;
    std::string text() { return zip_error_strerror(&error); }
};

struct archive_discard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using archive_ptr = std::unique_ptr<zip_t, archive_discard>;

// A member's file as libzip reads it, a few KiB at a time, while the zip is
// written: never held whole. A file that no longer holds what the checks saw
// (its size, its first bytes) fails the zip.
struct member_source {
    fs::path path;
    std::uint64_t size;
    // The file is read a MiB at a time, however little libzip asks for.
    std::vector<char> buffer = std::vector<char>(std::size_t{1} << 20);
    std::ifstream in;
    std::uint64_t read = 0;
    zip_error_holder error;

    member_source(fs::path file, std::uint64_t bytes) : path(std::move(file)), size(bytes) {
        in.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    }

    zip_int64_t fail(int code) {
        zip_error_set(&error.error, code, 0);
        return -1;
    }
};

zip_int64_t member_command(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    auto* member = static_cast<member_source*>(state);
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    case ZIP_SOURCE_OPEN:
        member->in.open(member->path, std::ios::binary);
        member->read = 0;
        return member->in ? 0 : member->fail(ZIP_ER_OPEN);
    case ZIP_SOURCE_READ: {
        member->in.read(static_cast<char*>(data), static_cast<std::streamsize>(length));
        if (member->in.bad()) return member->fail(ZIP_ER_READ);
        const auto got = static_cast<std::size_t>(member->in.gcount());
        const std::size_t head = member->read < pdf_magic.size() ? std::min(got, pdf_magic.size()) : 0;
        if (head > 0 && std::string_view(static_cast<const char*>(data), head) != pdf_magic.substr(0, head))
            return member->fail(ZIP_ER_CHANGED);
        member->read += got;
        if (member->read > member->size || (got == 0 && member->read != member->size))
            return member->fail(ZIP_ER_CHANGED);
        return static_cast<zip_int64_t>(got);
    }
    case ZIP_SOURCE_CLOSE:
        member->in.close();
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &member->error.error);
        if (stat == nullptr) return -1;
        zip_stat_init(stat);
        stat->size = member->size;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&member->error.error, data, length);
    case ZIP_SOURCE_FREE:
        delete member;
        return 0;
    default:
        return member->fail(ZIP_ER_OPNOTSUPP);
    }
}

// Hands runs of bytes to a second thread that writes them at their offsets,
// in order, so that the disk takes one run while libzip checksums the next.
// Without a thread the runs are written at once.
class run_writer {
public:
    explicit run_writer(file_sink& sink) : sink_(sink) {
        try {
            thread_ = std::thread([this] { write_runs(); });
        } catch (const std::system_error&) {
            // Written on this thread then.
        }
    }
    ~run_writer() { finish(); }
    run_writer(const run_writer&) = delete;
    run_writer& operator=(const run_writer&) = delete;

    // Queues a run; false once a write was refused.
    bool write(std::uint64_t offset, std::string&& run) {
        if (!thread_.joinable()) return ok_ = ok_ && sink_.write_at(offset, run);
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return queue_.size() < queue_limit || !ok_; });
        if (!ok_) return false;
        queue_.emplace_back(offset, std::move(run));
        changed_.notify_all();
        return true;
    }

    // Waits for every run to be written; false when one was refused.
    bool finish() {
        if (thread_.joinable()) {
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                closing_ = true;
            }
            changed_.notify_all();
            thread_.join();
        }
        return ok_;
    }

private:
    static constexpr std::size_t queue_limit = 2;

    void write_runs() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
            if (queue_.empty()) return;
            std::pair<std::uint64_t, std::string> next = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            const bool written = sink_.write_at(next.first, next.second);
            lock.lock();
            if (!written) {
                ok_ = false;
                queue_.clear();
            }
            changed_.notify_all();
        }
    }

    file_sink& sink_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::pair<std::uint64_t, std::string>> queue_;
    bool closing_ = false;
    bool ok_ = true;
    std::thread thread_;
};

// The zip's output: a libzip source that writes at a position of a
// file_sink, going back where libzip fills in a header, and reads as an
// empty archive (the package is always made anew). libzip hands over a few
// KiB at a time; runs of them go to the disk together, a MiB at most, so a
// stored PDF costs a few system calls rather than thousands.
struct sink_source {
    static constexpr std::size_t run_limit = std::size_t{1} << 20;

    run_writer writer;
    std::uint64_t position = 0;
    std::uint64_t end = 0;
    // Bytes not yet handed to the writer, which belong at run_offset.
    std::string run;
    std::uint64_t run_offset = 0;
    zip_error_holder error;

    explicit sink_source(file_sink& into) : writer(into) {}

    bool flush() {
        if (run.empty()) return true;
        std::string full;
        full.reserve(run_limit);
        full.swap(run);
        return writer.write(run_offset, std::move(full));
    }

    bool write(std::string_view bytes) {
        if (position != run_offset + run.size() || run.size() + bytes.size() > run_limit) {
            if (!flush()) return false;
            run_offset = position;
        }
        run.append(bytes);
        position += bytes.size();
        end = std::max(end, position);
        return true;
    }
};

zip_int64_t sink_command(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    sink_source& out = *static_cast<sink_source*>(state);
    switch (command) {
    case ZIP_SOURCE_SUPPORTS:
        // libzip writes only into a source that also reads and seeks.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_COMMIT_WRITE,
                                              ZIP_SOURCE_ROLLBACK_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
                                              ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_REMOVE, -1);
    case ZIP_SOURCE_STAT: {
        auto* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &out.error.error);
        if (stat == nullptr) return -1;
        zip_stat_init(stat);
        stat->size = 0;
        stat->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&out.error.error, data, length);
    case ZIP_SOURCE_BEGIN_WRITE:
        out.position = out.end = out.run_offset = 0;
        out.run.clear();
        out.run.reserve(sink_source::run_limit);
        return 0;
    case ZIP_SOURCE_WRITE:
        if (!out.write({static_cast<const char*>(data), static_cast<std::size_t>(length)})) {
            zip_error_set(&out.error.error, ZIP_ER_WRITE, errno);
            return -1;
        }
        return static_cast<zip_int64_t>(length);
    case ZIP_SOURCE_COMMIT_WRITE:
        if (!out.flush() || !out.writer.finish()) {
            zip_error_set(&out.error.error, ZIP_ER_WRITE, errno);
            return -1;
        }
        return 0;
    case ZIP_SOURCE_SEEK_WRITE: {
        const zip_int64_t to = zip_source_seek_compute_offset(out.position, out.end, data, length, &out.error.error);
        if (to < 0) return -1;
        out.position = static_cast<std::uint64_t>(to);
        return 0;
    }
    case ZIP_SOURCE_TELL_WRITE:
        return static_cast<zip_int64_t>(out.position);
    case ZIP_SOURCE_READ:  // nothing to read: the archive starts empty
    case ZIP_SOURCE_SEEK:
    case ZIP_SOURCE_TELL:
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_ROLLBACK_WRITE:
    case ZIP_SOURCE_REMOVE:
    case ZIP_SOURCE_FREE:
        return 0;
    default:
        zip_error_set(&out.error.error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Adds the source under name, compressed by method; the archive takes the source.
bool add_member(zip_t* archive, const std::string& name, zip_source_t* source, zip_int32_t method) {
    if (source == nullptr) return false;
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    return zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0) == 0;
}

}  // namespace

name_fault file_name_fault(std::string_view name) {
    if (name.find_first_of("/\\") != std::string_view::npos) return name_fault::separator;
    if (name == "." || name == "..") return name_fault::dot_name;
    if (name.find(':') != std::string_view::npos) return name_fault::drive;
    if (const name_fault fault = character_fault(name); fault != name_fault::none) return fault;
    if (name.size() > longest_member_name) return name_fault::too_long;
    return name_fault::none;
}

const char* describe(name_fault fault) {
    for (const auto& [row, text] : name_fault_texts)
        if (row == fault) return text;
    return "it is a plain file name";
}

const char* problem_text(package_problem_kind kind) {
    for (const package_problem_text& row : package_problem_texts)
        if (row.kind == kind) return row.text;
    return "%3";
}

std::string package_problem::description() const { return description(problem_text(kind)); }

std::string package_problem::description(std::string_view text) const {
    const std::string pieces[] = {std::to_string(documentation), shown_text(file), detail};
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '3') {
            out += pieces[text[i + 1] - '1'];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool package_plan::ok() const {
    return std::all_of(problems.begin(), problems.end(), [](const package_problem& p) { return p.warning(); });
}

std::vector<std::string> package_plan::error_lines() const {
    std::vector<std::string> lines;
    for (const package_problem& problem : problems)
        if (!problem.warning()) lines.push_back(problem.description());
    return lines;
}

std::string package_document_name(const InstrumentRecord& record) {
    const std::string uid = instrument_uid(record.name, record.technique, record.lab_current_acronym);
    return shortened_file_name(file_name_safe(uid), longest_member_name, document_suffix);
}

std::vector<std::string> package_warnings(const InstrumentRecord& record) {
    std::vector<std::string> lines;
    for (const rule_warning& warning : database_rule_warnings(record)) lines.push_back(description(warning, record));
    return lines;
}

package_plan plan_package(const InstrumentRecord& record, std::string document, const package_sources& sources,
                          const std::vector<std::string>& warnings) {
    package_plan plan;
    plan.document_name = package_document_name(record);
    plan.document = std::move(document);
    std::uint64_t total = plan.document.size();
    for (std::size_t i = 0; i < documentation_pairs.size(); ++i) {
        const std::size_t number = i + 1;
        const value_pair& pair = documentation_pairs[i];
        if ((record.*pair.first).empty() || (record.*pair.second).empty()) continue;
        const std::string& name = record.*pair.second;
        const auto problem = [&](package_problem_kind kind, std::string detail) {
            plan.problems.push_back({kind, number, name, std::move(detail)});
        };
        if (const name_fault fault = file_name_fault(name); fault != name_fault::none) {
            problem(package_problem_kind::not_plain_name, describe(fault));
            continue;
        }
        // Where it is looked for, in order: where it was chosen, then the folders.
        std::vector<fs::path> places;
        if (!sources.chosen[i].empty() && path_of(sources.chosen[i]).filename().u8string() == name)
            places.push_back(path_of(sources.chosen[i]));
        for (const std::string* folder : {&sources.files_folder, &sources.beside_folder})
            if (!folder->empty()) places.push_back(path_of(*folder) / path_of(name));
        found_file found;
        found.status = result_status::not_found;  // until a place holds it
        fs::path found_at;
        for (const fs::path& place : places) {
            found = look_at(place);
            found_at = place;
            if (found.status != result_status::not_found) break;
        }
        if (found.status == result_status::not_found) {
            std::string looked;
            for (const fs::path& place : places)
                looked += (looked.empty() ? "" : ", ") + folder_text(place.parent_path());
            problem(package_problem_kind::not_found, looked.empty() ? std::string("no folder") : looked);
            continue;
        }
        if (found.status == result_status::failed) {
            problem(package_problem_kind::unreadable, shown_text(path_text(found_at)) + ": " + found.error);
            continue;
        }
        if (found.status == result_status::too_large) {
            problem(package_problem_kind::too_large, found.error);
            continue;
        }
        if (!found.pdf) {
            problem(package_problem_kind::not_pdf, {});
            continue;
        }
        // One file named twice is packed once; one name for two files is refused.
        bool taken = false;
        for (package_member& member : plan.members) {
            if (!ascii_case_equal(member.name, name)) continue;
            taken = true;
            if (member.name == name && same_bytes(path_of(member.path), found_at))
                member.documentations.push_back(number);
            else
                problem(package_problem_kind::name_shared, std::to_string(member.documentations.front()));
            break;
        }
        if (taken) continue;
        total += found.size;
        if (total > largest_zip_member) {
            problem(package_problem_kind::too_large, "with the files before it " + std::to_string(total) + " bytes");
            continue;
        }
        plan.members.push_back({{number}, name, path_text(found_at), found.size});
    }
    for (const std::string& warning : warnings)
        plan.problems.push_back({package_problem_kind::rule_warning, 0, {}, warning});
    return plan;
}

outcome write_package_zip(const package_plan& plan, file_sink& sink) {
    if (!plan.ok()) return failure(result_status::invalid, "the package has problems");
    sink_source out(sink);
    zip_source_t* source = zip_source_function_create(sink_command, &out, &out.error.error);
    if (source == nullptr) return failure(result_status::failed, out.error.text());
    archive_ptr archive(zip_open_from_source(source, ZIP_TRUNCATE, &out.error.error));
    if (!archive) {
        zip_source_free(source);
        return failure(result_status::failed, out.error.text());
    }
    const auto failed = [&] {
        // A refused write is the sink's to tell; libzip says the rest.
        return failure(result_status::failed, zip_error_strerror(zip_get_error(archive.get())));
    };
    const std::string& document = plan.document;
    if (!add_member(archive.get(), plan.document_name,
                    zip_source_buffer(archive.get(), document.data(), document.size(), 0), ZIP_CM_DEFLATE))
        return failed();
    for (const package_member& member : plan.members) {
        auto state = std::make_unique<member_source>(path_of(member.path), member.size);
        zip_source_t* source = zip_source_function(archive.get(), member_command, state.get());
        if (source != nullptr) state.release();  // the source frees it
        if (!add_member(archive.get(), member.name, source, ZIP_CM_STORE)) return failed();
    }
    if (zip_close(archive.get()) != 0) return failed();
    archive.release();  // zip_close freed it
    return {};
}

namespace {

// A sink that notes whether the system refused a write, which the writer
// then tells in its own words.
class noting_sink final : public file_sink {
public:
    explicit noting_sink(file_sink& inner) : inner_(inner) {}
    bool write_at(std::uint64_t offset, std::string_view bytes) override {
        if (inner_.write_at(offset, bytes)) return true;
        refused = true;
        return false;
    }
    bool refused = false;

private:
    file_sink& inner_;
};

}  // namespace

file_producer package_producer(const package_plan& plan, std::string& error) {
    return [&plan, &error](file_sink& sink) {
        noting_sink noted(sink);
        try {
            outcome written = write_package_zip(plan, noted);
            if (written) return true;
            error = std::move(written.error);
        } catch (const std::bad_alloc&) {
            error = "out of memory";
        }
        if (noted.refused) error.clear();
        return false;
    };
}

write_result write_package(const std::string& path, const package_plan& plan, bool replace) {
    std::string error;
    write_result written = write_file_atomically(path, package_producer(plan, error), replace);
    if (!written && !error.empty()) written.error = path + ": " + error + "; not written";
    return written;
}

}  // namespace tavimor
