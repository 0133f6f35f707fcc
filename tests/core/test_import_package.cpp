// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "instrument_core/filler.h"
#include "instrument_core/import_package.h"
#include "instrument_core/template.h"
#include "records.h"

namespace {

namespace fs = std::filesystem;
using namespace tavimor;
using kind = package_problem_kind;

// Three small PDFs of different bytes and a text file named like one.
const std::string manual_pdf = "%PDF-1.7\nmanual\n%%EOF\n";
const std::string sheet_pdf = "%PDF-1.4\nsheet\n%%EOF\n";
// 15 bytes before the run, 70000 in it and 7 after make 70022 bytes, more than a 64 KiB buffer or
// a 16-bit length can hold. The other two PDFs are a few dozen bytes, so this is the one that
// exercises a longer copy.
const std::string guide_pdf = "%PDF-2.0\nguide\n" + std::string(70000, 'g') + "\n%%EOF\n";
// Lacks the "%PDF-" start. Cases use it both as a file to be refused and as a decoy: placed in a
// folder that should lose the search, it turns a wrong choice into a not_pdf problem.
const std::string text_file = "not a PDF at all\n";

// Replaces whatever the file held. Binary mode keeps "\n" one byte on every platform, so sizes and
// bytes compare exactly, and the temporary stream closes at the end of its statement, so callers
// can resize or read the file straight away.
void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that can't be opened reads as an empty string rather than failing, so a missing file
// shows up as a mismatch in the caller's comparison.
std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class import_package : public ::testing::Test {
protected:
    // A folder of the test's own: runs of this test side by side, from other
    // builds too, never share one.
    void SetUp() override {
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::random_device random;
        // create_directory returns false when the folder already exists, and then another number
        // is drawn. Any other failure throws, so an unwritable temp folder ends the test instead
        // of looping for ever.
        do {
            root = fs::temp_directory_path() / ("tavimor-package-" + test + "-" + std::to_string(random()));
        } while (!fs::create_directory(root));
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path root;
};

// The record with documentation n (from 1) naming `file`.
void document(InstrumentRecord& record, std::size_t n, const std::string& file) {
    // The table holds pairs of member pointers, the title's field first and the file's second. It
    // counts from 0 and the documentations from 1, so n must be at least 1: an n of 0 would wrap
    // round to a huge index.
    record.*documentation_pairs[n - 1].first = "Documentation " + std::to_string(n);
    record.*documentation_pairs[n - 1].second = file;
}

// Checks the zip with Python's zipfile and unzip -t (tests/packages/check_zip.py):
// the document first, deflated, then the members, stored, byte for byte.
void check_with_unpackers(const fs::path& zip, const package_plan& plan, const fs::path& scratch) {
#ifdef TAVIMOR_PYTHON
    // The script takes files to compare with, so the planned document is written out first, under
    // a name that must not clash with the case's own files in the same folder.
    const fs::path document_file = scratch / "expected-document.xml";
    write(document_file, plan.document);
    // Arguments go in the order zip, document name, file with the expected document, then a name
    // and a path for each member. Single quotes carry the spaces of the case folders and names
    // that aren't ASCII through the shell, so no title or file name in the table may contain a
    // single quote.
    std::string command = std::string(TAVIMOR_PYTHON) + " " TAVIMOR_SOURCE_DIR "/tests/packages/check_zip.py '" +
                          zip.string() + "' '" + plan.document_name + "' '" + document_file.string() + "'";
    for (const package_member& member : plan.members) command += " '" + member.name + "' '" + member.path + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
#else
    (void)zip, (void)plan, (void)scratch;
#endif
}

// One package: the documentations' files, where they lie, and what comes of it.
struct package_case {
    // Also the name of the case's folder below the root, so it must be unique in the table and
    // valid as a folder name.
    const char* title;
    // Documentation n names files[n-1]; empty: not given.
    std::vector<std::string> names;
    // Files to create below the case's folder: relative path and bytes.
    std::vector<std::pair<std::string, std::string>> files;
    // The chosen path of each documentation, relative to the case's folder.
    std::vector<std::string> chosen;
    // The problems: documentation and kind, in order.
    std::vector<std::pair<std::size_t, kind>> problems;
    // The members' names and bytes when the package is made.
    std::vector<std::pair<std::string, std::string>> members;
};

TEST_F(import_package, table_of_packages_checks_and_zips) {
    // The search order is proved by decoys. In the "chosen, then the files folder" case,
    // files/manual.pdf and beside/sheet.pdf are text, so taking either gives a problem where none
    // is expected. When two files share a name the problem falls on the later documentation, but
    // one file named twice is no problem and gives a single member.
    const std::vector<package_case> cases{
        {"no documentation", {}, {}, {}, {}, {}},
        {"three PDFs beside the draft",
         {"manual.pdf", "sheet.pdf", "guide.pdf"},
         {{"beside/manual.pdf", manual_pdf}, {"beside/sheet.pdf", sheet_pdf}, {"beside/guide.pdf", guide_pdf}},
         {},
         {},
         {{"manual.pdf", manual_pdf}, {"sheet.pdf", sheet_pdf}, {"guide.pdf", guide_pdf}}},
        {"chosen, then the files folder, then beside",
         {"manual.pdf", "sheet.pdf", "guide.pdf"},
         {{"picked/manual.pdf", manual_pdf},
          {"files/manual.pdf", text_file},
          {"files/sheet.pdf", sheet_pdf},
          {"beside/sheet.pdf", text_file},
          {"beside/guide.pdf", guide_pdf}},
         {"picked/manual.pdf"},
         {},
         {{"manual.pdf", manual_pdf}, {"sheet.pdf", sheet_pdf}, {"guide.pdf", guide_pdf}}},
        {"a chosen file renamed in its field is looked for by the new name",
         {"sheet.pdf"},
         {{"picked/manual.pdf", manual_pdf}, {"beside/sheet.pdf", sheet_pdf}},
         {"picked/manual.pdf"},
         {},
         {{"sheet.pdf", sheet_pdf}}},
        {"a name not ASCII", {"Ångström 測定.pdf"}, {{"beside/Ångström 測定.pdf", manual_pdf}}, {}, {},
         {{"Ångström 測定.pdf", manual_pdf}}},
        {"a missing file", {"manual.pdf", "lost.pdf"}, {{"beside/manual.pdf", manual_pdf}}, {},
         {{2, kind::not_found}}, {}},
        {"a text file named .pdf", {"notes.pdf"}, {{"beside/notes.pdf", text_file}}, {}, {{1, kind::not_pdf}}, {}},
        {"an empty file", {"empty.pdf"}, {{"beside/empty.pdf", ""}}, {}, {{1, kind::not_pdf}}, {}},
        {"a name leaving the folder", {"../x.pdf"}, {{"x.pdf", manual_pdf}}, {}, {{1, kind::not_plain_name}}, {}},
        {"a folder named as a file", {"sub.pdf"}, {{"beside/sub.pdf/inner.pdf", manual_pdf}}, {},
         {{1, kind::not_found}}, {}},
        {"one name for two files",
         {"manual.pdf", "manual.pdf"},
         {{"a/manual.pdf", manual_pdf}, {"b/manual.pdf", sheet_pdf}},
         {"a/manual.pdf", "b/manual.pdf"},
         {{2, kind::name_shared}},
         {}},
        {"names differing in case only, for two files",
         {"Manual.pdf", "sheet.pdf", "manual.PDF"},
         {{"beside/Manual.pdf", manual_pdf}, {"beside/sheet.pdf", sheet_pdf}, {"beside/manual.PDF", guide_pdf}},
         {},
         {{3, kind::name_shared}},
         {}},
        {"one file named by two documentations",
         {"manual.pdf", "sheet.pdf", "manual.pdf"},
         {{"beside/manual.pdf", manual_pdf}, {"beside/sheet.pdf", sheet_pdf}},
         {},
         {},
         {{"manual.pdf", manual_pdf}, {"sheet.pdf", sheet_pdf}}},
        {"every problem of a documentation is its own",
         {"a/b.pdf", "notes.pdf", "lost.pdf"},
         {{"beside/notes.pdf", text_file}},
         {},
         {{1, kind::not_plain_name}, {2, kind::not_pdf}, {3, kind::not_found}},
         {}},
    };
    for (const package_case& c : cases) {
        SCOPED_TRACE(c.title);
        const fs::path folder = root / c.title;
        fs::create_directories(folder);
        for (const auto& [relative, bytes] : c.files) write(folder / fs::u8path(relative), bytes);
        InstrumentRecord record = test_records::worked_example();
        for (std::size_t n = 1; n <= c.names.size(); ++n) document(record, n, c.names[n - 1]);
        package_sources sources;
        // The index counts from 0 here, so chosen[0] belongs to documentation 1. Documentations
        // past the end of the case's list get no chosen path and are left to the two folders.
        for (std::size_t i = 0; i < c.chosen.size(); ++i) sources.chosen[i] = (folder / c.chosen[i]).u8string();
        sources.files_folder = (folder / "files").u8string();
        sources.beside_folder = (folder / "beside").u8string();
        // The template is filled after the documentations are set, so the document and the record
        // given to the plan agree. A failed ASSERT leaves the whole test, not just this case.
        const fill_result filled = xml_parse_and_fill_checked(instrument_template, record);
        ASSERT_TRUE(filled);
        const package_plan plan = plan_package(record, filled.document, sources);

        // Reduced to pairs so that one comparison checks count, order, documentation and kind
        // together.
        std::vector<std::pair<std::size_t, kind>> problems;
        for (const package_problem& problem : plan.problems) {
            problems.emplace_back(problem.documentation, problem.kind);
            // Each message names its documentation and its file.
            const std::string text = problem.description();
            // The " (" after the number ends it, so "Documentation 1" can't be satisfied by a
            // message about documentation 10.
            EXPECT_NE(text.find("Documentation " + std::to_string(problem.documentation) + " ("), std::string::npos)
                << text;
            EXPECT_NE(text.find(problem.file), std::string::npos) << text;
        }
        EXPECT_EQ(problems, c.problems);
        // Holds because no case passes warnings; a plan with nothing but warnings has problems and
        // is still ok.
        EXPECT_EQ(plan.ok(), c.problems.empty());
        EXPECT_EQ(plan.document_name, "INSTRU_VERTEX_70V_TRANSMISSION_GEOLAB.xml");

        const fs::path zip = folder / "package.zip";
        // Tried for plans with problems too: write_package itself must refuse them and leave no
        // zip behind, whether or not its caller looked at ok().
        const write_result written = write_package(zip.u8string(), plan, false);
        if (!c.problems.empty()) {
            EXPECT_FALSE(written);
            EXPECT_FALSE(fs::exists(zip));
            continue;
        }
        ASSERT_TRUE(written) << written.error;
        std::vector<std::pair<std::string, std::string>> members;
        // These bytes come from the source files the plan points to, which proves the right file
        // was picked. What landed in the zip is compared separately by the unpackers.
        for (const package_member& member : plan.members) members.emplace_back(member.name, read(fs::u8path(member.path)));
        EXPECT_EQ(members, c.members);
        check_with_unpackers(zip, plan, folder);
    }
}

TEST_F(import_package, not_found_names_every_folder_looked_in) {
    InstrumentRecord record = test_records::minimal_record();
    document(record, 2, "lost.pdf");
    package_sources sources;
    // Documentation 2 has index 1. The path ends in the same name as the field, so it counts as a
    // place looked in; none of the three folders is ever created.
    sources.chosen[1] = (root / "picked" / "lost.pdf").u8string();
    sources.files_folder = (root / "files").u8string();
    sources.beside_folder = (root / "beside").u8string();
    const package_plan plan = plan_package(record, "<doc/>", sources);
    ASSERT_EQ(plan.problems.size(), 1u);
    const std::string text = plan.problems[0].description();
    for (const char* folder : {"picked", "files", "beside"})
        EXPECT_NE(text.find((root / folder).u8string()), std::string::npos) << text;
    // rfind with position 0 can only match at the very start, so this checks the beginning of the
    // message.
    EXPECT_EQ(text.rfind("Documentation 2 (lost.pdf): file not found in ", 0), 0u) << text;

    // Nowhere to look (a form never saved, no file chosen, no --files): not found either.
    const package_plan nowhere = plan_package(record, "<doc/>", {});
    ASSERT_EQ(nowhere.problems.size(), 1u);
    EXPECT_EQ(nowhere.problems[0].kind, kind::not_found);
    EXPECT_EQ(nowhere.problems[0].description(), "Documentation 2 (lost.pdf): file not found in no folder.");
}

TEST_F(import_package, file_beyond_the_zip_limit_is_refused_unread) {
    // Sparse: the size is checked before a byte is read.
    const fs::path big = root / "big.pdf";
    // Starts like a real PDF, so the size is the only thing that can be refused.
    write(big, "%PDF-1.7\n");
    // The message below gives 4294967296 bytes, which is 2^32, so the limit is 4294967295, the
    // largest value of a 32-bit size field. One byte past it is the smallest file to be refused.
    fs::resize_file(big, largest_zip_member + 1);
    InstrumentRecord record = test_records::minimal_record();
    document(record, 1, "big.pdf");
    package_sources sources;
    sources.beside_folder = root.u8string();
    const package_plan plan = plan_package(record, "<doc/>", sources);
    ASSERT_EQ(plan.problems.size(), 1u);
    EXPECT_EQ(plan.problems[0].kind, kind::too_large);
    EXPECT_NE(plan.problems[0].description().find("4294967296 bytes"), std::string::npos);
}

TEST_F(import_package, existing_package_kept_unless_replaced) {
    const InstrumentRecord record = test_records::minimal_record();
    // With no documentation given, the plan has no problems and the zip needs only the document.
    const package_plan plan = plan_package(record, "<doc/>", {});
    const fs::path zip = root / "out.zip";
    write(zip, "old");
    const write_result kept = write_package(zip.u8string(), plan, false);
    EXPECT_EQ(kept.status, result_status::exists);
    EXPECT_EQ(read(zip), "old");
    ASSERT_TRUE(write_package(zip.u8string(), plan, true));
    // "PK\3\4" is the signature of a zip's first local file header, so the old three bytes were
    // replaced and not added to.
    EXPECT_EQ(read(zip).substr(0, 4), std::string("PK\3\4"));
}

TEST_F(import_package, file_changed_after_its_check_fails_the_package_and_writes_nothing) {
    // Read while the zip is written, each file must still be what was checked.
    const std::pair<const char*, std::string> changes[] = {
        {"shorter", "%PDF-1.7\n"},
        {"longer", manual_pdf + "appended\n"},
        {"no longer a PDF", std::string(manual_pdf.size(), 'x')},
    };
    // Each change trips a different check. "shorter" keeps the PDF start but drops from 22 bytes
    // to 9, "longer" grows to 31, and the last keeps all 22 bytes, so the size alone wouldn't
    // reveal it.
    for (const auto& [title, bytes] : changes) {
        SCOPED_TRACE(title);
        // Restores the good file at each turn, since the turn before left its changed bytes there.
        write(root / "manual.pdf", manual_pdf);
        InstrumentRecord record = test_records::minimal_record();
        document(record, 1, "manual.pdf");
        package_sources sources;
        sources.beside_folder = root.u8string();
        const package_plan plan = plan_package(record, "<doc/>", sources);
        ASSERT_TRUE(plan.ok());
        // Must come between the plan and the write: any earlier and plan_package would see the
        // changed file itself.
        write(root / "manual.pdf", bytes);
        const write_result written = write_package((root / "out.zip").u8string(), plan, false);
        EXPECT_FALSE(written);
        EXPECT_NE(written.error.find("out.zip: "), std::string::npos) << written.error;
        EXPECT_FALSE(fs::exists(root / "out.zip"));
        // The one entry left is manual.pdf, so no temporary or half-written file stays beside the
        // target either.
        EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
    }
}

TEST_F(import_package, warnings_are_listed_and_do_not_stop_the_package) {
    // The fourth argument's texts become problems of the plan that warning() marks, and both ok()
    // and error_lines() pass over them.
    const package_plan plan =
        plan_package(test_records::minimal_record(), "<doc/>", {}, {"Technique name: 300 characters"});
    ASSERT_EQ(plan.problems.size(), 1u);
    EXPECT_TRUE(plan.problems[0].warning());
    EXPECT_TRUE(plan.ok());
    EXPECT_TRUE(plan.error_lines().empty());
    EXPECT_EQ(plan.problems[0].description(), "Warning: Technique name: 300 characters");
}

// The edges matter most here. "." and ".." are faults only as whole names, so "..pdf" passes; a
// colon is a fault anywhere, not just after a drive letter. 251 letters plus ".pdf" make 255,
// which passes, and one more makes 256, too long. The name with a NUL is built with its length of
// 8, as a plain literal would end at "nul".
TEST(import_package_names, plain_file_names_and_their_faults) {
    const std::pair<std::string, name_fault> cases[] = {
        {"manual.pdf", name_fault::none},
        {"Ångström 測定 v2.pdf", name_fault::none},
        {"..pdf", name_fault::none},
        {"a/b.pdf", name_fault::separator},
        {"a\\b.pdf", name_fault::separator},
        {"/etc/x.pdf", name_fault::separator},
        {"..", name_fault::dot_name},
        {".", name_fault::dot_name},
        {"C:x.pdf", name_fault::drive},
        {"x.pdf:stream", name_fault::drive},
        {"line\nend.pdf", name_fault::control},
        {std::string("nul\0.pdf", 8), name_fault::control},
        {"\x7f.pdf", name_fault::control},
        {"\xc2\x85.pdf", name_fault::control},        // NEL, a C1 control
        {"fdp.\xe2\x80\xaepdf", name_fault::control},  // right-to-left override
        {"\xff.pdf", name_fault::not_utf8},
        {"\xc3.pdf", name_fault::not_utf8},           // cut in the middle of a character
        {"\xed\xa0\x80.pdf", name_fault::not_utf8},   // a surrogate
        {std::string(251, 'a') + ".pdf", name_fault::none},
        {std::string(252, 'a') + ".pdf", name_fault::too_long},
    };
    for (const auto& [name, fault] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(file_name_fault(name), fault);
    }
}

}  // namespace
