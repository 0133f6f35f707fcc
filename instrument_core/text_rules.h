// SPDX-License-Identifier: MIT
// Text rules of the generation core: transliteration, the value-encoding
// rule and the four identifier (UID) rules.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "instrument_core/record.h"

namespace tavimor {

// Replaces the accented Latin letters U+00C0..U+00FF (except × and ÷) by
// plain letters and removes > < \ / ' ". One pass, character by character.
std::string accent_letters_replace(std::string_view text);

// True when accent_letters_replace would change the text: such a value is
// written as CDATA in the document.
bool needs_cdata(std::string_view text);

// The value-encoding rule: how a value stands between its element's tags.
// A value that needs_cdata is one CDATA section, cut after the "]]" of each
// "]]>" into consecutive sections (a section cannot hold "]]>"); any other
// value is text with "&", "<" and ">" escaped and a carriage return written
// as "&#13;", which a parser would otherwise read as a line feed. Tabs, line
// feeds and all other characters stand as they are. These are the bytes
// libxml2 writes for the same text or CDATA node. A value holding a
// character XML forbids (not is_xml_safe) cannot be written: such a value
// is made XML-safe (xml_safe_text) first. encoding_of and write_encoded
// below apply the rule.

// The rule above in two steps, for a writer that sizes its buffer before it
// writes: encoding_of looks at the value once and says how it is written and
// in how many bytes; write_encoded then writes exactly that many at `at`.
struct value_encoding {
    enum form_kind : unsigned char { plain, escaped, cdata, forbidden };
    form_kind form = plain;  // forbidden: XML cannot hold the value
    std::size_t size = 0;    // the bytes write_encoded writes
};
value_encoding encoding_of(std::string_view value);

// Writes the value as its encoding (encoding_of(value), not forbidden) says;
// returns the end of what was written.
char* write_encoded(char* at, std::string_view value, value_encoding encoding);

// Text as it stands between tags, the text half of the rule above: its
// size in bytes, and the same bytes written at `at` (returning their end).
std::size_t escaped_text_size(std::string_view text);
char* write_escaped_text(char* at, std::string_view text);

// Leading and trailing Unicode white space removed.
std::string strip(std::string_view text);

// True when strip would leave nothing: the text is empty or white space.
bool is_blank(std::string_view text);

// Full, locale-independent Unicode upper-case mapping (ß -> SS).
std::string to_upper(std::string_view text);

// A character after a cased letter takes its lower-case form, every other
// character its title-case form (mcdonald2x -> Mcdonald2X). Each word's tail
// is lower-cased as a whole, so a capital sigma ending it becomes final
// sigma (ΠΑΠΑΔΟΠΟΥΛΟΣ -> Παπαδοπουλος).
std::string to_title(std::string_view text);

// What the identifiers of an instrument, a laboratory and a publication start with.
inline constexpr std::string_view instrument_uid_prefix = "INSTRU_";
inline constexpr std::string_view lab_uid_prefix = "LAB_";
inline constexpr std::string_view publication_uid_prefix = "PUBLI_";

// "INSTRU_" + P(name) + "_" + P(technique) + "_" + P(lab acronym), where P is
// strip, transliterate, upper-case, "-" -> "_", blank -> "_". The form also
// uses it as the suggested file name.
std::string instrument_uid(std::string_view name, std::string_view technique,
                           std::string_view lab_current_acronym);

// "LAB_" + strip, upper-case, "-" -> "_", blank -> "_", then transliterate.
std::string lab_current_uid(std::string_view acronym);

// "LAB_" + transliterate(strip(acronym)).
std::string lab_previous_uid(std::string_view acronym);

// "PUBLI_" + transliterate, title-case, blank -> "-" of the author + "_" + year.
std::string publication_first_uid(std::string_view author, std::string_view year);

// "PUBLI_" + transliterate(author) + "_" + year.
std::string publication_later_uid(std::string_view author, std::string_view year);

// Characters of UTF-8 text, byte by byte: every byte that is not a
// continuation byte (10xxxxxx), so that a byte that is not UTF-8 counts as
// one. The database's length limit and a spreadsheet's column widths count
// so. byte_scan::utf8_characters is its fast path, which the code uses.
std::size_t characters_in(std::string_view text);

// UTF-16 units of UTF-8 text, byte by byte, as Qt's texts and spreadsheet
// cells count: a unit per character (characters_in), and a second for each
// byte from 0xF0, which begins a character past U+FFFF. byte_scan::utf16_units
// is its fast path, which the code uses.
std::size_t utf16_units_in(std::string_view text);

// True when the text is valid UTF-8 holding only characters XML 1.0 allows.
bool is_xml_safe(std::string_view text);

// Makes any byte string a text XML 1.0 can hold: invalid UTF-8 sequences
// become U+FFFD and characters XML forbids (C0 controls other than tab, line
// feed and carriage return; U+FFFE, U+FFFF) are dropped.
std::string xml_safe_text(std::string_view text);

// The record with every value made XML-safe by xml_safe_text: the one record
// that validation, the instrument UID, a file name and the document all use,
// so that a value of dropped characters alone counts as not given. Values
// that are already safe are kept as they are, so a record passed by move is
// never held twice.
InstrumentRecord xml_safe_record(InstrumentRecord record);

// The same, in the record itself.
void make_xml_safe(InstrumentRecord& record);

}  // namespace tavimor
