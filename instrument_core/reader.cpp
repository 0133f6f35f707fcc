// SPDX-License-Identifier: MIT
#include "instrument_core/reader.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include <libxml/encoding.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <memory>
#include <new>
#include <tuple>
#include <initializer_list>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "instrument_core/byte_scan.h"
#include "instrument_core/document_places.h"
#include "instrument_core/filler.h"
#include "instrument_core/prepared_bytes.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"

namespace tavimor {
namespace {

using parser_ptr = std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)>;
using doc_ptr = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

std::string_view view(const xmlChar* text) {
    return text != nullptr ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

std::string_view view(const xmlChar* text, std::size_t length) {
    return {reinterpret_cast<const char*>(text), length};
}

using reading::is_blank;
using reading::max_names;
using reading::prepared_bytes;
using reading::starts_with;
using reading::template_comments;

bool is_xml_blank(std::string_view text) { return std::all_of(text.begin(), text.end(), is_blank); }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The encoding named by the XML declaration the bytes begin with; empty when
// there is none. Only the declaration's encoding is looked at here: the
// parser reads the declaration itself and reports what is wrong with it.
std::string_view declared_encoding(std::string_view bytes) {
    if (starts_with(bytes, "\xEF\xBB\xBF")) bytes.remove_prefix(3);  // a UTF-8 byte order mark
    if (!starts_with(bytes, "<?xml") || bytes.size() < 6 || !is_xml_blank(bytes.substr(5, 1))) return {};
    const std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return {};
    at = declaration.find_first_not_of(" \t\r\n", at + 8);
    if (at == std::string_view::npos || declaration[at] != '=') return {};
    at = declaration.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\'')) return {};
    const std::size_t end = declaration.find(declaration[at], at + 1);
    return end == std::string_view::npos ? std::string_view() : declaration.substr(at + 1, end - at - 1);
}

// The encoding of bytes that are not UTF-8, by their first bytes (a byte
// order mark, or "<?xml" in UTF-16, UCS-4 or EBCDIC) or their declaration;
// empty for UTF-8. Such a document is refused before the parser converts it:
// libxml2 reports conversion failures outside any parser, on standard error.
std::string other_encoding(std::string_view bytes) {
    const int first = static_cast<int>(std::min<std::size_t>(bytes.size(), 4));
    const xmlCharEncoding detected = xmlDetectCharEncoding(reinterpret_cast<const xmlChar*>(bytes.data()), first);
    if (detected != XML_CHAR_ENCODING_NONE && detected != XML_CHAR_ENCODING_UTF8) {
        const char* name = xmlGetCharEncodingName(detected);
        return name != nullptr ? name : "another than UTF-8";
    }
    const std::string_view declared = declared_encoding(bytes);
    if (declared.empty() || equals_ignoring_case(declared, "UTF-8") || equals_ignoring_case(declared, "UTF8"))
        return {};
    return std::string(declared);
}

// A value shown in a finding: quoted, control characters escaped, and cut
// (at a character boundary) past 60 bytes.
std::string quoted(std::string_view text) {
    constexpr std::size_t shown = 60;
    std::string out = "\"";
    std::size_t end = std::min(text.size(), shown);
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    for (char c : text.substr(0, end)) {
        switch (c) {
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            default: out += c;
        }
    }
    out += end < text.size() ? "\xE2\x80\xA6\"" : "\"";  // an ellipsis marks the cut
    return out;
}

// What the template fixes and every document keeps: its comments, the
// attributes of its root and the texts of the elements the filler never
// changes. Read once from the template itself.
struct template_facts {
    struct attribute {
        std::string ns;
        std::string name;
        std::string value;
    };

    template_comments comments;
    std::vector<attribute> root_attributes;
    std::array<std::string, fixed_elements.size()> fixed_texts;

    const attribute* root_attribute(std::string_view ns, std::string_view name) const {
        for (const attribute& a : root_attributes)
            if (a.ns == ns && a.name == name) return &a;
        return nullptr;
    }
};

void collect_facts(xmlNodePtr first, template_facts& facts) {
    for (xmlNodePtr node = first; node != nullptr; node = node->next) {
        if (node->type == XML_COMMENT_NODE) {
            const std::string_view text = view(node->content);
            facts.comments.sorted.push_back(
                {std::string(text), byte_scan::utf8_characters(text), facts.comments.sorted.size()});
        }
        if (node->type != XML_ELEMENT_NODE) continue;
        for (std::size_t i = 0; i < fixed_elements.size(); ++i) {
            if (view(node->name) != fixed_elements[i]) continue;
            std::unique_ptr<xmlChar, decltype(xmlFree)> text(xmlNodeGetContent(node), xmlFree);
            facts.fixed_texts[i] = std::string(view(text.get()));
        }
        collect_facts(node->children, facts);
    }
}

template_facts read_template_facts() {
    template_facts facts;
    doc_ptr doc(xmlReadMemory(instrument_template.data(), static_cast<int>(instrument_template.size()), nullptr,
                              "UTF-8", XML_PARSE_NOCDATA | XML_PARSE_NONET),
                &xmlFreeDoc);
    if (!doc) throw std::bad_alloc();  // the template is known to parse: only memory can fail
    collect_facts(doc->children, facts);
    for (xmlAttrPtr a = xmlDocGetRootElement(doc.get())->properties; a != nullptr; a = a->next) {
        std::unique_ptr<xmlChar, decltype(xmlFree)> value(xmlNodeListGetString(doc.get(), a->children, 1), xmlFree);
        facts.root_attributes.push_back(
            {std::string(a->ns != nullptr ? view(a->ns->href) : ""), std::string(view(a->name)),
             std::string(view(value.get()))});
    }
    template_comments& comments = facts.comments;
    std::sort(comments.sorted.begin(), comments.sorted.end(),
              [](const template_comments::comment& a, const template_comments::comment& b) {
                  return template_comments::size_then_text(a.text, b.text);
              });
    comments.in_template_order.resize(comments.sorted.size());
    for (std::size_t i = 0; i < comments.sorted.size(); ++i) comments.in_template_order[comments.sorted[i].order] = i;
    return facts;
}

