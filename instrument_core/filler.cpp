// SPDX-License-Identifier: MIT
#include "instrument_core/filler.h"

#include <libxml/xmlsave.h>

#include <array>
#include <climits>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "instrument_core/compiled_template.h"
#include "instrument_core/document_places.h"
#include "instrument_core/filler_tree.h"
#include "instrument_core/libxml2_support.h"
#include "instrument_core/prepared_template.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"

namespace tavimor {
namespace {

using R = InstrumentRecord;

// The pointer carries no length and the view need not end in a zero byte, so it goes only to
// libxml2 calls that also take xml_length of the same text.
const xmlChar* xml(std::string_view text) { return reinterpret_cast<const xmlChar*>(text.data()); }

// libxml2 takes lengths as int; a longer text is refused, never cut.
int xml_length(std::string_view text) {
    // The exception ends up in fill_checked, which empties the output and reports internal_error.
    if (text.size() > INT_MAX) throw std::length_error("text longer than libxml2 can take");
    return static_cast<int>(text.size());
}

using libxml2::made;

// The type is tested first because text and comment nodes carry a name too. Only the local name is
// compared: the parser keeps a prefix in node->ns, so x:uid matches "uid".
bool has_name(xmlNodePtr node, const char* name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// An element without a namespace is refused. That includes those append_element makes, so a search
// of the tree finds the template's own elements and never the appended ones.
bool in_import_namespace(xmlNodePtr node) {
    if (node->ns == nullptr || node->ns->href == nullptr) return false;
    const char* href = reinterpret_cast<const char*>(node->ns->href);
    // strncmp alone would also accept a longer name that merely begins with the namespace, so the
    // next byte must be the terminator. Reading it is within bounds, because the test runs only
    // when all the bytes before it matched.
    return std::strncmp(href, import_namespace.data(), import_namespace.size()) == 0 &&
           href[import_namespace.size()] == '\0';
}

// First child element with this local name in the import namespace.
xmlNodePtr template_child(xmlNodePtr parent, const char* name) {
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next)
        if (has_name(child, name) && in_import_namespace(child)) return child;
    // Callers take null as nothing to fill: fill_named, fill_reviewed and add_pair then leave the
    // tree unchanged and report no failure.
    return nullptr;
}

std::vector<xmlNodePtr> template_children(xmlNodePtr parent, const char* name) {
    std::vector<xmlNodePtr> found;
    for (xmlNodePtr child = parent->children; child != nullptr; child = child->next)
        if (has_name(child, name) && in_import_namespace(child)) found.push_back(child);
    return found;
}

// The text goes in raw, since libxml2 escapes & and < when it writes the tree; escaping here would
// do it twice.
void add_text(xmlNodePtr element, std::string_view text) {
    xmlAddChild(element, made(xmlNewDocTextLen(element->doc, xml(text), xml_length(text))));
}

// One CDATA node per value. A section cannot hold "]]>"; libxml2's writer
// splits the node after each "]]" into consecutive sections that read back
// as the whole value, so the value is held once whatever it contains.
void add_cdata(xmlNodePtr element, std::string_view value) {
    xmlAddChild(element, made(xmlNewCDataBlock(element->doc, xml(value), xml_length(value))));
}

// The value-encoding rule: CDATA when transliteration would change the value.
void set_encoded_value(xmlNodePtr element, std::string_view value) {
    if (needs_cdata(value))
        add_cdata(element, value);
    else
        add_text(element, value);
}

// The element gets no namespace of its own and is written with a bare name. A reader of the
// document then places it in the default namespace in force at that point, if the template
// declares one. The parent owns the new node.
xmlNodePtr append_element(xmlNodePtr parent, const char* name) {
    return xmlAddChild(parent, made(xmlNewDocNode(parent->doc, nullptr, BAD_CAST name, nullptr)));
}

void fill_named(xmlNodePtr parent, const char* name, std::string_view value) {
    if (xmlNodePtr element = template_child(parent, name)) fill_child_action(element, value);
}

// The value must go in before the comment, because fill_child_action removes every child, comments
// included. The element then holds no other element or comment, so the review comment lands after
// the identifier.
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
    // Both values are looked for inside the template's block element, not in the surrounding list,
    // so a block that lacks one of the two still gets the other.
    if (already_one_filled == 0) {
        if (xmlNodePtr element = template_child(block, block_name)) {
            fill_named(element, first_name, first);
            fill_named(element, second_name, second);
        }
    } else {
        append_pair(block, block_name, first_name, first, second_name, second);
    }
    return 1;
}

void fill_value_element(xmlNodePtr element, const value_element& entry, const R& record) {
    const std::string& value = record.*entry.value;
    // An empty value comes out either as the word NULL or as an empty element. The row's rule
    // decides this together with the record's technique, so changing the technique can change how
    // other empty fields are written.
    const bool null_when_empty = writes_null_when_empty(entry.rule, record.technique);
    fill_child_action(element, value.empty() && null_when_empty ? "NULL" : std::string_view(value));
}

// package_document_name builds the package's file name from the same call with the same three
// fields, so the name and this identifier agree as long as both pass the same values.
void fill_uid(xmlNodePtr element, const R& record) {
    fill_reviewed(element, instrument_uid(record.name, record.technique, record.lab_current_acronym));
}

// Each laboratory element the template holds receives the current laboratory, and the previous
// ones are appended behind them as new blocks.
void fill_laboratories(xmlNodePtr block, const R& record) {
    for (xmlNodePtr laboratory : template_children(block, "laboratory")) {
        fill_reviewed(template_child(laboratory, "uid"), lab_current_uid(record.lab_current_acronym));
        fill_named(laboratory, "comments", record.lab_current_comment);
    }
    // The first of each pair, the acronym, decides whether a previous laboratory exists. A comment
    // given without its acronym writes nothing.
    for (const value_pair& previous : lab_previous_pairs)
        if (!(record.*previous.first).empty())
            add_lab_previous(block, record.*previous.first, record.*previous.second);
}

// The flag travels through add: 0 means the template's element is still free, 1 that later values
// need new elements. With the values "A", "" and "B", A fills the template's element, the empty
// one is skipped and B is appended, which leaves two elements and no gap. With no value at all the
// template's element gets NULL.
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
    // The second value of a pair never decides anything: a pair with a name and no second value is
    // written with that one empty, while a pair with only the second value is skipped.
    int already_one_filled = 0;
    for (const value_pair& pair : pairs)
        if (!(record.*pair.first).empty())
            already_one_filled = add(already_one_filled, block, record.*pair.first, record.*pair.second);
    return already_one_filled != 0;
}

