#pragma once
// Reading a file that is expected to be small, with a bound for one that is not.

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

namespace basics {

// Appends what `fd` gives to `text` until its end, or until `text` holds more than `limit`
// bytes, so that a file far larger than expected, or one that never ends, is not read
// through. A read a signal cut short is made again. Returns 0, or the errno of a failed read.
inline int ReadUpTo(int fd, std::size_t limit, std::string& text) {
    char buffer[4096];
    while (text.size() <= limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return 0;
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace basics
