// SPDX-License-Identifier: MIT
#include "cli/claimed_names.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/uchar.h>
#include <zlib.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <random>

namespace tavimor::cli {
namespace {

constexpr std::size_t names_per_block = 128;

// zlib's window (2^13 bytes) and hash table (2^(5 + 7) entries) for blocks
// of some 6 KiB; its defaults are sized for 32 KiB and more.
constexpr int block_window_bits = 13;
constexpr int block_memory_level = 5;

// The slot where a search for this check starts, spread over any table size.
std::size_t home_slot(std::uint32_t check, std::size_t size) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(check) * size) >> 32);
}

std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// SipHash-2-4 of bytes under a 128-bit key: a hash no one can make names
// meet in without knowing the key.
std::uint64_t siphash(const std::array<std::uint64_t, 2>& key, std::string_view bytes) {
    std::uint64_t v0 = 0x736f6d6570736575ULL ^ key[0], v1 = 0x646f72616e646f6dULL ^ key[1];
    std::uint64_t v2 = 0x6c7967656e657261ULL ^ key[0], v3 = 0x7465646279746573ULL ^ key[1];
    const auto round = [&] {
        v0 += v1, v1 = rotl(v1, 13), v1 ^= v0, v0 = rotl(v0, 32);
        v2 += v3, v3 = rotl(v3, 16), v3 ^= v2;
        v0 += v3, v3 = rotl(v3, 21), v3 ^= v0;
        v2 += v1, v1 = rotl(v1, 17), v1 ^= v2, v2 = rotl(v2, 32);
    };
    const auto word = [&](std::uint64_t m) {
        v3 ^= m;
        round();
        round();
        v0 ^= m;
    };
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t m = 0;
        for (int b = 7; b >= 0; --b) m = (m << 8) | static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(b)]);
        word(m);
    }
    std::uint64_t last = static_cast<std::uint64_t>(bytes.size()) << 56;
    for (std::size_t b = 0; i + b < bytes.size(); ++b)
        last |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i + b])) << (8 * b);
    word(last);
    v2 ^= 0xff;
    for (int r = 0; r < 4; ++r) round();
    return v0 ^ v1 ^ v2 ^ v3;
}

bool is_ascii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// same_file_key into `key`, whose memory an ASCII name's key reuses.
void same_file_key_into(std::string& key, std::string_view name) {
    if (!is_ascii(name)) {
        key = same_file_key(name);
        return;
    }
    key.assign(name);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

}  // namespace

std::string same_file_key(std::string_view name) {
    // ASCII is its own NFC; its full case folding is its lower case.
    if (is_ascii(name)) {
        std::string key;
        same_file_key_into(key, name);
        return key;
    }
    // Canonical caseless matching: decomposed, folded, then composed, so
    // that folding sees every letter apart from its marks.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) throw std::runtime_error("Unicode normalisation data missing");
    icu::UnicodeString text = nfd->normalize(icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(),
                                                                                          static_cast<int32_t>(name.size()))),
                                             status);
    text.foldCase(U_FOLD_CASE_DEFAULT);
    text = nfc->normalize(text, status);
    if (U_FAILURE(status)) throw std::bad_alloc();
    std::string key;
    text.toUTF8String(key);
    return key;
}

claimed_names::claimed_names() {
    std::random_device random;
    for (std::uint64_t& part : seed_) part = (static_cast<std::uint64_t>(random()) << 32) ^ random();
}

claimed_names::~claimed_names() = default;

void claimed_names::insert(std::vector<slot>& slots, const slot& item) {
    for (std::size_t i = home_slot(item.check, slots.size());; i = i + 1 == slots.size() ? 0 : i + 1) {
        if (slots[i].number == 0) {
            slots[i] = item;
            return;
        }
    }
}

