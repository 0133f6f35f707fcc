// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
#include "instrument_core/database_rules.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <utility>

#include "instrument_core/byte_scan.h"
#include "instrument_core/document_places.h"
#include "instrument_core/libxml2_support.h"
#include "instrument_core/shown_text.h"
#include "instrument_core/template.h"
#include "instrument_core/text_rules.h"

namespace tavimor {
namespace {

using doc_ptr = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// xmlNodeGetContent hands back an allocated copy, so the unique_ptr releases it with xmlFree after
// the bytes are copied into the returned string.
std::string text_of(const xmlNode* node) {
    const std::unique_ptr<xmlChar, decltype(xmlFree)> content(xmlNodeGetContent(node), xmlFree);
    // A null result becomes an empty string, because building std::string from a null pointer is
    // undefined.
    return content ? std::string(reinterpret_cast<const char*>(content.get())) : std::string();
}

// Plain range tests keep both helpers independent of the locale, and the bytes of a multi-byte
// UTF-8 character fail them.
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// The items of the list in braces after `marker` ("Enum: {"), where the
// marker starts a word; empty when the comment has none.
std::vector<std::string> list_after(std::string_view comment, std::string_view marker) {
    // A rejected hit moves the search on by one byte, so a later marker can still match. Looking
    // for "Enum: {" in "OpenEnum: {a, b}" finds it at offset 4, after the letter "n", and skips
    // it.
    for (std::size_t at = comment.find(marker); at != std::string_view::npos; at = comment.find(marker, at + 1)) {
        if (at > 0 && is_ascii_letter(comment[at - 1])) continue;
        const std::size_t open = at + marker.size();
        const std::size_t close = comment.find('}', open);
        // A list whose brace is not closed counts as no list, which leaves the element without a
        // check on its items.
        if (close == std::string_view::npos) return {};
        std::vector<std::string> items;
        std::string_view rest = comment.substr(open, close - open);
        // Splits at a comma followed by a blank, so a comma without the blank stays inside its
        // item: "a, b,c" gives "a" and "b,c". An empty pair of braces gives no items.
        while (!rest.empty()) {
            const std::size_t comma = rest.find(", ");
            items.emplace_back(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 2);
        }
        // The first marker that starts a word decides the result; later lists in the same comment
        // are not merged in.
        return items;
    }
    return {};
}

// The identifier shape a comment quotes: the text between a left and a
// right single quotation mark that starts with capitals and "_".
std::string shape_in(std::string_view comment) {
    // Each mark takes several bytes in UTF-8, so the offsets below step by left.size() and not by
    // one.
    constexpr std::string_view left = "\u2018", right = "\u2019";
    for (std::size_t at = comment.find(left); at != std::string_view::npos; at = comment.find(left, at + 1)) {
        // The text starts after the last of several left marks in a row, so a doubled opening mark
        // does not become part of the shape.
        std::size_t begin = at + left.size();
        while (comment.substr(begin, left.size()) == left) begin += left.size();
        const std::size_t end = comment.find(right, begin);
        // Without a right mark after this point no later left mark can be closed either, so the
        // search ends.
        if (end == std::string_view::npos) return {};
        const std::string_view quoted = comment.substr(begin, end - begin);
        const std::size_t capitals = quoted.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        // The first character that is not a capital must be "_" and must not come first: "AB_Year"
        // passes with capitals at 2, while "_AB", "Ab_C" and a text of capitals alone are passed
        // over.
        if (capitals != 0 && capitals != std::string_view::npos && quoted[capitals] == '_') return std::string(quoted);
    }
    return {};
}

// The number after "limited to " in the general notes.
std::size_t limit_in(std::string_view notes) {
    const std::size_t at = notes.find("limited to ");
    // Zero stands for no limit: too_long() then reports nothing, and plain_values() declines to
    // clear the record early.
    if (at == std::string_view::npos) return 0;
    std::size_t limit = 0;
    // The 11 is the length of "limited to ". The digits build up from the left, so "limited to
    // 256" goes through 2 and 25 to 256 and stops at the first other character.
    for (std::size_t i = at + 11; i < notes.size() && is_ascii_digit(notes[i]); ++i)
        limit = limit * 10 + std::size_t(notes[i] - '0');
    return limit;
}

// The single characters quoted ("_") on the line of the general notes that
// builds identifiers from alphanumeric characters.
std::string marks_in(std::string_view notes) {
    const std::size_t at = notes.find("alphanumeric characters");
    if (at == std::string_view::npos) return {};
    // Without a newline the count is huge, and substr cuts it to the end of the notes.
    const std::string_view line = notes.substr(at, notes.find('\n', at) - at);
    std::string marks;
    // The window is three bytes wide, hence the bound i + 2. On ("_", "-") it matches at the first
    // quote, takes "_" by moving i onto it, then matches again around "-" and returns "_-".
    for (std::size_t i = 0; i + 2 < line.size(); ++i)
        if (line[i] == '"' && line[i + 2] == '"' && line[i + 1] != '"') marks += line[++i];
    return marks;
}

// Adds a rule for each element below `parent` without child elements,
// from the comments that follow it up to the next element.
void collect(const xmlNode* parent, const std::string& prefix, std::vector<element_rule>& rules) {
    // Walks the siblings in document order and calls itself for elements that contain elements, so
    // the path grows by one name per level. For a path that turns up again the first rule stays
    // and the later one is dropped.
    for (const xmlNode* node = parent->children; node != nullptr; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        const std::string path = prefix + reinterpret_cast<const char*>(node->name);
        bool leaf = true;
        // Text and comments below an element still leave it a leaf; the loop ends at the first
        // child element.
        for (const xmlNode* child = node->children; child != nullptr && leaf; child = child->next)
            leaf = child->type != XML_ELEMENT_NODE;
        if (!leaf) {
            collect(node, path + "/", rules);
            continue;
        }
        std::string comments;
        // A comment belongs to the element before it, not the one after it. Several comments are
        // joined with newlines so that a marker cannot form across the seam of two of them.
        for (const xmlNode* after = node->next; after != nullptr && after->type != XML_ELEMENT_NODE; after = after->next)
            if (after->type == XML_COMMENT_NODE) comments += text_of(after) + "\n";
        element_rule rule;
        rule.path = path;
        // A blob is exempt from the length limit, in too_long() as well as in plainly_clean().
        rule.blob = comments.find("[Blob]") != std::string::npos;
        // The open list is asked for first. The second call cannot pick up an open list by
        // accident, since list_after() refuses a marker with a letter before it.
        rule.items = list_after(comments, "OpenEnum: {");
        if (rule.items.empty()) rule.items = list_after(comments, "Enum: {");
        rule.shape = shape_in(comments);
        // The year part is what follows the last "_" of the shape. For "AB_Name_Year(Letter)" that
        // is "Year(Letter)", which sets both flags; "AB_Name_Year" sets the first alone, and an
        // empty shape sets neither.
        if (const std::size_t part = rule.shape.rfind('_'); part != std::string::npos) {
            rule.ends_in_year = rule.shape.compare(part + 1, 4, "Year") == 0;
            rule.year_takes_letter = rule.ends_in_year && rule.shape.find("(Letter)", part) != std::string::npos;
        }
        // A repeated block names each element once.
        if (std::none_of(rules.begin(), rules.end(), [&](const element_rule& r) { return r.path == path; }))
            rules.push_back(std::move(rule));
    }
}

// True when UTF-8 text holds more than `limit` characters; stops counting
// there, so a value of megabytes costs what its first characters cost.
bool more_characters_than(std::string_view text, std::size_t limit) {
    // A character takes at least one byte, so a text with no more bytes than the limit cannot hold
    // more characters, and the count is skipped.
    if (text.size() <= limit) return false;
    std::size_t count = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted. With a limit of 2, "aé"
    // has three bytes but counts two characters and passes.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++count > limit) return true;
    return false;
}

// The next character of UTF-8 text at `at`, as its bytes; advances `at`.
std::string_view next_character(std::string_view text, std::size_t& at) {
    // At least one byte is consumed even when the text is malformed, so a loop over the text comes
    // to its end. The caller must pass a position inside the text.
    const std::size_t begin = at++;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return text.substr(begin, at - begin);
}

// A character in a message: quoted when printable, else its code point.
std::string shown_character(std::string_view character) {
    const std::string shown = shown_text(character);
    // A text that shown_text alters is not printable as it stands. A blank is treated likewise,
    // since a quoted blank is hard to see in a message; it comes out as U+0020.
    if (shown != character || character == " ") {
        char32_t code = static_cast<unsigned char>(character[0]);
        if (character.size() > 1) {
            // The shift leaves the payload bits of the lead byte: five for two bytes, four for
            // three, three for four. For "é", bytes C3 A9, C3 gives 3, and 3 << 6 joined with 29
            // hex is E9, shown as U+00E9.
            code &= 0x3Fu >> (character.size() - 1);
            for (std::size_t i = 1; i < character.size(); ++i) code = (code << 6) | (character[i] & 0x3F);
        }
        // "U+", at most eight hex digits and the closing null come to 11 bytes, so 16 are enough.
        char hex[16];
        std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
        return hex;
    }
    return "\"" + shown + "\"";
}

// An identifier a fill builds, with the values it is made of.
struct built_identifier {
    // The name shown for the identifier. Together with the occurrence it is also the key under
    // which the memo keeps the results.
    const char* subject;
    std::string_view element;
    std::size_t occurrence;
    // Builds it as the fill does.
    std::string (*build)(const InstrumentRecord&, const std::array<record_value, 3>&);
    // Unused slots are nullptr and come last, since plainly_clean() and alphabet() stop at the
    // first one. Where the rule ends in a year, slot 1 must hold that year.
    std::array<record_value, 3> sources;
    // The identifier with only source i given, to tell where a character came from.
    std::string (*alone)(const InstrumentRecord&, std::size_t, record_value);
    // Its prefix and the separators between its values, in bytes.
    std::size_t fixed_bytes;
    // Its rule turns a blank into "_" or "-".
    bool blanks_become_marks;
};

// The order matters: walked_rule_warnings picks 0 and 1 directly, 2 + i for the previous
// laboratories and 4 + i for the publications. The macro marks the text for translation and leaves
// the literal unchanged.
constexpr const char* identifier_subjects[] = {
    QT_TRANSLATE_NOOP("MainWindow", "Instrument identifier"),
    QT_TRANSLATE_NOOP("MainWindow", "Current laboratory identifier"),
    QT_TRANSLATE_NOOP("MainWindow", "Previous laboratory 1 identifier"),
    QT_TRANSLATE_NOOP("MainWindow", "Previous laboratory 2 identifier"),
    QT_TRANSLATE_NOOP("MainWindow", "Publication 1 identifier"),
    QT_TRANSLATE_NOOP("MainWindow", "Publication 2 identifier"),
    QT_TRANSLATE_NOOP("MainWindow", "Publication 3 identifier"),
};

// What the year part of an identifier's shape holds: four digits, and a
// letter after them where the shape says "(Letter)".
bool is_year_part(std::string_view part, bool letter) {
    // The letter is optional: where the shape allows one, both "2020" and "2020a" pass. Where it
    // does not, "2020a" keeps its five characters and fails the length test.
    if (letter && part.size() == 5 && is_ascii_letter(part[4])) part.remove_suffix(1);
    return part.size() == 4 && std::all_of(part.begin(), part.end(), is_ascii_digit);
}

// Characters every identifier rule drops (transliteration removes them).
constexpr std::string_view dropped_characters = "<>\\/'\"";

// Collects the warnings of one record. The caller decides the order by its calls to value() and
// identifier(), and found() hands over the result. Cheap tests on the raw values come first; an
// identifier is built only when they cannot clear it. The record, the rules and the memo are held
// by reference or pointer and must outlive the walk.
class warning_walk {
public:
    warning_walk(const InstrumentRecord& record, const database_rules& rules, rule_warning_memo* memo)
        : record_(record), rules_(rules), memo_(memo), values_plain_(plain_values(record, rules)) {}

