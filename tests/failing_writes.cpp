// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Tavimor developers
//
// Write calls that fail on demand, for tests of what a failed save leaves:
// loaded with LD_PRELOAD, this library stands in front of the C library's
// write, sync, link and rename calls. It does nothing until a test sets
//   TAVIMOR_FAIL_WRITES=<calls>:<error>   e.g. "sync:EIO"
//   TAVIMOR_FAIL_WRITES_UNDER=<folder>    an absolute path without links
// Then every call of that kind on a file in the folder (by descriptor, or
// by the folder a new name goes into) fails with that error, as a full disk,
// a used-up quota or a failing device would make it fail (or, for links,
// as a system refusing to name an unnamed file does: EPERM). The folder's own
// descriptor is not a file in it: syncing the folder itself still works,
// unless the calls are "foldersync", which fail only there.
// Both variables are read at each call, so a test arms and disarms it.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The kinds of call a test names, and the functions each covers.
enum class call { write, sync, link, rename, folder_sync };

struct call_name {
    std::string_view name;
    call kind;
};
constexpr call_name call_names[] = {
    {"write", call::write}, {"sync", call::sync}, {"link", call::link}, {"rename", call::rename},
    {"foldersync", call::folder_sync}};

struct error_name {
    std::string_view name;
    int code;
};
constexpr error_name error_names[] = {
    {"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EIO", EIO}, {"EFBIG", EFBIG}, {"EPERM", EPERM}};

// What a descriptor names ("/proc/self/fd/N" read back); empty when unknown.
std::string path_of(int fd) {
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t size = ::readlink(link, target, sizeof target);
    return size > 0 ? std::string(target, std::size_t(size)) : std::string();
}

// The error the armed fault gives a call of `kind` on `path`, or 0. With
// `is_folder`, path is the folder a name goes into, which may be the folder.
int fault_for(call kind, const std::string& path, bool is_folder) {
    const char* faults = std::getenv("TAVIMOR_FAIL_WRITES");
    const char* under = std::getenv("TAVIMOR_FAIL_WRITES_UNDER");
    if (faults == nullptr || under == nullptr || *under == '\0') return 0;
    const std::string_view text(faults);
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return 0;
    bool named = false;
    for (const call_name& entry : call_names)
        named = named || (entry.kind == kind && entry.name == text.substr(0, colon));
    if (!named) return 0;
    const std::string folder(under);
    if (kind == call::folder_sync && path != folder) return 0;
    const bool inside = path.compare(0, folder.size() + 1, folder + "/") == 0;
    if (!inside && !(is_folder && path == folder)) return 0;
    for (const error_name& entry : error_names)
        if (entry.name == text.substr(colon + 1)) return entry.code;
    return 0;
}

bool fails_on_fd(call kind, int fd) {
    const int error = fault_for(kind, path_of(fd), false);
    if (error != 0) errno = error;
    return error != 0;
}

std::string path_of_cwd() {
    char path[4096];
    return ::getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string();
}

// The folder a name given relative to `dir` goes into.
std::string folder_of(int dir, const char* name) {
    const std::string_view text(name);
    const std::size_t slash = text.rfind('/');
    if (!text.empty() && text[0] == '/') return std::string(text.substr(0, slash == 0 ? 1 : slash));
    std::string base = dir == AT_FDCWD ? path_of_cwd() : path_of(dir);
    if (slash != std::string_view::npos) base += "/" + std::string(text.substr(0, slash));
    return base;
}

bool fails_on_name(call kind, int dir, const char* name) {
    const int error = fault_for(kind, folder_of(dir, name), true);
    if (error != 0) errno = error;
    return error != 0;
}

template <class function>
function next(const char* name) {
    return reinterpret_cast<function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

// Tells a test that the library was loaded.
int tavimor_failing_writes_loaded = 1;

ssize_t write(int fd, const void* bytes, size_t size) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    return fails_on_fd(call::write, fd) ? -1 : real(fd, bytes, size);
}

ssize_t pwrite(int fd, const void* bytes, size_t size, off_t at) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return fails_on_fd(call::write, fd) ? -1 : real(fd, bytes, size, at);
}

ssize_t pwrite64(int fd, const void* bytes, size_t size, off64_t at) {
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return fails_on_fd(call::write, fd) ? -1 : real(fd, bytes, size, at);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
    static const auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    return fails_on_fd(call::write, fd) ? -1 : real(fd, parts, count);
}

int fsync(int fd) {
    static const auto real = next<int (*)(int)>("fsync");
    if (fails_on_name(call::folder_sync, fd, ".")) return -1;
    return fails_on_fd(call::sync, fd) ? -1 : real(fd);
}

int fdatasync(int fd) {
    static const auto real = next<int (*)(int)>("fdatasync");
    return fails_on_fd(call::sync, fd) ? -1 : real(fd);
}

int link(const char* from, const char* to) {
    static const auto real = next<int (*)(const char*, const char*)>("link");
    return fails_on_name(call::link, AT_FDCWD, to) ? -1 : real(from, to);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return fails_on_name(call::link, to_dir, to) ? -1 : real(from_dir, from, to_dir, to, flags);
}

int rename(const char* from, const char* to) {
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return fails_on_name(call::rename, AT_FDCWD, to) ? -1 : real(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return fails_on_name(call::rename, to_dir, to) ? -1 : real(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return fails_on_name(call::rename, to_dir, to) ? -1 : real(from_dir, from, to_dir, to, flags);
}

}  // extern "C"
