// SPDX-License-Identifier: MIT
// The template filler: record + template text -> finished import document.
//
// Where to look first:
//   record.h                   the 41 values, one row of facts per value
//   template.h                 the built-in template text
//   text_rules.h               value encoding, transliteration, the UID rules
//   document_places.h          where each value lives (filler and reader)
//   filler.cpp                 the tree path: the readable fill, the reference
//   compiled_template.cpp      the fast fill of the built-in template, held to
//                              the tree path byte for byte by tests and fuzzing
//   reader.h, checks.h         a document back into a record; the checks
//
// The built-in template takes the compiled path: fixed byte runs and slots,
// written at a cursor into one string with no libxml2 call. Any other
// template is parsed into a libxml2 tree, filled and serialised. A failure
// never yields part of a document. The compiled template is made once, by
// the first fill that needs it (thread-safe local static), and only read.
#pragma once

#include <libxml/tree.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "instrument_core/outcome.h"
#include "instrument_core/record.h"

namespace tavimor {

// The review comment added to every identifier the filler builds.
inline constexpr std::string_view review_comment = " %%% TO VERIFY ";

// Outcome of xml_parse_and_fill_checked: the document bytes when it worked,
// otherwise no bytes at all; the status out_of_memory or internal_error says
// why ("out of memory", "internal error").
struct fill_result : outcome {
    std::string document;
};

// Fills a fresh copy of template_text with the record. Memory running out,
// in libxml2 or here, gives out_of_memory; a template that does not parse or
// a tree that cannot be written gives internal_error. Never throws.
fill_result xml_parse_and_fill_checked(std::string_view template_text, const InstrumentRecord& record) noexcept;

// Fills template_text with the record into out, replacing what it held but
// keeping its memory, so that a caller filling many records (a batch, a
// preview) can pass the same string each time. Statuses as for
// xml_parse_and_fill_checked; on failure out is left empty. Never throws.
outcome xml_parse_and_fill_into(std::string& out, std::string_view template_text,
                                const InstrumentRecord& record) noexcept;

// The same fill through a libxml2 tree whatever the template, the built-in
// one included: the path of every other template, and the reference the
// compiled path is checked against.
fill_result xml_parse_and_fill_through_tree(std::string_view template_text, const InstrumentRecord& record) noexcept;

// The bytes [begin, end) of a document that a fill wrote for one record
// value: the value as encoded (a CDATA section with its markers), or the
// identifier built from it, or "NULL" written for it when empty. A value
// whose element the fill leaves out (a list entry or a pair not given, a
// previous laboratory not given) has an empty range where its element would
// have been appended. npos in both when not known.
struct value_range {
    static constexpr std::size_t npos = std::string_view::npos;
    std::size_t begin = npos;
    std::size_t end = npos;

    bool known() const { return begin != npos; }
};

// A range for each record value, in the order of record_fields.
using value_ranges = std::array<value_range, record_fields.size()>;

// xml_parse_and_fill_checked, also telling where each value was written.
// Ranges are known for the built-in template (the form's document); for any
// other template, or when no document came out, every range is npos. The
// document is byte for byte that of xml_parse_and_fill_checked.
fill_result xml_parse_and_fill_placed(std::string_view template_text, const InstrumentRecord& record,
                                      value_ranges& ranges) noexcept;

// Fills a fresh copy of template_text with the record and returns the
// document bytes. Accepts any record; checks nothing. When the fill fails
// (see xml_parse_and_fill_checked) it returns the empty string, never part
// of a document.
std::string xml_parse_and_fill(std::string_view template_text, const InstrumentRecord& record);

// The helpers below build on a tree the caller owns; each throws
// std::bad_alloc when memory runs out, libxml2's included.

// Empties the element (text, children, attributes) and sets its value: as a
// CDATA section when the value-encoding rule asks for it, else as plain text.
void fill_child_action(xmlNodePtr element, std::string_view value);

// Inserts a comment in front of the element's first child element or comment,
// or after its text when it has none.
void add_comment(xmlNodePtr element, std::string_view text);

// Appends a laboratory block with current="false" to `laboratories`.
void add_lab_previous(xmlNodePtr laboratories, std::string_view acronym, std::string_view comment);

// Block operations: fill the template's element when already_one_filled is 0,
// append a new one when it is 1; each returns 1.
int add_spectral_analyzer(int already_one_filled, xmlNodePtr block, std::string_view value);
int add_detector(int already_one_filled, xmlNodePtr block, std::string_view value);
int add_documentation(int already_one_filled, xmlNodePtr block, std::string_view name,
                      std::string_view filename);
int add_link(int already_one_filled, xmlNodePtr block, std::string_view name, std::string_view url);
int add_publication(int already_one_filled, xmlNodePtr block, std::string_view author,
                    std::string_view year);

}  // namespace tavimor
