// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
#include "instrument_core/prepared_bytes.h"

#include <algorithm>

#include "instrument_core/byte_scan.h"

namespace tavimor::reading {
namespace {

// What a start tag holds, as far as the limits need it. Malformed tags are
// counted as well as they go: the parser reports what is wrong with them.
struct start_tag {
    std::size_t attributes = 0;
    std::size_t namespaces = 0;
    bool empty = false;  // <x/>
};

// Where a name starting at i ends.
std::size_t name_end(std::string_view bytes, std::size_t i) {
    while (i < bytes.size() && !is_blank(bytes[i]) && bytes[i] != '=' && bytes[i] != '/' && bytes[i] != '>' &&
           bytes[i] != '<')
        ++i;
    return i;
}

start_tag scan_start_tag(std::string_view bytes, std::size_t at) {
    start_tag tag;
    std::size_t i = name_end(bytes, at + 1);
    while (i < bytes.size() && bytes[i] != '<') {  // a tag never holds "<": scanning stops at the next mark
        if (is_blank(bytes[i])) {
            ++i;
        } else if (bytes[i] == '>') {
            break;
        } else if (bytes[i] == '/') {
            tag.empty = i + 1 < bytes.size() && bytes[i + 1] == '>';
            if (tag.empty) break;
            ++i;
        } else if (bytes[i] == '=') {
            i = bytes.find_first_not_of(" \t\r\n", i + 1);
            if (i == std::string_view::npos) break;
            if (bytes[i] == '"' || bytes[i] == '\'') {
                const char quote[] = {bytes[i], '<', '\0'};
                i = bytes.find_first_of(quote, i + 1);
                if (i == std::string_view::npos) break;
                i += bytes[i] != '<';
            }
        } else {  // an attribute's name
            const std::size_t begin = i;
            i = name_end(bytes, i);
            const std::string_view name = bytes.substr(begin, i - begin);
            ++tag.attributes;
            tag.namespaces += name == "xmlns" || starts_with(name, "xmlns:");
        }
    }
    return tag;
}

// Line ends, counted apart: a line feed, a carriage return before one, a
// carriage return alone.
struct line_ends {
    std::size_t lf = 0;
    std::size_t crlf = 0;
    std::size_t cr = 0;

    explicit line_ends(std::string_view text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++lf;
            } else if (text[i] == '\r') {
                const bool pair = i + 1 < text.size() && text[i + 1] == '\n';
                ++(pair ? crlf : cr);
                i += pair;
            }
        }
    }
    line_ends& operator-=(const line_ends& other) {
        lf -= other.lf, crlf -= other.crlf, cr -= other.cr;
        return *this;
    }
};

// A CDATA section at least this large is taken from the bytes: the parser
// holds a section whole before it reports it, and the reader's copy is made
// once the parser has freed its own. Few sections are so large, so the
// reader keeps little to find them.
constexpr std::size_t large_section = std::size_t{64} << 10;

// True when only blanks stand before the next line feed.
bool ends_its_line(std::string_view after) {
    const std::size_t end = after.find_first_not_of(" \t\r");
    return end != std::string_view::npos && after[end] == '\n';
}

// True when the parser's line-end handling turns raw into parsed.
bool normalises_to(std::string_view raw, std::string_view parsed) {
    std::size_t j = 0;
    for (std::size_t i = 0; i < raw.size(); ++i, ++j) {
        char c = raw[i];
        if (c == '\r') {
            c = '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        }
        if (j == parsed.size() || parsed[j] != c) return false;
    }
    return j == parsed.size();
}

}  // namespace

