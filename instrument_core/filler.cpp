#include "instrument_core/filler.h"

#include <libxml/parser.h>
#include <libxml/xmlsave.h>

#include <array>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

#include "instrument_core/document_places.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"

namespace tavimor {
namespace {

using doc_ptr = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;
using buffer_ptr = std::unique_ptr<xmlBuffer, decltype(&xmlBufferFree)>;
using R = InstrumentRecord;

constexpr std::string_view declaration = "<?xml version='1.0' encoding='utf-8'?>\n";

const xmlChar* xml(std::string_view text) { return reinterpret_cast<const xmlChar*>(text.data()); }

int xml_length(std::string_view text) {
    return text.size() > INT_MAX ? INT_MAX : static_cast<int>(text.size());
}

std::string_view name_of(xmlNodePtr node) { return reinterpret_cast<const char*>(node->name); }

bool has_name(xmlNodePtr node, std::string_view name) {
    return node->type == XML_ELEMENT_NODE && name_of(node) == name;
}

bool in_import_namespace(xmlNodePtr node) {
    return node->ns != nullptr && node->ns->href != nullptr &&
           std::string_view(reinterpret_cast<const char*>(node->ns->href)) == import_namespace;
}

// First child element with this local name in the import namespace.
xmlNodePtr template_child(xmlNodePtr parent, const char* name) {
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next)
        if (has_name(child, name) && in_import_namespace(child)) return child;
    return nullptr;
}

std::vector<xmlNodePtr> template_children(xmlNodePtr parent, const char* name) {
    std::vector<xmlNodePtr> found;
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next)
        if (has_name(child, name) && in_import_namespace(child)) found.push_back(child);
    return found;
}

void add_text(xmlNodePtr element, std::string_view text) {
    xmlAddChild(element, xmlNewDocTextLen(element->doc, xml(text), xml_length(text)));
}

// A CDATA section cannot hold "]]>", so such a value is split after each "]]"
// into consecutive sections that read back as the whole value.
void add_cdata(xmlNodePtr element, std::string_view value) {
    size_t start = 0;
    for (size_t end = value.find("]]>"); end != std::string_view::npos; end = value.find("]]>", start)) {
        std::string_view piece = value.substr(start, end + 2 - start);
        xmlAddChild(element, xmlNewCDataBlock(element->doc, xml(piece), xml_length(piece)));
        start = end + 2;
    }
    std::string_view rest = value.substr(start);
    xmlAddChild(element, xmlNewCDataBlock(element->doc, xml(rest), xml_length(rest)));
}

// The value-encoding rule: CDATA when transliteration would change the value.
void set_encoded_value(xmlNodePtr element, std::string_view value) {
    if (needs_cdata(value))
        add_cdata(element, value);
    else
        add_text(element, value);
}

xmlNodePtr append_element(xmlNodePtr parent, const char* name) {
    return xmlAddChild(parent, xmlNewDocNode(parent->doc, nullptr, BAD_CAST name, nullptr));
}

void append_encoded(xmlNodePtr parent, const char* name, std::string_view value) {
    set_encoded_value(append_element(parent, name), value);
}

void append_reviewed(xmlNodePtr parent, const char* name, std::string_view uid) {
    xmlNodePtr element = append_element(parent, name);
    add_text(element, uid);
    add_comment(element, review_comment);
}

void fill_named(xmlNodePtr parent, const char* name, std::string_view value) {
    if (xmlNodePtr element = template_child(parent, name)) fill_child_action(element, value);
}

void fill_reviewed(xmlNodePtr element, std::string_view uid) {
    if (element == nullptr) return;
    fill_child_action(element, uid);
    add_comment(element, review_comment);
}

// One repeated element (analyzer, detector): template's element first, then appended copies.
int add_single(int already_one_filled, xmlNodePtr block, const char* name, std::string_view value) {
    if (already_one_filled == 0)
        fill_named(block, name, value);
    else
        append_encoded(block, name, value);
    return 1;
}