    // The value at `index` of record_fields.
    void value(std::size_t index, std::size_t occurrence) {
        // This shortcut covers the values' own rules. Identifiers are checked regardless, since
        // joining valid values can still break the alphabet, the length or the year.
        if (values_plain_) return;
        const record_value member = record_fields[index].member;
        const std::string& text = record_.*member;
        // Most values: short, and of an element without a list.
        if (text.empty() || (text.size() <= rules_.text_limit && !rules_.listed_values[index])) return;
        const std::size_t at = rules_.value_rules[index];
        // A field whose element has no rule in the template is left unchecked.
        if (at == database_rules::no_rule) return;
        const element_rule& rule = rules_.elements[at];
        // A lambda, so that the warning is put together only once a rule is known to be broken.
        const auto base = [&] {
            rule_warning warning;
            warning.subject = record_fields[index].title;
            warning.value = member;
            warning.element = record_fields[index].element;
            warning.occurrence = occurrence;
            return warning;
        };
        if (too_long(text, rule)) found_.push_back(length_warning(base(), text));
        // Items must match exactly, in case and blanks too. This test does not depend on the one
        // above, so a long value outside its list yields two warnings, length first.
        if (!rule.items.empty() && std::find(rule.items.begin(), rule.items.end(), text) == rule.items.end()) {
            rule_warning warning = base();
            warning.rule = broken_rule::list;
            warning.text = text;
            warning.items = rule.items.size();
            found_.push_back(std::move(warning));
        }
    }

