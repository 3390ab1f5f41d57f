// Listing the ports leaves every device alone: nothing is opened, so a line another program
// is using keeps the bytes waiting on it in both directions.

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "link/port_opening.h"
#include "link/serial_line.h"
#include "tests/support/config_home.h"
#include "tests/support/pty_pair.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::PtyPair;
using test_support::ScopedConfigHome;

// The kernel's own record of which entries of a device folder were opened.
class OpenWatch {
  public:
    explicit OpenWatch(const std::string& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_OPEN), 0) << folder;
    }
    ~OpenWatch() { ::close(fd_); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // The names opened since the last call, among those asked about.
    std::set<std::string> Opened(const std::set<std::string>& names) {
        std::set<std::string> opened;
        alignas(inotify_event) char buffer[4096];
        pollfd entry{fd_, POLLIN, 0};
        while (::poll(&entry, 1, 100) > 0) {
            const ssize_t n = ::read(fd_, buffer, sizeof(buffer));
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && names.count(event->name) != 0) opened.insert(event->name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return opened;
    }

  private:
    int fd_;
};

std::string ReadWaiting(int fd) {
    std::string got;
    pollfd entry{fd, POLLIN, 0};
    while (::poll(&entry, 1, got.empty() ? 1000 : 50) > 0) {
        char chunk[256];
        const ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n <= 0) break;
        got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
}

TEST(Discovery, OpensNoDeviceAndLeavesAHeldLineAsItWas) {
    ScopedConfigHome home;
    home.MaskSerialConsolePorts();
    PtyPair held, idle;
    home.MapPort("COM40", held.SlavePath());
    home.MapPort("COM41", idle.SlavePath());
    // The line's own program (this test, through the slave) has not read its input yet, and
    // the device has not taken its output yet.
    held.Send("unread input\n");
    ASSERT_EQ(::write(held.SlaveFd(), "unsent output", 13), 13);
    const std::set<std::string> ours = {fs::path(held.SlavePath()).filename().string(),
                                        fs::path(idle.SlavePath()).filename().string()};
    OpenWatch watch("/dev/pts");

    std::set<std::string> listed;
    for (const CString& port : timerlink::DiscoverPorts()) listed.insert(std::string(port.Text()));
    EXPECT_EQ(listed.count("COM40"), 1u);
    EXPECT_EQ(listed.count("COM41"), 1u);

    EXPECT_EQ(watch.Opened(ours), std::set<std::string>{});
    EXPECT_EQ(held.Receive(13, 1s), "unsent output");
    EXPECT_EQ(ReadWaiting(held.SlaveFd()), "unread input\n");

    // The watch does see an open when there is one.
    const HANDLE port = timerlink::OpenPort("COM41").handle;
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    CloseHandle(port);
    EXPECT_EQ(watch.Opened(ours),
              std::set<std::string>{fs::path(idle.SlavePath()).filename().string()});
}

// Names of the user's own in the port map are listed beside the COM names while they lead to a
// port that is there.
TEST(Discovery, ListsTheUsersOwnNamesThatLeadToAPort) {
    ScopedConfigHome home;
    home.MaskSerialConsolePorts();
    PtyPair finish, gate;
    home.MapPort("FINISHLINE", finish.SlavePath());
    home.MapPort("COM40", gate.SlavePath());
    home.MapPort("Gate", gate.SlavePath());               // two names for one port: both listed
    home.MaskPort("UNPLUGGED");                           // leads nowhere
    home.MapPort(".FINISHLINE.swp", finish.SlavePath());  // an editor's leftover
    home.MapPort("COM0", finish.SlavePath());             // no COM number the list asks about

    std::multiset<std::string> listed;
    for (const CString& port : timerlink::DiscoverPorts()) listed.insert(std::string(port.Text()));
    EXPECT_EQ(listed.count("FINISHLINE"), 1u);
    EXPECT_EQ(listed.count("Gate"), 1u);
    EXPECT_EQ(listed.count("COM40"), 1u);
    EXPECT_EQ(listed.count("COM0"), 1u);
    EXPECT_EQ(listed.count("UNPLUGGED"), 0u);
    EXPECT_EQ(listed.count(".FINISHLINE.swp"), 0u);
}

}  // namespace