const template_facts& facts() {
    static const template_facts instance = read_template_facts();
    return instance;
}

// The author and year a publication uid holds, and the uid they give again.
struct publication_parts {
    std::string author;
    std::string year;
    std::string uid_again;  // empty when the author is: such a publication is not written
};

// Splits "PUBLI_<author>_<year>" at the last "_" that gives the same uid
// again (an author may hold "_", and so may a year); without one, at the
// last "_".
//
// No rule of the uid maps a character across a "_" ("_" is neither cased nor
// changed, and no character becomes one), so the author before a "_" gives
// itself again exactly when each of its "_"-separated pieces does, and an
// author rebuilt is its pieces rebuilt, joined by "_". The uid is rebuilt in
// runs of pieces of doubling size, each compared with itself piece by piece,
// until a piece changes: the last "_" before it is the split. Without a
// split, uid_again is rebuilt as far as a finding shows it.
publication_parts publication_from_uid(std::string_view uid, bool first) {
    // Pieces rebuilt and joined by "_".
    auto rebuilt = [first](std::string_view pieces) {
        std::string again = first ? publication_first_uid(pieces, "") : publication_later_uid(pieces, "");
        again.pop_back();                                 // the "_" before the year
        return again.erase(0, publication_uid_prefix.size());  // "PUBLI_"
    };
    // A uid without "PUBLI_" is all author, and gives no split.
    const bool prefixed = starts_with(uid, publication_uid_prefix);
    const std::string_view rest = prefixed ? uid.substr(publication_uid_prefix.size()) : uid;
    const std::size_t last = prefixed ? rest.rfind('_') : std::string_view::npos;
    std::string again;         // rest[0, done) rebuilt
    std::size_t done = 0;      // 0 or just past a "_"
    std::size_t pieces = 0;    // in rest[0, done)
    std::size_t split = std::string_view::npos;
    bool changed = !prefixed;
    // Rebuilds the next run of at least `size` bytes, up to a "_" or the end.
    auto rebuild_run = [&](std::size_t size) {
        const std::size_t end = std::min(rest.find('_', std::min(rest.size(), done + size)), rest.size());
        const std::string_view run = rest.substr(done, end - done);
        const std::string run_again = rebuilt(run);
        for (std::size_t begin = 0, begin_again = 0; !changed;) {
            const std::size_t piece_end = std::min(run.find('_', begin), run.size());
            const std::size_t piece_end_again = std::min(run_again.find('_', begin_again), run_again.size());
            changed = run_again.compare(begin_again, piece_end_again - begin_again, run, begin, piece_end - begin) != 0;
            const std::size_t at = done + piece_end;  // the "_" after the piece, or the end
            if (!changed && at < rest.size() && at != 0) split = at;  // an empty author is never a split
            if (piece_end == run.size()) break;
            begin = piece_end + 1, begin_again = piece_end_again + 1;
        }
        pieces += 1 + static_cast<std::size_t>(std::count(run.begin(), run.end(), '_'));
        again.append(run_again);
        if (end < rest.size()) again += '_';
        done = std::min(end + 1, rest.size() + 1);
    };
    for (std::size_t size = 64; !changed && done <= rest.size(); size *= 2) rebuild_run(size);
    if (split != std::string_view::npos)
        return {std::string(rest.substr(0, split)), std::string(rest.substr(split + 1)), std::string(uid)};

    // No "_" gives the uid again: split at the last, and rebuild the author
    // whole, or as far as a finding shows it (it quotes 60 bytes).
    publication_parts parts{std::string(rest.substr(0, last)),
                            last == std::string_view::npos ? std::string() : std::string(rest.substr(last + 1)), {}};
    if (parts.author.empty()) return parts;
    const std::size_t author_end = last == std::string_view::npos ? rest.size() : last;
    const auto author_pieces =
        1 + static_cast<std::size_t>(std::count(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(author_end), '_'));
    for (std::size_t size = 64; pieces < author_pieces && again.size() < 64; size *= 2) rebuild_run(size);
    if (pieces < author_pieces) {
        parts.uid_again = std::string(publication_uid_prefix) + again;  // its start only: longer than shown
        return parts;
    }
    std::size_t end = 0;  // the author's pieces in again
    for (std::size_t n = 0; n < author_pieces; ++n) end = std::min(again.find('_', n == 0 ? 0 : end + 1), again.size());
    parts.uid_again = std::string(publication_uid_prefix).append(again, 0, end).append("_").append(parts.year);
    return parts;
}

// The acronym a laboratory uid holds: what follows "LAB_".
std::string_view acronym_from_uid(std::string_view uid) {
    return starts_with(uid, lab_uid_prefix) ? uid.substr(lab_uid_prefix.size()) : uid;
}

// "U+0001"
std::string code_point(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(value));
    return text;
}

// True when a libxml2 message names one of its functions, types or options
// ("xmlParseCharRef: ...", "... use XML_PARSE_HUGE option").
bool shows_internals(std::string_view message) {
    for (std::size_t at = message.find("xml"); at != std::string_view::npos; at = message.find("xml", at + 1))
        if (at + 3 < message.size() && std::isupper(static_cast<unsigned char>(message[at + 3]))) return true;
    return message.find("XML_") != std::string_view::npos;
}