    void identifier(const built_identifier& built, std::size_t rule_at) {
        if (rule_at == database_rules::no_rule) return;
        // The lookup comes before any check, because for long values the check itself is the cost.
        // On a hit the stored warnings are appended as they were found.
        rule_warning_memo::identifier* kept = remembered(built);
        if (kept != nullptr) {
            found_.insert(found_.end(), kept->found.begin(), kept->found.end());
            return;
        }
        // An index and not an iterator, since the checks append to found_ and may move its
        // storage.
        const std::size_t before = found_.size();
        check_identifier(built, rules_.elements[rule_at]);
        // The warnings added since `before` are stored even when there are none, so a long
        // identifier that breaks no rule is not built again either.
        if (kept = remember(built); kept != nullptr) kept->found.assign(found_.begin() + std::ptrdiff_t(before), found_.end());
    }

    // Moves the list out, so this is the last call on a walk.
    std::vector<rule_warning> found() { return std::move(found_); }

private:
    // The memo's entry of an identifier built from long values, when its
    // values are those it holds; nullptr otherwise.
    rule_warning_memo::identifier* remembered(const built_identifier& built) const {
        if (memo_ == nullptr) return nullptr;
        for (rule_warning_memo::identifier& kept : memo_->identifiers) {
            // Subject and occurrence choose the entry; the values then decide whether it still
            // holds. The rules are not compared, so one memo should serve one set of rules. The
            // occurrence also separates a publication built as the first from one built as a later
            // one.
            if (kept.subject != built.subject || kept.occurrence != built.occurrence) continue;
            // An unused slot compares as empty text, which is what remember() stores for it. One
            // difference is enough to give up, since there is one entry per subject and
            // occurrence.
            for (std::size_t i = 0; i < built.sources.size(); ++i)
                if (kept.values[i] != (built.sources[i] != nullptr ? std::string_view(record_.*built.sources[i]) : "")) return nullptr;
            return &kept;
        }
        return nullptr;
    }

