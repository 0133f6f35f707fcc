// Splits the input at NUL bytes into the record's 41 values, fills the
// template and aborts unless the compiled template writes the very bytes of
// the tree path, into a fresh string and into a reused one, and the document
// parses back with its structure.
#include <libxml/parser.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "instrument_core/filler.h"
#include "instrument_core/template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    tavimor::InstrumentRecord record;
    for (const auto& field : tavimor::record_fields) {
        size_t end = input.find('\0');
        record.*field.member = std::string(input.substr(0, end));
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    std::string document = tavimor::xml_parse_and_fill(tavimor::instrument_template, record);
    if (document != tavimor::xml_parse_and_fill_through_tree(tavimor::instrument_template, record).document)
        std::abort();
    static std::string reused;
    if (tavimor::xml_parse_and_fill_into(reused, tavimor::instrument_template, record) != tavimor::fill_status::ok ||
        reused != document)
        std::abort();
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        &xmlFreeDoc);
    if (!doc) std::abort();
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    if (root == nullptr || root->children == nullptr) std::abort();
    return 0;
}
