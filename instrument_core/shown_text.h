// SPDX-License-Identifier: MIT
// How text from outside (file names, record values, JSON) is quoted in a
// message: one line, nothing a terminal would act on, and never the whole of
// a huge input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavimor {

// True for a control character (C0, DEL, C1) and for the bidirectional
// embedding, override and isolate controls (U+202A-U+202E, U+2066-U+2069),
// which would reorder what a terminal or a file list shows around them.
bool is_control_or_bidi(char32_t c);

// At most this many characters of an input are quoted in a message.
inline constexpr std::size_t shown_limit = 200;

// The text with control and bidirectional characters written as \u001b and
// bytes that are not UTF-8 as \xff, cut after `limit` characters with "..."
// marking the cut.
std::string shown_text(std::string_view text, std::size_t limit = shown_limit);

// The first `count` characters of a text (all of it when shorter); a byte
// that is not UTF-8 counts as one character.
std::string_view first_characters(std::string_view text, std::size_t count);

}  // namespace tavimor
