// SPDX-License-Identifier: MIT
// The file names a batch has already claimed, so that two of its records
// never write the same file, also on a file system that takes two different
// names for one (macOS's and Windows' usual ones, many shared drives).
//
// Two names are the same file when their keys are equal: the name in Unicode
// NFC with full case folding (same_file_key), so that the Kelvin sign and
// "K", "Ā" and "A" followed by a combining macron, or "a" and "A" are one.
//
// Each name is kept exactly, so a different name is never taken for a claimed
// one. To hold a million names in a few MiB, the claims (place and name) are
// kept in blocks of 128 compressed together (names of one batch share most of
// their text: some 5 bytes a claim), and a table of 8-byte slots finds them:
// 32 bits of a keyed hash of the key (random per run, so no one can prepare
// names that meet in it) and the claim's number. A claim is decompressed only
// when those bits match, which for a different name is about one lookup in a
// few hundred million. The table is 256 small ones that grow one at a time, so
// memory never doubles at once. generate's peak for a million records of the
// batch benchmark's kind is 26.5 MiB, some 21 bytes a record above its start.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct z_stream_s;

namespace tavimor::cli {

// The key under which a file system may take two names for one file: NFC
// with full case folding, in UTF-8.
std::string same_file_key(std::string_view name);

class claimed_names {
public:
    // A place is any number from 1 up that says where a record came from.
    using place = std::uint32_t;

    // A name claimed earlier: the place that claimed it (0 when none did) and
    // the name exactly as it was claimed.
    struct claimant_info {
        place by = 0;
        std::string name;

        explicit operator bool() const { return by != 0; }
    };

    claimed_names();
    ~claimed_names();

    // The claim on a name that is the same file as `name`, if any.
    claimant_info claimant(std::string_view name) const;

    // Claims name for `by` (a name not claimed yet).
    void claim(std::string_view name, place by);

private:
    struct slot {
        std::uint32_t check = 0;
        std::uint32_t number = 0;  // the name's number + 1; 0: an empty slot
    };
    struct table {
        std::vector<slot> slots;
        std::size_t used = 0;
    };
    struct block {
        std::unique_ptr<unsigned char[]> bytes;
        std::uint32_t size = 0;      // compressed
        std::uint32_t raw_size = 0;
    };

    // The keyed hash of the name's same_file_key, which hashed_key_ then
    // holds (known without a look when the name was asked for just before).
    std::uint64_t hash_of(std::string_view name) const;
    static void insert(std::vector<slot>& slots, const slot& item);
    // The place and name of the claim of this number.
    claimant_info entry(std::uint32_t number) const;

    std::array<std::uint64_t, 2> seed_{};
    std::array<table, 256> tables_;
    std::vector<block> blocks_;   // full blocks, compressed
    std::string open_block_;      // the claims of the block being filled
    std::uint32_t count_ = 0;     // claims so far
    mutable std::string unpacked_;       // the last block decompressed ...
    mutable std::size_t unpacked_index_ = SIZE_MAX;  // ... and its index
    mutable std::string hashed_name_;    // the last name hashed ...
    mutable std::string hashed_key_;     // ... its same_file_key ...
    mutable std::uint64_t hashed_ = 0;   // ... and its hash
    struct end_compressor {
        void operator()(z_stream_s* z) const;
    };
    std::unique_ptr<z_stream_s, end_compressor> compressor_;
    std::vector<unsigned char> packing_;  // the compressor's output
};

}  // namespace tavimor::cli
