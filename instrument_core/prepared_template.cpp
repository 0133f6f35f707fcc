// SPDX-License-Identifier: MIT
#include "instrument_core/prepared_template.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "instrument_core/libxml2_support.h"
#include "instrument_core/template.h"

namespace tavimor {
namespace {

using libxml2::made;

// Marks that stand for the cuts while the template is written: the value of
// a value element (a text, so that the element stays on one line) and the
// end of an element holding elements (a processing instruction).
constexpr const char* value_mark = "tavimor-value";
constexpr const char* end_mark = "tavimor-end";
constexpr std::string_view any_mark = "tavimor-";

bool is_text(xmlNodePtr node) {
    return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE || node->type == XML_ENTITY_REF_NODE;
}

// An element holding elements and no text: libxml2 writes each of its
// children on a line of its own, so a fill can change or append a child
// without touching the lines around it. Any other element is a value element.
bool holds_elements(xmlNodePtr element) {
    bool elements = false;
    for (xmlNodePtr child = element->children; child != nullptr; child = child->next) {
        if (is_text(child)) return false;
        if (child->type == XML_ELEMENT_NODE) elements = true;
    }
    return elements;
}

// A value element whose value can be cut out of its line: it has no
// attributes (a fill removes them) and libxml2 writes it on one line (it
// holds no comment or element without text beside them).
bool cut_inside(xmlNodePtr element) {
    if (element->properties != nullptr || element->nsDef != nullptr) return false;
    if (element->children == nullptr) return true;
    for (xmlNodePtr child = element->children; child != nullptr; child = child->next)
        if (is_text(child)) return true;
    return false;
}

bool first_of_its_name(xmlNodePtr element) {
    for (xmlNodePtr before = element->prev; before != nullptr; before = before->prev)
        if (before->type == XML_ELEMENT_NODE && xmlStrEqual(before->name, element->name)) return false;
    return true;
}

std::size_t count(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

[[noreturn]] void cannot_cut() { throw std::runtime_error("the template cannot be cut"); }

template_cut cut_at(template_cut::kind at, xmlNodePtr element, int level) {
    template_cut cut;
    cut.at = at;
    cut.name = reinterpret_cast<const char*>(element->name);
    cut.level = level;
    cut.first = first_of_its_name(element);
    xmlNodePtr parent = element->parent;
    if (parent != nullptr && parent->type == XML_ELEMENT_NODE) cut.parent_first = first_of_its_name(parent);
    for (xmlNodePtr above = element; above->parent != nullptr && above->parent->type == XML_ELEMENT_NODE;
         above = above->parent)
        cut.path.insert(0, reinterpret_cast<const char*>(above->name) + std::string(cut.path.empty() ? "" : "/"));
    return cut;
}

// Marks the cuts below an element holding elements, in document order; each
// value cut keeps the template's element as libxml2 writes it.
void mark_cuts(xmlNodePtr element, int level, std::vector<template_cut>& cuts) {
    for (xmlNodePtr child = element->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (holds_elements(child)) {
            mark_cuts(child, level + 1, cuts);
            continue;
        }
        if (!cut_inside(child)) cannot_cut();
        template_cut value = cut_at(template_cut::value, child, level + 1);
        value.whole = written_node(child, 0);
        xmlNodePtr mark = made(xmlNewDocText(element->doc, BAD_CAST value_mark));
        xmlFreeNodeList(child->children);
        child->children = child->last = nullptr;
        xmlAddChild(child, mark);
        cuts.push_back(std::move(value));
    }
    xmlAddChild(element, made(xmlNewDocPI(element->doc, BAD_CAST end_mark, nullptr)));
    cuts.push_back(cut_at(template_cut::end, element, level));
}

using parser_ptr = std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)>;

// The template text handed to libxml2's parser piece by piece: its copy of
// a whole text in memory leaks when it cannot grow.
struct template_reader {
    std::string_view rest;

    static int read(void* context, char* buffer, int length) {
        auto* reader = static_cast<template_reader*>(context);
        const size_t n = std::min(reader->rest.size(), static_cast<size_t>(length));
        std::memcpy(buffer, reader->rest.data(), n);
        reader->rest.remove_prefix(n);
        return static_cast<int>(n);
    }
};

}  // namespace

std::string written_node(xmlNodePtr node, int level) {
    std::string text;
    libxml2::document_sink sink{&text};
    libxml2::write_into(
        sink, [&](xmlOutputBufferPtr output) { xmlNodeDumpOutput(output, node->doc, node, level, 1, "UTF-8"); });
    return text;
}

// The text is read as UTF-8 from the start: a switch to it that fails for
// want of memory is reported as an encoder error. libxml2 reports some
// failed allocations as syntax or namespace errors, or stops with a partial
// tree it still calls well-formed, or drops a namespace and tells it by the
// error report alone. The built-in template parses without any error, so
// any error while parsing it means memory ran out; any other template that
// does not parse is unusable.
xml_tree parse_template(std::string_view template_text) {
    constexpr int options = XML_PARSE_NOBLANKS | XML_PARSE_NOCDATA | XML_PARSE_NONET | XML_PARSE_IGNORE_ENC;
    return libxml2::watched([template_text] {
        parser_ptr parser(made(xmlNewParserCtxt()), &xmlFreeParserCtxt);
        template_reader reader{template_text};
        xml_tree doc(xmlCtxtReadIO(parser.get(), template_reader::read, nullptr, &reader, nullptr, nullptr, options),
                     &xmlFreeDoc);
        if (parser->errNo == XML_ERR_OK && doc) return doc;
        if (parser->errNo == XML_ERR_NO_MEMORY || template_text == instrument_template) throw std::bad_alloc();
        if (!doc) throw std::runtime_error("the template does not parse");
        return doc;
    });
}

// The root is written once with marks at the cuts, and the text cut at the
// marks: a value's tags are kept apart, an end mark goes with its line. The
// whole is watched (see libxml2::watched): what it gives is whole.
std::vector<template_cut> cut_template(xml_tree parsed) {
    return libxml2::watched([&] {
        xmlNodePtr root = xmlDocGetRootElement(parsed.get());
        if (root == nullptr || !holds_elements(root)) throw std::runtime_error("the template has no elements to fill");
        std::vector<template_cut> cuts;
        mark_cuts(root, 0, cuts);
        const std::string text = written_node(root, 0);
        if (count(text, any_mark) != cuts.size()) cannot_cut();

        std::size_t from = 0;
        for (template_cut& next : cuts) {
            const std::string mark =
                next.at == template_cut::value ? std::string(value_mark) : std::string("<?") + end_mark + "?>";
            const std::size_t found = text.find(mark, from);
            if (found == std::string::npos) cannot_cut();
            std::size_t text_end = found;
            std::size_t after = found + mark.size();
            if (next.at == template_cut::value) {
                text_end = text.rfind('<', found);
                const std::size_t close_end = text.find('>', after);
                if (text_end == std::string::npos || text_end < from || close_end == std::string::npos) cannot_cut();
                next.open = text.substr(text_end, found - text_end);
                next.close = text.substr(after, close_end + 1 - after);
                after = close_end + 1;
            } else {
                text_end = text.find_last_not_of(' ', found - 1) + 1;
                if (text_end <= from || text[text_end - 1] != '\n' || text.compare(after, 1, "\n") != 0) cannot_cut();
                next.indent = text.substr(text_end, found - text_end);
                after += 1;
            }
            next.text = text.substr(from, text_end - from);
            from = after;
        }
        cuts.emplace_back();
        cuts.back().text = text.substr(from);
        return cuts;
    });
}

}  // namespace tavimor
