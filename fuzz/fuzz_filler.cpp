// SPDX-License-Identifier: MIT
// Splits the input at NUL bytes into the record's 41 values, fills the
// template and aborts unless the compiled template writes the very bytes of
// the tree path, into a fresh string and into a reused one (and so does the
// fill that places each value, inside the document), the document
// parses back with its structure, and each identifier (built in one pass
// where its values are ASCII) is what its rule's steps make of the values.
#include <libxml/parser.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "instrument_core/filler.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"

namespace {

std::string replaced(std::string text, std::string_view from, char to) {
    for (char& c : text)
        if (from.find(c) != std::string_view::npos) c = to;
    return text;
}

std::string instrument_part(std::string_view value) {
    return replaced(tavimor::to_upper(tavimor::accent_letters_replace(tavimor::strip(value))), "- ", '_');
}

void check_identifiers(const tavimor::InstrumentRecord& r) {
    using namespace tavimor;
    const std::string& acronym = r.lab_current_acronym;
    if (instrument_uid(r.name, r.technique, acronym) !=
            "INSTRU_" + instrument_part(r.name) + "_" + instrument_part(r.technique) + "_" + instrument_part(acronym) ||
        lab_current_uid(acronym) != "LAB_" + accent_letters_replace(replaced(to_upper(strip(acronym)), "- ", '_')) ||
        lab_previous_uid(acronym) != "LAB_" + accent_letters_replace(strip(acronym)) ||
        publication_first_uid(r.pub_name_1, r.pub_year_1) !=
            "PUBLI_" + replaced(to_title(accent_letters_replace(r.pub_name_1)), " ", '-') + "_" + r.pub_year_1 ||
        publication_later_uid(r.pub_name_1, r.pub_year_1) !=
            "PUBLI_" + accent_letters_replace(r.pub_name_1) + "_" + r.pub_year_1)
        std::abort();
}

}  // namespace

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
    tavimor::value_ranges ranges;
    if (tavimor::xml_parse_and_fill_placed(tavimor::instrument_template, record, ranges).document != document)
        std::abort();
    for (const tavimor::value_range& range : ranges)
        if (!range.known() || range.begin > range.end || range.end > document.size()) std::abort();
    static std::string reused;
    if (!tavimor::xml_parse_and_fill_into(reused, tavimor::instrument_template, record) ||
        reused != document)
        std::abort();
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(
        xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
        &xmlFreeDoc);
    if (!doc) std::abort();
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    if (root == nullptr || root->children == nullptr) std::abort();
    check_identifiers(record);
    return 0;
}
