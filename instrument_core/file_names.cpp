// SPDX-License-Identifier: MIT
#include "instrument_core/file_names.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

#include "instrument_core/byte_scan.h"
#include "instrument_core/platform.h"
#include "instrument_core/shown_text.h"

namespace tavimor {
namespace {

// Walks the characters of UTF-8 text; a byte that is not UTF-8 is one
// character of one byte. f(start, end, c) gets each, c < 0 for such a byte.
template <class F>
void for_each_character(std::string_view text, F&& f) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(std::min<std::size_t>(text.size(), std::numeric_limits<int32_t>::max()));
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) i = start + 1;
        if (!f(static_cast<std::size_t>(start), static_cast<std::size_t>(i), c)) return;
    }
}

// True for text of printable ASCII only, the usual file name: each byte is
// then one character, one UTF-16 unit, and neither control nor bidirectional.
bool is_printable_ascii(std::string_view text) {
    for (char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

// The printable ASCII characters no Windows file name holds.
constexpr std::string_view forbidden_in_names = "<>:\"/\\|?*";

bool is_forbidden_in_names(char c) { return forbidden_in_names.find(c) != std::string_view::npos; }

// The names Windows keeps for devices, whatever follows them after a dot; the
// superscript digits (UTF-8) count as digits there.
constexpr std::string_view device_names[] = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",       "COM5",       "COM6",       "COM7",
    "COM8", "COM9", "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6",       "LPT7",       "LPT8",       "LPT9",
    "COM\u00b9", "COM\u00b2", "COM\u00b3", "LPT\u00b9", "LPT\u00b2", "LPT\u00b3"};

bool is_device_name(std::string_view base) {
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    const auto same_ignoring_ascii_case = [&](std::string_view device) {
        if (device.size() != base.size()) return false;
        for (std::size_t i = 0; i < base.size(); ++i) {
            const char c = base[i] >= 'a' && base[i] <= 'z' ? static_cast<char>(base[i] - 'a' + 'A') : base[i];
            if (c != device[i]) return false;
        }
        return true;
    };
    return std::any_of(std::begin(device_names), std::end(device_names), same_ignoring_ascii_case);
}

}  // namespace

std::size_t folder_name_limit(const std::string& folder) {
#ifdef _WIN32
    (void)folder;
#else
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    if (limit > 0) return std::min<std::size_t>(static_cast<std::size_t>(limit), default_name_limit);
#endif
    return default_name_limit;
}

std::string file_name_safe(std::string_view text) {
    std::string out;
    if (is_printable_ascii(text)) {
        out.assign(text);
        for (char& c : out)
            if (is_forbidden_in_names(c)) c = '_';
    } else {
        out.reserve(text.size());
        for_each_character(text, [&](std::size_t start, std::size_t end, UChar32 c) {
            if (c >= 0 && (is_control_or_bidi(static_cast<char32_t>(c)) || (c < 0x80 && is_forbidden_in_names(char(c)))))
                out += '_';
            else
                out.append(text.substr(start, end - start));
            return true;
        });
    }
    for (std::size_t i = out.size(); i > 0 && (out[i - 1] == '.' || out[i - 1] == ' '); --i) out[i - 1] = '_';
    if (const std::size_t dot = std::min(out.find('.'), out.size()); is_device_name(std::string_view(out).substr(0, dot)))
        out.insert(dot, 1, '_');
    return out;
}

std::string shortened_file_name(std::string_view stem, std::size_t max_bytes, std::string_view suffix) {
    if (is_printable_ascii(stem) && is_printable_ascii(suffix)) {
        const std::size_t room = max_bytes > suffix.size() ? max_bytes - suffix.size() : 0;
        const std::size_t kept = std::min(stem.size(), room);
        std::string name;
        name.reserve(kept + suffix.size());
        return name.append(stem.data(), kept).append(suffix);
    }
    const std::size_t suffix_units = byte_scan::utf16_units(suffix);
    std::size_t kept = 0;
    std::size_t units = 0;
    for_each_character(stem, [&](std::size_t, std::size_t end, UChar32 c) {
        units += c >= 0 ? U16_LENGTH(c) : 1;
        if (end + suffix.size() > max_bytes || units + suffix_units > max_bytes) return false;
        kept = end;
        return true;
    });
    return std::string(stem.substr(0, kept)) + std::string(suffix);
}

}  // namespace tavimor
