// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "cli/claimed_names.h"

namespace tavimor::cli {
namespace {

// Names a case- or normalisation-insensitive file system takes for one file
// share a key; names that only look alike do not.
TEST(claimed_names, same_file_key_joins_what_a_file_system_joins) {
    struct key_case {
        const char* first;
        const char* second;
        bool same;
    };
    const key_case cases[] = {
        {"INSTRU_K.xml", "instru_k.xml", true},
        {"\u212a", "K", true},                   // Kelvin sign
        {"\u0100", "A\u0304", true},             // precomposed, combining macron
        {"\u2126", "\u03a9", true},              // Ohm sign, omega
        {"STRA\u1e9eE", "strasse", true},        // capital sharp s folds to "ss"
        {"\u03a3", "\u03c2", true},              // capital and final sigma
        {"\u01c4", "\u01c6", true},              // DŽ and dž
        {"A", "\u0100", false},
        {"A", "\u0410", false},                  // Cyrillic A
        {"fi", "\ufb01", true},                  // full folding opens the ligature
        {"a\u0301\u0323", "a\u0323\u0301", true},  // marks in either order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " / " + c.second);
        EXPECT_EQ(same_file_key(c.first) == same_file_key(c.second), c.same);
    }
}

// Every claim comes back exactly, with its place, whether its block is still
// open or compressed; a name never claimed is never found, however many
// names were claimed before it.
TEST(claimed_names, claims_are_kept_exactly_across_blocks) {
    claimed_names names;
    constexpr std::uint32_t count = 5000;
    const auto name = [](std::uint32_t i) { return "INSTRU_VERTEX_" + std::to_string(i) + "V_TRANSMISSION.xml"; };
    for (std::uint32_t i = 0; i < count; ++i) {
        ASSERT_FALSE(names.claimant(name(i))) << i;
        names.claim(name(i), 10 + 3 * i);
    }
    for (std::uint32_t i = 0; i < count; i += 97) {
        const claimed_names::claimant_info found = names.claimant("instru_vertex_" + std::to_string(i) +
                                                                  "v_transmission.XML");
        ASSERT_TRUE(found) << i;
        EXPECT_EQ(found.by, 10 + 3 * i);
        EXPECT_EQ(found.name, name(i));
    }
    for (const char* other : {"INSTRU_VERTEX_5000V_TRANSMISSION.xml", "INSTRU_VERTEX_1V_TRANSMISSION.xm",
                              "INSTRU_VERTEX_1V_TRANSMISSION.xml ", ""})
        EXPECT_FALSE(names.claimant(other)) << other;
}

}  // namespace
}  // namespace tavimor::cli
