// SPDX-License-Identifier: MIT
// A test that runs the tool as a process (cli_runner.h, POSIX only) in a
// fresh folder of its own, which holds what it writes and goes with it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace tavimor::cli::testing {

class tool_folder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavimor-cli-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        std::filesystem::create_directory(dir_ / "out");
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // Runs the tool in the folder with these arguments and standard input.
    run_output run(const std::vector<std::string>& args, const std::string& stdin_text = "") {
        run_options options;
        options.folder = dir_;
        options.stdin_text = stdin_text;
        return run_tool(args, options);
    }

    std::filesystem::path dir_;
};

}  // namespace tavimor::cli::testing
