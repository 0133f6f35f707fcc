// SPDX-License-Identifier: MIT
// Owners of the system's handles, each closing what it holds when it goes,
// so that no return path or exception leaks one:
//   unique_fd      a file descriptor (on Windows the C runtime's, _wopen)
//   unique_folder  an open folder listing (POSIX: fdopendir's DIR)
//   unique_handle  a Windows file handle (CreateFileW)
#pragma once

#include <memory>
#include <utility>

#ifndef _WIN32
#include <dirent.h>
#endif

namespace tavimor {

class unique_fd {
public:
    unique_fd() = default;
    explicit unique_fd(int fd) noexcept : fd_(fd) {}
    unique_fd(unique_fd&& other) noexcept : fd_(other.release()) {}
    unique_fd& operator=(unique_fd&& other) noexcept {
        reset(other.release());
        return *this;
    }
    ~unique_fd() { reset(); }

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }

    // Gives the descriptor up without closing it.
    int release() noexcept { return std::exchange(fd_, -1); }

    // Closes the descriptor held, if any, and holds fd. errno is kept, so
    // that a failure can still be told after its descriptor is let go.
    void reset(int fd = -1) noexcept;

    // Closes the descriptor now, for a caller that checks the close (a
    // written file's last error may come only then): 0, or -1 with errno.
    int close() noexcept;

private:
    int fd_ = -1;
};

#ifndef _WIN32
struct close_folder {
    void operator()(DIR* folder) const noexcept;
};
using unique_folder = std::unique_ptr<DIR, close_folder>;
#else
class unique_handle {
public:
    unique_handle() = default;
    explicit unique_handle(void* handle) noexcept : handle_(handle) {}
    unique_handle(unique_handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    unique_handle& operator=(unique_handle&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    ~unique_handle() { close(); }

    void* get() const noexcept { return handle_; }
    // False for none and for INVALID_HANDLE_VALUE, CreateFileW's failure.
    explicit operator bool() const noexcept;

    // Closes the handle now: false, with GetLastError, when that failed.
    bool close() noexcept;

private:
    void* handle_ = nullptr;
};
#endif

}  // namespace tavimor