    // The memo's entry for an identifier built from long values, holding
    // its values now; nullptr when its values are short or no memo is kept.
    rule_warning_memo::identifier* remember(const built_identifier& built) const {
        if (memo_ == nullptr) return nullptr;
        // The size is that of the raw values, not of the identifier built from them.
        std::size_t bytes = 0;
        for (const record_value source : built.sources)
            if (source != nullptr) bytes += (record_.*source).size();
        auto& kept = memo_->identifiers;
        auto entry = std::find_if(kept.begin(), kept.end(), [&](const rule_warning_memo::identifier& known) {
            return known.subject == built.subject && known.occurrence == built.occurrence;
        });
        // When the values have become short again the old entry is removed, which also frees the
        // long copies it held.
        if (bytes < rule_warning_memo::long_bytes) {
            if (entry != kept.end()) kept.erase(entry);
            return nullptr;
        }
        // The new entry starts with empty values and no warnings; the loop below fills in the
        // values and identifier() the warnings.
        if (entry == kept.end()) entry = kept.insert(kept.end(), {built.subject, built.occurrence, {}, {}});
        for (std::size_t i = 0; i < built.sources.size(); ++i)
            entry->values[i] = built.sources[i] != nullptr ? record_.*built.sources[i] : std::string();
        // The pointer leads into the memo's vector and lasts until an entry is added or removed,
        // so the caller must use it at once. An entry that was reused still carries its old
        // warnings until identifier() overwrites them.
        return &*entry;
    }

    // The quick test spares building the identifier. Otherwise it is built by the function in
    // `built`, and the length, the alphabet and the year are checked on the finished text, in that
    // order.
    void check_identifier(const built_identifier& built, const element_rule& rule) {
        if (plainly_clean(built, rule)) return;
        const std::string text = built.build(record_, built.sources);
        rule_warning base;
        base.subject = built.subject;
        // The first value is the default to point at; alphabet() and year() replace it when they
        // can name a better one.
        base.value = built.sources[0];
        base.element = built.element;
        base.occurrence = built.occurrence;
        if (too_long(text, rule)) found_.push_back(length_warning(base, text));
        alphabet(base, built, text);
        year(base, built, text, rule);
    }

    // A limit of 0 means that the notes gave none. Without that test every non-empty text would be
    // reported.
    bool too_long(std::string_view text, const element_rule& rule) const {
        return !rule.blob && rules_.text_limit != 0 && more_characters_than(text, rules_.text_limit);
    }

    // Takes the warning by value and returns it completed, so the shared base in
    // check_identifier() stays unchanged for the next check.
    rule_warning length_warning(rule_warning warning, std::string_view text) const {
        warning.rule = broken_rule::length;
        // A value may be megabytes long: counted eight bytes at a time.
        warning.characters = byte_scan::utf8_characters(text);
        warning.limit = rules_.text_limit;
        return warning;
    }

    // The cast keeps bytes from 0x80 up from becoming a negative index where char is signed.
    bool allowed(char c) const { return rules_.identifier_bytes[static_cast<unsigned char>(c)]; }

