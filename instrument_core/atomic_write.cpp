// SPDX-License-Identifier: MIT
#include "instrument_core/atomic_write.h"

#include "instrument_core/platform.h"

#include "instrument_core/shown_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavimor {
namespace {

// Characters that end a folder name in a path, and those a plain file name
// may not hold (on Windows a colon names a drive or a stream of the file).
#ifdef _WIN32
constexpr std::string_view separators = "/\\";
constexpr const char* native_separator = "\\";
constexpr std::string_view not_in_names("/\\:\0", 4);
#else
constexpr std::string_view separators = "/";
constexpr const char* native_separator = "/";
constexpr std::string_view not_in_names("/\0", 2);
#endif

// The words of each step, as the command-line tool prints them.
struct step_text {
    write_step step;
    std::string_view words;
};
constexpr step_text step_texts[] = {
    {write_step::open_folder, "cannot open folder"},
    {write_step::name, "not a valid file name"},
    {write_step::folder_there, "is a folder"},
    {write_step::exists, "already exists; use --force to replace it"},
    {write_step::read_only, "read-only; not replaced"},
    {write_step::create, "cannot create a file in the folder"},
    {write_step::write, "cannot write"},
    {write_step::make, "could not be made; not written"},
    {write_step::sync_folder, "cannot sync folder"},
};

// A write that failed with this status, reason and cause.
write_result failed_with(result_status state, std::string error, write_cause cause) {
    write_result result;
    result.fail(state, std::move(error));
    result.cause = std::move(cause);
    return result;
}

// A failure at `step` of the file shown as `shown`, for the system's
// `reason` in its words (none for a step of our own).
write_result step_failed(result_status state, const std::string& shown, write_step step,
                         system_reason reason = system_reason::none, std::string system_text = {}) {
    std::string error = shown + ": " + std::string(step_words(step));
    if (!system_text.empty()) error += ": " + system_text;
    return failed_with(state, std::move(error), {step, reason, std::move(system_text)});
}

bool valid_file_name(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : not_in_names)
        if (name.find(c) != std::string::npos) return false;
    return true;
}

#ifndef _WIN32

std::string reason(int error) { return std::strerror(error); }

system_reason reason_kind(int error) {
    switch (error) {
    case ENOSPC: return system_reason::no_space;
    case EDQUOT: return system_reason::quota;
    case EACCES:
    case EPERM: return system_reason::permission;
    case EROFS: return system_reason::read_only_file_system;
    case EIO: return system_reason::io_error;
    case ENOENT:
    case ENOTDIR: return system_reason::not_found;
    case ENAMETOOLONG: return system_reason::name_too_long;
    case EFBIG: return system_reason::too_large;
    default: return system_reason::other;
    }
}

// A failure at `step` for the system's error `error`.
write_result system_failed(const std::string& shown, write_step step, int error) {
    return step_failed(result_status::failed, shown, step, reason_kind(error), reason(error));
}

// A new file's descriptor as a sink; remembers why a write was refused.
class fd_sink final : public file_sink {
public:
    explicit fd_sink(int fd) : fd_(fd) {}

    bool write_at(std::uint64_t offset, std::string_view bytes) override {
        while (!bytes.empty()) {
            const ssize_t n = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
            if (n < 0) {
                if (errno == EINTR) continue;
                error = errno;
                return false;
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
            offset += static_cast<std::uint64_t>(n);
        }
        return true;
    }

    int error = 0;

private:
    int fd_;
};

// Renames without replacing: the kernel refuses when the target exists. On a
// file system without that rename, a hard link does the same check.
int rename_no_replace(int dir, const char* from, const char* to) {
    if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (::linkat(dir, from, dir, to, 0) != 0) return -1;
    ::unlinkat(dir, from, 0);
    return 0;
}

// Gives an unnamed file (O_TMPFILE) a name in the folder; fails with EEXIST
// when the name is taken. Through /proc any user may do it; without /proc
// only a process allowed to link any open file.
int link_unnamed(int dir, int fd, const char* name) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, path.c_str(), dir, name, AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != ENOENT) return -1;
    return ::linkat(fd, "", dir, name, AT_EMPTY_PATH);
}