// The result is not used, so with no documentation given the template's own element stays exactly
// as the template has it. Links behave alike.
void fill_documentations(xmlNodePtr block, const R& record) {
    fill_pairs(block, record, documentation_pairs, add_documentation);
}

void fill_links(xmlNodePtr block, const R& record) { fill_pairs(block, record, link_pairs, add_link); }

void fill_publications(xmlNodePtr block, const R& record) {
    // Unlike documentations and links, an empty list here clears the template's element, so its
    // text, comments and attributes do not reach the document. No review comment is added, as
    // there is no identifier to check.
    if (!fill_pairs(block, record, publication_pairs, add_publication)) fill_named(block, "publication_uid", "");
}

struct block_element {
    const char* name;
    void (*fill)(xmlNodePtr, const R&);
};

// The 7 must match the rows. A larger number would leave rows with null names, which has_name
// would hand to strcmp.
constexpr std::array<block_element, 7> block_elements{{
    {"uid", fill_uid},
    {"laboratories", fill_laboratories},
    {"spectral_analyzers", fill_spectral_analyzers},
    {"detectors", fill_detectors},
    {"documentations", fill_documentations},
    {"links", fill_links},
    {"publications", fill_publications},
}};

// The value table is searched first, so a name present in both tables would be filled as a plain
// value. An element in neither table keeps the template's content.
void fill_instrument_child(xmlNodePtr child, const R& record) {
    for (const auto& entry : value_elements)
        if (has_name(child, entry.name)) return fill_value_element(child, entry, record);
    for (const auto& entry : block_elements)
        if (has_name(child, entry.name)) return entry.fill(child, record);
}

bool record_is_xml_safe(const R& record) {
    for (const auto& field : record_fields)
        if (!is_xml_safe(record.*field.member)) return false;
    return true;
}

// Fills the instrument of a template tree, if it has one.
void fill_document(xmlDocPtr doc, const R& record) {
    // The root's own name is not checked, only that it has an instrument child in the import
    // namespace. Without one the tree is left as parsed and is still written out.
    xmlNodePtr root = xmlDocGetRootElement(doc);
    xmlNodePtr instrument = root != nullptr ? template_child(root, "instrument") : nullptr;
    if (instrument == nullptr) return;
    // The pointers stay valid during the fill, because each fill function changes only what lies
    // inside its element and never the element itself or its siblings. The reserved 64 is a
    // starting capacity, not a limit.
    std::vector<xmlNodePtr> children;
    children.reserve(64);
    for (xmlNodePtr child = instrument->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE && in_import_namespace(child)) children.push_back(child);
    for (xmlNodePtr child : children) fill_instrument_child(child, record);
}

