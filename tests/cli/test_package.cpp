// SPDX-License-Identifier: MIT
// tavimor-cli package and generate --package as real processes, each zip
// checked by Python's zipfile and unzip -t (tests/packages/check_zip.py).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "cli_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace tavimor::cli::testing;

const fs::path examples = fs::path(TAVIMOR_SOURCE_DIR) / "examples";
// The check command changes into the test's folder before it starts Python, so this path has to
// stay valid from there; a relative source folder would be looked up in the wrong place.
const std::string check_zip = std::string(TAVIMOR_SOURCE_DIR) + "/tests/packages/check_zip.py";

// Each text begins with the %PDF- mark the tool looks for, and all three differ, so a member
// packed with another file's bytes can be told apart.
const std::string manual_pdf = "%PDF-1.7\nmanual\n%%EOF\n";
const std::string sheet_pdf = "%PDF-1.4\nsheet\n%%EOF\n";
const std::string guide_pdf = "%PDF-2.0\nguide\n%%EOF\n";

// The worked example's name for its documents and packages.
constexpr const char* uid_name = "INSTRU_VERTEX_70V_TRANSMISSION_GEOLAB";

// Gives each test a temporary folder of its own. The paths handed to put, run and check are
// relative to it, so a file put in place is the one the tool and the zip checker see under the
// same name.
class package_cli : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X's in place, hence a writable string that afterwards holds
        // the real folder name. If it fails, the assertion leaves dir_ empty, the test body is
        // skipped and TearDown has nothing to remove.
        std::string pattern = (fs::temp_directory_path() / "tavimor-package-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    run_output run(const std::vector<std::string>& args) {
        run_options options;
        options.folder = dir_;
        return run_tool(args, options);
    }

    // A bare name such as manual.pdf has the test's folder as its parent, and creating a folder
    // that exists is no error, so the same call serves nested and plain names.
    void put(const std::string& relative, const std::string& bytes) {
        fs::create_directories((dir_ / relative).parent_path());
        write_file(dir_ / relative, bytes);
    }

    // The worked example with a documentation for each file name, as JSON.
    std::string record(const std::vector<std::string>& files, const std::string& name = {}) const {
        // Parsed anew on each call, so one record's changes do not reach the next.
        nlohmann::json json = nlohmann::json::parse(read_file(examples / "worked_example.json"));
        // Keys count from 1: {"manual.pdf", "lost.pdf"} sets documentation_file_2 to lost.pdf and
        // its name to "Documentation 2", the wording the expected errors quote.
        for (std::size_t i = 0; i < files.size(); ++i) {
            json["documentation_name_" + std::to_string(i + 1)] = "Documentation " + std::to_string(i + 1);
            json["documentation_file_" + std::to_string(i + 1)] = files[i];
        }
        // An empty name keeps the worked example's own, which the zips passed to check rely on,
        // since check expects uid_name as the document's name.
        if (!name.empty()) json["name"] = name;
        // Dumped without indentation, the record is a single line and can also serve as a line of
        // a .jsonl file.
        return json.dump();
    }

    // Runs check_zip.py on the zip: the document is `fill`'s of `input`,
    // then each member, name and file (relative to the test's folder).
    void check(const std::string& zip, const std::string& input,
               const std::vector<std::pair<std::string, std::string>>& members) {
        // A fatal failure here ends only this helper; the calling test goes on.
        const run_output filled = run({"fill", input});
        ASSERT_EQ(filled.exit_code, 0) << filled.err;
        write_file(dir_ / "expected.xml", filled.out);
        // Paths and names are wrapped in single quotes for the shell, so none of them may contain
        // one. The && keeps the checker from running in another folder if cd fails.
        std::string command = "cd '" + dir_.string() + "' && python3 '" + check_zip + "' '" + zip + "' '" +
                              uid_name + ".xml' expected.xml";
        for (const auto& [name, file] : members) command += " '" + name + "' '" + file + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
    }

    fs::path dir_;
};

