// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
// Fast path: writes the bytes of the tree path in filler.cpp (test_filler.cpp, fuzz/fuzz_filler.cpp).
//
// The built-in template compiled once: libxml2's text of the template cut
// into fixed runs and slots (prepared_template.h); a fill walks them and
// writes the runs and the encoded values at a cursor into one string, with
// no libxml2 call. The elements a fill appends are compiled from the tree
// path's own helpers (filler_tree.h). The core test
// filler.compiled_template_writes_the_tree_paths_bytes and the fuzz target
// fuzz_filler compare the two paths byte for byte.
#pragma once

#include <string>

#include "instrument_core/filler.h"
#include "instrument_core/record.h"

namespace tavimor {

// Fills the built-in template with the record into out, replacing what it
// held; values XML cannot hold are cleaned in a copy. The first call
// compiles the template and keeps it for the life of the process. Throws
// std::bad_alloc when memory runs out, anything else when the template
// cannot be compiled.
void fill_built_in(std::string& out, const InstrumentRecord& record);

// The same fill, also noting in `ranges` where each value was written
// (value_range in filler.h).
void fill_built_in(std::string& out, const InstrumentRecord& record, value_ranges& ranges);

}  // namespace tavimor