// One repeated block of two values (documentation, link).
int add_pair(int already_one_filled, xmlNodePtr block, const char* block_name, const char* first_name,
             std::string_view first, const char* second_name, std::string_view second) {
    if (already_one_filled == 0) {
        if (xmlNodePtr element = template_child(block, block_name)) {
            fill_named(element, first_name, first);
            fill_named(element, second_name, second);
        }
    } else {
        xmlNodePtr element = append_element(block, block_name);
        append_encoded(element, first_name, first);
        append_encoded(element, second_name, second);
    }
    return 1;
}

void fill_value_element(xmlNodePtr element, const value_element& entry, const R& record) {
    const std::string& value = record.*entry.value;
    const bool null_when_empty = writes_null_when_empty(entry.rule, record.technique);
    fill_child_action(element, value.empty() && null_when_empty ? "NULL" : std::string_view(value));
}

void fill_uid(xmlNodePtr element, const R& record) {
    fill_reviewed(element, instrument_uid(record.name, record.technique, record.lab_current_acronym));
}

void fill_laboratories(xmlNodePtr block, const R& record) {
    for (xmlNodePtr laboratory : template_children(block, "laboratory")) {
        fill_reviewed(template_child(laboratory, "uid"), lab_current_uid(record.lab_current_acronym));
        fill_named(laboratory, "comments", record.lab_current_comment);
    }
    for (const value_pair& previous : lab_previous_pairs)
        if (!(record.*previous.first).empty())
            add_lab_previous(block, record.*previous.first, record.*previous.second);
}

template <size_t N, typename Add>
void fill_singles(xmlNodePtr block, const char* name, const R& record,
                  const std::array<record_value, N>& values, Add add) {
    int already_one_filled = 0;
    for (auto value : values)
        if (!(record.*value).empty()) already_one_filled = add(already_one_filled, block, record.*value);
    if (already_one_filled == 0) fill_named(block, name, "NULL");
}

void fill_spectral_analyzers(xmlNodePtr block, const R& record) {
    fill_singles(block, "spectral_analyzer", record, spectral_analyzer_values, add_spectral_analyzer);
}

void fill_detectors(xmlNodePtr block, const R& record) {
    fill_singles(block, "detector", record, detector_values, add_detector);
}

// Pairs keyed on their first value; returns whether any was given.
template <size_t N, typename Add>
bool fill_pairs(xmlNodePtr block, const R& record, const std::array<value_pair, N>& pairs, Add add) {
    int already_one_filled = 0;
    for (const value_pair& pair : pairs)
        if (!(record.*pair.first).empty())
            already_one_filled = add(already_one_filled, block, record.*pair.first, record.*pair.second);
    return already_one_filled != 0;
}

void fill_documentations(xmlNodePtr block, const R& record) {
    fill_pairs(block, record, documentation_pairs, add_documentation);
}

void fill_links(xmlNodePtr block, const R& record) { fill_pairs(block, record, link_pairs, add_link); }

void fill_publications(xmlNodePtr block, const R& record) {
    if (!fill_pairs(block, record, publication_pairs, add_publication)) fill_named(block, "publication_uid", "");
}

struct block_element {
    const char* name;
    void (*fill)(xmlNodePtr, const R&);
};

constexpr std::array<block_element, 7> block_elements{{
    {"uid", fill_uid},
    {"laboratories", fill_laboratories},
    {"spectral_analyzers", fill_spectral_analyzers},
    {"detectors", fill_detectors},
    {"documentations", fill_documentations},
    {"links", fill_links},
    {"publications", fill_publications},
}};

void fill_instrument_child(xmlNodePtr child, const R& record) {
    const std::string_view name = name_of(child);
    for (const auto& entry : value_elements)
        if (name == entry.name) return fill_value_element(child, entry, record);
    for (const auto& entry : block_elements)
        if (name == entry.name) return entry.fill(child, record);
}

bool record_is_xml_safe(const R& record) {
    for (const auto& field : record_fields)
        if (!is_xml_safe(record.*field.member)) return false;
    return true;
}

R xml_safe_record(const R& record) {
    R safe;
    for (const auto& field : record_fields) safe.*field.member = xml_safe_text(record.*field.member);
    return safe;
}