// Errors that say the system cannot make or link unnamed files here.
bool no_unnamed_files(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOENT || error == EPERM;
}

}  // namespace

output_folder::output_folder(std::string path) : path_(std::move(path)) {
    if (path_.empty()) path_ = ".";
    fd_.reset(::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd_ && errno == EACCES) {
        // A folder one may write but not read (a drop folder): reachable by
        // path, though it cannot be flushed itself.
        fd_.reset(::open(path_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        syncable_ = false;
    }
    open_ = static_cast<bool>(fd_);
    if (!open_) fail(write_step::open_folder, reason_kind(errno), reason(errno));
    if (open_ && syncable_) remove_stale_temporaries();
    // Asked once: a batch names every file by it, and the folder's file
    // system does not change while it is open.
    if (open_) name_limit_ = folder_name_limit(path_);
}

// A hidden file of a run that no longer exists: ".tavimor-<pid>-<n>.tmp"
// whose process is gone (or another of the same number now runs; then the
// lock below decides) and that no writer holds locked.
static bool is_stale_temporary(int dir, const char* name) {
    unsigned long pid = 0;
    unsigned long counter = 0;
    int end = 0;
    if (std::sscanf(name, ".tavimor-%lu-%lu.tmp%n", &pid, &counter, &end) != 2 || name[end] != '\0') return false;
    if (pid == static_cast<unsigned long>(::getpid())) return false;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return false;
    const unique_fd file(::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file) return false;
    struct stat entry {};
    return ::fstat(file.get(), &entry) == 0 && S_ISREG(entry.st_mode) && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0;
}

void output_folder::remove_stale_temporaries() {
    unique_fd listing(::openat(fd_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing) return;
    const unique_folder entries(::fdopendir(listing.get()));
    if (!entries) return;
    listing.release();  // the listing closes it now
    while (const dirent* entry = ::readdir(entries.get()))
        if (std::strncmp(entry->d_name, ".tavimor-", 9) == 0 && is_stale_temporary(fd_.get(), entry->d_name))
            ::unlinkat(fd_.get(), entry->d_name, 0);
}

bool output_folder::holds_file(std::string_view file_name) const {
    struct stat entry {};
    return ok() && ::fstatat(fd_.get(), std::string(file_name).c_str(), &entry, 0) == 0 && !S_ISDIR(entry.st_mode);
}

write_result output_folder::write_made(std::string_view file_name, const file_producer& produce, bool replace) {
    using status = result_status;
    const std::string target(file_name);
    // Messages name the file as shown to the user; built only for a failure.
    const auto failed = [&](write_step step, int error = 0) {
        return error != 0 ? system_failed(display_path(file_name), step, error)
                          : step_failed(status::failed, display_path(file_name), step);
    };
    if (!ok()) return failed_with(status::failed, error_, error_cause_);
    if (!valid_file_name(target)) return failed(write_step::name);

    // What stands there decides: a folder is never replaced, a file only when
    // asked and when the user may write it; a replaced file keeps its
    // permission bits, as the form's save does. A new file that must not
    // replace anything is not looked for first: its link or rename fails on
    // any name that is taken, and only then is it told what stands there
    // (one system call less per file of a batch).
    struct stat existing {};
    bool keep_mode = false;
    if (replace) {
        if (::fstatat(fd_.get(), target.c_str(), &existing, 0) == 0) {
            if (S_ISDIR(existing.st_mode)) return failed(write_step::folder_there);
            // A file without any write bit is read-only for root too, whom
            // the access check alone would let through.
            if ((existing.st_mode & 0222) == 0 || ::faccessat(fd_.get(), target.c_str(), W_OK, AT_EACCESS) != 0)
                return step_failed(status::read_only, display_path(file_name), write_step::read_only);
            keep_mode = true;
        } else if (errno != ENOENT) {
            return failed(write_step::write, errno);
        }
    }

    // The new file: unnamed where the system offers it, so that a killed run
    // leaves nothing behind; else under a hidden name of our own (pid and a
    // counter, with O_EXCL as the final guard). Where unnamed files can be
    // made but not named (no /proc, and no right to link an open file), the
    // one just written is lost with its descriptor: it is written again under
    // a hidden name, as every later file is. So this runs at most twice.
    for (;;) {
        std::string temp;
        unique_fd file;
#ifdef O_TMPFILE
        if (unnamed_files_) {
            file.reset(::openat(fd_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
            if (!file && !no_unnamed_files(errno))
                return failed(write_step::create, errno);
            if (!file) unnamed_files_ = false;
        }
#endif
        const bool unnamed = static_cast<bool>(file);
        for (int attempt = 0; attempt < 100 && !file; ++attempt) {
            temp = next_temp_name();
            file.reset(::openat(fd_.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (!file && errno != EEXIST) break;
        }
        if (!file) return failed(write_step::create, errno);
        const int fd = file.get();
        // A file that will carry a hidden name is held while it is written:
        // another run never takes it for the leftover of a run that is gone,
        // whatever machine this one runs on. An unnamed file linked straight
        // under its own name never carries one.
        if (!unnamed || replace) ::flock(fd, LOCK_EX | LOCK_NB);

        fd_sink sink(fd);
        bool flushed = !keep_mode || ::fchmod(fd, existing.st_mode & 07777) == 0;
        int error = flushed ? 0 : errno;
        if (flushed && !produce(sink)) {
            flushed = false;
            error = sink.error;
        }
        if (flushed && ::fsync(fd) != 0) {
            flushed = false;
            error = errno;
        }
        if (!flushed && error == 0) {  // the producer's own failure: nothing was refused
            file.reset();
            if (!unnamed) ::unlinkat(fd_.get(), temp.c_str(), 0);
            return failed(write_step::make);
        }
        if (unnamed) {
            // Linked into place under the target's name, which fails if the name
            // is taken; to replace a file, under a hidden name that is then
            // renamed over it at once.
            if (error == 0) {
                int linked = -1;
                for (int attempt = 0; attempt < 100; ++attempt) {
                    if (replace) temp = next_temp_name();
                    linked = link_unnamed(fd_.get(), fd, replace ? temp.c_str() : target.c_str());
                    if (linked == 0 || !replace || errno != EEXIST) break;
                }
                if (linked != 0) error = errno;
            }
            file.reset();
            if (error == EEXIST && !replace) return name_taken(target, display_path(file_name));
            if (flushed && no_unnamed_files(error)) {
                unnamed_files_ = false;
                continue;
            }
            if (error != 0) return failed(write_step::write, error);
            if (!replace) return {};
        } else {
            if (file.close() != 0 && error == 0) error = errno;
            if (error != 0) {
                ::unlinkat(fd_.get(), temp.c_str(), 0);
                return failed(write_step::write, error);
            }
        }

        const int renamed = replace ? ::renameat(fd_.get(), temp.c_str(), fd_.get(), target.c_str())
                                    : rename_no_replace(fd_.get(), temp.c_str(), target.c_str());
        if (renamed != 0) {
            error = errno;
            ::unlinkat(fd_.get(), temp.c_str(), 0);
            if (error == EEXIST) return name_taken(target, display_path(file_name));
            return failed(write_step::write, error);
        }
        return {};
    }
}

write_result output_folder::name_taken(const std::string& target, const std::string& shown) const {
    struct stat existing {};
    if (::fstatat(fd_.get(), target.c_str(), &existing, 0) == 0 && S_ISDIR(existing.st_mode))
        return step_failed(result_status::failed, shown, write_step::folder_there);
    return step_failed(result_status::exists, shown, write_step::exists);
}

std::string output_folder::next_temp_name() {
    return ".tavimor-" + std::to_string(::getpid()) + "-" + std::to_string(temp_counter_++) + ".tmp";
}

bool output_folder::sync() {
    if (!ok()) return false;
    if (!syncable_ || ::fsync(fd_.get()) == 0) return true;
    fail(write_step::sync_folder, reason_kind(errno), reason(errno));
    return false;
}

#else  // _WIN32

// A system error code as its message, in UTF-8, without the closing period.
std::string reason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring message(text != nullptr ? text : L"", length);
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ' ||
                                message.back() == L'.'))
        message.pop_back();
    return message.empty() ? "system error " + std::to_string(error) : to_utf8(message);
}

system_reason reason_kind(DWORD error) {
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return system_reason::no_space;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return system_reason::permission;
    case ERROR_WRITE_PROTECT: return system_reason::read_only_file_system;
    case ERROR_CRC:
    case ERROR_IO_DEVICE: return system_reason::io_error;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return system_reason::not_found;
    case ERROR_FILENAME_EXCED_RANGE: return system_reason::name_too_long;
    case ERROR_FILE_TOO_LARGE: return system_reason::too_large;
    default: return system_reason::other;
    }
}

// A failure at `step` for the system's error `error`.
write_result system_failed(const std::string& shown, write_step step, DWORD error) {
    return step_failed(result_status::failed, shown, step, reason_kind(error), reason(error));
}

// A new file's handle as a sink; remembers why a write was refused.
class handle_sink final : public file_sink {
public:
    explicit handle_sink(HANDLE file) : file_(file) {}

    bool write_at(std::uint64_t offset, std::string_view bytes) override {
        while (!bytes.empty()) {
            // On a handle opened for synchronous writes the offset says where.
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
            at.OffsetHigh = static_cast<DWORD>(offset >> 32);
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
            DWORD written = 0;
            if (!WriteFile(file_, bytes.data(), chunk, &written, &at)) {
                error = GetLastError();
                return false;
            }
            bytes.remove_prefix(written);
            offset += written;
        }
        return true;
    }

    DWORD error = 0;

private:
    HANDLE file_;
};

}  // namespace

std::wstring to_wide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int length = static_cast<int>(utf8.size());
    const int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
    if (size <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, wide.data(), size);
    return wide;
}

std::string to_utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int length = static_cast<int>(wide.size());
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), size, nullptr, nullptr);
    return utf8;
}

