// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
// Fast path: finds what text_rules.cpp's class tables find, and counts as its characters_in and utf16_units_in, byte by byte (test_text_rules.cpp, fuzz_filler).
//
// The byte scans behind the text rules (text_rules.cpp): the usual value is
// printable ASCII with few bytes a rule must look at, so they look at
// sixteen bytes at a time where SSE2 is there (eight for is_ascii) and hand
// on only the bytes a class table may mark. A scan's mask may mark more
// bytes than its table does, never fewer: the table (text_rules.cpp) has the
// last word. Held there by the core test
// value_encoding_rule.finds_each_character_wherever_it_stands, which puts each
// such byte at every place of values around these sizes. The counts of
// characters and UTF-16 units are held to text_rules.h's byte-by-byte
// rules by text_rules.character_counts_agree, which does the same.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tavimor::byte_scan {

// Gives at(i) the index of each byte of the text that marks(sixteen bytes)
// marks in its mask, in order, looking at the text sixteen bytes at a time:
// the usual text has few such bytes, and no other byte is looked at alone.
// A text shorter than sixteen takes one look, two loads of eight or four
// bytes side by side; one shorter than four (and any text where there is no
// SSE2) goes to at() byte by byte. Stops and gives false where at() does.
template <typename Marks, typename At>
inline bool all_marked_bytes(std::string_view text, [[maybe_unused]] Marks marks, At at) {
    const std::size_t size = text.size();
#ifdef __SSE2__
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    // `lanes` marks the bytes not looked at before, the first eight at byte
    // `low` of the text and the others at byte `high`.
    const auto look = [&](__m128i bytes, unsigned lanes, std::size_t low, std::size_t high) {
        for (unsigned mask = marks(bytes) & lanes; mask != 0; mask &= mask - 1) {
            const auto lane = static_cast<std::size_t>(__builtin_ctz(mask));
            if (!at(lane < 8 ? low + lane : high + lane - 8)) return false;
        }
        return true;
    };
    const auto load = [p](std::size_t from) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + from)); };
    // One load from the start and one ending at the end; the bytes the
    // second repeats of the first are not looked at again.
    const auto look_at_two = [&](auto width) {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::memcpy(&head, p, width);
        std::memcpy(&tail, p + size - width, width);
        const unsigned half = (1u << width) - 1;
        const unsigned repeated = (1u << (2 * width - size)) - 1;
        return look(_mm_set_epi64x(static_cast<long long>(tail), static_cast<long long>(head)),
                    half | (half & ~repeated) << 8, std::size_t{0}, size - width);
    };
    if (size >= 16) {
        std::size_t i = 0;
        for (; i + 16 <= size; i += 16)
            if (!look(load(i), 0xFFFFu, i, i + 8)) return false;
        const std::size_t last = size - 16;
        return i == size || look(load(last), 0xFFFFu & ~((1u << (i - last)) - 1), last, last + 8);
    }
    if (size >= 8) return look_at_two(std::integral_constant<std::size_t, 8>());
    if (size >= 4) return look_at_two(std::integral_constant<std::size_t, 4>());
#endif
    for (std::size_t i = 0; i < size; ++i)
        if (!at(i)) return false;
    return true;
}

// The first byte at or after `from` that `marks` marks, or the text's size.
// The usual text has none: where SSE2 is there, may_hold(sixteen bytes)
// gives a mask of those that may be marked, so that only they are looked up.
template <typename MayHold>
inline std::size_t first_marked(std::string_view text, std::size_t from, const std::array<unsigned char, 256>& marks,
                         MayHold may_hold) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + from;
    std::size_t found = text.size();
    all_marked_bytes(std::string_view(text.data() + from, text.size() - from), may_hold, [&](std::size_t i) {
        if (marks[p[i]] == 0) return true;
        found = from + i;
        return false;
    });
    return found;
}

#ifdef __SSE2__
// Bytes from 0x80 compare as negative, as control characters do: one
// comparison marks them, and tabs and line ends with them. (A lambda, so
// that the scans it is handed to take it inline.)
inline constexpr auto below_blank_or_beyond_ascii = [](__m128i bytes) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20))));
};
#else
inline constexpr std::nullptr_t below_blank_or_beyond_ascii = nullptr;
#endif

#ifdef __SSE2__
// The bytes the value-encoding rule must look at: the six characters whose
// removal makes a value CDATA, "&", and (one comparison, as above) control
// characters and every byte from 0x80.
inline constexpr auto may_need_encoding = [](__m128i bytes) {
    const auto is = [bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
    const __m128i removed = _mm_or_si128(_mm_or_si128(_mm_or_si128(is('>'), is('<')), _mm_or_si128(is('\\'), is('/'))),
                                         _mm_or_si128(is('\''), is('"')));
    const __m128i others = _mm_or_si128(is('&'), _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(removed, others)));
};

// What is left to look at in a CDATA value: a ">" that may end a "]]>",
// control characters and every byte from 0x80.
inline constexpr auto may_matter_in_cdata = [](__m128i bytes) {
    return static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('>')), _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)))));
};
#else
inline constexpr std::nullptr_t may_need_encoding = nullptr;
inline constexpr std::nullptr_t may_matter_in_cdata = nullptr;
#endif

// Eight bytes at a time: a byte from 0x80 has its top bit set.
inline bool is_ascii(std::string_view text) {
    constexpr std::uint64_t top_bits = 0x8080808080808080ULL;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        if ((word & top_bits) != 0) return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

// The two counts of UTF-8 text, eight bytes at a time: how many bytes are
// continuation bytes (10xxxxxx) and how many begin a character past U+FFFF
// (from 0xF0). Each byte's top bit is set in the mask of a kind when the
// byte is of it; shifting a word left by k brings bit 7-k of each byte to
// its top bit.
struct utf8_byte_counts {
    std::size_t continuation = 0;
    std::size_t four_byte_leads = 0;
};
inline utf8_byte_counts count_utf8_bytes(std::string_view text) {
    constexpr std::uint64_t top_bits = 0x8080808080808080ULL;
    constexpr std::uint64_t low_bits = 0x0101010101010101ULL;
    // A mask's marks (one bit a byte) are summed by one multiplication into
    // the top byte: a popcount instruction is not there on every x86-64, and
    // the library's stand-in for it cost most of a keystroke beside a value
    // of megabytes.
    const auto marked = [](std::uint64_t mask) { return static_cast<std::size_t>(((mask >> 7) * low_bits) >> 56); };
    utf8_byte_counts counts;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        if ((word & top_bits) == 0) continue;  // ASCII, most of any text
        counts.continuation += marked(word & ~(word << 1) & top_bits);
        counts.four_byte_leads += marked(word & (word << 1) & (word << 2) & (word << 3) & top_bits);
    }
    for (; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        counts.continuation += (byte & 0xC0) == 0x80;
        counts.four_byte_leads += byte >= 0xF0;
    }
    return counts;
}

// Characters of UTF-8 text, as text_rules.h's characters_in counts them.
inline std::size_t utf8_characters(std::string_view text) { return text.size() - count_utf8_bytes(text).continuation; }

// UTF-16 units of UTF-8 text, as text_rules.h's utf16_units_in counts them.
inline std::size_t utf16_units(std::string_view text) {
    const utf8_byte_counts counts = count_utf8_bytes(text);
    return text.size() - counts.continuation + counts.four_byte_leads;
}

}  // namespace tavimor::byte_scan
