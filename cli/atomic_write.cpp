/*
 * Puts a file in place so that its name never shows half-written content: the bytes go to a
 * temporary file in the target's own folder, are synced, and only then does a rename give them the
 * final name. output_folder holds the folder open, and its file steps work relative to that
 * descriptor. write() syncs the file but not the folder entry, so a caller runs sync() after its
 * writes; write_file_atomically does both for one path.
 */
#include "cli/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tavimor::cli {
namespace {

std::string reason(int error) { return std::strerror(error); }

// write() may take fewer bytes than offered, so the loop drops what was taken and offers the rest.
// On false, errno still holds the cause for the caller.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Renames without replacing: the kernel refuses when the target exists. On a
// file system without that rename, a hard link does the same check.
int rename_no_replace(int dir, const char* from, const char* to) {
    if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // linkat also fails with EEXIST for a taken name, so write() reports both routes alike.
    if (::linkat(dir, from, dir, to, 0) != 0) return -1;
    ::unlinkat(dir, from, 0);
    return 0;
}

}  // namespace

output_folder::output_folder(std::string path) : path_(std::move(path)) {
    // Also keeps path_.back() in display_path valid.
    if (path_.empty()) path_ = ".";
    fd_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) error_ = path_ + ": cannot open folder: " + reason(errno);
}

output_folder::~output_folder() {
    if (fd_ >= 0) ::close(fd_);
}

std::string output_folder::display_path(std::string_view file_name) const {
    if (path_ == ".") return std::string(file_name);
    return path_ + (path_.back() == '/' ? "" : "/") + std::string(file_name);
}

write_result output_folder::write(std::string_view file_name, std::string_view bytes, bool replace) {
    using status = write_result::status;
    const std::string target(file_name);
    const std::string shown = display_path(file_name);
    if (!ok()) return {status::failed, error_};
    // A slash would lead out of the folder and a NUL would cut the name short at c_str(). The
    // explicit length 2 keeps the NUL in the search set.
    if (target.empty() || target == "." || target == ".." ||
        target.find_first_of(std::string_view("/\0", 2)) != std::string::npos)
        return {status::failed, shown + ": not a valid file name"};

    // A name of our own that no other writer uses: pid and a counter, with
    // O_EXCL as the final guard.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = ".tavimor-" + std::to_string(::getpid()) + "-" + std::to_string(temp_counter_++) + ".tmp";
        fd = ::openat(fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a taken name is worth another try with the next counter value.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return {status::failed, shown + ": cannot create a file in the folder: " + reason(errno)};

    const bool flushed = write_all(fd, bytes) && ::fsync(fd) == 0;
    int error = flushed ? 0 : errno;
    // The first failure is the one reported, so an error from close counts only when writing and
    // syncing succeeded.
    if (::close(fd) != 0 && flushed) error = errno;
    if (error != 0) {
        ::unlinkat(fd_, temp.c_str(), 0);
        return {status::failed, shown + ": cannot write: " + reason(error)};
    }

    const int renamed = replace ? ::renameat(fd_, temp.c_str(), fd_, target.c_str())
                                : rename_no_replace(fd_, temp.c_str(), target.c_str());
    if (renamed != 0) {
        // Saved first, since unlinkat may change errno.
        error = errno;
        ::unlinkat(fd_, temp.c_str(), 0);
        if (error == EEXIST) return {status::exists, shown + ": already exists; use --force to replace it"};
        return {status::failed, shown + ": cannot write: " + reason(error)};
    }
    return {};
}

bool output_folder::sync() {
    if (!ok()) return false;
    if (::fsync(fd_) == 0) return true;
    error_ = path_ + ": cannot sync folder: " + reason(errno);
    return false;
}

write_result write_file_atomically(const std::string& path, std::string_view bytes, bool replace) {
    const std::size_t slash = path.rfind('/');
    // "out/a.csv" splits into "out" and "a.csv"; "/a.csv" keeps "/" as its folder. "out/" leaves
    // an empty name, which write() refuses.
    const std::string folder_path = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    output_folder folder(folder_path);
    if (!folder.ok()) return {write_result::status::failed, folder.error()};
    write_result result = folder.write(name, bytes, replace);
    // If this sync fails, the new file is already in place despite the failed result.
    if (result.ok() && !folder.sync()) return {write_result::status::failed, folder.error()};
    return result;
}

}  // namespace tavimor::cli
