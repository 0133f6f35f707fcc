// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Tavimor developers
//
// The one size bound of the files Tavimor writes and reads again: documents,
// drafts and records, whether tavimor-cli or the form writes them. Every
// reader refuses a file past it, and every writer refuses to write one, so
// that nothing written is a file that cannot be opened again. 64 MiB holds
// any record typed or generated in practice many times over, and keeps what
// a reader holds in memory, a small multiple of the file, within a desktop's
// means.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavimor {

// The largest file read, and so the largest written, in bytes (64 MiB).
inline constexpr std::size_t max_file_size = std::size_t{64} << 20;

// True when a file of `bytes` bytes is one the readers take.
constexpr bool fits_read_bound(std::size_t bytes) { return bytes <= max_file_size; }

// Why a file of `bytes` bytes is not written:
// "<what> larger than 64 MiB (<bytes> bytes), the most tavimor-cli and the form read back".
std::string beyond_read_bound(std::string_view what, std::size_t bytes);

}  // namespace tavimor
