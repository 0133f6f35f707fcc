// The file names a batch has already claimed, so that two of its records
// never write the same file.
//
// Only a 64-bit hash of each name is kept, with the place of the record that
// claimed it: about 16 MiB for a million names, in 256 small tables that
// grow one at a time, so memory never doubles at once. Two different names
// share a hash with a chance of about one in 30 million for a million names.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tavimor::cli {

class claimed_names {
public:
    // A place is any number from 1 up that says where a record came from.
    using place = std::uint32_t;

    // The place that claimed name, or 0 when none did.
    place claimant(std::string_view name) const;

    // Claims name for `by` (a name not claimed yet).
    void claim(std::string_view name, place by);

private:
    struct entry {
        std::uint32_t hash_high = 0;
        std::uint32_t hash_low = 0;
        place by = 0;  // 0: an empty slot
    };
    struct table {
        std::vector<entry> slots;
        std::size_t used = 0;
    };

    static entry make_entry(std::string_view name, place by);
    static void insert(std::vector<entry>& slots, const entry& item);

    std::array<table, 256> tables_;
};

}  // namespace tavimor::cli
