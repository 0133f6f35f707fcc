// SPDX-License-Identifier: MIT
// A template parsed once and cut where fills write.
//
// libxml2 writes the template's root once; that text is cut inside each value
// element (an element holding no element: a fill may rewrite its value) and
// at the end of each element holding elements (a fill may append there).
// Each cut says where it is (the element, its path, its depth), so that the
// filler can tell which record value, if any, goes there. Between the cuts
// every byte is libxml2's own.
#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavimor {

// A libxml2 document the holder frees.
using xml_tree = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// One cut of a template's text, in document order.
struct template_cut {
    // What stands at the cut: the value of a value element (between its
    // tags), the end of an element holding elements (where a fill appends),
    // or nothing (the end of the text, after the last cut).
    enum kind { value, end, none };

    kind at = none;
    std::string text;    // the fixed text up to the cut
    std::string open;    // value: the element's start tag
    std::string close;   // value: its end tag
    std::string whole;   // value: the template's element, for a fill that leaves it alone
    std::string indent;  // end: the indentation of the elements appended there
    std::string name;    // the element at the cut
    std::string path;    // the names from below the root down to it: "instrument/laboratories"
    int level = 0;       // its depth: the root's children are at 1
    bool first = false;  // the first element of its name among its siblings
    bool parent_first = false;  // the same of its parent
};

// Cuts a parsed template whose root holds elements; the last cut is the
// text after the root's end. Every value element must keep its tags whatever
// a fill writes (no attributes) and stay on one line. Throws std::bad_alloc
// when memory runs out, std::runtime_error when the tree cannot be cut so.
std::vector<template_cut> cut_template(xml_tree parsed);

// A node as libxml2 writes it at this depth (two-blank indents, an element
// holding elements over several lines); throws std::bad_alloc.
std::string written_node(xmlNodePtr node, int level);

// Parses a template text as fills read it: as UTF-8 whatever its declaration
// says, blank text between nodes dropped, CDATA sections as plain text.
// Throws std::bad_alloc when memory runs out, std::runtime_error when the
// text does not parse.
xml_tree parse_template(std::string_view template_text);

}  // namespace tavimor