// What a parse error says, in the reader's words where libxml2's own words
// would show its internals; libxml2's message where it says in plain words
// what is wrong ("Opening and ending tag mismatch: name line 34 and nmae").
std::string error_text(const xmlError& error, std::string message) {
    const bool reference = message.find("CharRef") != std::string::npos;
    switch (error.code) {
        case XML_ERR_INVALID_CHAR:
            if (error.int1 >= 0x110000) return "a character reference beyond the last character, U+10FFFF";
            return (reference ? "a character reference to " : "the character ") + code_point(error.int1) +
                   ", which XML does not allow";
        case XML_ERR_INVALID_HEX_CHARREF:
        case XML_ERR_INVALID_DEC_CHARREF:
        case XML_ERR_INVALID_CHARREF: return "a character reference that names no character";
        case XML_ERR_NAME_REQUIRED:
            if (message.find("EntityRef: no name") == std::string::npos) break;
            [[fallthrough]];
        case XML_ERR_ENTITYREF_NO_NAME:
            return "an \"&\" that begins no reference; the character itself is written \"&amp;\"";
        case XML_ERR_ENTITYREF_SEMICOL_MISSING: return "a reference without its closing \";\"";
        default: break;
    }
    return shows_internals(message) ? std::string("not well-formed XML") : message;
}

// The elements of an instrument document, by what they hold.
enum class place : unsigned char {
    document,
    root,
    instrument,
    value,           // a value_elements entry (arg: its index)
    fixed,           // a fixed_elements entry (arg: its index)
    instrument_uid,
    manager_databases,
    laboratories,
    laboratory,
    laboratory_uid,
    laboratory_comments,
    value_list,  // a value_list_places block (arg: its index)
    value_item,
    pair_list,  // a pair_places block (arg: its index)
    pair_item,
    pair_first,
    pair_second,
    publications,
    publication,
    skipped,  // not part of an instrument document (reported once, content not read)
};

bool holds_value(place kind) {
    switch (kind) {
        case place::value:
        case place::fixed:
        case place::instrument_uid:
        case place::laboratory_uid:
        case place::laboratory_comments:
        case place::value_item:
        case place::pair_first:
        case place::pair_second:
        case place::publication: return true;
        default: return false;
    }
}

struct placed {
    place kind;
    unsigned char arg = 0;
};

// Where a child element of the given name stands below its parent.
placed place_of_child(placed parent, std::string_view name) {
    switch (parent.kind) {
        case place::root:
            if (name == "instrument") return {place::instrument};
            break;
        case place::instrument:
            for (std::size_t i = 0; i < value_elements.size(); ++i)
                if (name == value_elements[i].name) return {place::value, static_cast<unsigned char>(i)};
            for (std::size_t i = 0; i < value_list_places.size(); ++i)
                if (name == value_list_places[i].block) return {place::value_list, static_cast<unsigned char>(i)};
            for (std::size_t i = 0; i < pair_places.size(); ++i)
                if (name == pair_places[i].block) return {place::pair_list, static_cast<unsigned char>(i)};
            if (name == fixed_elements[0]) return {place::fixed, 0};  // import_mode
            if (name == "uid") return {place::instrument_uid};
            if (name == "manager_databases") return {place::manager_databases};
            if (name == "laboratories") return {place::laboratories};
            if (name == "publications") return {place::publications};
            break;
        case place::manager_databases:
            if (name == fixed_elements[1]) return {place::fixed, 1};  // database_uid
            break;
        case place::laboratories:
            if (name == "laboratory") return {place::laboratory};
            break;
        case place::laboratory:
            if (name == "uid") return {place::laboratory_uid};
            if (name == "comments") return {place::laboratory_comments};
            break;
        case place::value_list:
            if (name == value_list_places[parent.arg].item) return {place::value_item, parent.arg};
            break;
        case place::pair_list:
            if (name == pair_places[parent.arg].item) return {place::pair_item, parent.arg};
            break;
        case place::pair_item:
            if (name == pair_places[parent.arg].first) return {place::pair_first, parent.arg};
            if (name == pair_places[parent.arg].second) return {place::pair_second, parent.arg};
            break;
        case place::publications:
            if (name == "publication_uid") return {place::publication};
            break;
        default: break;
    }
    return {place::skipped};
}

// One open element.
struct frame {
    placed where;
    std::string_view name;
    int index;                  // among its siblings of the same name, from 1
    std::size_t counts_begin;   // where its children's counts start in sibling_counts_
    bool text_reported = false;
    bool line_ends_reported = false;
};

// A child name below the open element at a depth. Names are the parser's
// dictionary's texts, one per name, so the address says the name: no name an
// input chooses can make many keys fall in one bucket.
struct sibling_key {
    std::size_t depth;
    const char* name;
    bool operator==(const sibling_key& other) const { return depth == other.depth && name == other.name; }
};

struct sibling_key_hash {
    std::size_t operator()(const sibling_key& key) const {
        return std::hash<const char*>()(key.name) ^ (key.depth * std::size_t{0x9E3779B9});
    }
};

// The words a laboratory's current attribute may hold, and what each says.
struct laboratory_role {
    std::string_view word;
    bool current;
};
constexpr laboratory_role laboratory_roles[] = {{"true", true}, {"false", false}, {"yes", true}, {"no", false}};

// A laboratory or documentation/link block being read: its two values.
struct open_block {
    std::string first;
    std::string second;
    std::string first_path;  // where the first value stood, for findings
    bool current = false;    // laboratories only
};

// Reads one document with libxml2's SAX2 interface into a document_read_result.
class document_reader {
public:
    document_reader(std::string_view bytes, document_read_result& result) : result_(result), bytes_(bytes, facts().comments) {
        stack_.reserve(16);
        sibling_counts_.reserve(64);
        stack_.push_back({{place::document}, {}, 1, 0});
    }

