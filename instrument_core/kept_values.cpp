// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Tavimor developers
#include "instrument_core/kept_values.h"

#include <algorithm>

#include "instrument_core/document_places.h"

namespace tavimor {

namespace {

// Notes `value` when `read` is not what was given; "NULL" may read as empty.
void compare(std::vector<changed_value>& changed, record_value value, const std::string& given,
             const std::string& read, bool null_reads_empty) {
    // A typed "NULL" that comes back empty counts as kept only if the caller allows it, and any
    // other text must match byte for byte.
    if (given == read || (null_reads_empty && given == "NULL" && read.empty())) return;
    changed.push_back({value, read});
}

// A list of single values, written packed; "NULL" alone reads as an empty list.
template <typename Values>
void compare_list(std::vector<changed_value>& changed, const InstrumentRecord& record, const InstrumentRecord& read,
                  const Values& values) {
    // Counted before the loop because the "NULL" allowance depends on the whole list: "NULL" as
    // the single given item may read back empty, but beside a second item it must come back as
    // "NULL".
    const auto given = std::count_if(values.begin(), values.end(),
                                     [&](record_value value) { return !(record.*value).empty(); });
    std::size_t n = 0;
    // n moves only on given items, so it never passes the current slot. With slots 1 and 3 filled,
    // slot 3 is compared with what was read into slot 2, and a difference is noted under slot 3,
    // where the record holds it.
    for (record_value value : values)
        if (!(record.*value).empty()) compare(changed, value, record.*value, read.*values[n++], given == 1);
}

// Groups of two keyed on their first value, written packed.
template <typename Pairs>
void compare_pairs(std::vector<changed_value>& changed, const InstrumentRecord& record, const InstrumentRecord& read,
                   const Pairs& pairs) {
    std::size_t n = 0;
    for (const value_pair& pair : pairs) {
        // Skipping without advancing n keeps the next given pair lined up with its packed place.
        if ((record.*pair.first).empty()) continue;
        compare(changed, pair.first, record.*pair.first, read.*pairs[n].first, false);
        compare(changed, pair.second, record.*pair.second, read.*pairs[n].second, false);
        ++n;
    }
}

}  // namespace

std::vector<changed_value> values_not_kept(const InstrumentRecord& record, const InstrumentRecord& read) {
    std::vector<changed_value> changed;
    // The technique matters here: it helps decide whether an empty element is written as "NULL",
    // and so whether "NULL" may read back empty.
    for (const value_element& element : value_elements)
        compare(changed, element.value, record.*element.value, read.*element.value,
                writes_null_when_empty(element.rule, record.technique));
    for (record_value value : {&InstrumentRecord::lab_current_acronym, &InstrumentRecord::lab_current_comment})
        compare(changed, value, record.*value, read.*value, false);
    compare_pairs(changed, record, read, lab_previous_pairs);
    compare_list(changed, record, read, spectral_analyzer_values);
    compare_list(changed, record, read, detector_values);
    compare_pairs(changed, record, read, documentation_pairs);
    compare_pairs(changed, record, read, link_pairs);
    compare_pairs(changed, record, read, publication_pairs);
    // The calls above append group by group, so sorting by index gives the record order callers
    // are promised.
    std::sort(changed.begin(), changed.end(), [](const changed_value& a, const changed_value& b) {
        return value_index(a.value) < value_index(b.value);
    });
    return changed;
}

}  // namespace tavimor