    // True when the identifier's values alone show that it breaks no rule,
    // without building it: ASCII that every rule keeps within the alphabet
    // (letters, digits and marks; the characters transliteration drops;
    // blanks where the rule turns them into marks), no longer than the
    // limit, and a year that is a year. Anything else is built and checked.
    bool plainly_clean(const built_identifier& built, const element_rule& rule) const {
        // Adds the prefix and separators to the sizes of the values. The sum may be larger than
        // the identifier, as dropped characters are counted too; that costs a full check but does
        // not hide a length problem.
        std::size_t bytes = built.fixed_bytes;
        for (const record_value source : built.sources) {
            if (source == nullptr) break;
            const std::string& text = record_.*source;
            bytes += text.size();
            // The flag picks the table: the second one accepts a blank as well. A rule that does
            // not turn blanks into marks therefore sends a value with a blank to the full check.
            const std::array<bool, 256>& kept = rules_.kept_bytes[built.blanks_become_marks];
            bool all_kept = true;
            for (const char c : text) all_kept &= kept[static_cast<unsigned char>(c)];
            if (!all_kept) return false;
        }
        // The values are known to be ASCII here, so bytes and characters are the same number.
        if (!rule.blob && rules_.text_limit != 0 && bytes > rules_.text_limit) return false;
        if (!rule.ends_in_year) return true;
        // An empty or unusual year does not mean a warning yet: false sends the identifier to be
        // built, and year() judges the finished text.
        const record_value year = built.sources[1];
        return year != nullptr && (record_.*year).find('_') == std::string::npos &&
               is_year_part(record_.*year, rule.year_takes_letter);
    }


    void alphabet(const rule_warning& base, const built_identifier& built, std::string_view text) {
        // These views point into `text`, which check_identifier() keeps alive for the whole call.
        std::vector<std::string_view> offending;
        for (std::size_t at = 0; at < text.size();) {
            const std::string_view character = next_character(text, at);
            // A character of several bytes offends by its size alone. Each offending character is
            // noted once, in the order of first appearance.
            if ((character.size() != 1 || !allowed(character[0])) &&
                std::find(offending.begin(), offending.end(), character) == offending.end())
                offending.push_back(character);
        }
        if (offending.empty()) return;
        rule_warning warning = base;
        warning.rule = broken_rule::alphabet;
        for (const std::string_view character : offending) {
            if (!warning.text.empty()) warning.text += ", ";
            warning.text += shown_character(character);
        }
        // Builds the identifier from one value at a time and looks for the offending characters in
        // it. A raw value is not searched directly, because the identifier rules may change or
        // drop its characters; a value is named only if the character survives into the result.
        for (std::size_t i = 0; i < built.sources.size() && built.sources[i] != nullptr; ++i) {
            const std::string alone = built.alone(record_, i, built.sources[i]);
            const bool holds = std::any_of(offending.begin(), offending.end(), [&](std::string_view character) {
                return alone.find(character) != std::string::npos;
            });
            if (holds) warning.sources.push_back(built.sources[i]);
        }
        // When no single value accounts for the characters, the first value set in the base stays.
        if (!warning.sources.empty()) warning.value = warning.sources.front();
        // For this kind of warning the shape field carries the permitted marks: "_-" becomes "_",
        // "-" with each mark in quotes.
        for (const char mark : rules_.identifier_marks) {
            if (!warning.shape.empty()) warning.shape += ", ";
            warning.shape += std::string("\"") + mark + "\"";
        }
        found_.push_back(std::move(warning));
    }

    void year(const rule_warning& base, const built_identifier& built, std::string_view text,
              const element_rule& rule) {
        if (!rule.ends_in_year) return;
        // Judges what follows the last "_", so "AB_Name_2020a" is tested as "2020a". A text
        // without "_" is tested whole.
        const std::size_t at = text.rfind('_');
        const std::string_view given = at == std::string_view::npos ? text : text.substr(at + 1);
        if (is_year_part(given, rule.year_takes_letter)) return;
        rule_warning warning = base;
        warning.rule = broken_rule::shape;
        warning.text = std::string(given);
        warning.shape = rule.shape;
        // The year is the last value an identifier with a year is made of.
        for (const record_value source : built.sources)
            if (source != nullptr) warning.value = source;
        found_.push_back(std::move(warning));
    }

    // True when no value can break a rule of its own: none longer than the
    // limit in bytes, each listed value empty or an item of its list. One
    // tight loop over the record, since most records are such.
    static bool plain_values(const InstrumentRecord& record, const database_rules& rules) {
        // Without a limit the size test below would turn away any filled value, so value() decides
        // field by field.
        if (rules.text_limit == 0) return false;
        for (std::size_t i = 0; i < record_fields.size(); ++i) {
            const std::string& text = record.*record_fields[i].member;
            // Bytes are compared here, so a text with many multi-byte characters can fail although
            // it is within the limit. The result false means "look closer", and value() then
            // counts characters.
            if (text.size() > rules.text_limit) return false;
            if (rules.listed_values[i] && !text.empty()) {
                // The index is valid because derive_database_rules sets listed_values[i] together
                // with value_rules[i].
                const std::vector<std::string>& items = rules.elements[rules.value_rules[i]].items;
                if (std::find(items.begin(), items.end(), text) == items.end()) return false;
            }
        }
        return true;
    }