    void run() {
        if (bytes_.nothing_to_parse()) return stopped();  // stopped at the first byte
        const auto read = [](void* context, char* buffer, int size) {
            auto& bytes = *static_cast<prepared_bytes*>(context);
            return static_cast<int>(bytes.read_for_parser(buffer, static_cast<std::size_t>(size)));
        };
        parser_ptr parser(xmlCreateIOParserCtxt(nullptr, nullptr, read, nullptr, &bytes_, XML_CHAR_ENCODING_NONE),
                          &xmlFreeParserCtxt);
        if (!parser) return fail(result_status::out_of_memory, "out of memory");
        parser_ = parser.get();
        // The encoding was checked before: a declaration never switches it.
        // XML_PARSE_HUGE lifts libxml2's limit of 10,000,000 bytes on a text
        // or CDATA section, which any value a record holds may pass; the size
        // of the bytes and prepared_bytes' limits bound the rest.
        xmlCtxtUseOptions(parser_, XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_HUGE);
        *parser_->sax = handler();
        parser_->userData = this;
        xmlParseDocument(parser_);
        if (parser_->myDoc != nullptr) xmlFreeDoc(parser_->myDoc);
        parser_ = nullptr;
        if (result_.status == result_status::ok && !bytes_.stop_reason().empty()) stopped();
        if (result_.status == result_status::ok && !parser->wellFormed)
            fail(result_status::not_well_formed, "not well-formed XML");
        if (result_.status == result_status::ok) finish();
        for (findings_left_out& cut : result_.left_out) cut.count = left_out_[static_cast<std::size_t>(cut.kind)];
        std::sort(result_.left_out.begin(), result_.left_out.end(),
                  [](const findings_left_out& a, const findings_left_out& b) { return a.after < b.after; });
    }

private:
    static xmlSAXHandler handler();

    template <typename F>
    static void with_reader(void* user, F&& f) {
        auto& reader = *static_cast<document_reader*>(user);
        if (reader.result_.status != result_status::ok) return;
        try {
            f(reader);
        } catch (const std::bad_alloc&) {
            reader.fail(result_status::out_of_memory, "out of memory");
        }
    }

    void fail(result_status status, std::string message, bool with_position = true) {
        if (result_.status != result_status::ok) return;
        result_.status = status;
        result_.error = std::move(message);
        if (with_position && parser_ != nullptr) {
            set_place(xmlSAX2GetLineNumber(parser_), xmlSAX2GetColumnNumber(parser_));
        }
        // No callback after this one, and no further parsing: libxml2 would
        // read on to the end of the bytes, on any input as slowly as it may.
        // The parser is told it reached the end rather than halted, since
        // halting frees the input under the feet of the step that called back.
        if (parser_ != nullptr) {
            parser_->disableSAX = 1;
            parser_->instate = XML_PARSER_EOF;
        }
    }

    // The parser got the bytes up to where prepared_bytes stopped: what is
    // wrong there.
    void stopped() {
        fail(bytes_.stop_status(), bytes_.stop_reason(), false);
        const auto [line, column] = bytes_.stop_place();
        set_place(line, column);
    }

    // The error's place, as libxml2 and the pre-scan count it (no place below 1).
    void set_place(int line, int column) {
        result_.line = line > 0 ? static_cast<std::size_t>(line) : 0;
        result_.column = line > 0 && column > 0 ? static_cast<std::size_t>(column) : 0;
    }

    void libxml2_error(const xmlError& error) {
        if (error.level < XML_ERR_ERROR) return;  // warnings change nothing read
        // An error where the bytes given to the parser end is one of their end.
        if (!bytes_.stop_reason().empty() &&
            ((bytes_.all_read() && parser_->input->cur >= parser_->input->end) ||
             std::make_pair(error.line, error.int2) >= bytes_.stop_place()))
            return stopped();
        std::string message(view(reinterpret_cast<const xmlChar*>(error.message)));
        std::replace(message.begin(), message.end(), '\n', ' ');
        while (!message.empty() && message.back() == ' ') message.pop_back();
        result_status status = result_status::not_well_formed;
        if (error.code == XML_ERR_NO_MEMORY) {
            status = result_status::out_of_memory;
            message = "out of memory";
        } else if (starts_with(message, "Input is not proper UTF-8")) {
            const std::size_t bytes = message.find("Bytes: ");
            status = result_status::not_utf8;
            message = "not UTF-8" + (bytes == std::string::npos ? std::string() : " (" + message.substr(bytes) + ")") +
                      "; only UTF-8 documents are read";
        } else {
            message = error_text(error, std::move(message));
        }
        fail(status, std::move(message), false);
        set_place(error.line, error.int2);
    }

    // A safety net: the bytes were checked for another encoding before parsing.
    void start_document() {
        const xmlParserInputPtr input = parser_->input;
        if (input != nullptr && input->buf != nullptr && input->buf->encoder != nullptr)
            fail(result_status::not_utf8,
                 std::string("in the encoding ") + input->buf->encoder->name + "; only UTF-8 documents are read",
                 false);
    }

    void doctype() {
        fail(result_status::has_doctype,
             "a DOCTYPE declaration; instrument documents have none, and it is not read");
    }

    // "/import/instrument/spectral_analyzers/spectral_analyzer[5]"
    std::string path() const {
        std::string out;
        for (std::size_t i = 1; i < stack_.size(); ++i) {
            out += '/';
            out += stack_[i].name;
            if (stack_[i].index > 1) out += "[" + std::to_string(stack_[i].index) + "]";
        }
        return out.empty() ? "/" : out;
    }