doc_ptr parse_template(std::string_view template_text) {
    constexpr int options = XML_PARSE_NOBLANKS | XML_PARSE_NOCDATA | XML_PARSE_NONET;
    return doc_ptr(xmlReadMemory(template_text.data(), xml_length(template_text), nullptr, "UTF-8", options),
                   &xmlFreeDoc);
}

std::string serialise_root(xmlDocPtr doc) {
    buffer_ptr buffer(xmlBufferCreate(), &xmlBufferFree);
    xmlOutputBufferPtr output = xmlOutputBufferCreateBuffer(buffer.get(), nullptr);
    if (output == nullptr) return std::string(declaration);
    xmlNodeDumpOutput(output, doc, xmlDocGetRootElement(doc), 0, 1, "UTF-8");
    xmlOutputBufferClose(output);
    std::string out;
    out.reserve(declaration.size() + static_cast<size_t>(xmlBufferLength(buffer.get())) + 1);
    out += declaration;
    out.append(reinterpret_cast<const char*>(xmlBufferContent(buffer.get())),
               static_cast<size_t>(xmlBufferLength(buffer.get())));
    out += '\n';
    return out;
}

}  // namespace

void fill_child_action(xmlNodePtr element, std::string_view value) {
    while (xmlNodePtr child = element->children) {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
    while (xmlAttrPtr attribute = element->properties) xmlRemoveProp(attribute);
    set_encoded_value(element, value);
}

void add_comment(xmlNodePtr element, std::string_view text) {
    std::string content(text);
    xmlNodePtr comment = xmlNewDocComment(element->doc, BAD_CAST content.c_str());
    for (xmlNodePtr child = element->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE || child->type == XML_COMMENT_NODE) {
            xmlAddPrevSibling(child, comment);
            return;
        }
    xmlAddChild(element, comment);
}

void add_lab_previous(xmlNodePtr laboratories, std::string_view acronym, std::string_view comment) {
    xmlNodePtr laboratory = append_element(laboratories, "laboratory");
    xmlNewProp(laboratory, BAD_CAST "current", BAD_CAST "false");
    append_reviewed(laboratory, "uid", lab_previous_uid(acronym));
    append_encoded(laboratory, "comments", comment);
}

int add_spectral_analyzer(int already_one_filled, xmlNodePtr block, std::string_view value) {
    return add_single(already_one_filled, block, "spectral_analyzer", value);
}

int add_detector(int already_one_filled, xmlNodePtr block, std::string_view value) {
    return add_single(already_one_filled, block, "detector", value);
}

int add_documentation(int already_one_filled, xmlNodePtr block, std::string_view name,
                      std::string_view filename) {
    return add_pair(already_one_filled, block, "documentation", "name", name, "filename", filename);
}

int add_link(int already_one_filled, xmlNodePtr block, std::string_view name, std::string_view url) {
    return add_pair(already_one_filled, block, "link", "name", name, "url", url);
}

int add_publication(int already_one_filled, xmlNodePtr block, std::string_view author,
                    std::string_view year) {
    if (already_one_filled == 0)
        fill_reviewed(template_child(block, "publication_uid"), publication_first_uid(author, year));
    else
        append_reviewed(block, "publication_uid", publication_later_uid(author, year));
    return 1;
}

std::string xml_parse_and_fill(std::string_view template_text, const InstrumentRecord& record) {
    doc_ptr doc = parse_template(template_text);
    if (!doc) return {};
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    xmlNodePtr instrument = root != nullptr ? template_child(root, "instrument") : nullptr;
    if (instrument == nullptr) return serialise_root(doc.get());

    // Values XML cannot hold are cleaned in a copy; the usual record is used as is.
    std::optional<R> cleaned;
    const R& safe = record_is_xml_safe(record) ? record : cleaned.emplace(xml_safe_record(record));
    std::vector<xmlNodePtr> children;
    children.reserve(64);
    for (xmlNodePtr child = instrument->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE && in_import_namespace(child)) children.push_back(child);
    for (xmlNodePtr child : children) fill_instrument_child(child, safe);
    return serialise_root(doc.get());
}

}  // namespace tavimor