    const InstrumentRecord& record_;
    const database_rules& rules_;
    // The pointer is const but the memo is not, which lets the const member remember() change its
    // entries.
    rule_warning_memo* const memo_;
    const bool values_plain_;
    std::vector<rule_warning> found_;
};

// The positions follow the sources given in walked_rule_warnings: name, technique, laboratory. The
// other two are passed as empty text.
std::string instrument_alone(const InstrumentRecord& record, std::size_t i, record_value source) {
    const std::string_view value = record.*source;
    return instrument_uid(i == 0 ? value : "", i == 1 ? value : "", i == 2 ? value : "");
}

// There is one source, so its index is not needed; the parameter is there to match the type of
// built_identifier::alone.
std::string lab_current_alone(const InstrumentRecord& record, std::size_t, record_value source) {
    return lab_current_uid(record.*source);
}

// Separate from the function above because previous laboratories have a rule of their own for
// building the identifier.
std::string lab_previous_alone(const InstrumentRecord& record, std::size_t, record_value source) {
    return lab_previous_uid(record.*source);
}

// A publication's author or year alone, under the rule its identifier was built with.
template <bool first>
std::string publication_alone(const InstrumentRecord& record, std::size_t i, record_value source) {
    // The rule is a template parameter and not an argument, so that each version is a plain
    // function that fits the `alone` pointer.
    const std::string_view value = record.*source;
    return first ? publication_first_uid(i == 0 ? value : "", i == 1 ? value : "")
                 : publication_later_uid(i == 0 ? value : "", i == 1 ? value : "");
}

// Positions in record_fields, found once at compile time: the walk below
// runs for every record a batch validates.
constexpr std::size_t index_of(record_value value) { return value_index(value); }

// Keeps the order of the members, so position i here belongs to entry i of the source array.
template <std::size_t N>
constexpr std::array<std::size_t, N> indices_of(const std::array<record_value, N>& values) {
    std::array<std::size_t, N> found{};
    for (std::size_t i = 0; i < N; ++i) found[i] = value_index(values[i]);
    return found;
}

struct index_pair {
    std::size_t first = 0;
    std::size_t second = 0;
};

// The overload for pairs; the element type of the array selects it.
template <std::size_t N>
constexpr std::array<index_pair, N> indices_of(const std::array<value_pair, N>& pairs) {
    std::array<index_pair, N> found{};
    for (std::size_t i = 0; i < N; ++i) {
        found[i].first = value_index(pairs[i].first);
        found[i].second = value_index(pairs[i].second);
    }
    return found;
}

// The values of the instrument's description, in document order.
constexpr std::array<std::size_t, 9> description_indices = indices_of(std::array<record_value, 9>{
    &InstrumentRecord::instrument_type, &InstrumentRecord::name, &InstrumentRecord::technique,
    &InstrumentRecord::technique_name, &InstrumentRecord::microscopy_imaging, &InstrumentRecord::optical_accessory,
    &InstrumentRecord::source, &InstrumentRecord::source_wavelength, &InstrumentRecord::source_power});
constexpr auto analyzer_indices = indices_of(spectral_analyzer_values);
constexpr auto detector_indices = indices_of(detector_values);
// Used side by side with lab_previous_pairs under the same i, as publication_indices is with
// publication_pairs, so neither may be sorted or filtered.
constexpr auto lab_previous_indices = indices_of(lab_previous_pairs);
constexpr auto documentation_indices = indices_of(documentation_pairs);
constexpr auto link_indices = indices_of(link_pairs);
constexpr auto publication_indices = indices_of(publication_pairs);
// This position leads to the rule of the current laboratory's identifier, which is built from the
// acronym.
constexpr std::size_t lab_current_acronym_index = index_of(&InstrumentRecord::lab_current_acronym);
constexpr std::size_t lab_current_comment_index = index_of(&InstrumentRecord::lab_current_comment);
constexpr std::size_t comments_index = index_of(&InstrumentRecord::comments);

}  // namespace

// The pointer leads into `elements` and becomes invalid when that vector changes; nullptr means
// that the path has no rule.
const element_rule* database_rules::find(std::string_view path) const {
    for (const element_rule& rule : elements)
        if (rule.path == path) return &rule;
    return nullptr;
}

database_rules derive_database_rules(std::string_view template_text) {
    database_rules rules;
    const doc_ptr doc = libxml2::watched([&] {
        // The parser may not use the network and prints no messages; failure shows as a null
        // document. The size is passed as an int, so the template must fit in one.
        return doc_ptr(xmlReadMemory(template_text.data(), static_cast<int>(template_text.size()), nullptr, nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
                       xmlFreeDoc);
    });
    // A template that cannot be parsed leaves the rules as they were constructed, without elements
    // and without the fast path.
    if (!doc) return rules;
    // The general notes are the first comment at the top level of the document, outside the root
    // element. The search stops there, so a second one is not read.
    for (const xmlNode* node = doc->children; node != nullptr; node = node->next)
        if (node->type == XML_COMMENT_NODE) {
            const std::string notes = text_of(node);
            rules.text_limit = limit_in(notes);
            rules.identifier_marks = marks_in(notes);
            break;
        }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    // The prefix is empty, so paths are relative to the instrument: its own identifier is "uid"
    // and not "instrument/uid".
    for (const xmlNode* node = root == nullptr ? nullptr : root->children; node != nullptr; node = node->next)
        if (node->type == XML_ELEMENT_NODE && xmlStrEqual(node->name, BAD_CAST "instrument"))
            collect(node, "", rules.elements);
    // Ties each record field to the position of its element's rule. The elements must be complete
    // by now, since positions are stored; collect() keeps paths unique, so at most one matches.
    for (std::size_t i = 0; i < record_fields.size(); ++i)
        for (std::size_t at = 0; at < rules.elements.size(); ++at)
            if (rules.elements[at].path == record_fields[i].element) {
                rules.value_rules[i] = at;
                rules.listed_values[i] = !rules.elements[at].items.empty();
            }
    // The instrument's identifier is made of several fields, so its rule is found by path instead
    // of through one field.
    for (std::size_t at = 0; at < rules.elements.size(); ++at)
        if (rules.elements[at].path == "uid") rules.instrument_uid_rule = at;
    // The tables are filled for ASCII alone. This loop needs the marks read from the notes above.
    for (std::size_t byte = 0; byte < 128; ++byte) {
        const char c = char(byte);
        rules.identifier_bytes[byte] =
            is_ascii_letter(c) || is_ascii_digit(c) || rules.identifier_marks.find(c) != std::string::npos;
        // A dropped character may appear in a value without harm to the identifier, so it is
        // accepted in kept_bytes though not in identifier_bytes.
        const bool kept = rules.identifier_bytes[byte] || dropped_characters.find(c) != std::string_view::npos;
        rules.kept_bytes[0][byte] = kept;
        // The first index is built_identifier::blanks_become_marks, so the table at 1 is the one
        // that admits a blank.
        rules.kept_bytes[1][byte] = kept || c == ' ';
    }
    // Comes last, because it is made from the limit, lists and tables filled above.
    rules.fast = make_rules_fast_path(rules);
    return rules;
}

const database_rules& built_in_database_rules() {
    // Derived on the first call and kept until the process ends. The language guarantees that
    // threads calling at the same time share one initialization.
    static const database_rules rules = derive_database_rules(instrument_template);
    return rules;
}

// Compares field by field; a field added to rule_warning must be added here to count.
bool rule_warning::operator==(const rule_warning& other) const {
    return rule == other.rule && subject == other.subject && value == other.value && element == other.element &&
           occurrence == other.occurrence && characters == other.characters && limit == other.limit &&
           text == other.text && items == other.items && shape == other.shape && sources == other.sources;
}

std::vector<rule_warning> database_rule_warnings(const InstrumentRecord& record, const database_rules& rules) {
    // The fast test can only clear a record. When it cannot, the walk finds out which rules are
    // broken, if there are any.
    if (plainly_breaks_no_rule(record, rules)) return {};
    return walked_rule_warnings(record, rules);
}

std::vector<rule_warning> database_rule_warnings(const InstrumentRecord& record, rule_warning_memo& memo,
                                                 const database_rules& rules) {
    // Returning here leaves the memo as it is. Old entries do no harm, since their values are
    // compared before they are used.
    if (plainly_breaks_no_rule(record, rules)) return {};
    return walked_rule_warnings(record, rules, &memo);
}

std::vector<rule_warning> walked_rule_warnings(const InstrumentRecord& record, const database_rules& rules,
                                               rule_warning_memo* memo) {
    using R = InstrumentRecord;
    using sources = std::array<record_value, 3>;
    warning_walk walk(record, rules, memo);
    const auto given = [&](record_value key) { return !(record.*key).empty(); };
    // Gives fixed_bytes: the length of the prefix plus one byte per separator, two between the
    // instrument's three values and one between author and year.
    const auto prefix = [](std::string_view text, std::size_t separators) { return text.size() + separators; };

    // In document order: the instrument's identifier, the laboratories,
    // the values of the description, the lists, the documentations and
    // links, the publications.
    walk.identifier({identifier_subjects[0], "uid", 0,
                     [](const R& r, const sources&) { return instrument_uid(r.name, r.technique, r.lab_current_acronym); },
                     {&R::name, &R::technique, &R::lab_current_acronym}, instrument_alone,
                     prefix(instrument_uid_prefix, 2), true},
                    rules.instrument_uid_rule);
    constexpr std::string_view lab_uid = "laboratories/laboratory/uid";
    walk.identifier({identifier_subjects[1], lab_uid, 0,
                     [](const R& r, const sources&) { return lab_current_uid(r.lab_current_acronym); },
                     {&R::lab_current_acronym, nullptr, nullptr}, lab_current_alone, prefix(lab_uid_prefix, 0), true},
                    rules.value_rules[lab_current_acronym_index]);
    walk.value(lab_current_comment_index, 0);
    // The current laboratory is occurrence 0, so the previous ones that are given count from 1.
    std::size_t laboratory = 0;
    for (std::size_t i = 0; i < lab_previous_pairs.size(); ++i) {
        const value_pair& pair = lab_previous_pairs[i];
        // Without its acronym a previous laboratory is skipped whole, and its second value is not
        // checked.
        if (!given(pair.first)) continue;
        ++laboratory;
        // The subject follows the field's position, the occurrence the place among those given.
        // With the second alone filled in, the warning names "Previous laboratory 2 identifier" at
        // occurrence 1.
        walk.identifier({identifier_subjects[2 + i], lab_uid, laboratory,
                         [](const R& r, const sources& from) { return lab_previous_uid(r.*from[0]); },
                         {pair.first, nullptr, nullptr}, lab_previous_alone, prefix(lab_uid_prefix, 0), false},
                        rules.value_rules[lab_previous_indices[i].first]);
        walk.value(lab_previous_indices[i].second, laboratory);
    }
    for (const std::size_t index : description_indices) walk.value(index, 0);
    // Counts the filled values only: for "", "x", "y" the occurrences are 0 for "x" and 1 for "y".
    const auto list = [&](const auto& indices) {
        std::size_t written = 0;
        for (const std::size_t index : indices)
            if (given(record_fields[index].member)) walk.value(index, written++);
    };
    list(analyzer_indices);
    list(detector_indices);
    walk.value(comments_index, 0);
    // The counter starts anew for each of the two lists, and both values of a pair share one
    // occurrence.
    for (const auto* pairs : {&documentation_indices, &link_indices}) {
        std::size_t written = 0;
        for (const index_pair& pair : *pairs) {
            // The first value decides whether the pair counts; a second value without it is not
            // checked.
            if (!given(record_fields[pair.first].member)) continue;
            walk.value(pair.first, written);
            walk.value(pair.second, written);
            ++written;
        }
    }
    std::size_t publication = 0;
    for (std::size_t i = 0; i < publication_pairs.size(); ++i) {
        const value_pair& pair = publication_pairs[i];
        if (!given(pair.first)) continue;
        // The first publication that is given gets the first rule, whichever position it has. With
        // publication 1 empty, publication 2 is occurrence 0 and is built by build_first.
        const bool first = publication == 0;
        const auto build_first = [](const R& r, const sources& from) { return publication_first_uid(r.*from[0], r.*from[1]); };
        const auto build_later = [](const R& r, const sources& from) { return publication_later_uid(r.*from[0], r.*from[1]); };
        // `first` is fixed before the counter moves on. The unary plus turns the two lambdas into
        // function pointers, without which the conditional would have no common type.
        walk.identifier({identifier_subjects[4 + i], "publications/publication_uid", publication++,
                         first ? +build_first : +build_later, {pair.first, pair.second, nullptr},
                         first ? publication_alone<true> : publication_alone<false>, prefix(publication_uid_prefix, 1),
                         first},
                        rules.value_rules[publication_indices[i].first]);
    }
    return walk.found();
}

std::string with_arguments(std::string_view pattern, const std::vector<std::string>& arguments) {
    std::string out;
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        const char c = pattern[at];
        // Replaces %1 to %9. "%0" and a number without an argument stay as written: "%1 of %3"
        // with the arguments "a" and "b" gives "a of %3".
        if (c == '%' && at + 1 < pattern.size() && is_ascii_digit(pattern[at + 1]) && pattern[at + 1] != '0') {
            const std::size_t n = std::size_t(pattern[at + 1] - '1');
            if (n < arguments.size()) {
                // The inserted text is not scanned again, so a "%1" inside a value stays as it is.
                // The extra step of `at` skips the digit.
                out += arguments[n];
                ++at;
                continue;
            }
        }
        out += c;
    }
    return out;
}

std::string quoted_value(std::string_view value) { return shown_text(value, 60); }

// Passes a translation that returns the pattern unchanged, for use without Qt's translator; a null
// pattern becomes empty text.
std::string description(const rule_warning& warning, const InstrumentRecord& record) {
    return describe(warning, record, [](const char* text) { return std::string(text == nullptr ? "" : text); });
}

}  // namespace tavimor
