/*
 * The constructor takes the master, the slave and the slave's path from OpenRawPseudoTerminal, and
 * the destructor closes both. Send and Receive loop on the master and retry after EINTR. On EAGAIN
 * they poll through WaitUntil until the descriptor is ready or the deadline passes. AwaitArrived
 * polls the slave instead, since sent bytes arrive there.
 */
#include "tests/support/pty_pair.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/basics/pseudo_terminal.h"

namespace test_support {
namespace {

using Clock = std::chrono::steady_clock;

// Waits for events on fd until deadline; false when the time ran out.
bool WaitUntil(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        // The time left is worked out again on each pass, so retries after EINTR never stretch the
        // deadline. Once the deadline has passed, poll gets 0 and only checks without waiting.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd entry{fd, events, 0};
        const int rc = ::poll(&entry, 1, static_cast<int>(std::max<long>(0, left.count())));
        if (rc > 0) {
            return true;
        }
        if (rc == 0 || errno != EINTR) {
            return false;
        }
    }
}

}  // namespace

bool PtyPair::AwaitArrived(std::chrono::milliseconds limit) const {
    return WaitUntil(slave_, POLLIN, Clock::now() + limit);
}

PtyPair::PtyPair() {
    const basics::PseudoTerminal line = basics::OpenRawPseudoTerminal();
    master_ = line.master;
    slave_ = line.slave;
    slave_path_ = line.devicePath;
}

PtyPair::~PtyPair() {
    CloseMaster();
    ::close(slave_);
}

void PtyPair::Send(std::string_view bytes) {
    // One deadline covers the whole call, not each write.
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN && WaitUntil(master_, POLLOUT, deadline)) {
            continue;
        } else {
            ADD_FAILURE() << "PtyPair::Send: " << bytes.size() << " bytes not sent (errno " << errno
                          << ")";
            return;
        }
    }
}

std::string PtyPair::Receive(std::size_t count, std::chrono::milliseconds limit) {
    std::string got;
    const auto deadline = Clock::now() + limit;
    while (got.size() < count) {
        std::array<char, 4096> chunk{};
        // It never asks for more than is still missing: with count 10 and 7 bytes in hand, at most
        // 3 are read.
        const ssize_t n = ::read(master_, chunk.data(), std::min(chunk.size(), count - got.size()));
        if (n > 0) {
            got.append(chunk.data(), static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN && WaitUntil(master_, POLLIN, deadline)) {
            continue;
        } else {
            // A read of 0 also ends the loop, and whatever arrived is returned, possibly fewer
            // than count bytes.
            break;  // time is up (or the master is gone)
        }
    }
    return got;
}

// A second call does nothing, because master_ is -1 after the first.
void PtyPair::CloseMaster() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

}  // namespace test_support
