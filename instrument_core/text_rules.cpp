// SPDX-License-Identifier: MIT
#include "instrument_core/text_rules.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "instrument_core/byte_scan.h"

namespace tavimor {
namespace {

// Replacements for U+00C0..U+00FF, indexed by code point - 0xC0; nullptr
// keeps the character (× and ÷).
constexpr std::array<const char*, 64> latin1_letters{{
    "A", "A", "A", "A", "A", "A", "Ae", "C",  // C0-C7
    "E", "E", "E", "E", "I", "I", "I", "I",   // C8-CF
    "D", "N", "O", "O", "O", "O", "O", nullptr,  // D0-D7 (× kept)
    "O", "U", "U", "U", "U", "Y", "th", "ss",  // D8-DF
    "a", "a", "a", "a", "a", "a", "ae", "c",  // E0-E7
    "e", "e", "e", "e", "i", "i", "i", "i",   // E8-EF
    "d", "n", "o", "o", "o", "o", "o", nullptr,  // F0-F7 (÷ kept)
    "o", "u", "u", "u", "u", "y", "th", "y",  // F8-FF
}};

// Byte classes for the hot scans: the six removed characters, and the ASCII
// bytes XML can always hold as they are.
enum byte_class : unsigned char { other = 0, removed = 1, plain_ascii = 2 };

constexpr std::array<unsigned char, 256> byte_classes = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 0x20; c < 0x80; ++c) classes[c] = plain_ascii;
    for (unsigned char c : {'\t', '\n', '\r'}) classes[c] = plain_ascii;
    for (unsigned char c : {'>', '<', '\\', '/', '\'', '"'}) classes[c] = removed | plain_ascii;
    return classes;
}();

// The ASCII bytes that XML cannot hold as they are, and all others: a byte
// marked here sends is_xml_safe to its full check.
constexpr std::array<unsigned char, 256> beyond_plain_ascii = [] {
    std::array<unsigned char, 256> marks{};
    for (int c = 0; c < 256; ++c) marks[c] = (byte_classes[c] & plain_ascii) == 0;
    return marks;
}();

// The first byte is_xml_safe must look at closely: a control character or
// any byte of a character beyond ASCII.
std::size_t first_beyond_plain_ascii(std::string_view text, std::size_t from) {
    return byte_scan::first_marked(text, from, beyond_plain_ascii, byte_scan::below_blank_or_beyond_ascii);
}

constexpr bool is_removed(char c) { return byte_classes[static_cast<unsigned char>(c)] & removed; }

// A character XML 1.0 cannot hold: a C0 control other than tab, line feed
// and carriage return, U+FFFE or U+FFFF.
constexpr bool xml_forbids(UChar32 c) {
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF;
}

// In UTF-8, U+00C0..U+00FF is the lead byte 0xC3 followed by 0x80..0xBF.
constexpr unsigned char latin1_lead = 0xC3;

bool is_latin1_letter_tail(std::string_view text, size_t i) {
    if (i + 1 >= text.size()) return false;
    auto tail = static_cast<unsigned char>(text[i + 1]);
    return tail >= 0x80 && tail <= 0xBF && latin1_letters[tail - 0x80] != nullptr;
}

std::string replace_all(std::string text, char from, char to) {
    for (char& c : text)
        if (c == from) c = to;
    return text;
}

std::string blanks_and_hyphens_to_underscores(std::string text) {
    for (char& c : text)
        if (c == '-' || c == ' ') c = '_';
    return text;
}

template <typename CaseFunction>
std::string map_case(std::string_view text, CaseFunction function) {
    std::string out;
    out.reserve(text.size());
    icu::StringByteSink<std::string> sink(&out);
    UErrorCode status = U_ZERO_ERROR;
    function(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())), sink, status);
    if (status == U_MEMORY_ALLOCATION_ERROR) throw std::bad_alloc();
    if (U_FAILURE(status)) return std::string(text);
    return out;
}

