// What comes from outside cannot take zelvora-cli over: a timer's bytes never reach the
// terminal raw, and a trace target that would hold the program is refused before the port
// is opened.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/support/config_home.h"
#include "tests/support/pty_pair.h"
#include "tests/support/scoped_env.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using cli_test::CliProcess;
using cli_test::CliResult;

// A timer whose version lines would retitle the terminal, clear it and start an 8-bit control
// sequence, answering a `show` command by command.
const std::vector<std::pair<std::string, std::string>> kHostileShow = {
    {"V",
     "\x1b]0;owned\x07ZT-6\r\n\x1b[2J\x9b"
     "31m2.07\r\n"},
    {"yub", "SETUP\r\n"},
    {"T?", "T030\r\n"},
    {"F?", "F1\r\n"},
    {"G?", "G1\r\n"},
    {"S?", "S1\r\n"},
    {"D?", "D0\r\n"},
    {"L?", "L00111111\r\n"},
};

// Any byte a terminal would act on, but the line feed.
bool HasControlBytes(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n') || byte >= 0x7f) return true;
    }
    return false;
}

class CliOnAHostileLine : public testing::Test {
  protected:
    CliOnAHostileLine() {
        home_.MaskSerialConsolePorts();
        home_.MapPort("COM9", line_.SlavePath());
    }

    // Plays the timer for one `show`, then collects what the program made of it.
    CliResult Show(const std::vector<std::string>& options,
                   const std::vector<std::pair<std::string, std::string>>& replies = kHostileShow,
                   const std::string& port = "COM9") {
        std::vector<std::string> arguments = {"--port", port, "show"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        CliProcess cli(arguments);
        for (const auto& [command, reply] : replies) {
            EXPECT_EQ(line_.Receive(command.size(), 2s), command);
            line_.Send(reply);
        }
        EXPECT_EQ(line_.Receive(1, 2s), "X");
        return cli.Wait();
    }

    test_support::ScopedConfigHome home_;
    test_support::PtyPair line_;
};

TEST_F(CliOnAHostileLine, TheTimersControlBytesAreShownEscaped) {
    const CliResult text = Show({});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_FALSE(HasControlBytes(text.out)) << text.out;
    EXPECT_NE(text.out.find("Version:        \\x1b]0;owned\\x07ZT-6\n"
                            "                \\x1b[2J\\x9b31m2.07\n"),
              std::string::npos)
        << text.out;
}

TEST_F(CliOnAHostileLine, JsonCarriesTheControlBytesAsEscapes) {
    const CliResult json = Show({"--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    EXPECT_FALSE(HasControlBytes(json.out)) << json.out;
    // The control characters as JSON escapes them; the lone byte that is no UTF-8 as \x9b.
    EXPECT_EQ(nlohmann::json::parse(json.out)["version"],
              nlohmann::json::array({"\x1b]0;owned\x07ZT-6", "\x1b[2J\\x9b31m2.07"}))
        << json.out;
}

// The columns a line takes on a terminal: one a character of UTF-8.
size_t Columns(const std::string& line) {
    size_t columns = 0;
    for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
    return columns;
}

// Long version lines full of escapes and UTF-8, a long port name, the window's long sentences:
// every line of `show` still fits a terminal of 80 columns, and nothing of them is lost.
TEST_F(CliOnAHostileLine, EveryLineOfShowFitsEightyColumns) {
    const std::string port = "FINISH-LINE-" + std::string(70, 'P');
    home_.MapPort(port, line_.SlavePath());
    std::string version;
    for (int i = 0; i < 12; ++i) version += "\x1b[2J \xc3\x84rger\x9b ";
    std::vector<std::pair<std::string, std::string>> replies = kHostileShow;
    replies[0].second = version + "\r\n" + std::string(150, 'V') + "\r\n";
    const CliResult text = Show({}, replies, port);
    EXPECT_EQ(text.status, 0) << text.err;
    std::istringstream lines(text.out);
    std::string joined;
    for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(Columns(line), 80u) << line;
        joined += line.substr(std::min<size_t>(line.size(), 16));  // the value, not its label
    }
    EXPECT_NE(joined.find(port.substr(60)), std::string::npos) << text.out;
    EXPECT_NE(joined.find("\\x9b"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("\x1b"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(std::string(64, 'V') + "\n                " + std::string(64, 'V') +
                            "\n                " + std::string(22, 'V') + "\n"),
              std::string::npos)
        << text.out;
}

struct TraceTarget {
    const char* name;
    bool throughEnvironment;  // ZELVORA_TRACE instead of --trace
    // Makes the target under `home`; the returned object keeps whatever must stay open.
    std::function<std::pair<fs::path, std::shared_ptr<void>>(const fs::path& home)> make;
    friend void PrintTo(const TraceTarget& t, std::ostream* os) { *os << t.name; }
};

std::pair<fs::path, std::shared_ptr<void>> Fifo(const fs::path& home, bool withReader) {
    const fs::path fifo = home / "trace.fifo";
    if (::mkfifo(fifo.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo";
    if (!withReader) return {fifo, nullptr};
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return {fifo, std::shared_ptr<void>(nullptr, [reader](void*) { ::close(reader); })};
}

class TraceTargetTest : public CliOnAHostileLine,
                        public testing::WithParamInterface<TraceTarget> {};

// Refused at once with the reason, before the port is opened: nothing reaches the line.
TEST_P(TraceTargetTest, ThatIsNoFileNorTerminalIsRefusedBeforeThePort) {
    const auto [target, keep] = GetParam().make(home_.Path());
    std::unique_ptr<test_support::ScopedEnv> variable;
    std::vector<std::string> arguments = {"--port", "COM9", "show"};
    if (GetParam().throughEnvironment) {
        variable = std::make_unique<test_support::ScopedEnv>("ZELVORA_TRACE", target.c_str());
    } else {
        arguments.insert(arguments.begin(), {"--trace", target.string()});
    }
    const CliResult result = cli_test::RunCli(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "zelvora-cli: cannot append to the trace file '" + target.string() +
                              "': it is neither a regular file nor a terminal\n");
    EXPECT_EQ(line_.Receive(1, 100ms), "");
}

INSTANTIATE_TEST_SUITE_P(
    Targets, TraceTargetTest,
    testing::Values(TraceTarget{"FifoNobodyReads", false,
                                [](const fs::path& home) { return Fifo(home, false); }},
                    TraceTarget{"FifoNobodyReadsFromTheEnvironment", true,
                                [](const fs::path& home) { return Fifo(home, false); }},
                    TraceTarget{"FifoWithAReader", false,
                                [](const fs::path& home) { return Fifo(home, true); }},
                    TraceTarget{
                        "DeviceThatIsNoTerminal", true,
                        [](const fs::path&) {
                            return std::pair<fs::path, std::shared_ptr<void>>{"/dev/null", nullptr};
                        }}),
    [](const testing::TestParamInfo<TraceTarget>& info) { return info.param.name; });

TEST_F(CliOnAHostileLine, ATerminalTakesTheTrace) {
    test_support::PtyPair terminal;
    const CliResult result = Show({"--trace", terminal.SlavePath()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_NE(terminal.Receive(12, 2s).find("zelvora-cli"), std::string::npos);
}

}  // namespace
