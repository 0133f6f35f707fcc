// SPDX-License-Identifier: MIT
// The import package: one zip holding an instrument document and the PDF
// files its documentations name, as the database takes them in.
//
// plan_package() finds each documentation's file (where the user chose it,
// else in a folder of files given, else beside the document or draft), looks
// at its size and first bytes and checks the package before anything is
// written: every problem names
// the documentation and the file. write_package() then builds the zip (the
// document deflated, the PDFs stored as they are, every name flagged UTF-8)
// straight into the new file, reading each PDF a few KiB at a time and
// writing on a second thread while the next bytes are checksummed; the file
// is written as every file here is written
// (atomic_write.h): nothing half-written, an existing file kept unless
// replacing was asked for.
//
// The package holds no zip64 extension: each file, and the whole zip, stay
// below 4 GiB, the classic zip format's limit, which every unpacker reads.
// The texts of the problems are rows of package_problem_texts; only the form
// translates them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "instrument_core/atomic_write.h"
#include "instrument_core/record.h"

namespace tavimor {

// The suffix of the packages tavimor-cli names.
inline constexpr const char* package_suffix = ".zip";

// The largest file, and the largest package, the classic zip format holds:
// sizes and offsets are 32-bit fields there.
inline constexpr std::uint64_t largest_zip_member = 0xFFFFFFFFu;

// Why a documentation's file name is not a plain file name, which could
// unpack outside the package's folder or not at all.
enum class name_fault {
    none,
    separator,   // holds "/" or "\"
    dot_name,    // "." or ".."
    drive,       // holds ":" (a drive, or a stream of a file on Windows)
    control,     // a control or bidirectional character
    not_utf8,    // bytes that are not UTF-8
    too_long,    // more than 255 bytes
};

// The first fault of a documentation's file name, in the order of
// name_fault; none for a plain file name.
name_fault file_name_fault(std::string_view name);

// What name_fault says, for messages: "it holds a folder separator" (a text
// the form translates in context "MainWindow").
const char* describe(name_fault fault);

// The kinds of problems a package can have, in the order they are listed.
enum class package_problem_kind {
    not_plain_name,  // the file name is not a plain one (name_fault)
    not_found,       // no such file where the package looks
    unreadable,      // found but could not be read
    not_pdf,         // the file does not begin with %PDF-
    too_large,       // larger than largest_zip_member
    name_shared,     // two documentations name one file for different files
    rule_warning,    // a value the database may refuse; written anyway
};

// The text of each kind, with %1 the documentation's number, %2 its file
// name (quoted as shown_text quotes it) and %3 what the kind adds (the
// fault, the folders looked in, the other documentation's number, the size).
struct package_problem_text {
    package_problem_kind kind;
    const char* text;
};

inline constexpr std::array<package_problem_text, 7> package_problem_texts{{
    {package_problem_kind::not_plain_name,
     QT_TRANSLATE_NOOP("MainWindow", "Documentation %1 (%2): not a plain file name: %3.")},
    {package_problem_kind::not_found, QT_TRANSLATE_NOOP("MainWindow", "Documentation %1 (%2): file not found in %3.")},
    {package_problem_kind::unreadable, QT_TRANSLATE_NOOP("MainWindow", "Documentation %1 (%2): could not be read: %3.")},
    {package_problem_kind::not_pdf,
     QT_TRANSLATE_NOOP("MainWindow", "Documentation %1 (%2): not a PDF file (it does not begin with %PDF-).")},
    {package_problem_kind::too_large,
     QT_TRANSLATE_NOOP("MainWindow", "Documentation %1 (%2): %3, larger than a zip file holds (4 GiB less one byte).")},
    {package_problem_kind::name_shared,
     QT_TRANSLATE_NOOP("MainWindow",
                       "Documentation %1 (%2): documentation %3 names this file name, or one differing only in "
                       "case, for a different file.")},
    {package_problem_kind::rule_warning, QT_TRANSLATE_NOOP("MainWindow", "Warning: %3")},
}};

// The text of a kind.
const char* problem_text(package_problem_kind kind);

// One problem of a package.
struct package_problem {
    package_problem_kind kind = package_problem_kind::not_found;
    // The documentation, from 1; 0 for a warning about another value.
    std::size_t documentation = 0;
    // Its file name, as its record value holds it.
    std::string file;
    // What the kind adds (%3 of its text).
    std::string detail;

    // A warning does not stop the package.
    bool warning() const { return kind == package_problem_kind::rule_warning; }
    // The problem in English: its text with the pieces put in.
    std::string description() const;
    // `text` (its kind's text, translated) with the pieces put in.
    std::string description(std::string_view text) const;
};

// Where the package looks for the documentations' files, in this order.
struct package_sources {
    // The file chosen for each documentation (a path), or empty; it counts
    // only while its file name is the documentation's file name.
    std::array<std::string, documentation_pairs.size()> chosen;
    // A folder of files (tavimor-cli package --files), or empty.
    std::string files_folder;
    // The folder of the document or draft the record came from, or empty.
    std::string beside_folder;
};

// One file the package holds beside the document.
struct package_member {
    // The documentations that name it, from 1 (one file may serve two).
    std::vector<std::size_t> documentations;
    // Its name in the zip: exactly the documentation's file name.
    std::string name;
    // Where it was found; it is read from there while the zip is written.
    std::string path;
    std::uint64_t size = 0;
};

// A package ready to be built, or its problems.
struct package_plan {
    // The document's name in the zip and its bytes.
    std::string document_name;
    std::string document;
    // The documentations' files, in documentation order, each once.
    std::vector<package_member> members;
    // Every problem found; the package is built only without errors.
    std::vector<package_problem> problems;

    // True when no problem but warnings was found.
    bool ok() const;
    // The problems that stop the package (all but warnings), one line each.
    std::vector<std::string> error_lines() const;
};

// The name Generate proposes for the record's document: its instrument UID
// as a file name every system holds, with ".xml".
std::string package_document_name(const InstrumentRecord& record);

// The database's rules that the record's values break, one line each: the
// package lists them as warnings and is built all the same.
std::vector<std::string> package_warnings(const InstrumentRecord& record);

// Finds, reads and checks the files of the record's documentations for a
// package of `document` (the bytes Generate writes for the record). The
// record is one Generate's checks passed. `warnings` are the database's
// rules the record's values break, each one line, listed as warnings.
package_plan plan_package(const InstrumentRecord& record, std::string document, const package_sources& sources,
                          const std::vector<std::string>& warnings = {});

// Writes the zip of a plan without problems into sink: the document first,
// deflated, then each member, stored. Fails, saying why, when libzip failed
// or a write was refused (failed), or when the plan has problems (invalid).
outcome write_package_zip(const package_plan& plan, file_sink& sink);

// write_package_zip as a producer for atomic_write.h's writers; error says
// why the zip could not be made, and stays empty when the system refused a
// write (which the writer tells).
file_producer package_producer(const package_plan& plan, std::string& error);

// Builds the zip of the plan and writes it at path (atomic_write.h); an
// existing file is replaced only when `replace`. The error names the path.
write_result write_package(const std::string& path, const package_plan& plan, bool replace);

}  // namespace tavimor
