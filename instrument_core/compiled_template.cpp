// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
// Fast path: writes the bytes of the tree path in filler.cpp (test_filler.cpp, fuzz/fuzz_filler.cpp).

#include "instrument_core/compiled_template.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <vector>

#include "instrument_core/document_places.h"
#include "instrument_core/filler.h"
#include "instrument_core/filler_tree.h"
#include "instrument_core/libxml2_support.h"
#include "instrument_core/prepared_template.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"

namespace tavimor {
namespace {

using R = InstrumentRecord;
using libxml2::made;

// The most bytes that writing a value can take per byte of it: "&" becomes
// "&amp;", and a CDATA section splits at each "]]>" into "]]]]><![CDATA[>".
constexpr size_t most_bytes_per_value_byte = 5;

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
const record_value* first_given(const record_value* values, std::size_t count, const R& record) {
    for (std::size_t i = 0; i < count; ++i)
        if (!(record.*values[i]).empty()) return &values[i];
    return nullptr;
}

// A value of the record and its text.
struct given_value {
    record_value value = nullptr;
    std::string_view text;
};

// Where a fill notes the bytes it wrote for each value: nowhere for the
// plain fill (calls the compiler drops), in a value_ranges when asked.
struct no_ranges {
    void operator()(record_value, std::size_t, std::size_t) const {}
};

struct noted_ranges {
    value_ranges& ranges;
    void operator()(record_value value, std::size_t begin, std::size_t end) const {
        ranges[value_index(value)] = {begin, end};
    }
};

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

    // Bytes written so far.
    std::size_t written() const { return static_cast<std::size_t>(at_ - bytes_.data()); }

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