std::string to_lower(std::string_view text) {
    return map_case(text, [](icu::StringPiece s, icu::ByteSink& sink, UErrorCode& status) {
        icu::CaseMap::utf8ToLower("", 0, s, sink, nullptr, status);
    });
}

// Full title-case mapping of the text as one word, without lower-casing the
// rest and without skipping to the first letter.
std::string to_title_single(std::string_view text) {
    return map_case(text, [](icu::StringPiece s, icu::ByteSink& sink, UErrorCode& status) {
        icu::CaseMap::utf8ToTitle("",
                                  U_TITLECASE_WHOLE_STRING | U_TITLECASE_NO_LOWERCASE |
                                      U_TITLECASE_NO_BREAK_ADJUSTMENT,
                                  nullptr, s, sink, nullptr, status);
    });
}

bool is_cased(UChar32 c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return u_hasBinaryProperty(c, UCHAR_CASED);
}

std::string_view slice(std::string_view text, int32_t begin, int32_t end) {
    return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

// The first character of a word in its title-case form.
std::string title_case_head(std::string_view head) {
    if (!byte_scan::is_ascii(head)) return to_title_single(head);
    std::string out(head);
    if (out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
}

// The rest of a word lower-cased in its context: the whole word is mapped,
// so that a capital sigma ending it becomes final sigma.
std::string lower_case_tail(std::string_view head, std::string_view tail) {
    if (tail.empty()) return {};
    if (byte_scan::is_ascii(head) && byte_scan::is_ascii(tail)) {  // no library call needed for ASCII
        std::string out(tail);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return out;
    }
    std::string word(head);
    word += tail;
    const std::string lowered = to_lower(word);
    const std::string lowered_head = to_lower(head);
    if (lowered.compare(0, lowered_head.size(), lowered_head) != 0) return to_lower(tail);
    return lowered.substr(lowered_head.size());
}

}  // namespace

std::string accent_letters_replace(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // The text between two changes is copied as one run.
    std::size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool accented = static_cast<unsigned char>(c) == latin1_lead && is_latin1_letter_tail(text, i);
        if (!accented && !is_removed(c)) continue;
        out.append(text.data() + from, i - from);
        if (accented) out += latin1_letters[static_cast<unsigned char>(text[++i]) - 0x80];
        from = i + 1;
    }
    out.append(text.data() + from, text.size() - from);
    return out;
}

bool needs_cdata(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte_classes[byte] == plain_ascii) continue;
        if (byte_classes[byte] & removed) return true;
        if (byte == latin1_lead && is_latin1_letter_tail(text, i)) return true;
    }
    return false;
}

namespace {

// What the value-encoding rule looks at in a byte: a character whose
// removal makes a value CDATA, one that text escapes, a control character
// XML forbids, and any byte beyond ASCII (the lead byte of the accented
// letters among them), whose character must be one XML allows.
enum encoding_class : unsigned char { as_is = 0, makes_cdata, escaped, forbidden, beyond_ascii };

constexpr std::array<unsigned char, 256> encoding_classes = [] {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 0x20; ++c) classes[c] = forbidden;
    classes['\t'] = classes['\n'] = as_is;
    for (unsigned char c : {'>', '<', '\\', '/', '\'', '"'}) classes[c] = makes_cdata;
    for (unsigned char c : {'&', '\r'}) classes[c] = escaped;
    for (int c = 0x80; c < 0x100; ++c) classes[c] = beyond_ascii;
    return classes;
}();

// The first byte the value-encoding rule must look at.
std::size_t first_to_encode(std::string_view value, std::size_t from) {
    return byte_scan::first_marked(value, from, encoding_classes, byte_scan::may_need_encoding);
}

// What is left to look at in a value once it is known to be CDATA: a
// character XML forbids, and a ">" that may end a "]]>" to cut at.
constexpr std::array<unsigned char, 256> cdata_marks = [] {
    std::array<unsigned char, 256> marks{};
    for (int c = 0; c < 0x100; ++c) marks[c] = encoding_classes[c] == forbidden || encoding_classes[c] == beyond_ascii;
    marks['>'] = 1;
    return marks;
}();

