// SPDX-License-Identifier: MIT
#include "instrument_core/unique_handle.h"

#include "instrument_core/platform.h"

#include <cerrno>

namespace tavimor {

#ifdef _WIN32
// Closes system handles for their owners, by platform; only the two close methods report a
// failure, while reset and the folder deleter drop it.
static int close_descriptor(int fd) { return ::_close(fd); }
#else
static int close_descriptor(int fd) { return ::close(fd); }
#endif

void unique_fd::reset(int fd) noexcept {
    if (fd_ >= 0) {
        const int error = errno;
        close_descriptor(fd_);
        errno = error;
    }
    fd_ = fd;
}

// release() empties fd_ before the close runs, so the destructor cannot close the same number
// again, even after a failure.
int unique_fd::close() noexcept { return fd_ >= 0 ? close_descriptor(release()) : 0; }

#ifndef _WIN32
void close_folder::operator()(DIR* folder) const noexcept { ::closedir(folder); }
#else
unique_handle::operator bool() const noexcept { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

bool unique_handle::close() noexcept {
    if (!*this) {
        // An INVALID_HANDLE_VALUE is forgotten here too, and holding nothing counts as success.
        handle_ = nullptr;
        return true;
    }
    return CloseHandle(std::exchange(handle_, nullptr)) != 0;
}
#endif

}  // namespace tavimor
