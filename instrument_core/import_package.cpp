// SPDX-License-Identifier: MIT
#include "instrument_core/import_package.h"

#include <unicode/utf8.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "instrument_core/file_names.h"
#include "instrument_core/shown_text.h"
#include "instrument_core/text_rules.h"

namespace tavimor {
namespace {

namespace fs = std::filesystem;

// What a PDF file begins with.
constexpr std::string_view pdf_magic = "%PDF-";

// The suffix of the document in the package.
constexpr const char* document_suffix = ".xml";

// The longest file name of a member: what the common file systems take.
constexpr std::size_t longest_member_name = 255;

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
    return text.empty() ? std::string(".") : text;
}

bool ascii_case_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A file read for the package, or why not.
struct read_file_result {
    enum class status { read, missing, unreadable, too_large };
    status state = status::missing;
    std::string bytes;
    std::string detail;
};

read_file_result read_member(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return {read_file_result::status::missing, {}, {}};
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) return {read_file_result::status::unreadable, {}, error.message()};
    if (size > largest_zip_member)
        return {read_file_result::status::too_large, {}, std::to_string(size) + " bytes"};
    std::ifstream in(path, std::ios::binary);
    if (!in) return {read_file_result::status::unreadable, {}, "it cannot be opened"};
    read_file_result result{read_file_result::status::read, {}, {}};
    result.bytes.resize(static_cast<std::size_t>(size));
    in.read(result.bytes.data(), static_cast<std::streamsize>(size));
    // A file that shrank meanwhile is taken as it is now; one that grew is
    // read to its end.
    result.bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return {read_file_result::status::unreadable, {}, "a read failed"};
    if (in) {
        char more[1 << 16];
        while (in.read(more, sizeof more) || in.gcount() > 0) {
            result.bytes.append(more, static_cast<std::size_t>(in.gcount()));
            if (result.bytes.size() > largest_zip_member)
                return {read_file_result::status::too_large, {}, "more than 4294967295 bytes"};
        }
        if (in.bad()) return {read_file_result::status::unreadable, {}, "a read failed"};
    }
    return result;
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

struct source_free {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
struct archive_discard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using source_ptr = std::unique_ptr<zip_source_t, source_free>;
using archive_ptr = std::unique_ptr<zip_t, archive_discard>;

// Adds bytes (which outlive the archive) under name, compressed by method.
bool add_member(zip_t* archive, const std::string& name, std::string_view bytes, zip_int32_t method) {
    zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
    if (source == nullptr) return false;
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    return zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, 0) == 0;
}

// The bytes a closed archive left in its buffer source.
bool take_bytes(zip_source_t* source, std::string& bytes) {
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(source, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) return false;
    if (zip_source_open(source) != 0) return false;
    bytes.resize(static_cast<std::size_t>(stat.size));
    const zip_int64_t read = zip_source_read(source, bytes.data(), stat.size);
    zip_source_close(source);
    return read == static_cast<zip_int64_t>(stat.size);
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

std::string package_file_name(const InstrumentRecord& record, std::size_t name_limit) {
    const std::string uid = instrument_uid(record.name, record.technique, record.lab_current_acronym);
    return shortened_file_name(file_name_safe(uid), name_limit, package_suffix);
}

std::vector<std::string> package_warnings(const InstrumentRecord&) {
    // The database's rules of values join here; until they are read from the
    // template, no value is warned about.
    return {};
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
        read_file_result found;
        fs::path found_at;
        for (const fs::path& place : places) {
            found = read_member(place);
            found_at = place;
            if (found.state != read_file_result::status::missing) break;
        }
        if (found.state == read_file_result::status::missing) {
            std::string looked;
            for (const fs::path& place : places)
                looked += (looked.empty() ? "" : ", ") + shown_text(folder_text(place.parent_path()));
            problem(package_problem_kind::not_found, looked.empty() ? std::string("no folder") : looked);
            continue;
        }
        if (found.state == read_file_result::status::unreadable) {
            problem(package_problem_kind::unreadable, shown_text(path_text(found_at)) + ": " + found.detail);
            continue;
        }
        if (found.state == read_file_result::status::too_large) {
            problem(package_problem_kind::too_large, found.detail);
            continue;
        }
        if (std::string_view(found.bytes).substr(0, pdf_magic.size()) != pdf_magic) {
            problem(package_problem_kind::not_pdf, {});
            continue;
        }
        // One file named twice is packed once; one name for two files is refused.
        bool taken = false;
        for (package_member& member : plan.members) {
            if (!ascii_case_equal(member.name, name)) continue;
            taken = true;
            if (member.name == name && member.bytes == found.bytes)
                member.documentations.push_back(number);
            else
                problem(package_problem_kind::name_shared, std::to_string(member.documentations.front()));
            break;
        }
        if (taken) continue;
        total += found.bytes.size();
        if (total > largest_zip_member) {
            problem(package_problem_kind::too_large,
                    "with the files before it " + std::to_string(total) + " bytes");
            continue;
        }
        plan.members.push_back({{number}, name, path_text(found_at), std::move(found.bytes)});
    }
    for (const std::string& warning : warnings)
        plan.problems.push_back({package_problem_kind::rule_warning, 0, {}, warning});
    return plan;
}

package_zip_result package_zip(const package_plan& plan) {
    if (!plan.ok()) return {{}, "the package has problems; not built"};
    zip_error_holder error;
    source_ptr out(zip_source_buffer_create(nullptr, 0, 0, &error.error));
    if (!out) return {{}, error.text()};
    archive_ptr archive(zip_open_from_source(out.get(), ZIP_TRUNCATE, &error.error));
    if (!archive) return {{}, error.text()};
    // The archive took the source; the source now outlives it, to be read.
    zip_source_keep(out.get());
    const auto failed = [&] { return package_zip_result{{}, zip_error_strerror(zip_get_error(archive.get()))}; };
    if (!add_member(archive.get(), plan.document_name, plan.document, ZIP_CM_DEFLATE)) return failed();
    for (const package_member& member : plan.members)
        if (!add_member(archive.get(), member.name, member.bytes, ZIP_CM_STORE)) return failed();
    if (zip_close(archive.get()) != 0) return failed();
    archive.release();  // closed: zip_close freed it
    package_zip_result result;
    if (!take_bytes(out.get(), result.bytes)) return {{}, zip_error_strerror(zip_source_error(out.get()))};
    if (result.bytes.size() > largest_zip_member)
        return {{}, "the package would be " + std::to_string(result.bytes.size()) +
                        " bytes, larger than a zip file holds (4 GiB less one byte)"};
    return result;
}

write_result write_package(const std::string& path, const package_plan& plan, bool replace) {
    package_zip_result zip;
    try {
        zip = package_zip(plan);
    } catch (const std::bad_alloc&) {
        zip.error = "out of memory";
    }
    if (!zip) return {write_result::status::failed, path + ": " + zip.error + "; not written"};
    return write_file_atomically(path, zip.bytes, replace);
}

}  // namespace tavimor