std::size_t first_in_cdata(std::string_view value, std::size_t from) {
    return byte_scan::first_marked(value, from, cdata_marks, byte_scan::may_matter_in_cdata);
}

// Whether the character starting at byte i, beyond ASCII, is one XML allows;
// i moves past it.
bool next_is_allowed(std::string_view value, std::size_t& i) {
    auto next = static_cast<int32_t>(i);
    UChar32 c;
    U8_NEXT(reinterpret_cast<const uint8_t*>(value.data()), next, static_cast<int32_t>(value.size()), c);
    i = static_cast<std::size_t>(next);
    return c >= 0 && !xml_forbids(c);
}

// A text's escape for a byte, or an empty view for a byte written as it is.
constexpr std::string_view escape_of(char c) {
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '\r': return "&#13;";
    default: return {};
    }
}

char* put(char* at, std::string_view bytes) {
    std::memcpy(at, bytes.data(), bytes.size());
    return at + bytes.size();
}

constexpr std::string_view cdata_open = "<![CDATA[", cdata_close = "]]>";

// Where a CDATA section holding "]]>" is cut: after its "]]", closing the
// section and opening the next.
constexpr std::string_view cdata_cut = "]]><![CDATA[";

}  // namespace

std::size_t escaped_text_size(std::string_view text) {
    std::size_t size = text.size();
    for (char c : text)
        if (const std::string_view escape = escape_of(c); !escape.empty()) size += escape.size() - 1;
    return size;
}

char* write_escaped_text(char* at, std::string_view text) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view escape = escape_of(text[i]);
        if (escape.empty()) continue;
        at = put(put(at, text.substr(from, i - from)), escape);
        from = i + 1;
    }
    return put(at, text.substr(from));
}

namespace {

// The "]]>" a CDATA section is cut at.
std::size_t cdata_cuts(std::string_view value) {
    std::size_t cuts = 0;
    for (std::size_t at = value.find(cdata_close); at != std::string_view::npos; at = value.find(cdata_close, at + 3))
        ++cuts;
    return cuts;
}

value_encoding cdata_encoding(std::string_view value, std::size_t cuts) {
    return {value_encoding::cdata, cdata_open.size() + value.size() + cuts * cdata_cut.size() + cdata_close.size()};
}

value_encoding text_encoding(std::string_view value, std::size_t escapes) {
    return {escapes != 0 ? value_encoding::escaped : value_encoding::plain, value.size() + 4 * escapes};
}

// The encoding of a value of tabs, line ends and printable ASCII, the usual
// value, from what its bytes hold as a whole; false for any other value.
bool ascii_encoding_of(std::string_view value, value_encoding& encoding) {
    bool cdata = false;
    bool ends_section = false;  // a ">", which may end a "]]>"
    std::size_t escapes = 0;
    // A byte the rule must look at: false for a character beyond ASCII or
    // one XML forbids.
    const auto byte = [&](unsigned char b) {
        switch (encoding_classes[b]) {
        case as_is: return true;
        case makes_cdata:
            cdata = true;
            ends_section = ends_section || b == '>';
            return true;
        case escaped: ++escapes; return true;
        default: return false;
        }
    };
    const auto* p = reinterpret_cast<const unsigned char*>(value.data());
    if (!byte_scan::all_marked_bytes(value, byte_scan::may_need_encoding, [&](std::size_t i) { return byte(p[i]); }))
        return false;
    encoding = cdata ? cdata_encoding(value, ends_section ? cdata_cuts(value) : 0) : text_encoding(value, escapes);
    return true;
}

// The encoding of any other value. One look at each byte it must look at
// decides between CDATA (as needs_cdata does), text to escape, and text
// written as it is, and whether XML can hold the value at all (as
// is_xml_safe does); it counts the bytes on the way. Kept out of
// encoding_of, so that the usual value does not pay for what this needs.
#if defined(_MSC_VER)
__declspec(noinline)
#else
__attribute__((noinline))
#endif
value_encoding encoding_beyond_ascii(std::string_view value) {
    const auto* s = reinterpret_cast<const uint8_t*>(value.data());
    std::size_t escapes = 0;  // "&" and carriage returns: four bytes more each as text
    std::size_t i = first_to_encode(value, 0);
    for (; i < value.size(); i = first_to_encode(value, i)) {
        const unsigned char kind = encoding_classes[s[i]];
        if (kind == makes_cdata || (s[i] == latin1_lead && is_latin1_letter_tail(value, i))) break;
        if (kind == forbidden) return {value_encoding::forbidden, 0};
        if (kind == escaped) {
            ++escapes;
            ++i;
        } else if (!next_is_allowed(value, i)) {
            return {value_encoding::forbidden, 0};
        }
    }
    if (i == value.size()) return text_encoding(value, escapes);
    // CDATA from byte i on: what is left to find are characters XML forbids
    // and the "]]>" the section is cut at, one cut more each.
    std::size_t cuts = 0;
    for (i = first_in_cdata(value, i); i < value.size(); i = first_in_cdata(value, i)) {
        if (s[i] == '>') {
            cuts += i >= 2 && s[i - 1] == ']' && s[i - 2] == ']';
            ++i;
        } else if (s[i] < 0x80 || !next_is_allowed(value, i)) {
            return {value_encoding::forbidden, 0};
        }
    }
    return cdata_encoding(value, cuts);
}

}  // namespace