claimed_names::claimant_info claimed_names::entry(std::uint32_t number) const {
    const std::size_t index = number / names_per_block;
    std::string_view entries = open_block_;
    if (index < blocks_.size()) {
        if (unpacked_index_ != index) {
            const block& packed = blocks_[index];
            unpacked_.resize(packed.raw_size);
            uLongf size = packed.raw_size;
            if (::uncompress(reinterpret_cast<Bytef*>(unpacked_.data()), &size, packed.bytes.get(), packed.size) !=
                    Z_OK ||
                size != packed.raw_size)
                throw std::runtime_error("claimed names damaged");
            unpacked_index_ = index;
        }
        entries = unpacked_;
    }
    // Each entry: the place in 4 bytes, least significant first, then the
    // name and a NUL byte (which no file name holds).
    for (std::size_t skip = number % names_per_block; skip > 0; --skip)
        entries.remove_prefix(entries.find('\0', 4) + 1);
    place by = 0;
    for (int b = 3; b >= 0; --b) by = (by << 8) | static_cast<unsigned char>(entries[static_cast<std::size_t>(b)]);
    entries.remove_prefix(4);
    return {by, std::string(entries.substr(0, entries.find('\0')))};
}

std::uint64_t claimed_names::hash_of(std::string_view name) const {
    if (name == hashed_name_) return hashed_;
    same_file_key_into(hashed_key_, name);
    hashed_name_ = name;
    hashed_ = siphash(seed_, hashed_key_);
    return hashed_;
}

claimed_names::claimant_info claimed_names::claimant(std::string_view name) const {
    const std::uint64_t h = hash_of(name);
    const std::vector<slot>& slots = tables_[h >> 56].slots;
    if (slots.empty()) return {};
    const auto check = static_cast<std::uint32_t>(h);
    for (std::size_t i = home_slot(check, slots.size()); slots[i].number != 0; i = i + 1 == slots.size() ? 0 : i + 1) {
        if (slots[i].check != check) continue;
        claimant_info earlier = entry(slots[i].number - 1);
        if (earlier.name == name || same_file_key(earlier.name) == hashed_key_) return earlier;
    }
    return {};
}

void claimed_names::claim(std::string_view name, place by) {
    const std::uint64_t h = hash_of(name);
    const std::uint32_t number = count_++;
    table& t = tables_[h >> 56];
    // Up to nine tenths full, growing by a quarter: little memory is idle,
    // and a search still ends after a few dozen slots side by side.
    if (10 * (t.used + 1) > 9 * t.slots.size()) {
        std::vector<slot> grown(t.slots.empty() ? 16 : t.slots.size() + t.slots.size() / 4);
        for (const slot& old : t.slots)
            if (old.number != 0) insert(grown, old);
        t.slots.swap(grown);
    }
    for (int b = 0; b < 4; ++b) open_block_.push_back(static_cast<char>((by >> (8 * b)) & 0xFF));
    open_block_.append(name).push_back('\0');
    insert(t.slots, {static_cast<std::uint32_t>(h), number + 1});
    ++t.used;
    if (count_ % names_per_block != 0) return;

    // A full block is compressed and kept; the open one starts anew. The
    // compressor is set up once: setting it up costs more than a block. Its
    // fastest level takes half the time of the default for half a byte more
    // a name (21.9 against 21.4 bytes a name for a million names).
    if (!compressor_) {
        compressor_.reset(new z_stream{});
        // A window and hash table of a block's size: each block starts
        // anew, and a reset clears the whole table.
        if (::deflateInit2(compressor_.get(), Z_BEST_SPEED, Z_DEFLATED, block_window_bits, block_memory_level,
                           Z_DEFAULT_STRATEGY) != Z_OK) {
            compressor_.reset();
            throw std::bad_alloc();
        }
    }
    z_stream& z = *compressor_;
    ::deflateReset(&z);
    const auto raw_size = static_cast<uLong>(open_block_.size());
    const uLong bound = ::deflateBound(&z, raw_size);
    if (packing_.size() < bound) packing_.resize(bound);
    z.next_in = reinterpret_cast<Bytef*>(open_block_.data());
    z.avail_in = static_cast<uInt>(raw_size);
    z.next_out = packing_.data();
    z.avail_out = static_cast<uInt>(packing_.size());
    if (::deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::bad_alloc();
    block packed;
    packed.size = static_cast<std::uint32_t>(z.total_out);
    packed.raw_size = static_cast<std::uint32_t>(raw_size);
    packed.bytes.reset(new unsigned char[packed.size]);
    std::memcpy(packed.bytes.get(), packing_.data(), packed.size);
    blocks_.push_back(std::move(packed));
    open_block_.clear();
}

void claimed_names::end_compressor::operator()(z_stream_s* z) const {
    ::deflateEnd(z);
    delete z;
}

}  // namespace tavimor::cli
