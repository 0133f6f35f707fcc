// SPDX-License-Identifier: MIT
// Reading an instrument document back into a record.
//
// read_instrument_document takes the bytes of a document, normally one the
// filler wrote and perhaps edited by hand since, and gives back the
// InstrumentRecord it describes. Writing that record again gives the same
// document byte for byte, unless the result holds findings: one for each
// thing in the document that a record cannot carry (an element or attribute
// the document has no place for, a fifth analyzer, text where the template
// has none, a comment the template does not have, a changed fixed text, an
// identifier that would be written differently). Findings read
// "element path: what and why". Of each kind of finding the first hundred are
// kept and the rest only counted (finding_kind, finding_lines).
//
// Each value is read from the element the filler writes it to, text and CDATA
// alike (consecutive sections joined, a carriage return inside a CDATA
// section kept as it is). A document whose line ends were all converted to
// CR LF after it was written (every line end outside CDATA sections is CR LF
// and no section holds a LF alone) reads back as before: the CR LF in its
// sections are read as LF. In a document of mixed line ends a section's
// carriage returns are kept, with a finding, since they may be the value's
// own or converted line ends. The template's fixed parts, its comments and the
// review comments are skipped. Repeated items come back packed in document
// order: a second analyzer given without a first comes back as the first.
// A laboratory's current attribute reads as its template comment allows:
// yes/no or true/false, in any case, with blanks around; a value written
// otherwise than the filler's "true" and "false" is a finding, and any other
// value, like a missing one, reads as a previous laboratory.
// "NULL" reads as "not given" where the filler writes it for an empty value:
// microscopy_imaging, source, source_wavelength, source_power for the
// techniques that need one, and an analyzer or detector list holding only
// "NULL".
//
// Values that live only in an identifier come back in the form the
// identifier holds them:
//   lab_current_acronym      the current laboratory's uid after "LAB_",
//                            upper-cased and with "_" for blanks and hyphens
//                            ("GéoLab" comes back as "GEOLAB");
//   lab_previous_N_acronym   a previous laboratory's uid after "LAB_",
//                            transliterated ("Ærø-lab" comes back as
//                            "Aero-lab");
//   pub_name_N, pub_year_N   the publication uid after "PUBLI_", split at the
//                            last "_" that gives the same uid again; the
//                            first publication's author comes back
//                            title-cased with hyphens for blanks ("van der
//                            kolm", 2000 comes back as "Van-Der-Kolm", "2000"),
//                            the others transliterated.
// Where such a value would give another identifier when written again (a
// letter whose case changes again, an identifier edited into another form),
// the value read is returned with a finding naming both identifiers. The
// instrument's uid gives no value: a uid other than the one the values read
// give is a finding.
//
// The bytes may come from anywhere. They are parsed by libxml2 without
// network access, DTD or entity substitution; a document with a DOCTYPE is
// refused (instrument documents never have one, and so no entity can be
// declared), as is one larger than max_document_size, one in an encoding
// other than UTF-8, and one holding a NUL byte anywhere, also after its root
// element. Errors name their line and column and say what is wrong in the
// reader's words, never in libxml2's internal ones.
//
// Time and memory grow linearly with the size of the bytes, whatever their
// shape; reading stops at the first error. Memory is bounded by
// max_document_size: libxml2's own limit of 10,000,000 bytes per text or
// CDATA section is lifted (XML_PARSE_HUGE), so that every value a record may
// hold reads back, and the parser, the reader and the record each hold at
// most a few copies of the bytes. What the lifted limit no longer bounds,
// the reader does before or while parsing, refusing a document past any of:
// elements nested 256 deep, 256 attributes in one element, 256 namespace
// declarations in scope, 4096 different names of elements, attributes and
// namespaces (libxml2 checks each attribute against the others of its
// element, looks prefixes up through the declarations in scope, and its
// dictionary of names slows past a few thousand). An instrument document
// stays far below each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "instrument_core/outcome.h"
#include "instrument_core/record.h"
#include "instrument_core/size_bound.h"

namespace tavimor {

// What a finding is about. Of each kind the reader keeps the first
// max_findings_per_kind and counts the others, so that the findings of any
// document stay a few hundred lines.
enum class finding_kind : unsigned char {
    element,          // an element the document has no place for
    attribute,        // an attribute it has no place for
    text,             // text where the template has none
    comment,          // a comment or processing instruction the template does not have
    fixed_text,       // a changed fixed text or root attribute
    extra_value,      // a second value, or more than the record holds
    missing_value,    // a block without the value it is written for
    identifier,       // an identifier that would be written again otherwise
    laboratory_role,  // a current attribute missing or written otherwise
    line_ends,        // carriage returns in CDATA that may be converted line ends
};
inline constexpr std::size_t finding_kind_count = static_cast<std::size_t>(finding_kind::line_ends) + 1;
inline constexpr std::size_t max_findings_per_kind = 100;

// The findings of one kind that were counted, not kept.
struct findings_left_out {
    finding_kind kind;
    std::size_t after;  // how many kept findings come before them: the kind's last kept one is findings[after - 1]
    std::size_t count;
};

// The largest document read, in bytes: the bound of every file read again.
inline constexpr std::size_t max_document_size = max_file_size;

// The record a document describes and what it could not carry, or why it
// could not be read.
// Statuses: too_large (past max_document_size), not_well_formed, not_utf8,
// has_doctype, beyond_limits, not_instrument, out_of_memory; the error reads
// "line 3, column 7: <what is wrong>", or what is wrong alone when it has no
// place.
struct document_read_result : outcome {
    InstrumentRecord record;            // the values read; empty on an error
    std::vector<std::string> findings;  // "element path: what and why", in the order found
    std::vector<findings_left_out> left_out;  // per kind cut short, by `after`

    // How many findings were counted, not kept, of all kinds.
    std::size_t findings_not_kept() const;
};

// Reads the bytes of an instrument document.
document_read_result read_instrument_document(std::string_view bytes);

// "… and 123,456 more findings of this kind"
std::string more_findings_text(std::size_t count);

// The findings to show, one a line: the kept ones in order, each kind cut
// short followed by more_findings_text of what was left out.
std::vector<std::string> finding_lines(const document_read_result& result);

}  // namespace tavimor
