// A template parsed once and cut where fills write, so that a fill copies
// and writes little more than the values of one record.
//
// Of the parsed tree two things are kept, both read-only once built:
//   - the changeable part: the tree without the comments between elements
//     and without the text of its value elements (those holding no
//     element). A fill works on a fresh copy of it.
//   - the fixed text: the root as libxml2 writes it, cut inside each value
//     element (a fill may rewrite its value) and at the end of each element
//     holding elements (a fill may append there).
// A filled copy is laid into the fixed text and written by libxml2 in a few
// calls; the bytes are those of the whole filled tree as libxml2 writes it.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavimor {

class prepared_template {
public:
    // A libxml2 document the holder frees.
    using tree = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

    // Cuts a parsed template whose root holds elements. Throws std::bad_alloc
    // when memory runs out, std::runtime_error when the tree cannot be cut.
    explicit prepared_template(tree parsed);

    // A fresh copy of the changeable part, for one fill; throws std::bad_alloc.
    tree copy() const;

    // A filled copy laid into the fixed text: the root element, two-blank
    // indented, ready to be written as often as needed. It refers to the
    // copy, which must outlive it.
    class document {
    public:
        // Writes the root element to output.
        void write(xmlOutputBufferPtr output) const;

    private:
        friend class prepared_template;

        // Written in turn: fixed text, or a node of the copy at its level.
        struct part {
            std::string_view fixed;
            xmlNodePtr node;
            int level;
        };
        std::vector<part> parts_;
    };

    // Lays a filled copy (of copy()) into the fixed text. Throws std::bad_alloc,
    // or std::logic_error when the copy lost an element of the template.
    document lay_out(xmlDocPtr filled) const;

    // Bytes of fixed text, a floor for the size of every document.
    std::size_t fixed_size() const { return fixed_size_; }

private:
    // What stands at a cut: a value element with attributes (a fill removes
    // them, so it is written whole), the value of any other value element
    // (between its tags), the end of an element holding elements (where a
    // fill appends), or nothing (the end of the text).
    enum class cut { element, value, end, none };

    // Fixed text up to a cut, and what the cut needs.
    struct piece {
        cut at = cut::none;
        std::string text;
        std::string open;    // value: the element's start tag
        std::string close;   // value: its end tag
        std::string whole;   // value: the template's element, for a fill that left it alone
        std::string indent;  // end: the indentation of the elements appended there
    };

    class layout;

    void cut(tree parsed);
    static void mark_cuts(xmlNodePtr element, std::vector<piece>& cuts);

    tree changeable_;
    std::vector<piece> pieces_;
    std::size_t fixed_size_ = 0;
};

// Parses a template text as fills read it: as UTF-8 whatever its declaration
// says, blank text between nodes dropped, CDATA sections as plain text.
// Throws std::bad_alloc when memory runs out, std::runtime_error when the
// text does not parse.
prepared_template::tree parse_template(std::string_view template_text);

}  // namespace tavimor
