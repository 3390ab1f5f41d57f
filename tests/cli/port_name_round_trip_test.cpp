// A port name that `zelvora-cli ports --json` prints, read back by a script, works as --port:
// a name in UTF-8 is printed as itself, and one with a control character in it as JSON's
// escape of that character, which reads back as the same bytes. The port is a separate
// simulator's, published under that name.

#include <gtest/gtest.h>

#include <csignal>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "tests/cli/cli_process.h"
#include "tests/sim/sim_process.h"
#include "tests/support/config_home.h"

namespace {

using cli_test::CliResult;
using cli_test::RunCli;

struct NameCase {
    const char* label;
    std::string name;
    friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }
};

class PortNameRoundTrip : public testing::TestWithParam<NameCase> {
  protected:
    PortNameRoundTrip() { home_.MaskSerialConsolePorts(); }
    test_support::ScopedConfigHome home_;
};

TEST_P(PortNameRoundTrip, ANameFromPortsJsonWorksAsPort) {
    const std::string& name = GetParam().name;
    sim_test::SimProcess timer({"--fast", "--port", name});

    const CliResult ports = RunCli({"--json", "ports"});
    ASSERT_EQ(ports.status, 0) << ports.err;
    const nlohmann::json listed = nlohmann::json::parse(ports.out);
    std::string found;
    for (const nlohmann::json& port : listed)
        if (port["port"].get<std::string>() == name) found = port["port"].get<std::string>();
    ASSERT_EQ(found, name) << ports.out;

    const CliResult show = RunCli({"--json", "--port", found, "show"});
    EXPECT_EQ(show.status, 0) << show.err;
    EXPECT_EQ(nlohmann::json::parse(show.out)["port"], name) << show.out;
    EXPECT_EQ(timer.Stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Names, PortNameRoundTrip,
                         testing::Values(NameCase{"Utf8", "\xc3\x84rger"},
                                         NameCase{"Spaces", "Ziel 2"}, NameCase{"Newline", "b\n9"},
                                         NameCase{"C1Control", "x\xc2\x85y"}),
                         [](const testing::TestParamInfo<NameCase>& info) {
                             return info.param.label;
                         });

// What ports --json prints of a UTF-8 name is the name's own bytes, not an escape of them.
TEST_F(PortNameRoundTrip, AUtf8NameStaysItselfInJson) {
    sim_test::SimProcess timer({"--fast", "--port", "\xc3\x84rger"});
    const CliResult ports = RunCli({"--json", "ports"});
    EXPECT_NE(ports.out.find("\"\xc3\x84rger\""), std::string::npos) << ports.out;
    const CliResult text = RunCli({"ports"});
    EXPECT_NE(("\n" + text.out).find("\n\xc3\x84rger "), std::string::npos) << text.out;
    EXPECT_EQ(timer.Stop(SIGTERM), 0);
}

}  // namespace
