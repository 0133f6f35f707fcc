// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// The rules the database applies to the values of an import, as the
// template's own comments state them, and the warnings a record raises
// against them.
//
// derive_database_rules reads them from a template's text: from its general
// notes the free-text limit ("limited to 256 characters") and the characters
// identifiers take beside ASCII letters and digits; from the comments that
// follow each element its [Blob] mark, its Enum or OpenEnum list and, for an
// identifier, the shape its comment gives in quotes ('LAB_LabAcronym').
// built_in_database_rules derives them once from the built-in template.
//
// database_rule_warnings walks the values a fill writes and the identifiers
// it builds and reports what breaks those rules. The warnings never change
// what Generate checks, asks or writes: the form lists them as "the database
// may refuse this", tavimor-cli prints them on standard error, and the
// package checks may show them too.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "instrument_core/database_rules_fast.h"
#include "instrument_core/record.h"

namespace tavimor {

// What the comments after one element of the template say of its value.
struct element_rule {
    // Path below `instrument`, as record_fields' element ("laboratories/laboratory/uid").
    std::string path;
    // Marked [Blob]: free text of any length.
    bool blob = false;
    // The items of its Enum or OpenEnum list; empty when it has none.
    std::vector<std::string> items;
    // An identifier's shape as its comment gives it ("PUBLI_FirstAuthorName_Year(Letter)");
    // empty for a value that is no identifier.
    std::string shape;
    // The shape ends in a year ("_Year"), perhaps followed by a letter ("(Letter)").
    bool ends_in_year = false;
    bool year_takes_letter = false;
};

// The database's rules read from one template.
struct database_rules {
    // The most characters of free text; 0 when the notes state no limit.
    std::size_t text_limit = 0;
    // The characters identifiers take beside ASCII letters and digits ("_-").
    std::string identifier_marks;
    // One rule per element without child elements, in document order.
    std::vector<element_rule> elements;
    // The position in `elements` of each record value's element (in the
    // order of record_fields), and of the instrument's uid; no_rule for none.
    static constexpr std::size_t no_rule = std::size_t(-1);
    std::array<std::size_t, record_fields.size()> value_rules = filled_with_no_rule();
    std::size_t instrument_uid_rule = no_rule;
    // For each record value, whether its element has an Enum or OpenEnum list.
    std::array<bool, record_fields.size()> listed_values{};
    // For each byte, whether it is an ASCII letter, digit or one of identifier_marks.
    std::array<bool, 256> identifier_bytes{};
    // For each byte, whether every identifier rule keeps it within the
    // alphabet: identifier_bytes and the characters transliteration drops;
    // [1] also takes a blank, which some rules turn into a mark.
    std::array<std::array<bool, 256>, 2> kept_bytes{};
    // The tables of the quick test database_rule_warnings makes first.
    rules_fast_path fast;

    // The rule of the element at `path`; nullptr when the template has none.
    const element_rule* find(std::string_view path) const;

private:
    static constexpr std::array<std::size_t, record_fields.size()> filled_with_no_rule() {
        std::array<std::size_t, record_fields.size()> all{};
        for (std::size_t& at : all) at = no_rule;
        return all;
    }
};

// The rules a template's comments state. A text that does not parse gives
// rules without elements. Throws std::bad_alloc when memory runs out.
database_rules derive_database_rules(std::string_view template_text);

// The rules of the built-in template, derived by the first call.
const database_rules& built_in_database_rules();

// Which rule a value breaks.
enum class broken_rule {
    length,    // free text longer than text_limit characters
    list,      // not an item of its element's Enum or OpenEnum list
    alphabet,  // an identifier holding characters beyond its alphabet
    shape,     // an identifier's year part that is not a year
};

// A value, or an identifier built from values, that the database may refuse.
struct rule_warning {
    broken_rule rule = broken_rule::length;
    // Source text naming what breaks the rule: a value's title, or an
    // identifier's name ("Instrument identifier").
    const char* subject = nullptr;
    // The value whose field to show: the value itself, or the first value
    // the identifier's offending characters came from.
    record_value value = nullptr;
    // The element the warning is about, as a path below `instrument`, and
    // which of its kind it is (0 for the first): the instrument's uid is
    // "uid" 0, the second previous laboratory's uid
    // "laboratories/laboratory/uid" 2.
    std::string_view element;
    std::size_t occurrence = 0;
    // length: the characters the text holds and the most the database takes.
    std::size_t characters = 0;
    std::size_t limit = 0;
    // list: the value; shape: the part that is no year; alphabet: each
    // offending character once, quoted ("\"&\", U+202E").
    std::string text;
    // list: how many items the list has.
    std::size_t items = 0;
    // shape: the identifier's shape; alphabet: the marks it takes beside
    // letters and digits, quoted ("\"_\", \"-\"").
    std::string shape;
    // alphabet: the values the characters came from.
    std::vector<record_value> sources;

