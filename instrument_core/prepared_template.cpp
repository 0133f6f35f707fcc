#include "instrument_core/prepared_template.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "instrument_core/libxml2_support.h"
#include "instrument_core/template.h"

namespace tavimor {
namespace {

using libxml2::made;

// Marks that stand for the cuts while the fixed text is written: a value
// element written whole and the end of an element holding elements
// (processing instructions), the value of a value element (a text, so that
// the element stays on one line).
constexpr const char* element_mark = "tavimor-element";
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

// True when libxml2 writes the node over several lines: an element holding
// children and no text among them.
bool breaks_lines(xmlNodePtr node) {
    if (node->type != XML_ELEMENT_NODE || node->children == nullptr) return false;
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next)
        if (is_text(child)) return false;
    return true;
}

// True when a value element keeps its tags whatever a fill writes in it: it
// has no attributes (a fill removes them).
bool keeps_its_tags(xmlNodePtr element) { return element->properties == nullptr && element->nsDef == nullptr; }

// A value element whose value can be cut out of its line.
bool cut_inside(xmlNodePtr element) { return keeps_its_tags(element) && !breaks_lines(element); }

// Leaves what a fill needs: the elements, without the comments between
// them and without the values that are cut out of their lines.
void strip_fixed_nodes(xmlNodePtr element) {
    for (xmlNodePtr child = element->children, next = nullptr; child != nullptr; child = next) {
        next = child->next;
        if (child->type != XML_ELEMENT_NODE) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (holds_elements(child)) {
            strip_fixed_nodes(child);
        } else if (cut_inside(child)) {
            xmlFreeNodeList(child->children);
            child->children = child->last = nullptr;
        }
    }
}

// The node as libxml2 writes it at level 0.
std::string written(xmlNodePtr node) {
    std::string text;
    libxml2::document_sink sink{&text};
    libxml2::write_into(sink,
                        [&](xmlOutputBufferPtr output) { xmlNodeDumpOutput(output, node->doc, node, 0, 1, "UTF-8"); });
    return text;
}

std::size_t count(std::string_view text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

[[noreturn]] void cannot_cut() { throw std::runtime_error("the template cannot be cut"); }

// The namespaces declared in a copy, beside the originals they copy.
using namespace_copies = std::vector<std::pair<xmlNsPtr, xmlNsPtr>>;

xmlNsPtr namespace_in_copy(const namespace_copies& copies, xmlNsPtr ns) {
    if (ns == nullptr) return nullptr;
    for (const auto& [original, copy] : copies)
        if (original == ns) return copy;
    cannot_cut();  // declared outside what is copied
}

void copy_children(xmlNodePtr from, xmlNodePtr to, namespace_copies& namespaces);

// An element and all it holds, copied into `to` (the document itself when
// null). Each node is attached as soon as it is made, so that a failure frees
// all that was copied with the document. libxml2's own copy cannot serve: it
// loses what it made when an allocation fails.
void copy_element(xmlNodePtr element, xmlDocPtr doc, xmlNodePtr to, namespace_copies& namespaces) {
    xmlNodePtr copy = made(xmlNewDocNode(doc, nullptr, element->name, nullptr));
    if (to != nullptr)
        xmlAddChild(to, copy);
    else
        xmlDocSetRootElement(doc, copy);
    for (xmlNsPtr ns = element->nsDef; ns != nullptr; ns = ns->next)
        namespaces.emplace_back(ns, made(xmlNewNs(copy, ns->href, ns->prefix)));
    copy->ns = namespace_in_copy(namespaces, element->ns);
    for (xmlAttrPtr attribute = element->properties; attribute != nullptr; attribute = attribute->next) {
        xmlNodePtr value = attribute->children;
        if (value != nullptr && (value->type != XML_TEXT_NODE || value->next != nullptr)) cannot_cut();
        made(xmlNewNsProp(copy, namespace_in_copy(namespaces, attribute->ns), attribute->name,
                          value != nullptr ? value->content : nullptr));
    }
    copy_children(element, copy, namespaces);
}

void copy_children(xmlNodePtr from, xmlNodePtr to, namespace_copies& namespaces) {
    for (xmlNodePtr child = from->children; child != nullptr; child = child->next) {
        switch (child->type) {
        case XML_ELEMENT_NODE:
            copy_element(child, to->doc, to, namespaces);
            break;
        case XML_TEXT_NODE:
            xmlAddChild(to, made(xmlNewDocText(to->doc, child->content)));
            break;
        case XML_COMMENT_NODE:
            xmlAddChild(to, made(xmlNewDocComment(to->doc, child->content)));
            break;
        default:
            cannot_cut();
        }
    }
}

// A copy of the document's root; a copy that libxml2 could not make in full
// is dropped (see libxml2::watched).
prepared_template::tree copied(xmlDocPtr doc) {
    return libxml2::watched([doc] {
        prepared_template::tree copy(made(xmlNewDoc(BAD_CAST "1.0")), &xmlFreeDoc);
        xmlNodePtr root = xmlDocGetRootElement(doc);
        if (root == nullptr) cannot_cut();
        namespace_copies namespaces;
        copy_element(root, copy.get(), nullptr, namespaces);
        return copy;
    });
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

// The text is read as UTF-8 from the start: a switch to it that fails for
// want of memory is reported as an encoder error. libxml2 reports some
// failed allocations as syntax or namespace errors, or stops with a partial
// tree it still calls well-formed, or drops a namespace and tells it by the
// error report alone. The built-in template parses without any error, so
// any error while parsing it means memory ran out; any other template that
// does not parse is unusable.
prepared_template::tree parse_template(std::string_view template_text) {
    constexpr int options = XML_PARSE_NOBLANKS | XML_PARSE_NOCDATA | XML_PARSE_NONET | XML_PARSE_IGNORE_ENC;
    return libxml2::watched([template_text] {
        parser_ptr parser(made(xmlNewParserCtxt()), &xmlFreeParserCtxt);
        template_reader reader{template_text};
        prepared_template::tree doc(
            xmlCtxtReadIO(parser.get(), template_reader::read, nullptr, &reader, nullptr, nullptr, options),
            &xmlFreeDoc);
        if (parser->errNo == XML_ERR_OK && doc) return doc;
        if (parser->errNo == XML_ERR_NO_MEMORY || template_text == instrument_template) throw std::bad_alloc();
        if (!doc) throw std::runtime_error("the template does not parse");
        return doc;
    });
}

// Lays a filled copy into the fixed text: walks the copy beside the unfilled
// changeable part, so that the elements a fill appended are those past the
// template's own, and lists what to write in turn.
class prepared_template::layout {
public:
    layout(const prepared_template& prepared, document& out) : pieces_(prepared.pieces_), parts_(out.parts_) {}

    void element(xmlNodePtr plain, xmlNodePtr filled, int level) {
        if (filled == nullptr || filled->type != XML_ELEMENT_NODE || !xmlStrEqual(plain->name, filled->name))
            throw std::logic_error("a filled copy lost an element of its template");
        if (!holds_elements(plain)) return value_element(next_piece(), filled, level);
        xmlNodePtr child = filled->children;
        for (xmlNodePtr template_child = plain->children; template_child != nullptr;
             template_child = template_child->next) {
            element(template_child, child, level + 1);
            child = child->next;
        }
        const piece& end = next_piece();
        fixed(end.text);
        for (; child != nullptr; child = child->next) {
            fixed(end.indent);
            parts_.push_back({{}, child, level + 1});
            fixed("\n");
        }
    }

    // The fixed text after the root's last cut.
    void finish() { fixed(next_piece().text); }

private:
    const piece& next_piece() {
        if (next_ == pieces_.size()) throw std::logic_error("a filled copy does not match its template");
        return pieces_[next_++];
    }

    // A value left alone is the template's; one that stays on its line goes
    // between the fixed tags.
    void value_element(const piece& cut, xmlNodePtr filled, int level) {
        fixed(cut.text);
        if (cut.at != cut::value || !cut_inside(filled))
            return parts_.push_back({{}, filled, level});
        if (filled->children == nullptr) return fixed(cut.whole);
        fixed(cut.open);
        for (xmlNodePtr child = filled->children; child != nullptr; child = child->next)
            parts_.push_back({{}, child, level});
        fixed(cut.close);
    }

    void fixed(std::string_view text) {
        if (!text.empty()) parts_.push_back({text, nullptr, 0});
    }

    const std::vector<piece>& pieces_;
    std::vector<document::part>& parts_;
    std::size_t next_ = 0;
};

// Plain text as libxml2 writes it inside an element, with its own escaping;
// any other node through libxml2's writer, at its level.
void prepared_template::document::write(xmlOutputBufferPtr output) const {
    for (const part& p : parts_) {
        if (p.node == nullptr)
            xmlOutputBufferWrite(output, static_cast<int>(p.fixed.size()), p.fixed.data());
        else if (p.node->type == XML_TEXT_NODE && p.node->name == xmlStringText)
            xmlOutputBufferWriteEscape(output, p.node->content, nullptr);
        else
            xmlNodeDumpOutput(output, p.node->doc, p.node, p.level, 1, "UTF-8");
    }
}

// Marks the cuts in document order; each piece notes the kind of its cut and,
// for a value, the template's element as libxml2 writes it.
void prepared_template::mark_cuts(xmlNodePtr element, std::vector<piece>& cuts) {
    for (xmlNodePtr child = element->children, next = nullptr; child != nullptr; child = next) {
        next = child->next;
        if (child->type != XML_ELEMENT_NODE) continue;
        if (holds_elements(child)) {
            mark_cuts(child, cuts);
        } else if (cut_inside(child)) {
            piece value;
            value.at = cut::value;
            value.whole = written(child);
            xmlNodePtr mark = made(xmlNewDocText(element->doc, BAD_CAST value_mark));
            xmlFreeNodeList(child->children);
            child->children = child->last = nullptr;
            xmlAddChild(child, mark);
            cuts.push_back(std::move(value));
        } else {
            xmlFreeNode(xmlReplaceNode(child, made(xmlNewDocPI(element->doc, BAD_CAST element_mark, nullptr))));
            cuts.push_back({});
            cuts.back().at = cut::element;
        }
    }
    xmlAddChild(element, made(xmlNewDocPI(element->doc, BAD_CAST end_mark, nullptr)));
    cuts.push_back({});
    cuts.back().at = cut::end;
}

// The whole preparation is watched (see libxml2::watched): what it leaves
// is whole.
prepared_template::prepared_template(tree parsed) : changeable_(nullptr, &xmlFreeDoc) {
    libxml2::watched([&] {
        cut(std::move(parsed));
        return true;
    });
}

void prepared_template::cut(tree parsed) {
    xmlNodePtr root = xmlDocGetRootElement(parsed.get());
    if (root == nullptr || !holds_elements(root)) throw std::runtime_error("the template has no elements to fill");

    changeable_ = copied(parsed.get());
    strip_fixed_nodes(xmlDocGetRootElement(changeable_.get()));

    std::vector<piece> cuts;
    mark_cuts(root, cuts);
    const std::string text = written(root);
    if (count(text, any_mark) != cuts.size()) cannot_cut();

    // Cut the text at the marks. A value's tags are kept apart; an end mark
    // goes with its line.
    std::size_t from = 0;
    for (piece& next : cuts) {
        const std::string mark = next.at == cut::value ? std::string(value_mark)
                                                       : std::string("<?") +
                                                             (next.at == cut::end ? end_mark : element_mark) + "?>";
        const std::size_t found = text.find(mark, from);
        if (found == std::string::npos) cannot_cut();
        std::size_t text_end = found;
        std::size_t after = found + mark.size();
        if (next.at == cut::value) {
            text_end = text.rfind('<', found);
            const std::size_t close_end = text.find('>', after);
            if (text_end == std::string::npos || text_end < from || close_end == std::string::npos) cannot_cut();
            next.open = text.substr(text_end, found - text_end);
            next.close = text.substr(after, close_end + 1 - after);
            after = close_end + 1;
        } else if (next.at == cut::end) {
            text_end = text.find_last_not_of(' ', found - 1) + 1;
            if (text_end <= from || text[text_end - 1] != '\n' || text.compare(after, 1, "\n") != 0) cannot_cut();
            next.indent = text.substr(text_end, found - text_end);
            after += 1;
        }
        next.text = text.substr(from, text_end - from);
        fixed_size_ += next.text.size() + next.open.size() + next.close.size();
        from = after;
    }
    cuts.push_back({});
    cuts.back().text = text.substr(from);
    fixed_size_ += cuts.back().text.size();
    pieces_ = std::move(cuts);
}

prepared_template::tree prepared_template::copy() const { return copied(changeable_.get()); }

prepared_template::document prepared_template::lay_out(xmlDocPtr filled) const {
    document out;
    out.parts_.reserve(4 * pieces_.size());
    layout lay(*this, out);
    lay.element(xmlDocGetRootElement(changeable_.get()), xmlDocGetRootElement(filled), 0);
    lay.finish();
    return out;
}

}  // namespace tavimor
