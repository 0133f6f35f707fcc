// SPDX-License-Identifier: MIT
#include "cli/record_input.h"

#include "instrument_core/platform.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "instrument_core/atomic_write.h"
#include "cli/interruption.h"

namespace tavimor::cli {
namespace {

// The few file calls that differ between POSIX and Windows.
#ifdef _WIN32
constexpr int stdin_fd = 0;

// Paths are UTF-8; Windows' wide calls take them as UTF-16. Binary mode keeps
// the bytes as they are, and the handles are not inherited.
int open_input(const std::string& path) {
    const std::wstring wide = to_wide(path);
    if (wide.empty()) {
        errno = ENOENT;
        return -1;
    }
    return ::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}
long long read_some(int fd, char* buffer, std::size_t size) { return ::_read(fd, buffer, static_cast<unsigned>(size)); }
long long regular_file_size(int fd) {
    struct _stat64 status {};
    return ::_fstat64(fd, &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG ? status.st_size : -1;
}
#else
constexpr int stdin_fd = STDIN_FILENO;

int open_input(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }
long long read_some(int fd, char* buffer, std::size_t size) { return ::read(fd, buffer, size); }
// The size of a regular file; -1 for anything else (a pipe, a terminal).
long long regular_file_size(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) ? static_cast<long long>(status.st_size) : -1;
}
#endif

// Bytes asked of the system per read.
constexpr std::size_t chunk = 65536;

}  // namespace

std::string shown_input(const std::string& input) { return input == "-" ? "<stdin>" : input; }

bool ends_with_ignoring_case(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    const std::string_view end = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(end[i]) != lower(suffix[i])) return false;
    }
    return true;
}

input_kind input_kind_of(std::string_view input) {
    if (input == "-") return input_kind::json_lines;
    for (const input_format& format : input_formats)
        if (ends_with_ignoring_case(input, format.suffix) ||
            (!format.other_suffix.empty() && ends_with_ignoring_case(input, format.other_suffix)))
            return format.kind;
    return input_kind::record;
}

const input_format* input_format_named(std::string_view name) {
    for (const input_format& format : input_formats)
        if (format.name == name) return &format;
    return nullptr;
}

input_text read_whole_input(const std::string& input, std::size_t limit, const char* too_large) {
    input_text result;
    // Fails with this reason, giving up what was read.
    const auto fail = [&](result_status status, const std::string& why) {
        std::string().swap(result.text);
        result.fail(status, shown_input(input) + ": " + why);
        return result;
    };
    const unique_fd file(input == "-" ? -1 : open_input(input));
    const int fd = input == "-" ? stdin_fd : file.get();
    if (fd < 0) return fail(result_status::failed, std::string("cannot read: ") + std::strerror(errno));
    // A file is read into memory of its size at once, so that it is not held
    // one and a half times while its buffer doubles.
    if (const long long size = regular_file_size(fd); size >= 0)
        result.text.reserve(std::min(static_cast<std::size_t>(size), limit) + 1);
    char buffer[chunk];
    for (;;) {
        const long long n = read_some(fd, buffer, sizeof buffer);
        if (n > 0) {
            if (result.text.size() + static_cast<std::size_t>(n) > limit) {
                return fail(result_status::too_large, too_large);
            }
            result.text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR || interruption()) {
            return fail(result_status::failed, std::string("cannot read: ") + std::strerror(errno));
        }
    }
    return result;
}

piece_reader::piece_reader(const std::string& input) : buffer_(std::make_unique<char[]>(chunk)) {
    if (input != "-") file_.reset(open_input(input));
    fd_ = input == "-" ? stdin_fd : file_.get();
    if (fd_ < 0) state_.fail(result_status::failed, std::string("cannot read: ") + std::strerror(errno));
}

