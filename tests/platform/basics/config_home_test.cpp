// Where the program and the simulator keep this user's configuration.

#include "platform/basics/config_home.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using basics::ConfigHome;
using basics::PortMapDirectory;
using test_support::ScopedEnv;

// Stands for <the user database's home folder>/.config in the table below.
constexpr const char* kFromUserDatabase = "(user database)";

// One row of the environment table: the values XDG_CONFIG_HOME and HOME get for a test, and the
// configuration folder expected, or kFromUserDatabase.
struct HomeCase {
    const char* xdg;   // nullptr: unset
    const char* home;  // nullptr: unset
    const char* expected;
    // Names a row by its environment in gtest's failure messages.
    friend void PrintTo(const HomeCase& c, std::ostream* os) {
        *os << "XDG_CONFIG_HOME=" << (c.xdg != nullptr ? c.xdg : "(unset)")
            << " HOME=" << (c.home != nullptr ? c.home : "(unset)");
    }
};

// A literal expected path is returned as given. Otherwise the path is the effective user's home
// from getpwuid joined with .config, so pw_dir /home/racer gives /home/racer/.config. The result
// is empty when the user has no entry, and the test turns that into a failure.
fs::path Expected(const HomeCase& c) {
    if (std::string(c.expected) != kFromUserDatabase) return c.expected;
    const passwd* user = ::getpwuid(::geteuid());
    if (user == nullptr) return {};
    return fs::path(user->pw_dir) / ".config";
}

class ConfigHomeTest : public ::testing::TestWithParam<HomeCase> {};

TEST_P(ConfigHomeTest, AbsoluteXdgElseAbsoluteHomeElseUserDatabase) {
    // Both variables are set or unset from the row before Expected or ConfigHome reads the
    // environment.
    const ScopedEnv xdg("XDG_CONFIG_HOME", GetParam().xdg);
    const ScopedEnv home("HOME", GetParam().home);
    const fs::path expected = Expected(GetParam());
    ASSERT_FALSE(expected.empty()) << "this user has no entry in the user database";
    EXPECT_EQ(ConfigHome(), expected);
    // The port map folder lies under the same configuration home, so every row checks it as well.
    EXPECT_EQ(PortMapDirectory(), expected / "zelvora" / "ports");
}

// An absolute XDG_CONFIG_HOME wins; failing that, an absolute HOME plus .config; failing both, the
// user database. Empty and relative values count as unset.
INSTANTIATE_TEST_SUITE_P(
    Environments, ConfigHomeTest,
    ::testing::Values(HomeCase{"/srv/cfg", "/home/racer", "/srv/cfg"},
                      HomeCase{"/srv/cfg", nullptr, "/srv/cfg"},
                      HomeCase{nullptr, "/home/racer", "/home/racer/.config"},
                      HomeCase{"", "/home/racer", "/home/racer/.config"},
                      // relative values would depend on the working folder: ignored
                      HomeCase{"cfg", "/home/racer", "/home/racer/.config"},
                      HomeCase{nullptr, nullptr, kFromUserDatabase},
                      HomeCase{"", "", kFromUserDatabase},
                      HomeCase{"cfg", "racer", kFromUserDatabase}));

}  // namespace