// Windows keeps no folder open: the folder is checked here and named again
// by path for each file.
output_folder::output_folder(std::string path) : path_(std::move(path)) {
    if (path_.empty()) path_ = ".";
    const std::wstring wide = to_wide(path_);
    const DWORD attributes = wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        fail(write_step::open_folder, wide.empty() ? system_reason::other : reason_kind(GetLastError()),
             wide.empty() ? "not a UTF-8 path" : reason(GetLastError()));
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
        fail(write_step::open_folder, reason_kind(ERROR_DIRECTORY), reason(ERROR_DIRECTORY));
    else
        open_ = true;
}

write_result output_folder::write_made(std::string_view file_name, const file_producer& produce, bool replace) {
    using status = result_status;
    const std::string target(file_name);
    const std::string shown = display_path(file_name);
    if (!ok()) return failed_with(status::failed, error_, error_cause_);
    const std::wstring wide_target = to_wide(target);
    if (!valid_file_name(target) || wide_target.empty()) return step_failed(status::failed, shown, write_step::name);

    const std::wstring folder = wide_folder();

    // What stands there decides: a folder is never replaced, a file only when
    // asked and when it is not read-only.
    const DWORD existing = GetFileAttributesW((folder + wide_target).c_str());
    if (existing != INVALID_FILE_ATTRIBUTES) {
        if ((existing & FILE_ATTRIBUTE_DIRECTORY) != 0) return step_failed(status::failed, shown, write_step::folder_there);
        if (!replace) return step_failed(status::exists, shown, write_step::exists);
        if ((existing & FILE_ATTRIBUTE_READONLY) != 0) return step_failed(status::read_only, shown, write_step::read_only);
    }

    // A name of our own that no other writer uses: process id and a counter,
    // with CREATE_NEW as the final guard.
    std::wstring temp;
    unique_handle file;
    DWORD error = 0;
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temp = folder + to_wide(next_temp_name());
        file = unique_handle(
            CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) error = GetLastError();
        if (!file && error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    if (!file) return system_failed(shown, write_step::create, error);

    handle_sink sink(file.get());
    const bool made = produce(sink);
    const bool flushed = made && FlushFileBuffers(file.get());
    error = flushed ? 0 : made ? GetLastError() : sink.error;
    if (!file.close() && flushed) error = GetLastError();
    if (!flushed && error == 0) {  // the producer's own failure: nothing was refused
        DeleteFileW(temp.c_str());
        return step_failed(status::failed, shown, write_step::make);
    }
    if (error != 0) {
        DeleteFileW(temp.c_str());
        return system_failed(shown, write_step::write, error);
    }

    // Write-through makes the rename durable before it returns; without
    // MOVEFILE_REPLACE_EXISTING the system refuses an existing target.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(temp.c_str(), (folder + wide_target).c_str(), flags)) {
        error = GetLastError();
        DeleteFileW(temp.c_str());
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)
            return step_failed(status::exists, shown, write_step::exists);
        return system_failed(shown, write_step::write, error);
    }
    return {};
}

