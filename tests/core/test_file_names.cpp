// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "instrument_core/file_names.h"
#include "instrument_core/shown_text.h"

namespace tavimor {
namespace {

// The form and tavimor-cli cut a name the same way: whole characters, the
// suffix kept, bytes and UTF-16 units both within the limit.
TEST(file_names, shortened_by_whole_characters) {
    struct cut_case {
        const char* title;
        std::string stem;
        std::size_t max_bytes;
        std::string expected;
    };
    const std::string phi = "\u03a6";          // two bytes, one UTF-16 unit
    const std::string smile = "\U0001F600";    // four bytes, two UTF-16 units
    const cut_case cases[] = {
        {"fits", "INSTRU_A_B_C", 255, "INSTRU_A_B_C.xml"},
        {"fits exactly", std::string(251, 'A'), 255, std::string(251, 'A') + ".xml"},
        {"one over", std::string(252, 'A'), 255, std::string(251, 'A') + ".xml"},
        {"two-byte letters", phi + phi + phi + phi + phi, 12, phi + phi + phi + phi + ".xml"},
        {"odd room for two-byte letters", phi + phi + phi + phi + phi, 13, phi + phi + phi + phi + ".xml"},
        {"four-byte character never cut", "AB" + smile, 9, "AB.xml"},
        {"four-byte character fits", "AB" + smile, 10, "AB" + smile + ".xml"},
        {"no room but the suffix", "ABC", 4, ".xml"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(shortened_file_name(c.stem, c.max_bytes, ".xml"), c.expected);
    }
}

// Control and bidirectional characters never reach a file name nor a
// message; everything else stays as it is.
TEST(file_names, control_and_bidirectional_characters_replaced_or_escaped) {
    struct char_case {
        const char* text;
        const char* in_file_name;
        const char* in_message;
    };
    const char_case cases[] = {
        {"a\nb\rc\td", "a_b_c_d", "a\\u000ab\\u000dc\\u0009d"},
        {"x\x1b[31m\x7f", "x_[31m_", "x\\u001b[31m\\u007f"},
        {"\u0085", "_", "\\u0085"},
        {"gpj\u202e.exe", "gpj_.exe", "gpj\\u202e.exe"},
        {"\u202a\u202b\u202c\u202d", "____", "\\u202a\\u202b\\u202c\\u202d"},
        {"\u2066\u2067\u2068\u2069", "____", "\\u2066\\u2067\\u2068\\u2069"},
        {"\u200f\u2029\u2065\u206a plain", "\u200f\u2029\u2065\u206a plain", "\u200f\u2029\u2065\u206a plain"},
        {"bad \xff byte", "bad \xff byte", "bad \\xff byte"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(file_name_safe(c.text), c.in_file_name);
        EXPECT_EQ(shown_text(c.text), c.in_message);
    }
}

// Every name is one Windows, a FAT stick and a network share can hold: the
// characters they refuse, a device name and an end they would drop are
// replaced, the rest is kept.
TEST(file_names, names_every_file_system_holds) {
    struct name_case {
        const char* text;
        const char* in_file_name;
    };
    const name_case cases[] = {
        {"INSTRU_A:B_C", "INSTRU_A_B_C"},
        {"<>:\"/\\|?*", "_________"},
        {"INSTRU_\u041f\u0440\u0438\u0431\u043e\u0440|1?", "INSTRU_\u041f\u0440\u0438\u0431\u043e\u0440_1_"},
        {"INSTRU_X_Y_LAB.", "INSTRU_X_Y_LAB_"},
        {"ends. .", "ends___"},
        {"a.b.c", "a.b.c"},
        {"CON", "CON_"},
        {"nul", "nul_"},
        {"Com1.report", "Com1_.report"},
        {"LPT9", "LPT9_"},
        {"COM\u00b9", "COM\u00b9_"},
        {"AUX .x", "AUX _.x"},
        {"COM10", "COM10"},
        {"CONSOLE", "CONSOLE"},
        {"PRN_A", "PRN_A"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(file_name_safe(c.text), c.in_file_name);
    }
}

}  // namespace
}  // namespace tavimor
