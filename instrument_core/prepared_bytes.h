// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
// Fast path: parsing what it feeds gives the whole bytes' record, findings, lines and columns (test_reader.cpp, fuzz_reader).
//
// The reader's pre-scan. reader.cpp reads a document with libxml2's SAX
// interface; prepared_bytes passes over its bytes once before, so that the
// parser gets placeholders for the template's comments, the reader gets
// CDATA sections with carriage returns or of a large size from the bytes,
// and the parser stops where the bytes pass a limit. The core tests
// reader.a_document_cut_at_any_byte_is_an_error_at_libxml2s_own_place and
// reader.errors_beside_template_comments_keep_their_place compare the places
// of errors with libxml2's own on the bytes as given; fuzz_reader reads any
// bytes and fills and reads again what it read.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "instrument_core/reader.h"

namespace tavimor::reading {

// True when text begins with prefix.
inline bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// XML's white space.
inline bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The limits that keep libxml2's own work linear in the size of a document.
// It checks each attribute of an element against the ones before it, looks a
// prefix up through every namespace declaration in scope, and keeps names in
// a dictionary whose table stops growing at a few thousand, so these counts
// are bounded; and the nesting is, as libxml2 bounds it itself when not told
// to read huge documents. An instrument document stays far below each. The
// first three are checked on the bytes before parsing, the names while
// parsing.
inline constexpr std::size_t max_depth = 256;
inline constexpr std::size_t max_attributes = 256;  // in one start tag, namespace declarations included
inline constexpr std::size_t max_namespaces = 256;  // declarations in scope
inline constexpr std::size_t max_names = 4096;      // different names of elements, attributes, prefixes and namespaces

// The template's comments, looked up by their text: the pre-scan gives the
// parser a placeholder for each, and the reader skips them.
struct template_comments {
    struct comment {
        std::string text;
        std::size_t characters;  // as the parser counts columns
        std::size_t order;       // its place among the template's comments
    };

    std::vector<comment> sorted;                 // by size, then text
    std::vector<std::size_t> in_template_order;  // indices into sorted

    // Comments compare by size first: most differ there, without reading their text.
    static bool size_then_text(std::string_view a, std::string_view b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    }

    // The template's comment with this text, or nullptr.
    const comment* find(std::string_view text) const {
        auto found = std::lower_bound(sorted.begin(), sorted.end(), text,
                                      [](const comment& a, std::string_view b) { return size_then_text(a.text, b); });
        return found != sorted.end() && found->text == text ? &*found : nullptr;
    }
};

// How a CDATA section holding a carriage return is read.
enum class cdata_line_ends {
    as_written,  // the value's own carriage returns
    converted,   // every line end of the document was made CR LF: each CR LF is read as the LF it was
    unsure,      // the document mixes line ends: read as written, with a finding
};

// One pass over the bytes before parsing, for what the parser alone does not
// give:
// - The content of a CDATA section with a carriage return in it. Every XML
//   parser turns a carriage return into a line feed, in CDATA sections too;
//   a section holds its content unescaped, so it is taken from the bytes.
//   When every line end outside the sections is CR LF and no section holds a
//   line feed alone, the document's line ends were converted after it was
//   written, and the sections' CR LF are read as the LF they were.
// - Which comments are the template's own. They are skipped, and the parser
//   gets a placeholder instead, which it reads many times faster than text
//   with non-ASCII letters (the template's comments are well-formed wherever
//   they stand). Every line and column the parser reports stays the same: a
//   comment that ends its line, as the filler writes them, becomes an empty
//   comment; any other one as many blanks as it has characters.
// - Where the bytes stop being a document the reader takes: at a NUL byte,
//   which XML does not allow and after which libxml2 reads nothing, or at the
//   first start tag past one of the limits above. The parser gets the bytes
//   up to there only.
// Comments and processing instructions are passed over whole, since either
// may quote "<![CDATA[" or "<!--".
class prepared_bytes {
public:
    // Scans all, looking the template's comments up in of_template; both
    // must outlive this.
    prepared_bytes(std::string_view all, const template_comments& of_template);

    // True when the parser gets no byte at all.
    bool nothing_to_parse() const { return stop_ == 0; }

    // The next bytes to parse, at most `size` of them into `out`; 0 at the
    // end. The parser reads the bytes up to stop() this way, a few thousand
    // at a time, with the template's comments as placeholders, so that
    // neither it nor the reader holds another copy of the document.
    std::size_t read_for_parser(char* out, std::size_t size);

    // True when the parser got every byte it reads.
    bool all_read() const { return fed_ == stop_; }

    // Why the parser gets only the bytes before stop(); empty when it gets them all.
    const std::string& stop_reason() const { return stop_reason_; }
    result_status stop_status() const { return stop_status_; }

    // The line and column of stop(), as the parser counts them.
    std::pair<int, int> stop_place() const;

    // True when the next comment the parser reports is one of the template's.
    bool next_comment_is_the_templates() {
        const std::size_t ordinal = comments_reported_++;
        if (next_template_comment_ == template_comments_.size() ||
            template_comments_[next_template_comment_] != ordinal)
            return false;
        ++next_template_comment_;
        return true;
    }

    // The content of the next CDATA section the parser reports, given as
    // parsed: from the bytes when they hold a carriage return or the section
    // is large, else as parsed. unsure is set when such a carriage return may
    // be the value's own or a converted line end; in_bytes when the content
    // returned lies in the bytes, and so outlives the parser's copy.
    std::string_view next_cdata(std::string_view parsed, bool& unsure, bool& in_bytes);

private:
    void stop_at(std::size_t at, std::string reason);

    // The template's comment with this text, or nullptr. A document mostly
    // holds the template's comments in the template's order, so the one after
    // the last found is tried first.
    const template_comments::comment* template_comment(std::string_view text);

    struct section {
        std::size_t ordinal;
        std::string_view content;
    };

    // A template comment's content, bytes_[begin, end), as the parser gets
    // it: that many blanks (none when it ends its line).
    struct placeholder {
        std::size_t begin;
        std::size_t end;
        std::size_t blanks;
    };

    std::string_view bytes_;
    const template_comments& known_;
    std::size_t stop_ = 0;                       // the parser gets bytes_ up to here
    std::string stop_reason_;
    result_status stop_status_ = result_status::not_well_formed;
    cdata_line_ends line_ends_ = cdata_line_ends::as_written;
    std::size_t next_in_order_ = 0;              // the template's comment expected next
    std::vector<placeholder> placeholders_;      // the template's comments, in document order
    std::size_t fed_ = 0;                        // the parser got bytes_ up to here
    std::size_t next_placeholder_ = 0;
    std::vector<std::size_t> template_comments_;  // their ordinals among the comments
    std::vector<section> sections_;              // the CDATA sections holding a carriage return, or large
    std::string converted_;                      // the last section read with its CR LF made LF
    std::size_t comments_reported_ = 0;
    std::size_t next_template_comment_ = 0;
    std::size_t cdata_reported_ = 0;
    std::size_t next_section_ = 0;
};

}  // namespace tavimor::reading