piece_reader::status piece_reader::next(std::string_view& piece) {
    if (fd_ < 0) return status::failed;
    long long n = 0;
    do {
        n = read_some(fd_, buffer_.get(), chunk);
    } while (n < 0 && errno == EINTR && !interruption());
    if (n < 0) {
        state_.fail(result_status::failed, std::string("cannot read: ") + std::strerror(errno));
        return status::failed;
    }
    piece = std::string_view(buffer_.get(), static_cast<std::size_t>(n));
    return n == 0 ? status::end : status::piece;
}

line_reader::line_reader(const std::string& input) {
    if (input != "-") file_.reset(open_input(input));
    fd_ = input == "-" ? stdin_fd : file_.get();
    if (fd_ < 0) state_.fail(result_status::failed, std::string("cannot read: ") + std::strerror(errno));
}

line_reader::status line_reader::fail(int error) {
    state_.fail(result_status::failed, std::string("cannot read: ") + std::strerror(error));
    return status::failed;
}

int line_reader::fill() {
    if (start_ > 0) {  // keep only the line being read
        buffer_.erase(0, start_);
        start_ = 0;
    }
    const std::size_t held = buffer_.size();
    // A long line gets room for the longest allowed at once, instead of
    // doubling copies that would hold it twice; where that much cannot be
    // had, the buffer grows as usual.
    if (held >= (std::size_t{1} << 20) && buffer_.capacity() < held + chunk) {
        try {
            buffer_.reserve(record_limit + chunk);
        } catch (const std::bad_alloc&) {
        }
    }
    buffer_.resize(held + chunk);
    // Whatever is there: a line that has arrived is handed on at once, even
    // from a pipe that stays open.
    long long n = 0;
    do {
        n = read_some(fd_, buffer_.data() + held, chunk);
    } while (n < 0 && errno == EINTR && !interruption());
    const int error = n < 0 ? errno : 0;
    buffer_.resize(held + static_cast<std::size_t>(n > 0 ? n : 0));
    at_end_ = n == 0;
    return error;
}

// A record of record_limit bytes may end in a carriage return (CRLF line
// ends), which is no part of it.
bool line_reader::within_limit(std::string_view line) {
    return line.size() <= record_limit || (line.size() == record_limit + 1 && line.back() == '\r');
}

bool line_reader::line_ready() {
    if (fd_ < 0 || at_end_) return true;
    const std::size_t end = buffer_.find('\n', start_ + scanned_);
    // What was looked at is not looked at again by next().
    scanned_ = (end == std::string::npos ? buffer_.size() : end) - start_;
    return end != std::string::npos;
}

line_reader::status line_reader::next(std::string_view& line) {
    if (fd_ < 0) return status::failed;
    for (;;) {
        const std::size_t end = buffer_.find('\n', start_ + scanned_);
        if (end != std::string::npos) {
            const std::size_t begin = start_;
            start_ = end + 1;
            scanned_ = 0;
            if (skipping_) {
                skipping_ = false;
                continue;
            }
            line = std::string_view(buffer_).substr(begin, end - begin);
            return within_limit(line) ? status::line : status::too_long;
        }
        scanned_ = buffer_.size() - start_;
        // One byte past the limit may be the carriage return of a CRLF.
        if (skipping_ || scanned_ > record_limit + 1) {
            // Past the limit: the line so far is dropped and the rest skipped.
            const bool reported = skipping_;
            skipping_ = true;
            buffer_.clear();
            start_ = scanned_ = 0;
            if (!reported) return status::too_long;
        }
        if (at_end_) {
            if (start_ == buffer_.size()) return status::end;
            line = std::string_view(buffer_).substr(start_);
            start_ = buffer_.size();
            scanned_ = 0;
            return within_limit(line) ? status::line : status::too_long;
        }
        try {
            if (const int error = fill()) return fail(error);
        } catch (const std::bad_alloc&) {
            // The line cannot be held: it is dropped and the rest skipped.
            std::string().swap(buffer_);
            start_ = scanned_ = 0;
            skipping_ = true;
            return status::out_of_memory;
        }
    }
}

}  // namespace tavimor::cli
