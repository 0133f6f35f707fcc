// SPDX-License-Identifier: MIT
#include "instrument_core/template_help.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <array>
#include <cstring>
#include <memory>
#include <string_view>

#include "instrument_core/template.h"

namespace tavimor {
namespace {

using doc_ptr = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;
using text_ptr = std::unique_ptr<xmlChar, void (*)(void*)>;

// A comment that marks its block as repeatable rather than saying what the element holds.
constexpr std::string_view multiple_mark = "multiple";

// The result is a view into `text`, so it must not outlive those bytes; comment_after copies it
// into a string while the document is still alive.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // For empty or all-blank text, substr would otherwise get npos as its start and throw.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The type is tested first because libxml2 also gives text and comment nodes a name; the namespace
// is not compared.
bool named(const xmlNode* node, std::string_view name) {
    return node->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(node->name);
}

// The first element named `name` among the children of `parent`.
const xmlNode* child_named(const xmlNode* parent, std::string_view name) {
    // A null parent yields null, so a failed lookup passes through chained calls.
    for (const xmlNode* child = parent == nullptr ? nullptr : parent->children; child != nullptr; child = child->next)
        if (named(child, name)) return child;
    return nullptr;
}

// The element at `path` ("laboratories/laboratory/uid") below `instrument`.
const xmlNode* element_at(const xmlNode* instrument, std::string_view path) {
    const xmlNode* node = instrument;
    while (node != nullptr && !path.empty()) {
        // "laboratories/laboratory/uid" has its first slash at 12, leaving "laboratory/uid"; at
        // "uid" there is none, so the whole rest is matched and the emptied path ends the loop.
        const std::size_t slash = path.find('/');
        node = child_named(node, path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return node;
}

// The first comment after `element`, before the next element, that is not the "multiple" mark.
std::string comment_after(const xmlNode* element) {
    for (const xmlNode* node = element == nullptr ? nullptr : element->next; node != nullptr; node = node->next) {
        // Stopping here keeps an element without a comment from taking its next sibling's.
        if (node->type == XML_ELEMENT_NODE) break;
        if (node->type != XML_COMMENT_NODE || node->content == nullptr) continue;
        const std::string_view text = trimmed(reinterpret_cast<const char*>(node->content));
        if (text != multiple_mark) return std::string(text);
    }
    return {};
}

std::array<std::string, record_fields.size()> read_comments() {
    std::array<std::string, record_fields.size()> comments;
    const doc_ptr doc(xmlReadMemory(instrument_template.data(), static_cast<int>(instrument_template.size()), nullptr,
                                    "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                      &xmlFreeDoc);
    const xmlNode* root = doc == nullptr ? nullptr : xmlDocGetRootElement(doc.get());
    const xmlNode* instrument = child_named(root, "instrument");
    // A failed parse also ends here, with every comment left empty.
    if (instrument == nullptr) return comments;
    // Entry i belongs to record_fields[i]; template_comment relies on this order when it indexes
    // by value_index.
    for (std::size_t i = 0; i < record_fields.size(); ++i)
        comments[i] = comment_after(element_at(instrument, record_fields[i].element));
    return comments;
}

}  // namespace

const std::string& template_comment(record_value value) {
    // Built on the first call, once even across threads, and the returned reference stays valid
    // until static destruction.
    static const std::array<std::string, record_fields.size()> comments = read_comments();
    return comments[value_index(value)];
}

}  // namespace tavimor