    // A finding at the open element, or at `where`. Past max_findings_per_kind
    // of its kind it is only counted, so that a document of millions of
    // unknown elements costs no more memory than one of a hundred.
    void find(finding_kind kind, std::string what) {
        if (keeps(kind)) keep(kind, path() + ": " + std::move(what));
    }
    void find_at(finding_kind kind, const std::string& where, std::string what) {
        if (keeps(kind)) keep(kind, where + ": " + std::move(what));
    }
    bool keeps(finding_kind kind) {
        const auto k = static_cast<std::size_t>(kind);
        if (kept_[k] < max_findings_per_kind) return true;
        if (left_out_[k] == 0) result_.left_out.push_back({kind, cut_[k], 0});
        ++left_out_[k];
        return false;
    }
    void keep(finding_kind kind, std::string line) {
        const auto k = static_cast<std::size_t>(kind);
        result_.findings.push_back(std::move(line));
        if (++kept_[k] == max_findings_per_kind) cut_[k] = result_.findings.size();
    }

    // The parser gives each namespace as one text of its dictionary: once
    // one is known to be the import namespace, its address says it.
    bool in_import_namespace(const xmlChar* uri) {
        if (uri != nullptr && uri == import_uri_) return true;
        if (view(uri) != import_namespace) return false;
        import_uri_ = uri;
        return true;
    }

    // The place of a new child of the open element among its siblings of the
    // same name, from 1. One table for all open elements, keyed by depth and
    // name (as the dictionary holds it), so that an element of many
    // differently named children costs one look-up per child.
    int next_index(std::string_view name) {
        const auto [found, added] = sibling_index_.try_emplace({stack_.size(), name.data()}, sibling_counts_.size());
        if (!added) return ++sibling_counts_[found->second].second;
        sibling_counts_.emplace_back(name, 1);
        return 1;
    }

    // Forgets the counts of the children of the element being closed.
    void forget_children(std::size_t counts_begin) {
        for (std::size_t i = counts_begin; i < sibling_counts_.size(); ++i)
            sibling_index_.erase({stack_.size(), sibling_counts_[i].first.data()});
        sibling_counts_.resize(counts_begin);
    }

    // Counts the names the parser's dictionary holds, each once, and stops
    // the reading past max_names: libxml2's dictionary stops growing its
    // table at a few thousand names, and each look-up past that walks a
    // chain that grows with the names held. false when stopped.
    bool count_names(std::initializer_list<const xmlChar*> names) {
        for (const xmlChar* name : names)
            if (name != nullptr) names_.insert(name);
        return names_below_limit();
    }
    bool count_names(const xmlChar** names, int count) {
        for (int i = 0; i < count; ++i)
            if (names[i] != nullptr) names_.insert(names[i]);
        return names_below_limit();
    }
    bool count_attribute_names(const xmlChar** attributes, int count) {
        for (int i = 0; i < count; ++i)
            if (!count_names({attributes[5 * i], attributes[5 * i + 1], attributes[5 * i + 2]})) return false;
        return true;
    }
    bool names_below_limit() {
        if (names_.size() <= max_names) return true;
        fail(result_status::beyond_limits,
             "more than " + std::to_string(max_names) + " different names of elements, attributes and namespaces");
        return false;
    }

    void start_element(const xmlChar* local_name, const xmlChar* prefix, const xmlChar* uri, int namespace_count,
                       const xmlChar** namespaces, int attribute_count, const xmlChar** attributes) {
        const std::string_view name = view(local_name);
        const placed parent = stack_.back().where;
        // Paths show the name as written; the parser's dictionary keeps it for the whole parse.
        const xmlChar* written = prefix != nullptr ? xmlDictQLookup(parser_->dict, prefix, local_name) : local_name;
        if (written == nullptr) throw std::bad_alloc();
        if (!count_names({local_name, prefix, uri, prefix != nullptr ? written : nullptr}) || !count_names(namespaces, 2 * namespace_count) ||
            !count_attribute_names(attributes, attribute_count))
            return;
        // Below a skipped element nothing is reported, so no path needs its place.
        const int index = parent.kind == place::skipped ? 1 : next_index(view(written));
        placed where{place::skipped};
        if (parent.kind == place::document) {
            where = {place::root};
        } else if (parent.kind != place::skipped && in_import_namespace(uri)) {
            where = place_of_child(parent, name);
            if (where.kind == place::instrument && instrument_seen_) where = {place::skipped};
        }
        stack_.push_back({where, view(written), index, sibling_counts_.size()});

        if (where.kind == place::root) return check_root(name, view(uri), attribute_count, attributes);
        if (where.kind == place::skipped) {
            if (parent.kind == place::skipped) return;
            if (parent.kind == place::root && name == "instrument" && view(uri) == import_namespace)
                return find(finding_kind::extra_value, "a second instrument; only the first is read");
            if (view(uri) != import_namespace)
                return find(finding_kind::element,
                            "element in " + namespace_text(view(uri)) + ", not in an instrument document; not kept");
            return find(finding_kind::element, "element not in an instrument document; not kept");
        }
        if (where.kind == place::instrument) instrument_seen_ = true;
        if (holds_value(where.kind)) {
            text_.clear();
            pending_ = {};
        }
        if (where.kind == place::laboratory || where.kind == place::pair_item) block_ = open_block{};
        check_attributes(where.kind, attribute_count, attributes);
    }

    static std::string namespace_text(std::string_view uri) {
        return uri.empty() ? std::string("no namespace") : "the namespace " + quoted(uri);
    }