value_encoding encoding_of(std::string_view value) {
    if (value_encoding encoding; ascii_encoding_of(value, encoding)) return encoding;
    return encoding_beyond_ascii(value);
}

char* write_encoded(char* at, std::string_view value, value_encoding encoding) {
    switch (encoding.form) {
    case value_encoding::plain: return put(at, value);
    case value_encoding::escaped: return write_escaped_text(at, value);
    case value_encoding::cdata: break;
    case value_encoding::forbidden: return at;
    }
    at = put(at, cdata_open);
    for (std::size_t end = value.find(cdata_close); end != std::string_view::npos; end = value.find(cdata_close)) {
        at = put(put(at, value.substr(0, end + 2)), cdata_cut);  // up to and with "]]"
        value.remove_prefix(end + 2);
    }
    return put(put(at, value), cdata_close);
}

namespace {

// Unicode's white space; an ASCII character is told without a library call.
bool is_white_space(UChar32 c) {
    if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
    return u_isUWhiteSpace(c);
}

// True for an ASCII character other than white space: a text that begins
// and ends with one has no white space around it.
bool is_ascii_non_blank(char c) {
    return static_cast<unsigned char>(c) < 0x80 && !is_white_space(static_cast<unsigned char>(c));
}

// The text without the white space around it, as a view of it.
std::string_view stripped(std::string_view text) {
    if (text.empty() || (is_ascii_non_blank(text.front()) && is_ascii_non_blank(text.back()))) return text;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c;
        U8_NEXT(s, next, length, c);
        if (c < 0 || !is_white_space(c)) break;
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(s, begin, previous, c);
        if (c < 0 || !is_white_space(c)) break;
        end = previous;
    }
    return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

// Full upper-case mapping of the text, in its own string where the text is
// ASCII (no library call needed then).
void upper_in_place(std::string& text) {
    if (!byte_scan::is_ascii(text)) {
        text = map_case(text, [](icu::StringPiece s, icu::ByteSink& sink, UErrorCode& status) {
            icu::CaseMap::utf8ToUpper("", 0, s, sink, nullptr, status);
        });
        return;
    }
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

}  // namespace

std::string strip(std::string_view text) { return std::string(stripped(text)); }

bool is_blank(std::string_view text) { return stripped(text).empty(); }

std::string to_upper(std::string_view text) {
    std::string out(text);
    upper_in_place(out);
    return out;
}

std::string to_title(std::string_view text) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    std::string out;
    out.reserve(text.size());
    for (int32_t i = 0; i < length;) {
        // A word: one character in title case, then every character that
        // follows a cased one. An invalid byte is kept as it is and is not
        // cased, so the next character starts a word.
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            out += slice(text, start, i);
            continue;
        }
        bool previous_cased = is_cased(c);
        int32_t end = i;
        while (previous_cased && end < length) {
            int32_t next = end;
            UChar32 d;
            U8_NEXT(s, next, length, d);
            if (d < 0) break;
            end = next;
            previous_cased = is_cased(d);
        }
        out += title_case_head(slice(text, start, i));
        out += lower_case_tail(slice(text, start, i), slice(text, i, end));
        i = end;
    }
    return out;
}

