// SPDX-License-Identifier: MIT
// Takes the input as a documentation's file name and aborts unless the
// package's name check agrees with what an unpacker would make of it: a
// name passed as plain is valid UTF-8 of at most 255 bytes, names no folder,
// holds no separator of any system, no drive or stream colon, no control or
// bidirectional character, and is, as a path, one file name below the
// folder it is unpacked into.
#include <unicode/utf8.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "instrument_core/import_package.h"
#include "instrument_core/shown_text.h"

namespace {

// The name's characters, decoded on their own; false for bytes not UTF-8
// or a character a plain name may not hold.
bool characters_allowed(std::string_view name) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
    const auto length = static_cast<std::int32_t>(name.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0 || c == '/' || c == '\\' || c == ':' || tavimor::is_control_or_bidi(static_cast<char32_t>(c)))
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // An empty name is a documentation not given, never looked at.
    if (size == 0) return 0;
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const tavimor::name_fault fault = tavimor::file_name_fault(name);
    if (fault != tavimor::name_fault::none) {
        // Every fault has its own words.
        if (std::string_view(tavimor::describe(fault)) == tavimor::describe(tavimor::name_fault::none)) std::abort();
        return 0;
    }
    if (name.size() > 255 || name == "." || name == ".." || !characters_allowed(name)) std::abort();
    namespace fs = std::filesystem;
    const fs::path folder("unpacked");
    const fs::path inside = (folder / fs::u8path(name)).lexically_normal();
    if (inside.parent_path() != folder || inside.filename().u8string() != name) std::abort();
    return 0;
}