    void check_root(std::string_view name, std::string_view uri, int attribute_count, const xmlChar** attributes) {
        if (name != "import" || uri != import_namespace)
            return fail(result_status::not_instrument, "not an instrument document: the root element is <" +
                                                         std::string(name) + "> in " + namespace_text(uri) +
                                                         ", not <import> in the namespace " +
                                                         quoted(import_namespace));
        bool typed = false;
        for (int i = 0; i < attribute_count; ++i) {
            const xmlChar** a = attributes + 5 * i;
            const std::string_view local = view(a[0]), ns = view(a[2]);
            const std::string_view value = view(a[3], static_cast<std::size_t>(a[4] - a[3]));
            const template_facts::attribute* known = facts().root_attribute(ns, local);
            if (ns.empty() && local == "type") {
                if (known != nullptr && value != known->value)
                    return fail(result_status::not_instrument,
                                "not an instrument document: its type is " + quoted(value) + ", not " +
                                    quoted(known->value));
                typed = true;
            } else if (known == nullptr) {
                find_at(finding_kind::attribute, attribute_path(a),
                        "attribute not in an instrument document; not kept");
            } else if (value != known->value) {
                find_at(finding_kind::fixed_text, attribute_path(a),
                        quoted(value) + " is not kept; the document is written with " + quoted(known->value));
            }
        }
        if (!typed) fail(result_status::not_instrument, "not an instrument document: the root has no type=\"instrument\"");
    }

    std::string attribute_path(const xmlChar** attribute) const {
        std::string name(view(attribute[0]));
        if (attribute[1] != nullptr) name = std::string(view(attribute[1])) + ":" + name;
        return path() + "/@" + name;
    }

    void check_attributes(place kind, int attribute_count, const xmlChar** attributes) {
        bool role_given = false;
        for (int i = 0; i < attribute_count; ++i) {
            const xmlChar** a = attributes + 5 * i;
            const std::string_view value = view(a[3], static_cast<std::size_t>(a[4] - a[3]));
            if (kind == place::laboratory && a[2] == nullptr && view(a[0]) == "current") {
                role_given = true;
                read_role(attribute_path(a), value);
                continue;
            }
            find_at(finding_kind::attribute, attribute_path(a), "attribute not in an instrument document; not kept");
        }
        if (kind == place::laboratory && !role_given)
            find(finding_kind::laboratory_role, "no current attribute; read as a previous laboratory");
    }

    // The current attribute as its template comment allows it: yes/no or
    // true/false, in any case, with blanks around; any other value, as one
    // missing, reads as a previous laboratory. The filler writes "true" and
    // "false", so a value written otherwise is a finding.
    void read_role(const std::string& where, std::string_view value) {
        const std::size_t begin = std::min(value.find_first_not_of(" \t\r\n"), value.size());
        const std::string_view word = value.substr(begin, value.find_last_not_of(" \t\r\n") + 1 - begin);
        for (const laboratory_role& role : laboratory_roles) {
            if (!equals_ignoring_case(word, role.word)) continue;
            block_.current = role.current;
            const std::string_view written = role.current ? "true" : "false";
            if (value != written)
                find_at(finding_kind::laboratory_role, where,
                        quoted(value) + " would be written again as " + quoted(written));
            return;
        }
        block_.current = false;
        find_at(finding_kind::laboratory_role, where,
                quoted(value) + " is none of yes, no, true and false; read as a previous laboratory");
    }

    // The value's text, with what waits in the bytes.
    void settle() {
        if (pending_.empty()) return;
        text_.assign(pending_);
        pending_ = {};
    }

    void end_element() {
        settle();
        const frame& top = stack_.back();
        const std::string_view name = top.name;
        switch (top.where.kind) {
            case place::value: take_value(top.where.arg); break;
            case place::fixed: check_fixed(top.where.arg); break;
            case place::instrument_uid: take_once(instrument_uid_, name, &instrument_uid_path_); break;
            case place::laboratory_uid: take_once(block_.first, name, &block_.first_path); break;
            case place::laboratory_comments: take_once(block_.second, name); break;
            case place::laboratory: close_laboratory(); break;
            case place::value_item: take_item(top.where.arg); break;
            case place::pair_first: take_once(block_.first, name); break;
            case place::pair_second: take_once(block_.second, name); break;
            case place::pair_item: close_pair(top.where.arg); break;
            case place::publication: take_publication(); break;
            default: break;
        }
        forget_children(top.counts_begin);
        stack_.pop_back();
    }

    // Text of a container: only white space, which lays the document out.
    void text(std::string_view text) {
        frame& top = stack_.back();
        if (holds_value(top.where.kind)) {
            settle();
            text_ += text;
        } else if (top.where.kind != place::skipped && !top.text_reported && !is_xml_blank(text)) {
            top.text_reported = true;
            const std::size_t begin = text.find_first_not_of(" \t\r\n");
            const std::size_t end = text.find_last_not_of(" \t\r\n");
            find(finding_kind::text, "text " + quoted(text.substr(begin, end + 1 - begin)) +
                                         " where an instrument document has none; not kept");
        }
    }

    void cdata(std::string_view parsed) {
        bool unsure = false;
        bool in_bytes = false;
        const std::string_view content = bytes_.next_cdata(parsed, unsure, in_bytes);
        frame& top = stack_.back();
        // A value's first text found in the bytes waits there until the
        // parser has freed its copy of it.
        if (in_bytes && holds_value(top.where.kind) && text_.empty() && pending_.empty())
            pending_ = content;
        else
            text(content);
        if (unsure && holds_value(top.where.kind) && !top.line_ends_reported) {
            top.line_ends_reported = true;
            find(finding_kind::line_ends,
                 "carriage returns in a CDATA section read as written; the document's line ends are mixed, so "
                 "some may come from converting them");
        }
    }

    void comment(std::string_view text) {
        if (bytes_.next_comment_is_the_templates() || stack_.back().where.kind == place::skipped ||
            text == review_comment || facts().comments.find(text) != nullptr)
            return;
        find(finding_kind::comment, "comment " + quoted(text) + " that the template does not have; not kept");
    }