    bool operator==(const rule_warning& other) const;
};

// Every warning of the record, in document order of the values and
// identifiers. Only what a fill writes is looked at: a pair's second value
// without its first, or an empty value, raises none.
std::vector<rule_warning> database_rule_warnings(const InstrumentRecord& record,
                                                 const database_rules& rules = built_in_database_rules());

// The warnings of the identifiers built from long values, kept by a caller
// that checks one record again after each small change (the form, after a
// keystroke): an identifier whose values are those it was last built from
// is not built and checked again. Values shorter than long_bytes together
// are checked as they come, which costs less than keeping them.
struct rule_warning_memo {
    static constexpr std::size_t long_bytes = std::size_t(4) << 10;
    struct identifier {
        const char* subject = nullptr;
        std::size_t occurrence = 0;
        std::array<std::string, 3> values;
        std::vector<rule_warning> found;
    };
    std::vector<identifier> identifiers;
};

// The same warnings as database_rule_warnings, the long identifiers' taken
// from `memo` where their values did not change, and kept in it where they did.
std::vector<rule_warning> database_rule_warnings(const InstrumentRecord& record, rule_warning_memo& memo,
                                                 const database_rules& rules = built_in_database_rules());

// The same warnings found by walking every value and identifier, without
// the quick test that lets most records skip the walk.
std::vector<rule_warning> walked_rule_warnings(const InstrumentRecord& record,
                                               const database_rules& rules = built_in_database_rules(),
                                               rule_warning_memo* memo = nullptr);

// The warning in words. `translate` turns each source text (the message's
// pattern, the subject, a field's title) into the words shown: the form
// passes its translation, the CLI the text as it stands.
template <class Translate>
std::string describe(const rule_warning& warning, const InstrumentRecord& record, Translate&& translate);

// The warning in English, for tavimor-cli: "Technique name: 300 characters;
// the database takes 256".
std::string description(const rule_warning& warning, const InstrumentRecord& record);

// The patterns of the messages, by broken_rule; %1 is always the subject.
inline constexpr const char* rule_patterns[] = {
    QT_TRANSLATE_NOOP("MainWindow", "%1: %2 characters; the database takes %3"),
    QT_TRANSLATE_NOOP("MainWindow", "%1: \"%2\" is not one of the %3 entries the database takes"),
    QT_TRANSLATE_NOOP("MainWindow", "%1: %2 from %3; the database takes letters, digits, %4"),
    QT_TRANSLATE_NOOP("MainWindow", "%1: \"%2\" is not a year; the database takes %3"),
};

// Joins the names of the values an alphabet warning came from: "%1 \"%2\"" each, by ", ".
inline constexpr const char* rule_source_pattern = QT_TRANSLATE_NOOP("MainWindow", "%1 \"%2\"");

// Substitutes %1, %2, ... in `pattern` by `arguments`, as QString::arg does
// for the form.
std::string with_arguments(std::string_view pattern, const std::vector<std::string>& arguments);

// The quoted text of a value in a message: one line, controls shown as \u escapes.
std::string quoted_value(std::string_view value);

template <class Translate>
std::string describe(const rule_warning& warning, const InstrumentRecord& record, Translate&& translate) {
    std::vector<std::string> arguments{translate(warning.subject)};
    switch (warning.rule) {
    case broken_rule::length:
        arguments.push_back(std::to_string(warning.characters));
        arguments.push_back(std::to_string(warning.limit));
        break;
    case broken_rule::list:
        arguments.push_back(quoted_value(warning.text));
        arguments.push_back(std::to_string(warning.items));
        break;
    case broken_rule::alphabet: {
        std::string from;
        for (const record_value source : warning.sources) {
            if (!from.empty()) from += ", ";
            from += with_arguments(translate(rule_source_pattern),
                                   {translate(field_of(source).title), quoted_value(record.*source)});
        }
        arguments.push_back(warning.text);
        arguments.push_back(std::move(from));
        arguments.push_back(warning.shape);
        break;
    }
    case broken_rule::shape:
        arguments.push_back(quoted_value(warning.text));
        arguments.push_back(warning.shape);
        break;
    }
    return with_arguments(translate(rule_patterns[static_cast<std::size_t>(warning.rule)]), arguments);
}

}  // namespace tavimor
