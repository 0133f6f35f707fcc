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
#include "instrument_core/unique_handle.h"

namespace tavimor {

// Outcome of one write; error says why, naming the file, when not written.
struct write_result {
    // read_only: an existing file that was to be replaced has no write bit
    // (or the user may not write it), so it was kept.
    enum class status { written, exists, read_only, failed };
    status state = status::written;
    std::string error;

    bool ok() const { return state == status::written; }
};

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

    std::string path_;
    std::string error_;
    bool open_ = false;
    unique_fd fd_;              // the folder's descriptor (POSIX only)
    bool syncable_ = true;      // false for a folder opened without read access
    bool unnamed_files_ = true; // whether new files start without a name
    unsigned long temp_counter_ = 0;
    std::size_t name_limit_ = default_name_limit;
};

// Writes one file at path the same way and syncs its folder.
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