namespace {

// What an identifier rule makes of each ASCII character, so that an ASCII
// value (the usual one) is mapped in one pass with no library call; `drop`
// marks the six characters transliteration removes.
constexpr unsigned char drop = 0xFF;

constexpr std::array<unsigned char, 0x80> ascii_map(bool upper_and_underscores) {
    std::array<unsigned char, 0x80> map{};
    for (int c = 0; c < 0x80; ++c) {
        map[c] = static_cast<unsigned char>(c);
        if (is_removed(static_cast<char>(c))) map[c] = drop;
        if (!upper_and_underscores) continue;
        if (c >= 'a' && c <= 'z') map[c] = static_cast<unsigned char>(c - 'a' + 'A');
        if (c == '-' || c == ' ') map[c] = '_';
    }
    return map;
}

// Transliterate, upper-case, "-" and blank -> "_" (in either order for ASCII).
constexpr std::array<unsigned char, 0x80> ascii_upper_part = ascii_map(true);
// Transliterate alone.
constexpr std::array<unsigned char, 0x80> ascii_transliterated = ascii_map(false);

// An identifier made of ASCII values, written at a cursor into one string
// sized for it: under these rules an ASCII value never grows.
class ascii_identifier {
public:
    explicit ascii_identifier(std::size_t most) : text_(most, '\0'), at_(text_.data()) {}

    ascii_identifier& put(std::string_view piece) {
        std::memcpy(at_, piece.data(), piece.size());
        at_ += piece.size();
        return *this;
    }

    // The text as the map makes it.
    ascii_identifier& mapped(std::string_view text, const std::array<unsigned char, 0x80>& map) {
        for (char c : text)
            if (const unsigned char m = map[static_cast<unsigned char>(c)]; m != drop) *at_++ = static_cast<char>(m);
        return *this;
    }

    // Transliterate, title-case, blank -> "-" of an author, as to_title does
    // it: a letter after a letter is lower-cased, any other upper-cased.
    ascii_identifier& title_author(std::string_view author) {
        bool previous_cased = false;
        for (char c : author) {
            if (is_removed(c)) continue;
            const bool lower = c >= 'a' && c <= 'z';
            const bool upper = c >= 'A' && c <= 'Z';
            if (lower && !previous_cased) c = static_cast<char>(c - 'a' + 'A');
            if (upper && previous_cased) c = static_cast<char>(c - 'A' + 'a');
            *at_++ = c == ' ' ? '-' : c;
            previous_cased = lower || upper;
        }
        return *this;
    }

    std::string done() {
        text_.resize(static_cast<std::size_t>(at_ - text_.data()));
        return std::move(text_);
    }

private:
    std::string text_;
    char* at_;
};

// P(value) of the instrument UID, for a value beyond ASCII: transliterate,
// upper-case, "-" and blank -> "_".
std::string instrument_part(std::string_view stripped_value) {
    std::string made = accent_letters_replace(stripped_value);
    upper_in_place(made);
    return blanks_and_hyphens_to_underscores(std::move(made));
}

}  // namespace

