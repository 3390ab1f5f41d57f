// How long listing the ports takes: the 255 names COM1 to COM255, each asked where it leads,
// with a port map of a few entries (two of them live pseudo-terminals) and this machine's own
// devices behind the built-in names.

#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "link/serial_line.h"
#include "tests/support/config_home.h"

namespace {

constexpr int kRounds = 50;
constexpr double kTargetMillis = 5.0;

}  // namespace

int main() {
    namespace fs = std::filesystem;
    const test_support::ScopedConfigHome home;
    const fs::path map = home.PortMapDirectory();
    int masters[2], slaves[2];
    char names[2][64] = {};
    for (int i = 0; i < 2; ++i) {
        if (openpty(&masters[i], &slaves[i], names[i], nullptr, nullptr) != 0) return 1;
    }
    fs::create_symlink(names[0], map / "COM9");
    fs::create_symlink(names[1], map / "COM200");
    fs::create_symlink(map / "unplugged", map / "COM34");
    fs::create_symlink("/dev/null", map / "COM150");

    std::vector<double> millis;
    std::size_t listed = 0;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        listed = timerlink::DiscoverPorts().size();
        millis.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(millis.begin(), millis.end());
    std::printf(
        "discovery of 255 names: median %.2f ms, slowest %.2f ms (target 5 ms), "
        "%zu ports listed, %d rounds\n",
        millis[millis.size() / 2], millis.back(), listed, kRounds);
    std::printf("within target: %s\n", millis[millis.size() / 2] < kTargetMillis ? "yes" : "no");

    for (int i = 0; i < 2; ++i) {
        close(masters[i]);
        close(slaves[i]);
    }
    return 0;
}