    // Writes the root element filled with the record; note(value, begin,
    // end) is told where each value's bytes went (value_range in filler.h).
    // A value left out is noted where its element would have been appended;
    // a list or block with none given leaves the template's element to its
    // first value.
    template <typename Note>
    void write(document_out& out, const R& r, const Note& note) const {
        // Writes by `put`, noting the bytes for each of `values`.
        const auto noted = [&out, &note](std::initializer_list<record_value> values, auto put) {
            const std::size_t begin = out.written();
            put();
            for (record_value value : values) note(value, begin, out.written());
        };
        const auto left_out = [&out, &note](std::initializer_list<record_value> values) {
            for (record_value value : values) note(value, out.written(), out.written());
        };
        for (const written_step& s : written_) {
            out += run(s.fixed);
            switch (s.kind) {
            case slot::none: break;
            case slot::whole: out += run(s.whole); break;
            case slot::value: {
                const value_element& element = value_elements[s.place];
                const std::string& value = r.*element.value;
                const bool null = value.empty() && writes_null_when_empty(element.rule, r.technique);
                noted({element.value}, [&] { out.value(null ? std::string_view("NULL") : std::string_view(value)); });
                break;
            }
            case slot::instrument_uid:
                out.value(instrument_uid(r.name, r.technique, r.lab_current_acronym));
                break;
            case slot::lab_current_uid:
                noted({&R::lab_current_acronym}, [&] { out.value(lab_current_uid(r.lab_current_acronym)); });
                break;
            case slot::lab_current_comment:
                noted({&R::lab_current_comment}, [&] { out.value(r.lab_current_comment); });
                break;
            case slot::list_first: {
                const value_list_place& list = value_list_places[s.place];
                const record_value* given = first_given(list.values, list.capacity, r);
                noted({given != nullptr ? *given : list.values[0]},
                      [&] { out.value(given != nullptr ? std::string_view(r.**given) : std::string_view("NULL")); });
                break;
            }
            case slot::list_more: {
                const value_list_place& list = value_list_places[s.place];
                const record_value* first = first_given(list.values, list.capacity, r);
                for (std::size_t i = 0; i < list.capacity; ++i) {
                    const record_value value = list.values[i];
                    if (&list.values[i] == first || (first == nullptr && i == 0)) continue;
                    if ((r.*value).empty()) left_out({value});
                    else item(out, s, note, {value, r.*value});
                }
                break;
            }
            case slot::pair_first: {
                const pair_place& pairs = pair_places[s.place];
                if (const value_pair* given = first_given(pairs.pairs, pairs.capacity, r)) {
                    const record_value value = s.second ? given->second : given->first;
                    encoded_between(out, s, note, value, r.*value);
                } else {
                    noted({s.second ? pairs.pairs[0].second : pairs.pairs[0].first}, [&] { out += run(s.whole); });
                }
                break;
            }
            case slot::pair_more: {
                const pair_place& pairs = pair_places[s.place];
                const value_pair* first = first_given(pairs.pairs, pairs.capacity, r);
                for (std::size_t i = 0; i < pairs.capacity; ++i) {
                    const value_pair& pair = pairs.pairs[i];
                    if (&pair == first || (first == nullptr && i == 0)) continue;
                    if ((r.*pair.first).empty()) left_out({pair.first, pair.second});
                    else item(out, s, note, {pair.first, r.*pair.first}, {pair.second, r.*pair.second});
                }
                break;
            }
            case slot::publication_first: {
                const value_pair* given = first_given(publication_pairs.data(), publication_pairs.size(), r);
                const value_pair& shown = given != nullptr ? *given : publication_pairs[0];
                out += run(s.open);
                noted({shown.first, shown.second}, [&] {
                    if (given != nullptr) out.value(publication_first_uid(r.*given->first, r.*given->second));
                });
                if (given != nullptr) out += review_;
                out += run(s.close);
                break;
            }
            case slot::publication_more: {
                const value_pair* first = first_given(publication_pairs.data(), publication_pairs.size(), r);
                for (const value_pair& pair : publication_pairs) {
                    if (&pair == first || (first == nullptr && &pair == &publication_pairs[0])) continue;
                    if ((r.*pair.first).empty()) {
                        left_out({pair.first, pair.second});
                        continue;
                    }
                    out += run(s.item[0]);
                    noted({pair.first, pair.second},
                          [&] { out.text(publication_later_uid(r.*pair.first, r.*pair.second)); });
                    out += run(s.item[1]);
                }
                break;
            }
            case slot::lab_previous:
                for (const value_pair& previous : lab_previous_pairs) {
                    if ((r.*previous.first).empty()) {
                        left_out({previous.first, previous.second});
                        continue;
                    }
                    out += run(s.item[0]);
                    noted({previous.first}, [&] { out.text(lab_previous_uid(r.*previous.first)); });
                    out += run(s.item[1]);
                    noted({previous.second}, [&] { out.value(r.*previous.second); });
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

    template <typename Note>
    static void noted_value(document_out& out, const Note& note, const given_value& given) {
        const std::size_t begin = out.written();
        out.value(given.text);
        note(given.value, begin, out.written());
    }

    template <typename Note>
    void encoded_between(document_out& out, const written_step& s, const Note& note, record_value value,
                         std::string_view text) const {
        out += run(s.open);
        noted_value(out, note, {value, text});
        out += run(s.close);
    }

    template <typename Note>
    void item(document_out& out, const written_step& s, const Note& note, const given_value& first,
              const given_value& second = {}) const {
        out += run(s.item[0]);
        noted_value(out, note, first);
        out += run(s.item[1]);
        if (s.item[2].size == 0) return;
        noted_value(out, note, second);
        out += run(s.item[2]);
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
template <typename Note>
bool write_compiled(std::string& out, const compiled_template& compiled, const R& record, const Note& note) {
    const size_t values = record_size(record);
    const size_t largest = document_declaration.size() + compiled.fixed_size() + most_bytes_per_value_byte * values + 1;
    if (out.capacity() < largest) {
        // Memory only reserved: the system provides just the pages written.
        // Where so much cannot be reserved, the string grows as it is written.
        try {
            out.reserve(largest);
        } catch (const std::bad_alloc&) {
        }
    }
    document_out document(out, document_declaration.size() + compiled.usual_size() + values + 1);
    document += document_declaration;
    compiled.write(document, record, note);
    document += "\n";
    return document.finish();
}

template <typename Note>
void fill_compiled(std::string& out, const R& record, const Note& note) {
    const compiled_template& compiled = built_in_template();
    if (identifier_values_are_xml_safe(record) && write_compiled(out, compiled, record, note)) return;
    if (!write_compiled(out, compiled, xml_safe_record(record), note)) throw std::logic_error("value not made XML-safe");
}

}  // namespace

void fill_built_in(std::string& out, const InstrumentRecord& record) { fill_compiled(out, record, no_ranges{}); }

void fill_built_in(std::string& out, const InstrumentRecord& record, value_ranges& ranges) {
    fill_compiled(out, record, noted_ranges{ranges});
}

}  // namespace tavimor