    void processing_instruction(const xmlChar* name) {
        if (!count_names({name})) return;
        const std::string_view target = view(name);
        if (stack_.back().where.kind != place::skipped)
            find(finding_kind::comment, "processing instruction <?" + std::string(target) + "?>; not kept");
    }

    // A value given in one element only; a second one with a value is
    // reported. slot_path, when given, keeps where the value stood.
    void take_once(std::string& slot, std::string_view name, std::string* slot_path = nullptr) {
        if (text_.empty()) return;
        if (!slot.empty())
            return find(finding_kind::extra_value,
                        "a second <" + std::string(name) + "> with a value; " + quoted(text_) + " is not kept");
        slot = std::move(text_);
        if (slot_path != nullptr) *slot_path = path();
    }

    void take_value(std::size_t index) {
        take_once(result_.record.*value_elements[index].value, value_elements[index].name);
    }

    void check_fixed(std::size_t index) {
        const std::string& fixed = facts().fixed_texts[index];
        if (!text_.empty() && text_ != fixed)
            find(finding_kind::fixed_text,
                 quoted(text_) + " is not kept; the document is written with " + quoted(fixed));
    }

    void take_item(std::size_t list) {
        if (text_.empty()) return;
        const value_list_place& places = value_list_places[list];
        const std::size_t n = ++list_counts_[list];
        if (n > places.capacity)
            return find(finding_kind::extra_value, "more than " + std::to_string(places.capacity) + " <" +
                                                       std::string(places.item) + "> with a value; " + quoted(text_) +
                                                       " is not kept");
        result_.record.*places.values[n - 1] = std::move(text_);
    }

    void close_laboratory() {
        open_block& lab = block_;
        if (lab.first.empty() && lab.second.empty()) return;
        if (lab.current) {
            if (current_seen_) return find(finding_kind::extra_value, "a second current laboratory; not kept");
            current_seen_ = true;
            const std::string_view acronym = acronym_from_uid(lab.first);
            check_identifier(lab, lab_current_uid(acronym), "acronym " + quoted(acronym));
            result_.record.lab_current_acronym = std::string(acronym);
            result_.record.lab_current_comment = std::move(lab.second);
            return;
        }
        const std::size_t n = ++previous_count_;
        if (n > lab_previous_pairs.size())
            return find(finding_kind::extra_value, "more than " + std::to_string(lab_previous_pairs.size()) +
                                                       " previous laboratories; " + quoted(lab.first) + " is not kept");
        const std::string_view acronym = acronym_from_uid(lab.first);
        if (acronym.empty())
            find_at(finding_kind::missing_value, lab.first_path.empty() ? path() : lab.first_path,
                    "names no laboratory; a previous laboratory without an acronym is not written again");
        else
            check_identifier(lab, lab_previous_uid(acronym), "acronym " + quoted(acronym));
        result_.record.*lab_previous_pairs[n - 1].first = std::string(acronym);
        result_.record.*lab_previous_pairs[n - 1].second = std::move(lab.second);
    }

    // An identifier read gives a value that must give the same identifier again.
    void check_identifier(const open_block& block, const std::string& again, const std::string& read) {
        if (block.first.empty() || again == block.first) return;
        find_at(finding_kind::identifier, block.first_path,
                quoted(block.first) + " would be written again as " + quoted(again) + " (" + read + " read from it)");
    }

    void close_pair(std::size_t list) {
        open_block& pair = block_;
        if (pair.first.empty() && pair.second.empty()) return;  // the template's empty block
        const pair_place& places = pair_places[list];
        const std::size_t n = ++pair_counts_[list];
        if (n > places.capacity)
            return find(finding_kind::extra_value, "more than " + std::to_string(places.capacity) + " <" +
                                                       std::string(places.item) + "> with a value; " +
                                                       quoted(pair.first.empty() ? pair.second : pair.first) +
                                                       " is not kept");
        if (pair.first.empty())
            find(finding_kind::missing_value, "a <" + std::string(places.second) + "> without a <" +
                                                  std::string(places.first) + ">; a <" + std::string(places.item) +
                                                  "> without one is not written again");
        result_.record.*places.pairs[n - 1].first = std::move(pair.first);
        result_.record.*places.pairs[n - 1].second = std::move(pair.second);
    }

    void take_publication() {
        if (text_.empty()) return;
        const std::size_t n = ++publication_count_;
        if (n > publication_pairs.size())
            return find(finding_kind::extra_value, "more than " + std::to_string(publication_pairs.size()) +
                                                       " <publication_uid> with a value; " + quoted(text_) +
                                                       " is not kept");
        publication_parts parts = publication_from_uid(text_, n == 1);
        if (parts.author.empty())
            find(finding_kind::missing_value,
                 quoted(text_) + " names no author; a publication without one is not written again");
        else if (parts.uid_again != text_)
            find(finding_kind::identifier, quoted(text_) + " would be written again as " + quoted(parts.uid_again) +
                                               " (author " + quoted(parts.author) + " and year " + quoted(parts.year) +
                                               " read from it)");
        result_.record.*publication_pairs[n - 1].first = std::move(parts.author);
        result_.record.*publication_pairs[n - 1].second = std::move(parts.year);
    }

