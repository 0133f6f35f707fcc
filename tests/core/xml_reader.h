// SPDX-License-Identifier: MIT
// Small read-back helpers over libxml2 for the core's tests.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace test_xml {

using doc_ptr = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Parses the way the filler does: blank text dropped, CDATA read as text.
inline doc_ptr parse(std::string_view text) {
    // A malformed text gives a null pointer, which callers must test for before walking the tree.
    // XML_PARSE_NONET keeps the parser from fetching anything over the network.
    return doc_ptr(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                 XML_PARSE_NOBLANKS | XML_PARSE_NOCDATA | XML_PARSE_NONET),
                   &xmlFreeDoc);
}

inline std::string name_of(xmlNodePtr node) { return reinterpret_cast<const char*>(node->name); }

// Looks at direct children only and keeps document order; an empty name takes every element. The
// pointers still belong to the document, so it has to outlive the result.
inline std::vector<xmlNodePtr> children(xmlNodePtr parent, std::string_view name = {}) {
    std::vector<xmlNodePtr> found;
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE && (name.empty() || name_of(child) == name)) found.push_back(child);
    return found;
}

// The first match wins when several share the name. The parent is read at once, so it must not be
// null: check each step before chaining calls.
inline xmlNodePtr child(xmlNodePtr parent, std::string_view name) {
    auto found = children(parent, name);
    return found.empty() ? nullptr : found.front();
}

// Concatenated text of the element (comments excluded).
inline std::string text(xmlNodePtr element) {
    // Text inside nested elements is left out too: <a>x<b>y</b>z</a> gives "xz".
    std::string out;
    for (xmlNodePtr node = element->children; node != nullptr; node = node->next)
        if ((node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) && node->content)
            out += reinterpret_cast<const char*>(node->content);
    return out;
}

inline std::vector<std::string> texts(xmlNodePtr parent, std::string_view name) {
    std::vector<std::string> out;
    for (xmlNodePtr element : children(parent, name)) out.push_back(text(element));
    return out;
}

// An attribute's value, or "" when absent.
inline std::string attribute(xmlNodePtr element, const char* name, const char* ns = nullptr) {
    // Without ns the name matches whatever namespace the attribute is in. Either call returns a
    // fresh copy, freed below once it is in the string.
    xmlChar* value = ns ? xmlGetNsProp(element, BAD_CAST name, BAD_CAST ns) : xmlGetProp(element, BAD_CAST name);
    std::string out = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return out;
}

inline xmlNodePtr instrument(xmlDocPtr doc) { return child(xmlDocGetRootElement(doc), "instrument"); }

// Where libxml2 puts the first error of these bytes, parsing them as they
// are with these options; {0, 0} when it finds none.
inline std::pair<int, int> first_error_place(std::string_view bytes, int options = XML_PARSE_NONET) {
    std::pair<int, int> place{0, 0};
    std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> parser(xmlNewParserCtxt(), &xmlFreeParserCtxt);
    if (!parser) throw std::bad_alloc();
    parser->sax->serror = [](void* user, xmlErrorPtr error) {
        auto* first = static_cast<std::pair<int, int>*>(static_cast<xmlParserCtxtPtr>(user)->_private);
        if (error->level >= XML_ERR_ERROR && first->first == 0) *first = {error->line, error->int2};
    };
    parser->_private = &place;
    xmlFreeDoc(xmlCtxtReadMemory(parser.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                 options));
    return place;
}

}  // namespace test_xml
