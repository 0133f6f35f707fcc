// SPDX-License-Identifier: MIT
// Where the record's values live in an instrument document.
//
// The filler writes each value into the place this header names and the
// reader takes it back from the same place, so both walk these tables.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "instrument_core/record.h"

namespace tavimor {

// What an element taking one record value holds when the value is empty.
enum class when_empty {
    keep,                      // an empty element
    null,                      // "NULL", for the values the database searches on
    null_for_power_techniques  // "NULL" when the technique needs a source power, else empty
};

// A child of `instrument` that takes one record value; its name is the
// value's element in record_fields.
struct value_element {
    record_value value;
    when_empty rule;
    const char* name = record_fields[value_index(value)].element;
};

// The elements below `instrument` that take one value each, in the order
// the filler and the reader walk them.
inline constexpr std::array<value_element, 10> value_elements{{
    {&InstrumentRecord::instrument_type, when_empty::keep},
    {&InstrumentRecord::name, when_empty::keep},
    {&InstrumentRecord::technique, when_empty::keep},
    {&InstrumentRecord::technique_name, when_empty::keep},
    {&InstrumentRecord::optical_accessory, when_empty::keep},
    {&InstrumentRecord::comments, when_empty::keep},
    {&InstrumentRecord::microscopy_imaging, when_empty::null},
    {&InstrumentRecord::source, when_empty::null},
    {&InstrumentRecord::source_wavelength, when_empty::null},
    {&InstrumentRecord::source_power, when_empty::null_for_power_techniques},
}};

// True when an empty value of this element is written as "NULL" for a record
// with this technique.
constexpr bool writes_null_when_empty(when_empty rule, std::string_view technique) {
    return rule == when_empty::null ||
           (rule == when_empty::null_for_power_techniques && needs_source_power(technique));
}

// A block repeating one element per given value (analyzers, detectors). An
// empty list leaves "NULL" in the template's element.
struct value_list_place {
    std::string_view block;
    std::string_view item;
    const record_value* values;
    std::size_t capacity;
};

inline constexpr std::array<value_list_place, 2> value_list_places{{
    {"spectral_analyzers", "spectral_analyzer", spectral_analyzer_values.data(), spectral_analyzer_values.size()},
    {"detectors", "detector", detector_values.data(), detector_values.size()},
}};

// A block repeating an element that holds two values (documentations, links).
// With none given, the template's element stays with both values empty.
struct pair_place {
    std::string_view block;
    std::string_view item;
    std::string_view first;
    std::string_view second;
    const value_pair* pairs;
    std::size_t capacity;
};

inline constexpr std::array<pair_place, 2> pair_places{{
    {"documentations", "documentation", "name", "filename", documentation_pairs.data(), documentation_pairs.size()},
    {"links", "link", "name", "url", link_pairs.data(), link_pairs.size()},
}};

// Elements the filler never changes: every document keeps the template's text.
inline constexpr std::array<std::string_view, 2> fixed_elements{{"import_mode", "database_uid"}};

}  // namespace tavimor