// Each rename was written through; there is no folder handle to flush.
bool output_folder::sync() { return ok(); }

// "C:" alone is the drive's current folder, so no separator goes after it.
std::wstring output_folder::wide_folder() const {
    std::wstring folder = to_wide(path_);
    if (folder.back() != L'/' && folder.back() != L'\\' && folder.back() != L':') folder += L'\\';
    return folder;
}

bool output_folder::holds_file(std::string_view file_name) const {
    const DWORD attributes = GetFileAttributesW((wide_folder() + to_wide(file_name)).c_str());
    return ok() && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string output_folder::next_temp_name() {
    return ".tavimor-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(temp_counter_++) + ".tmp";
}

#endif  // _WIN32

output_folder::~output_folder() = default;

std::string_view step_words(write_step step) {
    for (const step_text& text : step_texts)
        if (text.step == step) return text.words;
    return {};
}

void output_folder::fail(write_step step, system_reason reason, std::string system_text) {
    write_result failed = step_failed(result_status::failed, path_, step, reason, std::move(system_text));
    error_ = std::move(failed.error);
    error_cause_ = std::move(failed.cause);
}

std::string output_folder::display_path(std::string_view file_name) const {
    // A name made from a record is cut like any quoted input (at the longest
    // name a file system takes), so a huge value never makes a huge message.
    const std::string name = shown_text(file_name, default_name_limit);
    if (path_ == ".") return name;
    const bool ends_with_separator = separators.find(path_.back()) != std::string_view::npos;
    return path_ + (ends_with_separator ? "" : native_separator) + name;
}

namespace {

// A file written and in place whose folder could not be synced.
write_result not_synced_result(const std::string& shown, const write_cause& folder_cause) {
    return failed_with(result_status::not_synced,
                       shown + ": written and in place, but its folder could not be synced (" +
                           folder_cause.system_text + "), so it may not survive a power cut",
                       folder_cause);
}

// Bytes at hand as a producer: written whole at the start of the file.
file_producer bytes_producer(std::string_view bytes) {
    return [bytes](file_sink& sink) { return sink.write_at(0, bytes); };
}

}  // namespace

write_result output_folder::write(std::string_view file_name, std::string_view bytes, bool replace) {
    return write_made(file_name, bytes_producer(bytes), replace);
}

write_result write_file_atomically(const std::string& path, std::string_view bytes, bool replace) {
    return write_file_atomically(path, bytes_producer(bytes), replace);
}

write_result write_file_atomically(const std::string& path, const file_producer& produce, bool replace) {
    const std::size_t slash = path.find_last_of(separators);
    std::string folder_path = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
#ifdef _WIN32
    // A file right below a drive's root, C:\doc.xml, is in the folder C:\ (C: alone is
    // that drive's current folder).
    if (slash == 2 && path[1] == ':') folder_path = path.substr(0, 3);
#endif
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    output_folder folder(folder_path);
    if (!folder.ok()) return failed_with(result_status::failed, folder.error(), folder.error_cause());
    if (name.empty()) return step_failed(result_status::failed, path, write_step::folder_there);
    write_result result = folder.write_made(name, produce, replace);
    if (result && !folder.sync()) return not_synced_result(path, folder.error_cause());
    return result;
}

}  // namespace tavimor