// One package: the record's documentation files, the files on disk, what
// the command line adds, and what comes of it.
struct package_case {
    const char* title;
    std::vector<std::string> names;
    // Path relative to the test's folder, then the bytes to write there.
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> extra;
    int exit_code;
    std::string message;  // on standard error, after "tavimor-cli: in/record.json: "
    // Member name in the zip, then the file whose bytes it should hold; read only for rows that
    // exit with 0.
    std::vector<std::pair<std::string, std::string>> members;
};

TEST_F(package_cli, table_of_packages) {
    // In the --files row in/manual.pdf holds "old", not a PDF, so a search that began in the
    // record's folder would show up. In the missing file row pdfs is not created, yet the message
    // still lists it as searched.
    const std::vector<package_case> cases{
        {"no documentation", {}, {}, {}, 0, {}, {}},
        {"three PDFs beside the record",
         {"manual.pdf", "sheet.pdf", "guide.pdf"},
         {{"in/manual.pdf", manual_pdf}, {"in/sheet.pdf", sheet_pdf}, {"in/guide.pdf", guide_pdf}},
         {},
         0,
         {},
         {{"manual.pdf", "in/manual.pdf"}, {"sheet.pdf", "in/sheet.pdf"}, {"guide.pdf", "in/guide.pdf"}}},
        {"--files before the record's folder",
         {"manual.pdf", "sheet.pdf"},
         {{"pdfs/manual.pdf", manual_pdf}, {"in/manual.pdf", "old\n"}, {"in/sheet.pdf", sheet_pdf}},
         {"--files", "pdfs"},
         0,
         {},
         {{"manual.pdf", "pdfs/manual.pdf"}, {"sheet.pdf", "in/sheet.pdf"}}},
        {"a missing file",
         {"manual.pdf", "lost.pdf"},
         {{"in/manual.pdf", manual_pdf}},
         {"--files", "pdfs"},
         3,
         "Documentation 2 (lost.pdf): file not found in pdfs, in.",
         {}},
        {"a text file named .pdf", {"notes.pdf"}, {{"in/notes.pdf", "notes\n"}}, {}, 2,
         "Documentation 1 (notes.pdf): not a PDF file (it does not begin with %PDF-).", {}},
        {"../x.pdf", {"../x.pdf"}, {{"x.pdf", manual_pdf}}, {}, 2,
         "Documentation 1 (../x.pdf): not a plain file name: it holds a folder separator.", {}},
        {"one name for two files",
         {"Manual.pdf", "manual.pdf"},
         {{"in/Manual.pdf", manual_pdf}, {"in/manual.pdf", sheet_pdf}},
         {},
         2,
         "Documentation 2 (manual.pdf): documentation 1 names this file name, or one differing only in case, for "
         "a different file.",
         {}},
    };
    for (const package_case& c : cases) {
        SCOPED_TRACE(c.title);
        // All rows share one fixture, so the folder is emptied first: an out.zip left by a passing
        // row would make the next run refuse to write and break the check that a failed row leaves
        // no zip.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const auto& [relative, bytes] : c.files) put(relative, bytes);
        put("in/record.json", record(c.names));
        std::vector<std::string> args{"package", "in/record.json", "-o", "out.zip"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const run_output ran = run(args);
        EXPECT_EQ(ran.exit_code, c.exit_code) << ran.err;
        if (c.exit_code != 0) {
            EXPECT_EQ(ran.err, "tavimor-cli: in/record.json: " + c.message + "\n");
            EXPECT_FALSE(fs::exists(dir_ / "out.zip"));
            continue;
        }
        EXPECT_EQ(ran.err, "");
        check("out.zip", "in/record.json", c.members);
    }
}

// A document packs as its record does, and an existing zip is kept unless
// --force replaces it.
TEST_F(package_cli, document_input_and_existing_zip) {
    put("manual.pdf", manual_pdf);
    put("record.json", record({"manual.pdf"}));
    const run_output filled = run({"fill", "record.json", "-o", "doc.xml"});
    ASSERT_EQ(filled.exit_code, 0) << filled.err;
    ASSERT_EQ(run({"package", "doc.xml", "-o", "out.zip"}).exit_code, 0);
    check("out.zip", "record.json", {{"manual.pdf", "manual.pdf"}});

    // These four bytes are no zip, so any rewrite shows when they are read back.
    put("kept.zip", "kept");
    const run_output kept = run({"package", "doc.xml", "-o", "kept.zip"});
    EXPECT_EQ(kept.exit_code, 3);
    EXPECT_EQ(kept.err, "tavimor-cli: kept.zip: already exists; use --force to replace it\n");
    EXPECT_EQ(read_file(dir_ / "kept.zip"), "kept");
    ASSERT_EQ(run({"package", "doc.xml", "-o", "kept.zip", "--force"}).exit_code, 0);
    check("kept.zip", "record.json", {{"manual.pdf", "manual.pdf"}});

    // A document that holds what a record cannot carry is not packaged.
    const std::string document = read_file(dir_ / "doc.xml");
    // Puts an extra element before the first <type>. If the document had no <type>, the second
    // substr would throw and fail the test instead of passing on an unedited document.
    put("edited.xml", document.substr(0, document.find("<type>")) + "<colour>red</colour>" +
                          document.substr(document.find("<type>")));
    const run_output edited = run({"package", "edited.xml", "-o", "edited.zip"});
    EXPECT_EQ(edited.exit_code, 1);
    EXPECT_NE(edited.err.find("edited.xml: the document holds what its package would lose; not packaged"),
              std::string::npos)
        << edited.err;
    EXPECT_FALSE(fs::exists(dir_ / "edited.zip"));
}

// A write refused part-way (here past the file size limit, in the middle of
// a PDF) leaves the zip that was there as it was, and says why.
TEST_F(package_cli, refused_write_keeps_the_old_zip) {
    // 200009 bytes, about twice the limit set below, so the write runs out inside this file.
    put("manual.pdf", "%PDF-1.7\n" + std::string(200000, 'm'));
    put("record.json", record({"manual.pdf"}));
    put("out.zip", "old zip");
    run_options small_disk;
    small_disk.folder = dir_;
    small_disk.file_size_limit = 100000;
    // Both commands use --force, so an existing zip is not what stops them. The first targets
    // out.zip; the second names its zip after the UID, which is why the loop also checks that no
    // such file is left.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"package", "record.json", "-o", "out.zip", "--force"},
          std::vector<std::string>{"generate", "--package", "record.json", "--force"}}) {
        SCOPED_TRACE(args[0]);
        const run_output ran = run_tool(args, small_disk);
        EXPECT_EQ(ran.exit_code, 3);
        EXPECT_NE(ran.err.find("cannot write: File too large"), std::string::npos) << ran.err;
        EXPECT_EQ(read_file(dir_ / "out.zip"), "old zip");
        EXPECT_FALSE(fs::exists(dir_ / (std::string(uid_name) + ".zip")));
    }
}

// generate --package writes "<instrument UID>.zip" for each record whose
// package passes, and names the record whose package does not.
TEST_F(package_cli, generate_writes_a_package_per_valid_record) {
    put("in/manual.pdf", manual_pdf);
    put("in/records.jsonl", record({"manual.pdf"}) + "\n" + record({"lost.pdf"}, "Other") + "\n");
    fs::create_directories(dir_ / "out");
    const run_output ran = run({"generate", "--package", "in/records.jsonl", "--out-dir", "out"});
    EXPECT_EQ(ran.exit_code, 3);
    EXPECT_EQ(ran.out, "1 written, 1 failed\n");
    EXPECT_EQ(ran.err,
              "in/records.jsonl:2: Documentation 1 (lost.pdf): file not found in in. Not packaged.\n");
    // One file in total: the failed record leaves nothing behind, not even a partial zip.
    EXPECT_EQ(folder_contents(dir_ / "out").size(), 1u);
    // check fills a single record, so the first line's record is written again by itself to give
    // the expected document.
    put("single.json", record({"manual.pdf"}));
    check("out/" + std::string(uid_name) + ".zip", "single.json", {{"manual.pdf", "in/manual.pdf"}});
}

}  // namespace
