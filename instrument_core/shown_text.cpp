// SPDX-License-Identifier: MIT
#include "instrument_core/shown_text.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tavimor {
namespace {

constexpr char hex_digits[] = "0123456789abcdef";

// Takes the low `digits` hex digits, highest first: 0x1B with 4 digits uses shifts 12, 8, 4 and 0
// and gives 001b. Higher bits are dropped.
void append_escape(std::string& out, const char* prefix, unsigned value, int digits) {
    out += prefix;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) out += hex_digits[(value >> shift) & 0xF];
}

}  // namespace

bool is_control_or_bidi(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::string shown_text(std::string_view text, std::size_t limit) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    // U8_NEXT works with int32_t offsets, so a longer text is read only up to that type's maximum.
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), std::numeric_limits<int32_t>::max()));
    std::string out;
    std::size_t characters = 0;
    int32_t i = 0;
    for (; i < length && characters < limit; ++characters) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            // An ill-formed sequence may span several bytes: E2 82 before an "A" becomes \xe2\x82,
            // yet counts as one character towards the limit.
            for (int32_t b = start; b < i; ++b) append_escape(out, "\\x", s[b], 2);
        } else if (is_control_or_bidi(static_cast<char32_t>(c))) {
            // Four digits suffice, as is_control_or_bidi accepts nothing above U+2069.
            append_escape(out, "\\u", static_cast<unsigned>(c), 4);
        } else {
            out.append(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    // Either cut, by limit or by the int32_t bound, leaves i short of the end; a text of exactly
    // `limit` characters gets no dots.
    if (static_cast<std::size_t>(i) < text.size()) out += "...";
    return out;
}

std::string_view first_characters(std::string_view text, std::size_t count) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), std::numeric_limits<int32_t>::max()));
    int32_t i = 0;
    for (std::size_t characters = 0; i < length && characters < count; ++characters) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
    }
    return text.substr(0, static_cast<std::size_t>(i));
}

}  // namespace tavimor
