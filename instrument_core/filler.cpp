#include "instrument_core/filler.h"

#include <libxml/xmlsave.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "instrument_core/document_places.h"
#include "instrument_core/libxml2_support.h"
#include "instrument_core/prepared_template.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"

namespace tavimor {
namespace {

using R = InstrumentRecord;

constexpr std::string_view declaration = "<?xml version='1.0' encoding='utf-8'?>\n";

const xmlChar* xml(std::string_view text) { return reinterpret_cast<const xmlChar*>(text.data()); }

// libxml2 takes lengths as int; a longer text is refused, never cut.
int xml_length(std::string_view text) {
    if (text.size() > INT_MAX) throw std::length_error("text longer than libxml2 can take");
    return static_cast<int>(text.size());
}

using libxml2::made;

bool has_name(xmlNodePtr node, const char* name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

bool in_import_namespace(xmlNodePtr node) {
    if (node->ns == nullptr || node->ns->href == nullptr) return false;
    const char* href = reinterpret_cast<const char*>(node->ns->href);
    return std::strncmp(href, import_namespace.data(), import_namespace.size()) == 0 &&
           href[import_namespace.size()] == '\0';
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

xmlNodePtr append_element(xmlNodePtr parent, const char* name) {
    return xmlAddChild(parent, made(xmlNewDocNode(parent->doc, nullptr, BAD_CAST name, nullptr)));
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

// A previous laboratory's block, its identifier already built.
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
        append_pair(block, block_name, first_name, first, second_name, second);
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

// The most bytes that writing a value can take per byte of it: "&" becomes
// "&amp;", and a CDATA section splits at each "]]>" into "]]]]><![CDATA[>".
constexpr size_t most_bytes_per_value_byte = 5;

size_t record_size(const R& record) {
    size_t size = 0;
    for (const auto& field : record_fields) size += (record.*field.member).size();
    return size;
}

// Fills the instrument of a template tree, if it has one.
void fill_document(xmlDocPtr doc, const R& record) {
    xmlNodePtr root = xmlDocGetRootElement(doc);
    xmlNodePtr instrument = root != nullptr ? template_child(root, "instrument") : nullptr;
    if (instrument == nullptr) return;
    std::vector<xmlNodePtr> children;
    children.reserve(64);
    for (xmlNodePtr child = instrument->children; child != nullptr; child = child->next)
        if (child->type == XML_ELEMENT_NODE && in_import_namespace(child)) children.push_back(child);
    for (xmlNodePtr child : children) fill_instrument_child(child, record);
}

// The tree path: the template parsed afresh, filled, and written whole by
// libxml2 behind the declaration line.
void fill_through_tree(std::string& out, std::string_view template_text, const R& record) {
    const xml_tree doc = parse_template(template_text);
    fill_document(doc.get(), record);
    out.clear();
    out.reserve(declaration.size() + template_text.size() + 2 * record_size(record) + 1);
    out += declaration;
    libxml2::document_sink sink{&out};
    libxml2::write_into(sink, [&](xmlOutputBufferPtr output) {
        xmlNodeDumpOutput(output, doc.get(), xmlDocGetRootElement(doc.get()), 0, 1, "UTF-8");
    });
    out += '\n';
}

// What a slot of the compiled template writes after its fixed run.
enum class slot : unsigned char {
    none,
    whole,                // the template's element: fills leave it alone
    value,                // value_elements[place]; "NULL" when empty if its rule says so
    instrument_uid,       // the identifiers of the template's own elements, reviewed
    lab_current_uid,
    lab_current_comment,  // the value as given
    list_first,           // value_list_places[place]: the first value given, else "NULL"
    list_more,            // its other values given, appended
    pair_first,           // pair_places[place]: a value of the first pair given, else the template's element
    pair_more,            // its other pairs given, appended
    publication_first,    // the first publication's identifier, reviewed; else empty
    publication_more,     // the others' identifiers, appended
    lab_previous,         // the previous laboratories, appended
};

// A fixed run of libxml2's bytes and the slot after it.
struct step {
    std::string fixed;
    slot kind = slot::none;
    std::size_t place = 0;
    bool second = false;               // pair_first: the pair's second value
    std::string open, close, whole;    // a value's tags, and the template's element
    std::array<std::string, 3> item;   // an appended element: the runs around its one or two values
};

// Where bytes of the compiled template stand in the one string that holds
// them all, in the order fills write them.
struct piece {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
};

// A step as fills walk it: its runs are pieces of that string.
struct written_step {
    piece fixed;
    slot kind = slot::none;
    bool second = false;
    std::uint16_t place = 0;
    piece open, close, whole;
    std::array<piece, 3> item;
};

// Stand-ins for the values of an element appended while it is compiled.
constexpr std::string_view first_mark = "tavimor-slot-1";
constexpr std::string_view second_mark = "tavimor-slot-2";
constexpr std::string_view any_slot_mark = "tavimor-slot-";

[[noreturn]] void cannot_compile() { throw std::runtime_error("the template cannot be compiled"); }

// The first value given among a list's values; null when none is.
const std::string* first_given(const record_value* values, std::size_t count, const R& record) {
    for (std::size_t i = 0; i < count; ++i)
        if (!(record.*values[i]).empty()) return &(record.*values[i]);
    return nullptr;
}

// The first pair whose key is given; null when none is.
const value_pair* first_given(const value_pair* pairs, std::size_t count, const R& record) {
    for (std::size_t i = 0; i < count; ++i)
        if (!(record.*pairs[i].first).empty()) return &pairs[i];
    return nullptr;
}

// A document written at a cursor into its string: the string is resized
// ahead of the cursor and cut to what was written at the end, so that each
// run and value is one copy with no bookkeeping of the string's own. Its
// memory is reserved beforehand for the largest document the values can
// make, so that growing it only zeroes what comes next (where so much could
// not be reserved, the string grows and moves as any does).
class document_out {
public:
    // Writes from the string's start over what it held. An empty string is
    // made `expected`, the usual document's size, at once; one that holds a
    // document (a caller's, filled again) is grown only past it, so that
    // only bytes past it are zeroed first.
    document_out(std::string& bytes, std::size_t expected) : bytes_(bytes) {
        if (bytes_.empty()) bytes_.resize(expected);
        at_ = bytes_.data();
        end_ = at_ + bytes_.size();
    }

    void operator+=(std::string_view run) { at_ = put(room(run.size()), run); }

    // A value by the value-encoding rule.
    void value(std::string_view value) {
        const value_encoding encoding = encoding_of(value);
        if (encoding.form == value_encoding::forbidden) {
            xml_safe_ = false;
            return;
        }
        // A plain value is its own bytes.
        at_ = encoding.form == value_encoding::plain ? put(room(encoding.size), value)
                                                     : write_encoded(room(encoding.size), value, encoding);
    }

    // A text node's text.
    void text(std::string_view text) { at_ = write_escaped_text(room(escaped_text_size(text)), text); }

    // Cuts the string to what was written; false when a value written held
    // a character XML forbids (the bytes are then to be thrown away).
    bool finish() {
        bytes_.resize(static_cast<std::size_t>(at_ - bytes_.data()));
        return xml_safe_;
    }

private:
    static char* put(char* at, std::string_view bytes) {
        std::memcpy(at, bytes.data(), bytes.size());
        return at + bytes.size();
    }

    char* room(std::size_t size) {
        if (static_cast<std::size_t>(end_ - at_) < size) grow(size);
        return at_;
    }

    // Room for `size` bytes more and some to spare, within the memory
    // reserved where it suffices.
    void grow(std::size_t size) {
        constexpr std::size_t spare = 256;
        const auto written = static_cast<std::size_t>(at_ - bytes_.data());
        const std::size_t needed = written + size;
        bytes_.resize(bytes_.capacity() >= needed ? std::min(needed + spare, bytes_.capacity()) : needed + spare);
        at_ = bytes_.data() + written;
        end_ = bytes_.data() + bytes_.size();
    }

    std::string& bytes_;
    char* at_ = nullptr;
    char* end_ = nullptr;
    bool xml_safe_ = true;
};

// The built-in template compiled once: libxml2's text of the template cut
// into fixed runs, each followed by a slot that takes what the record puts
// there. Elements a fill appends are compiled the same way, from libxml2's
// text of one such element built by the tree path's own helpers. A fill
// walks the steps and appends to one string; it calls no libxml2 function.
class compiled_template {
public:
    // Calls libxml2: made under libxml2::watched (built_in_template).
    explicit compiled_template(std::vector<template_cut> cuts) {
        const std::string reviewed = reviewed_close("uid");
        review_ = reviewed.substr(0, reviewed.size() - std::strlen("</uid>"));
        steps_.reserve(cuts.size());
        for (template_cut& cut : cuts) steps_.push_back(compile(cut));
        join_runs();
        keep_together();
    }

    // Writes the root element filled with the record.
    void write(document_out& out, const R& r) const {
        for (const written_step& s : written_) {
            out += run(s.fixed);
            switch (s.kind) {
            case slot::none: break;
            case slot::whole: out += run(s.whole); break;
            case slot::value: {
                const value_element& element = value_elements[s.place];
                const std::string& value = r.*element.value;
                const bool null = value.empty() && writes_null_when_empty(element.rule, r.technique);
                out.value(null ? std::string_view("NULL") : std::string_view(value));
                break;
            }
            case slot::instrument_uid:
                out.value(instrument_uid(r.name, r.technique, r.lab_current_acronym));
                break;
            case slot::lab_current_uid: out.value(lab_current_uid(r.lab_current_acronym)); break;
            case slot::lab_current_comment: out.value(r.lab_current_comment); break;
            case slot::list_first: {
                const value_list_place& list = value_list_places[s.place];
                const std::string* given = first_given(list.values, list.capacity, r);
                out.value(given != nullptr ? std::string_view(*given) : std::string_view("NULL"));
                break;
            }
            case slot::list_more: {
                const value_list_place& list = value_list_places[s.place];
                const std::string* first = first_given(list.values, list.capacity, r);
                for (std::size_t i = 0; i < list.capacity; ++i)
                    if (const std::string& value = r.*list.values[i]; !value.empty() && &value != first)
                        item(out, s, value);
                break;
            }
            case slot::pair_first: {
                const pair_place& pairs = pair_places[s.place];
                if (const value_pair* given = first_given(pairs.pairs, pairs.capacity, r))
                    encoded_between(out, s, r.*(s.second ? given->second : given->first));
                else
                    out += run(s.whole);
                break;
            }
            case slot::pair_more: {
                const pair_place& pairs = pair_places[s.place];
                const value_pair* first = first_given(pairs.pairs, pairs.capacity, r);
                for (std::size_t i = 0; i < pairs.capacity; ++i)
                    if (const value_pair& pair = pairs.pairs[i]; !(r.*pair.first).empty() && &pair != first)
                        item(out, s, r.*pair.first, r.*pair.second);
                break;
            }
            case slot::publication_first:
                if (const value_pair* given = first_given(publication_pairs.data(), publication_pairs.size(), r))
                    reviewed_between(out, s, publication_first_uid(r.*given->first, r.*given->second));
                else
                    encoded_between(out, s, "");
                break;
            case slot::publication_more: {
                const value_pair* first = first_given(publication_pairs.data(), publication_pairs.size(), r);
                for (const value_pair& pair : publication_pairs)
                    if (!(r.*pair.first).empty() && &pair != first)
                        text_item(out, s, publication_later_uid(r.*pair.first, r.*pair.second));
                break;
            }
            case slot::lab_previous:
                for (const value_pair& previous : lab_previous_pairs)
                    if (!(r.*previous.first).empty()) {
                        out += run(s.item[0]);
                        out.text(lab_previous_uid(r.*previous.first));
                        out += run(s.item[1]);
                        out.value(r.*previous.second);
                        out += run(s.item[2]);
                    }
                break;
            }
        }
    }

    // Bytes of fixed runs a fill writes, but for the elements it appends: with
    // the values, about the usual document's size.
    std::size_t usual_size() const { return usual_size_; }

    // Bytes of fixed runs a fill can write: with the values at their
    // largest, a ceiling for the size of its document.
    std::size_t fixed_size() const { return usual_size_ + appended_size_; }

private:
    std::string_view run(piece p) const { return {bytes_.data() + p.at, p.size}; }

    void encoded_between(document_out& out, const written_step& s, std::string_view value) const {
        out += run(s.open);
        out.value(value);
        out += run(s.close);
    }

    void reviewed_between(document_out& out, const written_step& s, std::string_view uid) const {
        out += run(s.open);
        out.value(uid);
        out += review_;
        out += run(s.close);
    }

    void item(document_out& out, const written_step& s, std::string_view first, std::string_view second = {}) const {
        out += run(s.item[0]);
        out.value(first);
        out += run(s.item[1]);
        if (s.item[2].size == 0) return;
        out.value(second);
        out += run(s.item[2]);
    }

    void text_item(document_out& out, const written_step& s, std::string_view text) const {
        out += run(s.item[0]);
        out.text(text);
        out += run(s.item[1]);
    }

    // An element holding a reviewed identifier (the first mark), as libxml2
    // writes it, from the mark on.
    static std::string reviewed_close(const char* name) {
        xml_tree scratch(made(xmlNewDoc(BAD_CAST "1.0")), &xmlFreeDoc);
        xmlNodePtr block = made(xmlNewDocNode(scratch.get(), nullptr, BAD_CAST "block", nullptr));
        xmlDocSetRootElement(scratch.get(), block);
        append_reviewed(block, name, first_mark);
        const std::string text = written_node(block->children, 0);
        const std::size_t mark = text.find(first_mark);
        if (mark == std::string::npos) cannot_compile();
        return text.substr(mark + first_mark.size());
    }

    // The runs of an element appended at an end cut, on a line of its own as
    // libxml2 writes it: append(block) builds it in a scratch block, with
    // marks for its values.
    template <typename Append>
    static std::array<std::string, 3> item_runs(const template_cut& end, Append append) {
        xml_tree scratch(made(xmlNewDoc(BAD_CAST "1.0")), &xmlFreeDoc);
        xmlNodePtr block = made(xmlNewDocNode(scratch.get(), nullptr, BAD_CAST end.name.c_str(), nullptr));
        xmlDocSetRootElement(scratch.get(), block);
        append(block);
        if (block->children == nullptr || block->children != block->last) cannot_compile();
        const std::string text = end.indent + written_node(block->children, end.level + 1) + "\n";
        std::array<std::string, 3> runs;
        std::size_t from = 0;
        std::size_t next = 0;
        for (std::string_view mark : {first_mark, second_mark}) {
            const std::size_t found = text.find(mark, from);
            if (found == std::string::npos) break;
            runs[next++] = text.substr(from, found - from);
            from = found + mark.size();
        }
        if (next == 0 || text.find(any_slot_mark, from) != std::string::npos) cannot_compile();
        runs[next] = text.substr(from);
        return runs;
    }

    step compile(template_cut& cut) {
        step s;
        s.fixed = std::move(cut.text);
        usual_size_ += s.fixed.size();
        if (cut.at == template_cut::value) {
            s.kind = slot::whole;
            s.open = std::move(cut.open);
            s.close = std::move(cut.close);
            s.whole = std::move(cut.whole);
            value_slot(cut, s);
            usual_size_ += std::max(s.whole.size(), s.open.size() + review_.size() + s.close.size());
        } else if (cut.at == template_cut::end) {
            const std::size_t items = end_slot(cut, s);
            appended_size_ += (s.item[0].size() + s.item[1].size() + s.item[2].size()) * items;
        }
        return s;
    }

    // Which value goes between a value element's tags.
    static void value_slot(const template_cut& cut, step& s) {
        const std::string& path = cut.path;
        const auto is = [&path](std::initializer_list<std::string_view> parts) {
            std::string joined = "instrument";
            for (std::string_view part : parts) (joined += '/') += part;
            return path == joined;
        };
        if (is({"uid"})) s.kind = slot::instrument_uid;
        if (cut.first && is({"laboratories", "laboratory", "uid"})) s.kind = slot::lab_current_uid;
        if (cut.first && is({"laboratories", "laboratory", "comments"})) s.kind = slot::lab_current_comment;
        if (cut.first && is({"publications", "publication_uid"})) s.kind = slot::publication_first;
        for (std::size_t i = 0; i < value_elements.size(); ++i)
            if (is({value_elements[i].name})) s = with(std::move(s), slot::value, i);
        for (std::size_t i = 0; i < value_list_places.size(); ++i)
            if (cut.first && is({value_list_places[i].block, value_list_places[i].item}))
                s = with(std::move(s), slot::list_first, i);
        for (std::size_t i = 0; i < pair_places.size(); ++i) {
            const pair_place& pairs = pair_places[i];
            if (!cut.first || !cut.parent_first) continue;
            for (bool second : {false, true})
                if (is({pairs.block, pairs.item, second ? pairs.second : pairs.first})) {
                    s = with(std::move(s), slot::pair_first, i);
                    s.second = second;
                }
        }
    }

    // What a fill appends at the end of an element holding elements; returns
    // how many elements it may append there.
    static std::size_t end_slot(const template_cut& cut, step& s) {
        const std::string& path = cut.path;
        if (path == "instrument/laboratories") {
            s.kind = slot::lab_previous;
            s.item = item_runs(cut, [](xmlNodePtr block) { append_lab_previous(block, first_mark, second_mark); });
            return lab_previous_pairs.size();
        }
        if (path == "instrument/publications") {
            s.kind = slot::publication_more;
            s.item = item_runs(cut, [](xmlNodePtr block) { append_reviewed(block, "publication_uid", first_mark); });
            return publication_pairs.size();
        }
        for (std::size_t i = 0; i < value_list_places.size(); ++i)
            if (const value_list_place& list = value_list_places[i]; path == "instrument/" + std::string(list.block)) {
                s = with(std::move(s), slot::list_more, i);
                const std::string item(list.item);
                s.item = item_runs(cut, [&](xmlNodePtr block) { append_encoded(block, item.c_str(), first_mark); });
                return list.capacity;
            }
        for (std::size_t i = 0; i < pair_places.size(); ++i)
            if (const pair_place& pairs = pair_places[i]; path == "instrument/" + std::string(pairs.block)) {
                s = with(std::move(s), slot::pair_more, i);
                const std::string item(pairs.item), first(pairs.first), second(pairs.second);
                s.item = item_runs(cut, [&](xmlNodePtr block) {
                    append_pair(block, item.c_str(), first.c_str(), first_mark, second.c_str(), second_mark);
                });
                return pairs.capacity;
            }
        return 0;
    }

    // Joins all that is written between two slots into one run: a value that
    // always stands between its tags takes its start tag into the run before
    // it and its end tag (after the review comment of an identifier) into the
    // run after it; steps without a slot go into the next run.
    void join_runs() {
        std::vector<step> joined;
        std::string carried;
        for (step& s : steps_) {
            s.fixed.insert(0, carried);
            carried.clear();
            if (s.kind == slot::none) {
                carried = std::move(s.fixed);
                continue;
            }
            const bool reviewed = s.kind == slot::instrument_uid || s.kind == slot::lab_current_uid;
            if (reviewed || s.kind == slot::value || s.kind == slot::lab_current_comment || s.kind == slot::list_first) {
                s.fixed += s.open;
                carried = (reviewed ? review_ : std::string()) + s.close;
                s.open.clear();
                s.close.clear();
            }
            joined.push_back(std::move(s));
        }
        joined.emplace_back();
        joined.back().fixed = std::move(carried);
        steps_ = std::move(joined);
    }

    // The steps' runs moved into one string, in the order fills write
    // them, so that a fill reads its fixed bytes from one place.
    void keep_together() {
        std::size_t total = 0;
        for (const step& s : steps_) {
            total += s.fixed.size() + s.open.size() + s.close.size() + s.whole.size();
            for (const std::string& run : s.item) total += run.size();
        }
        if (total > UINT32_MAX) cannot_compile();
        bytes_.reserve(total);
        const auto kept = [this](const std::string& text) {
            const piece p{static_cast<std::uint32_t>(bytes_.size()), static_cast<std::uint32_t>(text.size())};
            bytes_ += text;
            return p;
        };
        written_.reserve(steps_.size());
        for (const step& s : steps_) {
            written_step w;
            w.fixed = kept(s.fixed);
            w.kind = s.kind;
            w.second = s.second;
            w.place = static_cast<std::uint16_t>(s.place);
            w.open = kept(s.open);
            w.close = kept(s.close);
            w.whole = kept(s.whole);
            for (std::size_t i = 0; i < s.item.size(); ++i) w.item[i] = kept(s.item[i]);
            written_.push_back(w);
        }
        std::vector<step>().swap(steps_);
    }

    static step with(step s, slot kind, std::size_t place) {
        s.kind = kind;
        s.place = place;
        return s;
    }

    std::vector<step> steps_;  // while compiled
    std::vector<written_step> written_;
    std::string bytes_;        // every run of written_
    std::string review_;  // the review comment after an identifier
    std::size_t usual_size_ = 0;
    std::size_t appended_size_ = 0;
};

// The built-in template, parsed and compiled at the first fill that uses it
// and kept, read-only, for the life of the process. A first fill that fails
// (memory ran out) leaves nothing behind: the next one tries again.
const compiled_template& built_in_template() {
    static const compiled_template built_in = libxml2::watched(
        [] { return compiled_template(cut_template(parse_template(instrument_template))); });
    return built_in;
}

bool is_built_in(std::string_view template_text) {
    return (template_text.data() == instrument_template.data() && template_text.size() == instrument_template.size()) ||
           template_text == instrument_template;
}

// The values a fill makes identifiers of or decides by instead of writing
// them as they are: the compiled fill checks only the values it writes.
bool identifier_values_are_xml_safe(const R& r) {
    for (const std::string* value : {&r.name, &r.technique, &r.lab_current_acronym})
        if (!is_xml_safe(*value)) return false;
    for (const value_pair& previous : lab_previous_pairs)
        if (!is_xml_safe(r.*previous.first)) return false;
    for (const value_pair& publication : publication_pairs)
        if (!is_xml_safe(r.*publication.first) || !is_xml_safe(r.*publication.second)) return false;
    return true;
}

// The compiled fill into out, its memory reserved once for the largest
// document these values can make; false when a value XML cannot hold was
// met.
bool write_compiled(std::string& out, const compiled_template& compiled, const R& record) {
    const size_t values = record_size(record);
    const size_t largest = declaration.size() + compiled.fixed_size() + most_bytes_per_value_byte * values + 1;
    if (out.capacity() < largest) {
        // Memory only reserved: the system provides just the pages written.
        // Where so much cannot be reserved, the string grows as it is written.
        try {
            out.reserve(largest);
        } catch (const std::bad_alloc&) {
        }
    }
    document_out document(out, declaration.size() + compiled.usual_size() + values + 1);
    document += declaration;
    compiled.write(document, record);
    document += "\n";
    return document.finish();
}

// The whole fill into out; throws std::bad_alloc when memory runs out,
// anything else when the template cannot be used. Values XML cannot hold
// are cleaned in a copy; the usual record is used as is. The built-in
// template is written by its compiled form, which checks each value as it
// encodes it; any other text takes the tree path.
void parse_and_fill(std::string& out, std::string_view template_text, const R& record, bool through_tree) {
    if (through_tree || !is_built_in(template_text)) {
        if (!record_is_xml_safe(record)) return parse_and_fill(out, template_text, xml_safe_record(record), through_tree);
        libxml2::watched([&] {
            fill_through_tree(out, template_text, record);
            return true;
        });
        return;
    }
    const compiled_template& compiled = built_in_template();
    if (identifier_values_are_xml_safe(record) && write_compiled(out, compiled, record)) return;
    if (!write_compiled(out, compiled, xml_safe_record(record))) throw std::logic_error("value not made XML-safe");
}

// Runs a fill into out; on any failure out is left empty.
fill_status fill_checked(std::string& out, std::string_view template_text, const R& record, bool through_tree) noexcept {
    // A copy of the template that libxml2 could not finish looks like a
    // template that lost elements: when memory ran out on the way, that is
    // the reason, whatever failed after. libxml2::watched says so around the
    // parts that call libxml2 (the tree path, and compiling the template
    // once); the compiled fill calls none.
    try {
        parse_and_fill(out, template_text, record, through_tree);
        return fill_status::ok;
    } catch (const std::bad_alloc&) {
        out.clear();
        return fill_status::out_of_memory;
    } catch (...) {
        out.clear();
        return fill_status::internal_error;
    }
}

}  // namespace

const char* fill_result::description() const {
    switch (status) {
    case fill_status::ok: return "ok";
    case fill_status::out_of_memory: return "out of memory";
    case fill_status::internal_error: break;
    }
    return "internal error";
}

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
    xmlNodePtr comment = made(xmlNewDocComment(element->doc, BAD_CAST content.c_str()));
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

fill_status xml_parse_and_fill_into(std::string& out, std::string_view template_text,
                                    const InstrumentRecord& record) noexcept {
    return fill_checked(out, template_text, record, false);
}

fill_result xml_parse_and_fill_checked(std::string_view template_text, const InstrumentRecord& record) noexcept {
    fill_result result;
    result.status = fill_checked(result.document, template_text, record, false);
    return result;
}

fill_result xml_parse_and_fill_through_tree(std::string_view template_text, const InstrumentRecord& record) noexcept {
    fill_result result;
    result.status = fill_checked(result.document, template_text, record, true);
    return result;
}

std::string xml_parse_and_fill(std::string_view template_text, const InstrumentRecord& record) {
    return xml_parse_and_fill_checked(template_text, record).document;
}

}  // namespace tavimor
