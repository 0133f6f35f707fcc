// SPDX-License-Identifier: MIT
// Writing files so that nothing is ever half-written or lost.
//
// Every document goes to a new file in the target's own folder, is flushed to
// the disk (fsync; FlushFileBuffers on Windows) and only then given its name.
// On Linux the new file has no name until then (O_TMPFILE, linked into place),
// so a run that is killed leaves nothing behind; elsewhere it is a hidden
// temporary file renamed onto the name. A write that fails (full disk, no
// permission) leaves the folder as it was. An existing file is replaced only
// when asked, and only if the user may write it; it keeps its permission
// bits. Keeping an existing file is checked by the link or rename itself, so
// no file that appears meanwhile is overwritten. A folder is never replaced.
//
// The command-line tool writes its documents this way, and the form its
// drafts, documents and recovery drafts; nothing here needs Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "instrument_core/file_names.h"
#include "instrument_core/outcome.h"
#include "instrument_core/unique_handle.h"

namespace tavimor {

// What a write did not do, for a caller that words it itself (the form, in
// the user's language); write_result::error says the same in English.
enum class write_step {
    none,
    open_folder,   // "cannot open folder"
    name,          // "not a valid file name"
    folder_there,  // "is a folder"
    exists,        // "already exists; use --force to replace it"
    read_only,     // "read-only; not replaced"
    create,        // "cannot create a file in the folder"
    write,         // "cannot write": written, flushed or named
    make,          // "could not be made; not written"
    sync_folder,   // "cannot sync folder"
};

// The system's reason behind a step, by kind; `other` for one the kinds do not name.
enum class system_reason { none, no_space, quota, permission, read_only_file_system, io_error, not_found,
                           name_too_long, too_large, other };

// Why a write failed: its step, the system's reason and the system's words for it.
struct write_cause {
    write_step step = write_step::none;
    system_reason reason = system_reason::none;
    std::string system_text;
};

// Outcome of one write; error says why, naming the file, when not written,
// and cause says the same by kind. Statuses: exists (kept, since it was not
// to be replaced), read_only (an existing file that was to be replaced has
// no write bit, or the user may not write it, so it was kept), failed (the
// system refused), not_synced (the file is written and in place, any old
// one replaced, but its folder could not be synced, so after a power cut
// the folder may not show it).
struct write_result : outcome {
    write_cause cause;
};

// The English words of `step`, as error holds them.
std::string_view step_words(write_step step);

// Where the bytes of a new file go while it is made: at any offset, as a
// writer that goes back to fill in a header (a zip's) needs.
class file_sink {
public:
    virtual ~file_sink() = default;
    // Writes bytes at offset; false when the system refused.
    virtual bool write_at(std::uint64_t offset, std::string_view bytes) = 0;
};

// Makes a file's bytes into a sink; false when they could not be made.
using file_producer = std::function<bool(file_sink&)>;

// An open folder into which files are written one after another. Renames
// are made durable by sync(), once for a whole batch.
class output_folder {
public:
    // Opens the folder; ok() tells whether that worked, error() why not.
    explicit output_folder(std::string path);
    ~output_folder();
    output_folder(const output_folder&) = delete;
    output_folder& operator=(const output_folder&) = delete;

    // Whether the folder could be opened.
    bool ok() const { return open_; }

    // Why the folder could not be opened or synced.
    const std::string& error() const { return error_; }
    // The same by kind.
    const write_cause& error_cause() const { return error_cause_; }

    // How a file of this folder is named in messages.
    std::string display_path(std::string_view file_name) const;

    // The longest file name, in bytes, this folder takes (file_names.h's folder_name_limit).
    std::size_t name_limit() const { return name_limit_; }

    // True when file_name names an existing file (not a folder) here.
    bool holds_file(std::string_view file_name) const;

    // Writes bytes to file_name (a plain name, no slash; on Windows no
    // backslash or colon either) in this folder. An existing file is kept,
    // and status::exists returned, unless replace.
    write_result write(std::string_view file_name, std::string_view bytes, bool replace);

    // The same for bytes that `produce` makes straight into the new file, so
    // that a large file is never held whole in memory. When it returns false
    // without a refused write, the error says the file "could not be made".
    write_result write_made(std::string_view file_name, const file_producer& produce, bool replace);

    // Flushes the folder itself so that the new names survive a crash (not
    // possible for a folder that may be written but not read).
    bool sync();

private:
    std::string next_temp_name();
#ifndef _WIN32
    // Removes the hidden temporary files left here by runs that are gone.
    void remove_stale_temporaries();
    // The outcome for a new file whose name is taken: a folder or a file.
    write_result name_taken(const std::string& target, const std::string& shown) const;
#endif
#ifdef _WIN32
    std::wstring wide_folder() const;
#endif

    // Sets error_ and error_cause_: the folder failed at `step` for `reason`.
    void fail(write_step step, system_reason reason, std::string system_text);

    std::string path_;
    std::string error_;
    write_cause error_cause_;
    bool open_ = false;
    unique_fd fd_;              // the folder's descriptor (POSIX only)
    bool syncable_ = true;      // false for a folder opened without read access
    bool unnamed_files_ = true; // whether new files start without a name
    unsigned long temp_counter_ = 0;
    std::size_t name_limit_ = default_name_limit;
};

// Writes one file at path the same way and syncs its folder; a folder that
// cannot be synced gives status::not_synced.
write_result write_file_atomically(const std::string& path, std::string_view bytes, bool replace);
write_result write_file_atomically(const std::string& path, const file_producer& produce, bool replace);

#ifdef _WIN32
// A UTF-8 path as the UTF-16 text Windows' wide file calls take; empty when
// the text is not valid UTF-8.
std::wstring to_wide(std::string_view utf8);

// A UTF-16 text (a command-line argument, a system message) as UTF-8.
std::string to_utf8(std::wstring_view wide);
#endif

}  // namespace tavimor
