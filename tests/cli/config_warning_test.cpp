// What zelvora-cli cannot read of the user's configuration is told, not passed over silently:
// a window store too large or not a file, a port map folder that cannot be listed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/cli/cli_process.h"
#include "tests/support/config_home.h"

namespace {

namespace fs = std::filesystem;
using cli_test::CliResult;

const std::string kNoPort =
    "zelvora-cli: no port given and none stored by the window; use --port NAME\n"
    "Try 'zelvora-cli --help'.\n";

struct StoreCase {
    const char* name;
    std::function<void(const fs::path& store)> make;
    const char* why;
    friend void PrintTo(const StoreCase& c, std::ostream* os) { *os << c.name; }
};

class UnreadableStore : public testing::TestWithParam<StoreCase> {};

TEST_P(UnreadableStore, IsToldBeforeThePortIsFoundMissing) {
    test_support::ScopedConfigHome home;
    const fs::path store = home.Path() / "Tavrick" / "zelvora.ini";
    fs::create_directories(store.parent_path());
    GetParam().make(store);
    const CliResult result = cli_test::RunCli({"show"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1),
              "zelvora-cli: warning: cannot read the window's store " + store.string() + ": " +
                  GetParam().why + "\n");
    EXPECT_TRUE(result.err.ends_with(kNoPort)) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Stores, UnreadableStore,
    testing::Values(StoreCase{"Oversized",
                              [](const fs::path& store) {
                                  std::ofstream(store) << "[Settings]\nComPort=COM9\n"
                                                       << std::string(1 << 20, ';') << '\n';
                              },
                              "it is larger than 1 MiB, more than any store this program writes"},
                    StoreCase{"AFolder",
                              [](const fs::path& store) { fs::create_directories(store); },
                              "it is not a regular file"}),
    [](const testing::TestParamInfo<StoreCase>& info) { return info.param.name; });

TEST(StoreAndPortMap, AStoreThatReadsWellGivesNoWarning) {
    test_support::ScopedConfigHome home;
    const CliResult result = cli_test::RunCli({"show"});
    EXPECT_EQ(result.err, kNoPort);
}

// A folder in the way of the port map folder: the built-in names still work, and the user is
// told why their own names do not.
TEST(StoreAndPortMap, APortMapFolderThatCannotBeReadIsToldOnce) {
    test_support::ScopedConfigHome home;
    const fs::path map = home.Path() / "zelvora" / "ports";
    fs::remove_all(map);
    fs::create_directories(map.parent_path());
    std::ofstream(map) << "not a folder\n";
    const CliResult result = cli_test::RunCli({"ports"});
    EXPECT_EQ(result.status, 0);
    const std::string warning = "zelvora-cli: warning: cannot read the port map folder " +
                                map.string() +
                                ": Not a directory; only the built-in names COM1 to COM128 are "
                                "known\n";
    // Whether this machine has a built-in port to list is its own affair.
    EXPECT_TRUE(result.err == warning || result.err == warning + "zelvora-cli: no port found\n")
        << result.err;
}

}  // namespace