    // What needs the whole document: the "NULL" placeholders and the instrument's uid.
    void finish() {
        InstrumentRecord& record = result_.record;
        if (!instrument_seen_)
            return fail(result_status::not_instrument, "not an instrument document: <import> holds no <instrument>");
        for (const value_element& element : value_elements)
            if (record.*element.value == "NULL" && writes_null_when_empty(element.rule, record.technique))
                (record.*element.value).clear();
        for (std::size_t list = 0; list < value_list_places.size(); ++list)
            if (list_counts_[list] == 1 && record.*value_list_places[list].values[0] == "NULL")
                (record.*value_list_places[list].values[0]).clear();
        if (instrument_uid_.empty()) return;
        const std::string again = instrument_uid(record.name, record.technique, record.lab_current_acronym);
        if (again != instrument_uid_)
            find_at(finding_kind::identifier, instrument_uid_path_,
                    quoted(instrument_uid_) +
                        " is not the identifier of the values read; it "
                        "would be written again as " +
                        quoted(again));
    }

    document_read_result& result_;
    prepared_bytes bytes_;
    xmlParserCtxtPtr parser_ = nullptr;
    const xmlChar* import_uri_ = nullptr;  // the import namespace as the parser gave it

    std::vector<frame> stack_;
    std::vector<std::pair<std::string_view, int>> sibling_counts_;  // per open element, its children's names
    std::unordered_map<sibling_key, std::size_t, sibling_key_hash> sibling_index_;  // into sibling_counts_
    std::unordered_set<const xmlChar*> names_;  // the dictionary's texts met, by address
    std::string text_;                                               // of the open value element
    std::string_view pending_;                                       // its first text, in the bytes, not yet in text_

    bool instrument_seen_ = false;
    bool current_seen_ = false;
    std::string instrument_uid_;
    std::string instrument_uid_path_;
    open_block block_;
    std::size_t previous_count_ = 0;
    std::size_t publication_count_ = 0;
    std::array<std::size_t, value_list_places.size()> list_counts_{};
    std::array<std::size_t, pair_places.size()> pair_counts_{};
    std::array<std::size_t, finding_kind_count> kept_{};      // findings kept, per kind
    std::array<std::size_t, finding_kind_count> cut_{};       // findings before a kind's last kept one ends
    std::array<std::size_t, finding_kind_count> left_out_{};  // findings only counted, per kind
};

xmlSAXHandler document_reader::handler() {
    xmlSAXHandler h{};
    h.initialized = XML_SAX2_MAGIC;
    h.startDocument = [](void* user) { with_reader(user, [](document_reader& r) { r.start_document(); }); };
    h.internalSubset = [](void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
        with_reader(user, [](document_reader& r) { r.doctype(); });
    };
    h.startElementNs = [](void* user, const xmlChar* local_name, const xmlChar* prefix, const xmlChar* uri,
                          int namespace_count, const xmlChar** namespaces, int attribute_count, int,
                          const xmlChar** attributes) {
        with_reader(user, [&](document_reader& r) {
            r.start_element(local_name, prefix, uri, namespace_count, namespaces, attribute_count, attributes);
        });
    };
    h.endElementNs = [](void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
        with_reader(user, [](document_reader& r) { r.end_element(); });
    };
    // White space is never "ignorable": in a value it is part of the value.
    h.characters = h.ignorableWhitespace = [](void* user, const xmlChar* text, int length) {
        with_reader(user, [&](document_reader& r) { r.text(view(text, static_cast<std::size_t>(length))); });
    };
    h.cdataBlock = [](void* user, const xmlChar* text, int length) {
        with_reader(user, [&](document_reader& r) { r.cdata(view(text, static_cast<std::size_t>(length))); });
    };
    h.comment = [](void* user, const xmlChar* text) {
        with_reader(user, [&](document_reader& r) { r.comment(view(text)); });
    };
    h.processingInstruction = [](void* user, const xmlChar* target, const xmlChar*) {
        with_reader(user, [&](document_reader& r) { r.processing_instruction(target); });
    };
    h.serror = [](void* user, xmlErrorPtr error) {
        with_reader(user, [&](document_reader& r) { r.libxml2_error(*error); });
    };
    return h;
}

}  // namespace

document_read_result read_instrument_document(std::string_view bytes) {
    document_read_result result;
    try {
        if (bytes.size() > max_document_size) {
            result.status = result_status::too_large;
            result.error = "larger than 64 MiB (" + std::to_string(bytes.size()) + " bytes)";
        } else if (bytes.empty()) {
            result.status = result_status::not_well_formed;
            result.error = "the document is empty";
        } else if (const std::string encoding = other_encoding(bytes); !encoding.empty()) {
            result.status = result_status::not_utf8;
            result.error = "in the encoding " + encoding + "; only UTF-8 documents are read";
        } else {
            document_reader(bytes, result).run();
        }
    } catch (const std::bad_alloc&) {
        result.status = result_status::out_of_memory;
        result.error = "out of memory";
    }
    if (!result) {
        if (result.line > 0)
            result.error =
                "line " + std::to_string(result.line) + ", column " + std::to_string(result.column) + ": " + result.error;
        result.record = InstrumentRecord();
        result.findings.clear();
        result.left_out.clear();
    }
    return result;
}

std::size_t document_read_result::findings_not_kept() const {
    std::size_t count = 0;
    for (const findings_left_out& cut : left_out) count += cut.count;
    return count;
}

std::string more_findings_text(std::size_t count) {
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return "\u2026 and " + digits + (count == 1 ? " more finding of this kind" : " more findings of this kind");
}

std::vector<std::string> finding_lines(const document_read_result& result) {
    std::vector<std::string> lines;
    lines.reserve(result.findings.size() + result.left_out.size());
    auto cut = result.left_out.begin();
    for (std::size_t i = 0; i <= result.findings.size(); ++i) {
        for (; cut != result.left_out.end() && cut->after == i; ++cut) lines.push_back(more_findings_text(cut->count));
        if (i < result.findings.size()) lines.push_back(result.findings[i]);
    }
    return lines;
}

}  // namespace tavimor