// The tree path: the template parsed afresh, filled, and written whole by
// libxml2 behind the declaration line.
void fill_through_tree(std::string& out, std::string_view template_text, const R& record) {
    // Filling edits the tree in place, so every fill needs a fresh one; a reused tree would carry
    // the appended elements of the previous record.
    const xml_tree doc = parse_template(template_text);
    fill_document(doc.get(), record);
    out.clear();
    // This is an estimate and the string grows past it when needed: a value of ten & characters
    // takes fifty bytes once escaped, though only twenty are counted for it. The final 1 is for
    // the closing newline.
    out.reserve(document_declaration.size() + template_text.size() + 2 * record_size(record) + 1);
    out += document_declaration;
    libxml2::document_sink sink{&out};
    libxml2::write_into(sink, [&](xmlOutputBufferPtr output) {
        // Only the root element is dumped, since the declaration line is already in the output and
        // dumping the whole document would add a second one. Anything the template holds outside
        // its root, such as a leading comment, is therefore not written. The 0 is the starting
        // depth and the 1 asks for indentation.
        xmlNodeDumpOutput(output, doc.get(), xmlDocGetRootElement(doc.get()), 0, 1, "UTF-8");
    });
    out += '\n';
}

// True for the built-in template text, which takes the compiled fill.
bool is_built_in(std::string_view template_text) {
    // Comparing address and size first spares the byte comparison when the caller passes
    // instrument_template itself. A copy with equal bytes still counts as built in.
    return (template_text.data() == instrument_template.data() && template_text.size() == instrument_template.size()) ||
           template_text == instrument_template;
}

// The whole fill into out; throws std::bad_alloc when memory runs out,
// anything else when the template cannot be used. Values XML cannot hold
// are cleaned in a copy; the usual record is used as is. The built-in
// template is written by its compiled form, which checks each value as it
// encodes it; any other text takes the tree path.
// With `ranges`, the compiled fill notes where each value was written.
void parse_and_fill(std::string& out, std::string_view template_text, const R& record, bool through_tree,
                    value_ranges* ranges) {
    if (through_tree || !is_built_in(template_text)) {
        // The function calls itself once with the cleaned copy, which then passes this test. The
        // temporary record lives until that call returns. No ranges are passed on, as the tree
        // path notes none.
        if (!record_is_xml_safe(record))
            return parse_and_fill(out, template_text, xml_safe_record(record), through_tree, nullptr);
        libxml2::watched([&] {
            fill_through_tree(out, template_text, record);
            return true;
        });
        return;
    }
    if (ranges != nullptr) fill_built_in(out, record, *ranges);
    else fill_built_in(out, record);
}

// Runs a fill into out; on any failure out is left empty.
result_status fill_checked(std::string& out, std::string_view template_text, const R& record, bool through_tree,
                           value_ranges* ranges = nullptr) noexcept {
    // A copy of the template that libxml2 could not finish looks like a
    // template that lost elements: when memory ran out on the way, that is
    // the reason, whatever failed after. libxml2::watched says so around the
    // parts that call libxml2 (the tree path, and compiling the template
    // once); the compiled fill calls none.
    try {
        parse_and_fill(out, template_text, record, through_tree, ranges);
        return result_status::ok;
    } catch (const std::bad_alloc&) {
        // Part of a document, such as the declaration line, may already be in the string. clear
        // drops the bytes but keeps the memory for the caller's next fill.
        out.clear();
        return result_status::out_of_memory;
    } catch (...) {
        // Everything except lost memory ends here, including a template that does not parse and
        // the length_error of xml_length. The bad_alloc handler has to stand before this one to
        // keep its own status.
        out.clear();
        return result_status::internal_error;
    }
}

}  // namespace

// Counts the bytes before encoding, so escapes, CDATA markers and tags come on top.
std::size_t record_size(const InstrumentRecord& record) {
    std::size_t size = 0;
    for (const auto& field : record_fields) size += (record.*field.member).size();
    return size;
}

void append_encoded(xmlNodePtr parent, const char* name, std::string_view value) {
    set_encoded_value(append_element(parent, name), value);
}

