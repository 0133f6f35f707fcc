// SPDX-License-Identifier: MIT
#include "instrument_core/unique_handle.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tavimor {
namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int open_null() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

// A descriptor is closed once, by its last owner; one given up stays open;
// a checked close reports and leaves nothing to close again; a reset keeps
// the errno of the failure a caller is about to report.
TEST(unique_fd, closes_what_it_owns_once) {
    const int fd = open_null();
    ASSERT_GE(fd, 0);
    {
        unique_fd first(fd);
        const unique_fd second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(second.get(), fd);
        EXPECT_TRUE(is_open(fd));
    }
    EXPECT_FALSE(is_open(fd));

    unique_fd given_up(open_null());
    const int raw = given_up.release();
    EXPECT_FALSE(given_up);
    EXPECT_TRUE(is_open(raw));
    ::close(raw);

    unique_fd checked(open_null());
    const int checked_fd = checked.get();
    EXPECT_EQ(checked.close(), 0);
    EXPECT_FALSE(checked);
    EXPECT_FALSE(is_open(checked_fd));
    EXPECT_EQ(checked.close(), 0);

    unique_fd failing(open_null());
    errno = ENOSPC;
    failing.reset();
    EXPECT_EQ(errno, ENOSPC);
}

}  // namespace
}  // namespace tavimor
#endif
