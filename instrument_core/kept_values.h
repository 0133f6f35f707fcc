// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Tavimor developers
//
// Which values of a record its document holds as they are.
//
// The filler writes most values into elements of their own and some only
// into identifiers (the laboratories' acronyms, the publications' authors
// and years), which it upper-cases or transliterates by design. A document
// keeps a value when reading it back (reader.h) gives the value again, up to
// what the filler does to every record by design:
// - a group whose key member is empty is not given, whatever the second
//   value holds (a publication year without an author is not written);
// - repeated items are written packed: the k-th given item of a group comes
//   back as its k-th;
// - "NULL", written where the filler writes it for an empty value, reads
//   back as empty.
// Any other difference is a value the document holds differently (an
// author written "DAlembert" for "d'Alembert", a character XML cannot hold
// left out): a record whose document keeps every value can be opened again
// from the document alone, the same.
#pragma once

#include <string>
#include <vector>

#include "instrument_core/record.h"

namespace tavimor {

// A value the document holds differently.
struct changed_value {
    record_value value = nullptr;
    std::string written;  // what reading the document back gives in its place
};

// The values of `record` that `read`, the record read back from the
// document of `record`, does not hold as they are, in record order.
std::vector<changed_value> values_not_kept(const InstrumentRecord& record, const InstrumentRecord& read);

}  // namespace tavimor
