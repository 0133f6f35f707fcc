// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
//
// What the filler's tree path (filler.cpp) shares with the compiled template
// (compiled_template.h): the declaration line, and the helpers that append
// elements to a tree, from which the compiled template takes the bytes of
// the elements it appends. Each helper throws std::bad_alloc when memory
// runs out, libxml2's included.
#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <string_view>

#include "instrument_core/record.h"

namespace tavimor {

// The line every document starts with.
inline constexpr std::string_view document_declaration = "<?xml version='1.0' encoding='utf-8'?>\n";

// The bytes of all the record's values.
std::size_t record_size(const InstrumentRecord& record);

// Appends an element holding the value by the value-encoding rule.
void append_encoded(xmlNodePtr parent, const char* name, std::string_view value);

// Appends an element holding an identifier followed by the review comment.
void append_reviewed(xmlNodePtr parent, const char* name, std::string_view uid);

// Appends a previous laboratory's block (current="false"), its identifier already built.
void append_lab_previous(xmlNodePtr laboratories, std::string_view uid, std::string_view comment);

// Appends a block of two elements holding the two values.
void append_pair(xmlNodePtr block, const char* block_name, const char* first_name, std::string_view first,
                 const char* second_name, std::string_view second);

}  // namespace tavimor