std::string instrument_uid(std::string_view name, std::string_view technique,
                           std::string_view lab_current_acronym) {
    const std::string_view parts[] = {stripped(name), stripped(technique), stripped(lab_current_acronym)};
    if (byte_scan::is_ascii(parts[0]) && byte_scan::is_ascii(parts[1]) && byte_scan::is_ascii(parts[2]))
        return ascii_identifier(instrument_uid_prefix.size() + parts[0].size() + parts[1].size() + parts[2].size() + 2)
            .put(instrument_uid_prefix)
            .mapped(parts[0], ascii_upper_part)
            .put("_")
            .mapped(parts[1], ascii_upper_part)
            .put("_")
            .mapped(parts[2], ascii_upper_part)
            .done();
    return std::string(instrument_uid_prefix) + instrument_part(parts[0]) + "_" + instrument_part(parts[1]) + "_" +
           instrument_part(parts[2]);
}

std::string lab_current_uid(std::string_view acronym) {
    const std::string_view value = stripped(acronym);
    if (byte_scan::is_ascii(value))
        return ascii_identifier(lab_uid_prefix.size() + value.size()).put(lab_uid_prefix).mapped(value, ascii_upper_part).done();
    std::string made(value);
    upper_in_place(made);
    return std::string(lab_uid_prefix) + accent_letters_replace(blanks_and_hyphens_to_underscores(std::move(made)));
}

std::string lab_previous_uid(std::string_view acronym) {
    const std::string_view value = stripped(acronym);
    if (byte_scan::is_ascii(value))
        return ascii_identifier(lab_uid_prefix.size() + value.size()).put(lab_uid_prefix).mapped(value, ascii_transliterated).done();
    return std::string(lab_uid_prefix) + accent_letters_replace(value);
}

std::string publication_first_uid(std::string_view author, std::string_view year) {
    if (byte_scan::is_ascii(author))
        return ascii_identifier(publication_uid_prefix.size() + author.size() + 1 + year.size())
            .put(publication_uid_prefix)
            .title_author(author)
            .put("_")
            .put(year)
            .done();
    return std::string(publication_uid_prefix) + replace_all(to_title(accent_letters_replace(author)), ' ', '-') + "_" +
           std::string(year);
}

std::string publication_later_uid(std::string_view author, std::string_view year) {
    if (byte_scan::is_ascii(author))
        return ascii_identifier(publication_uid_prefix.size() + author.size() + 1 + year.size())
            .put(publication_uid_prefix)
            .mapped(author, ascii_transliterated)
            .put("_")
            .put(year)
            .done();
    return std::string(publication_uid_prefix) + accent_letters_replace(author) + "_" + std::string(year);
}

std::size_t characters_in(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

std::size_t utf16_units_in(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        units += (byte & 0xC0) != 0x80;
        units += byte >= 0xF0;
    }
    return units;
}

bool is_xml_safe(std::string_view text) {
    // The usual text (tabs, line ends and printable ASCII) in one inlined
    // walk, which no search for its first other byte needs to set up for.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    if (byte_scan::all_marked_bytes(text, byte_scan::below_blank_or_beyond_ascii,
                                    [p](std::size_t i) { return beyond_plain_ascii[p[i]] == 0; }))
        return true;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    for (auto i = static_cast<int32_t>(first_beyond_plain_ascii(text, 0)); i < length;
         i = static_cast<int32_t>(first_beyond_plain_ascii(text, static_cast<std::size_t>(i)))) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0 || xml_forbids(c))
            return false;
    }
    return true;
}

std::string xml_safe_text(std::string_view text) {
    if (is_xml_safe(text)) return std::string(text);

    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    auto length = static_cast<int32_t>(text.size());
    std::string out;
    out.reserve(text.size());
    for (int32_t i = 0; i < length;) {
        int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD REPLACEMENT CHARACTER
            continue;
        }
        if (!xml_forbids(c)) out.append(text.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
    return out;
}

void make_xml_safe(InstrumentRecord& record) {
    for (const auto& field : record_fields)
        if (std::string& value = record.*field.member; !is_xml_safe(value)) value = xml_safe_text(value);
}

InstrumentRecord xml_safe_record(InstrumentRecord record) {
    make_xml_safe(record);
    return record;
}

}  // namespace tavimor
