#include "cli/claimed_names.h"

#include <functional>
#include <string>

namespace tavimor::cli {

namespace {

// The slot where a search for this hash starts, spread over any table size.
std::size_t home_slot(std::uint32_t hash_low, std::size_t size) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash_low) * size) >> 32);
}

}  // namespace

void claimed_names::insert(std::vector<entry>& slots, const entry& item) {
    for (std::size_t i = home_slot(item.hash_low, slots.size());; i = i + 1 == slots.size() ? 0 : i + 1) {
        if (slots[i].by == 0) {
            slots[i] = item;
            return;
        }
    }
}

claimed_names::place claimed_names::claimant(std::string_view name) const {
    const entry item = make_entry(name, 0);
    const std::vector<entry>& slots = tables_[item.hash_high >> 24].slots;
    if (slots.empty()) return 0;
    for (std::size_t i = home_slot(item.hash_low, slots.size()); slots[i].by != 0; i = i + 1 == slots.size() ? 0 : i + 1)
        if (slots[i].hash_high == item.hash_high && slots[i].hash_low == item.hash_low) return slots[i].by;
    return 0;
}

void claimed_names::claim(std::string_view name, place by) {
    const entry item = make_entry(name, by);
    table& t = tables_[item.hash_high >> 24];
    // Up to nine tenths full, growing by a quarter: little memory is idle,
    // and a search still ends after a few dozen slots side by side.
    if (10 * (t.used + 1) > 9 * t.slots.size()) {
        std::vector<entry> grown(t.slots.empty() ? 16 : t.slots.size() + t.slots.size() / 4);
        for (const entry& old : t.slots)
            if (old.by != 0) insert(grown, old);
        t.slots.swap(grown);
    }
    insert(t.slots, item);
    ++t.used;
}

claimed_names::entry claimed_names::make_entry(std::string_view name, place by) {
    const std::uint64_t hash = std::hash<std::string_view>{}(name);
    return {static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(hash), by};
}

}  // namespace tavimor::cli
