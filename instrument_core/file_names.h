// SPDX-License-Identifier: MIT
// File names: the suffixes of documents and drafts, how long a name a folder
// takes, and names made from an instrument UID (the name the form's save
// dialog suggests and the name tavimor-cli writes).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavimor {

// Suffix of instrument documents: the form's Generate, tavimor-cli's
// generate and sample.
inline constexpr std::string_view document_suffix = ".xml";
// Suffix of the drafts the form names: the drafts' own file type, which the
// package and the Windows build register, and still JSON to any program.
inline constexpr std::string_view draft_suffix = ".tavimor.json";

// The longest file name, in bytes, assumed where the file system does not tell.
inline constexpr std::size_t default_name_limit = 255;

// The longest file name, in bytes, that the file system of `folder` takes,
// at most default_name_limit; default_name_limit where the system does not
// tell (Windows counts in UTF-16 units, which shortened_file_name bounds too).
std::size_t folder_name_limit(const std::string& folder);

// The text as a file name every system can hold, on every system alike (a
// document saved on Linux may go to a Windows share or a FAT stick):
// - each control or bidirectional character (shown_text.h's
//   is_control_or_bidi) becomes "_": a file name never holds a line end, a
//   tab or anything that reorders a file list;
// - each of < > : " / \ | ? * becomes "_", as do dots and blanks at the end,
//   which Windows would drop;
// - a name that Windows keeps for a device (CON, PRN, AUX, NUL, COM1-COM9,
//   LPT1-LPT9, in any case, alone or before a dot) gets "_" after that part:
//   "nul.xml" becomes "nul_.xml".
// Only the name changes; the document keeps its values. Bytes that are not
// UTF-8 are kept.
std::string file_name_safe(std::string_view text);

// `stem` followed by `suffix`, the stem cut by whole characters so that the
// name takes at most `max_bytes` bytes and at most `max_bytes` UTF-16 units
// (file systems count either). A stem that fits is kept whole.
std::string shortened_file_name(std::string_view stem, std::size_t max_bytes, std::string_view suffix);

}  // namespace tavimor
