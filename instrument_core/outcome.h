// SPDX-FileCopyrightText: The Tavimor developers
// SPDX-License-Identifier: MIT
// The one shape of "it worked, or where and why not" below the entry points.
//
// Every operation of the core gives an outcome: reading a document, a
// record, a draft or a workbook, filling a template, writing a file or a
// workbook, the sample run. An operation that also gives something (a
// record, a document's bytes) returns a struct that is an outcome and holds
// that payload beside it. Callers ask one way:
//   if (!read) print(read.description());
// and a position, where the input has one, is in line and column.
#pragma once

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

namespace tavimor {

// Every way an operation of the core ends, listed once.
enum class result_status : unsigned char {
    ok,
    out_of_memory,
    internal_error,   // a fault of the program or a library, not of the input
    too_large,        // past the size the operation takes
    not_well_formed,  // not XML, or not namespace-well-formed
    not_utf8,         // declares or is in another encoding
    has_doctype,      // a DOCTYPE declaration, refused unread
    beyond_limits,    // nested too deep, or too many attributes or namespace declarations
    not_instrument,   // another root, namespace or type, or no instrument element
    invalid,          // breaks a rule of its format: a record's JSON, a workbook, a cell
    exists,           // a file was kept where a new one was not to replace it
    read_only,        // a file to be replaced has no write bit, so it was kept
    failed,           // the system refused: a folder, a read, a write, a sync
    not_synced,       // written and in place, but its folder could not be synced
    not_found,        // a file looked for is not there, or is no regular file
};

// Each status's name, the description of an outcome that has no text.
inline constexpr std::string_view result_status_names[] = {
    "ok",          "out of memory",  "internal error",  "too large", "not well-formed",
    "not UTF-8",   "has a DOCTYPE",  "beyond limits",   "not an instrument document",
    "invalid",     "exists",         "read-only",       "failed",         "not synced",
    "not found",
};
static_assert(std::size(result_status_names) == static_cast<std::size_t>(result_status::not_found) + 1);

// Whether an operation worked, where it stopped and why.
struct outcome {
    result_status status = result_status::ok;
    // Where in the input the operation stopped (from 1); 0 when it has no place.
    std::size_t line = 0;
    std::size_t column = 0;
    // Why, in the words the user reads, its place included where the input
    // has one; empty when the status says it all.
    std::string error;

    explicit operator bool() const { return status == result_status::ok; }

    // Ends the operation with this status and reason.
    void fail(result_status why, std::string text) {
        status = why;
        error = std::move(text);
    }

    // The reason, or the status's name when there is no text.
    std::string description() const {
        if (!error.empty()) return error;
        return std::string(result_status_names[static_cast<std::size_t>(status)]);
    }
};

// An outcome that failed with this status and reason.
inline outcome failure(result_status why, std::string text) {
    outcome result;
    result.fail(why, std::move(text));
    return result;
}

}  // namespace tavimor
