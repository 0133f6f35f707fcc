// SPDX-License-Identifier: MIT
// Reads the input as an instrument document. Whatever it holds, reading ends
// in a record or an error that says why. A record read must survive its own
// round: the document it fills reads back, and that second reading has
// findings exactly when filling its record again would change the document.
// Reading stands where libxml2 stands on the bytes as given, whatever the
// reader's pre-scan gave the parser instead: a document refused as not
// well-formed is refused at libxml2's first error, and one read has none
// (the reader's own refusals of empty bytes and of a NUL byte aside).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "instrument_core/filler.h"
#include "instrument_core/reader.h"
#include "instrument_core/template.h"
#include "xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tavimor;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const document_read_result first = read_instrument_document(bytes);
    const bool parsed_whole = !bytes.empty() && bytes.find('\0') == std::string_view::npos;
    if (parsed_whole && (first || first.status == result_status::not_well_formed)) {
        using place = std::pair<decltype(first.line), decltype(first.column)>;
        const place libxml2_place(
            test_xml::first_error_place(bytes, XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_HUGE));
        if (libxml2_place != (first ? place() : place(first.line, first.column))) std::abort();
    }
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