// The identifier is added as plain text without asking needs_cdata, and before the comment, so
// that the comment follows it.
void append_reviewed(xmlNodePtr parent, const char* name, std::string_view uid) {
    xmlNodePtr element = append_element(parent, name);
    add_text(element, uid);
    add_comment(element, review_comment);
}

// Takes a finished identifier; add_lab_previous is the variant that builds it from an acronym.
void append_lab_previous(xmlNodePtr laboratories, std::string_view uid, std::string_view comment) {
    xmlNodePtr laboratory = append_element(laboratories, "laboratory");
    made(xmlNewProp(laboratory, BAD_CAST "current", BAD_CAST "false"));
    append_reviewed(laboratory, "uid", uid);
    append_encoded(laboratory, "comments", comment);
}

void append_pair(xmlNodePtr block, const char* block_name, const char* first_name, std::string_view first,
                 const char* second_name, std::string_view second) {
    xmlNodePtr element = append_element(block, block_name);
    append_encoded(element, first_name, first);
    append_encoded(element, second_name, second);
}

// The value must not point into the element's own content, which is freed before the value is
// read. Namespace declarations survive the emptying, because libxml2 keeps them apart from the
// attributes.
void fill_child_action(xmlNodePtr element, std::string_view value) {
    while (xmlNodePtr child = element->children) {
        // xmlFreeNode does not detach a node. Unlinking first moves element->children on to the
        // next child; without it the loop would come back to freed memory.
        xmlUnlinkNode(child);
        xmlFreeNode(child);
    }
    while (xmlAttrPtr attribute = element->properties) xmlRemoveProp(attribute);
    set_encoded_value(element, value);
}

void add_comment(xmlNodePtr element, std::string_view text) {
    // xmlNewDocComment reads up to a zero byte, which a string_view does not promise, hence the
    // copy.
    std::string content(text);
    xmlNodePtr comment = made(xmlNewDocComment(element->doc, BAD_CAST content.c_str()));
    // Text and CDATA nodes are passed over: in an element holding text and then a child element,
    // the comment goes between the two.
    for (xmlNodePtr child = element->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE || child->type == XML_COMMENT_NODE) {
            xmlAddPrevSibling(child, comment);
            return;
        }
    xmlAddChild(element, comment);
}

void add_lab_previous(xmlNodePtr laboratories, std::string_view acronym, std::string_view comment) {
    append_lab_previous(laboratories, lab_previous_uid(acronym), comment);
}

// Passed to fill_singles as its add argument, so the parameters and the returned 1 must keep the
// shape that function expects.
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

// The first publication and the later ones get their identifiers from different functions. First
// means first given, not first in the table: if pair one has no author, pair two fills the
// template's element and takes the first form.
int add_publication(int already_one_filled, xmlNodePtr block, std::string_view author,
                    std::string_view year) {
    if (already_one_filled == 0)
        fill_reviewed(template_child(block, "publication_uid"), publication_first_uid(author, year));
    else
        append_reviewed(block, "publication_uid", publication_later_uid(author, year));
    return 1;
}

outcome xml_parse_and_fill_into(std::string& out, std::string_view template_text,
                                const InstrumentRecord& record) noexcept {
    outcome result;
    // With false, is_built_in chooses between the compiled fill and the tree.
    result.status = fill_checked(out, template_text, record, false);
    return result;
}

fill_result xml_parse_and_fill_checked(std::string_view template_text, const InstrumentRecord& record) noexcept {
    fill_result result;
    result.status = fill_checked(result.document, template_text, record, false);
    return result;
}

fill_result xml_parse_and_fill_placed(std::string_view template_text, const InstrumentRecord& record,
                                      value_ranges& ranges) noexcept {
    // The tree path never touches the ranges, so without this reset the caller would read those of
    // an earlier document.
    ranges.fill(value_range{});
    fill_result result;
    result.status = fill_checked(result.document, template_text, record, false, &ranges);
    // A compiled fill that fails midway may already have noted some ranges, which would point into
    // a document that no longer exists.
    if (!result) ranges.fill(value_range{});
    return result;
}

fill_result xml_parse_and_fill_through_tree(std::string_view template_text, const InstrumentRecord& record) noexcept {
    fill_result result;
    result.status = fill_checked(result.document, template_text, record, true);
    return result;
}

// The status is dropped here. An empty string still marks a failure, since a finished document
// holds at least its declaration line, but the reason is lost.
std::string xml_parse_and_fill(std::string_view template_text, const InstrumentRecord& record) {
    return xml_parse_and_fill_checked(template_text, record).document;
}

}  // namespace tavimor
