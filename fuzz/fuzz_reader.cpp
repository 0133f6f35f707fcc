// SPDX-License-Identifier: MIT
// Reads the input as an instrument document. Whatever it holds, reading ends
// in a record or an error that says why. A record read must survive its own
// round: the document it fills reads back, and that second reading has
// findings exactly when filling its record again would change the document.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "instrument_core/filler.h"
#include "instrument_core/reader.h"
#include "instrument_core/template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavimor;
    const document_read_result first = read_instrument_document(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!first) {
        if (first.error.empty() || !first.findings.empty()) std::abort();
        return 0;
    }
    const std::string document = xml_parse_and_fill(instrument_template, first.record);
    const document_read_result second = read_instrument_document(document);
    if (!second) std::abort();
    const bool same = xml_parse_and_fill(instrument_template, second.record) == document;
    if (second.findings.empty() != same) std::abort();
    return 0;
}