prepared_bytes::prepared_bytes(std::string_view all, const template_comments& of_template)
    : bytes_(all), known_(of_template) {
    const std::string_view bytes = all.substr(0, stop_ = std::min(all.find('\0'), all.size()));
    if (stop_ < all.size()) stop_reason_ = "a NUL byte, which XML does not allow";  // not well-formed
    const bool carriage_returns = bytes.find('\r') != std::string_view::npos;
    line_ends outside(carriage_returns ? bytes : std::string_view());
    std::size_t cdata_lf = 0;       // line feeds alone inside CDATA sections
    std::vector<std::size_t> scope;  // namespace declarations in scope, per open element
    std::size_t comment = 0;
    std::size_t cdata = 0;
    for (std::size_t at = bytes.find('<'); at != std::string_view::npos; at = bytes.find('<', at)) {
        const std::string_view rest = bytes.substr(at);
        if (rest.size() >= 2 && rest[1] == '/') {  // an end tag
            if (!scope.empty()) scope.pop_back();
            at += 2;
            continue;
        }
        if (rest.size() >= 2 && rest[1] != '!' && rest[1] != '?') {  // a start tag
            const start_tag tag = scan_start_tag(bytes, at);
            const std::size_t in_scope = (scope.empty() ? 0 : scope.back()) + tag.namespaces;
            if (scope.size() >= max_depth) {
                stop_at(at, "elements nested more than " + std::to_string(max_depth) + " deep");
                break;
            }
            if (tag.attributes > max_attributes) {
                stop_at(at, "more than " + std::to_string(max_attributes) + " attributes in one element");
                break;
            }
            if (in_scope > max_namespaces) {
                stop_at(at, "more than " + std::to_string(max_namespaces) + " namespace declarations in scope");
                break;
            }
            if (!tag.empty) scope.push_back(in_scope);
            ++at;
            continue;
        }
        std::string_view open = "<";
        std::string_view close;
        if (starts_with(rest, "<!--")) {
            open = "<!--", close = "-->";
        } else if (starts_with(rest, "<?")) {
            open = "<?", close = "?>";
        } else if (starts_with(rest, "<![CDATA[")) {
            open = "<![CDATA[", close = "]]>";
        } else {
            ++at;
            continue;
        }
        const std::size_t begin = at + open.size();
        const std::size_t end = bytes.find(close, begin);
        if (end == std::string_view::npos) break;
        const std::string_view content = bytes.substr(begin, end - begin);
        const template_comments::comment* known = open == "<!--" ? template_comment(content) : nullptr;
        if (known != nullptr) {
            placeholders_.push_back(
                {begin, end, ends_its_line(bytes.substr(end + close.size())) ? 0 : known->characters});
            template_comments_.push_back(comment);
        }
        if (open == "<![CDATA[") {
            const bool with_cr = carriage_returns && content.find('\r') != std::string_view::npos;
            if (carriage_returns) {
                const line_ends inside(content);
                outside -= inside;
                cdata_lf += inside.lf;
            }
            if (with_cr || content.size() >= large_section) sections_.push_back({cdata, content});
        }
        comment += open == "<!--";
        cdata += open == "<![CDATA[";
        at = end + close.size();
    }
    if (outside.crlf + outside.cr > 0)
        line_ends_ = outside.crlf > 0 && outside.lf + outside.cr + cdata_lf == 0 ? cdata_line_ends::converted
                                                                               : cdata_line_ends::unsure;
}

std::size_t prepared_bytes::read_for_parser(char* out, std::size_t size) {
    std::size_t given = 0;
    while (given < size && fed_ < stop_) {
        if (next_placeholder_ < placeholders_.size() && fed_ == placeholders_[next_placeholder_].begin) {
            placeholder& p = placeholders_[next_placeholder_];
            const std::size_t blanks = std::min(p.blanks, size - given);
            std::fill_n(out + given, blanks, ' ');
            given += blanks;
            p.blanks -= blanks;
            if (p.blanks > 0) break;
            fed_ = p.end;
            ++next_placeholder_;
            continue;
        }
        const std::size_t until =
            next_placeholder_ < placeholders_.size() ? placeholders_[next_placeholder_].begin : stop_;
        const std::size_t n = std::min(until - fed_, size - given);
        std::copy_n(bytes_.data() + fed_, n, out + given);
        given += n;
        fed_ += n;
    }
    return given;
}

std::pair<int, int> prepared_bytes::stop_place() const {
    const std::string_view before = bytes_.substr(0, stop_);
    int line = 1;
    std::size_t line_start = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == '\n' || (before[i] == '\r' && (i + 1 == before.size() || before[i + 1] != '\n'))) {
            ++line;
            line_start = i + 1;
        }
    }
    const int column = 1 + int(byte_scan::utf8_characters(before.substr(line_start)));
    return {line, column};
}

std::string_view prepared_bytes::next_cdata(std::string_view parsed, bool& unsure, bool& in_bytes) {
    unsure = false;
    in_bytes = false;
    const std::size_t ordinal = cdata_reported_++;
    if (next_section_ == sections_.size() || sections_[next_section_].ordinal != ordinal) return parsed;
    const std::string_view raw = sections_[next_section_++].content;
    if (!normalises_to(raw, parsed)) return parsed;
    in_bytes = true;
    if (raw.find('\r') == std::string_view::npos) return raw;
    unsure = line_ends_ == cdata_line_ends::unsure;
    if (line_ends_ != cdata_line_ends::converted || raw.find("\r\n") == std::string_view::npos) return raw;
    in_bytes = false;
    converted_.clear();
    for (std::size_t i = 0; i < raw.size(); ++i)
        if (raw[i] != '\r' || i + 1 == raw.size() || raw[i + 1] != '\n') converted_ += raw[i];
    return converted_;
}

void prepared_bytes::stop_at(std::size_t at, std::string reason) {
    stop_ = at;
    stop_reason_ = std::move(reason);
    stop_status_ = result_status::beyond_limits;
}

const template_comments::comment* prepared_bytes::template_comment(std::string_view text) {
    if (next_in_order_ < known_.in_template_order.size()) {
        const template_comments::comment& expected = known_.sorted[known_.in_template_order[next_in_order_]];
        if (expected.text == text) {
            ++next_in_order_;
            return &expected;
        }
    }
    const template_comments::comment* found = known_.find(text);
    if (found != nullptr) next_in_order_ = found->order + 1;
    return found;
}

}  // namespace tavimor::reading
