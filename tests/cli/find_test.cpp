// zelvora-cli find and --port auto against several simulated timers and lines that are no
// timer at once: which ports it names, and what each port got on its wire.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "link/port_opening.h"
#include "sim/pty_timer.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/sent_in_trace.h"
#include "tests/support/config_home.h"
#include "tests/support/holding_process.h"
#include "tests/support/open_watch.h"

namespace {

using cli_test::CliProcess;
using cli_test::CliResult;
using cli_test::RunCli;
using Json = nlohmann::json;

sim::Options Timer() {
    return {};
}
sim::Options Silent() {
    sim::Options options;
    options.quirks.silent = true;
    return options;
}
sim::Options Noisy() {
    sim::Options options;
    options.quirks.noiseBytes = 40;
    return options;
}

// Simulated lines published under COM names in a port map that holds nothing else.
class FindAmongPorts : public testing::Test {
  protected:
    FindAmongPorts() { home_.MaskEveryComPort(); }

    sim::PtyTimer& Add(const std::string& name, sim::Options options) {
        lines_.push_back(std::make_unique<sim::PtyTimer>(options));
        lines_.back()->MapAs(name, /*replace=*/true);
        return *lines_.back();
    }

    // Three timers, a silent line, a noisy one, a timer another program holds and a device
    // that is no serial line.
    void AddTheMix() {
        silent_ = &Add("COM5", Silent());
        noisy_ = &Add("COM6", Noisy());
        AddTimersAndRefusedPorts();
    }
    // The same without the lines that keep a search waiting.
    void AddTimersAndRefusedPorts() {
        for (const char* name : {"COM3", "COM12", "COM40"}) timers_.push_back(&Add(name, Timer()));
        held_ = &Add("COM7", Timer());
        holder_ =
            std::make_unique<test_support::HoldingProcess>(held_->DevicePath(), "line-logger");
        home_.MapPort("COM8", "/dev/null");
    }

    test_support::ScopedConfigHome home_;
    std::vector<std::unique_ptr<sim::PtyTimer>> lines_;
    std::vector<sim::PtyTimer*> timers_;
    sim::PtyTimer* silent_ = nullptr;
    sim::PtyTimer* noisy_ = nullptr;
    sim::PtyTimer* held_ = nullptr;
    std::unique_ptr<test_support::HoldingProcess> holder_;
};

TEST_F(FindAmongPorts, ListsExactlyTheTimersAndTouchesNothingElse) {
    AddTheMix();
    test_support::OpenWatch heldOpens(held_->DevicePath());
    ASSERT_TRUE(heldOpens.Watching());
    const CliResult result = RunCli({"find"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // In the port box's order, as text: COM12 before COM3.
    const std::string version =
        "Version:        ZELVORA TIMER ZT-6 SIXLANE\n"
        "                FIRMWARE 2.07 (SIMULATED)\n";
    std::string expected;
    for (size_t i = 0; i < 3; ++i) {
        const char* name = std::vector<const char*>{"COM12", "COM3", "COM40"}[i];
        const sim::PtyTimer* timer = timers_[std::vector<size_t>{1, 0, 2}[i]];
        expected += std::string(i == 0 ? "" : "\n") + "Port:           " + name + " (" +
                    timer->DevicePath() + ")\n" + version;
    }
    EXPECT_EQ(result.out, expected);

    // The connect's probe and nothing else: "V" alone where a timer answered it, "V" then
    // "X" where nothing did; not a byte into the held line, and nothing after the probe.
    for (const sim::PtyTimer* timer : timers_) EXPECT_EQ(timer->ReceivedBytes(), "V");
    silent_->WaitForReceived(2, 2000);
    EXPECT_EQ(silent_->ReceivedBytes(), "VX");
    noisy_->WaitForReceived(2, 2000);
    EXPECT_EQ(noisy_->ReceivedBytes(), "VX");
    EXPECT_EQ(held_->ReceivedBytes(), "");
    for (const sim::PtyTimer* timer : timers_) EXPECT_FALSE(timer->State().setupMode);

    // The held line was not even opened: an open alone raises DTR on a real adapter. The
    // watch does see an open when there is one.
    EXPECT_EQ(heldOpens.TakeOpens(), 0);
    const int fd = ::open(held_->DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(heldOpens.TakeOpens(), 1);
}

TEST_F(FindAmongPorts, JsonNamesEachTimerWithItsDeviceAndVersion) {
    AddTimersAndRefusedPorts();
    const CliResult result = RunCli({"--json", "find"});
    ASSERT_EQ(result.status, 0) << result.err;
    const Json found = Json::parse(result.out);
    ASSERT_TRUE(found.is_array());
    std::vector<std::string> names;
    for (const Json& port : found) {
        names.push_back(port.at("port"));
        EXPECT_EQ(port.at("version"), Json::array({sim::kVersionLine1, sim::kVersionLine2}));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"COM12", "COM3", "COM40"}));
    EXPECT_EQ(found.at(1).at("device"), timers_[0]->DevicePath());
}

// Each port's conversation in one piece, though they were held side by side, and then what
// came of each port.
TEST_F(FindAmongPorts, TraceTellsEachPortsProbeWholeAndWhatCameOfIt) {
    timers_.push_back(&Add("COM3", Timer()));
    held_ = &Add("COM7", Timer());
    holder_ = std::make_unique<test_support::HoldingProcess>(held_->DevicePath(), "line-logger");
    home_.MapPort("COM8", "/dev/null");
    const std::string trace = home_.Path() / "trace.txt";
    const CliResult result = RunCli({"--trace", trace, "find"});
    ASSERT_EQ(result.status, 0) << result.err;
    std::ifstream file(trace);
    std::stringstream text;
    text << file.rdbuf();
    // Times and the terminals' numbers are the run's own.
    std::string shown =
        std::regex_replace(text.str(), std::regex(R"(\n +[0-9]+\.[0-9]{3} ms  )"), "\n");
    shown = std::regex_replace(shown, std::regex(R"(^ +[0-9]+\.[0-9]{3} ms  )"), "");
    shown = std::regex_replace(shown, std::regex(R"(/dev/pts/[0-9]+)"), "/dev/pts/N");
    shown = std::regex_replace(shown, std::regex(R"(\(process [0-9]+\))"), "(process N)");
    EXPECT_EQ(shown,
              "find  probing 3 ports side by side: COM3, COM7, COM8\n"
              "zelvora-cli " ZELVORA_VERSION
              " on COM3 (/dev/pts/N)\n"
              "sent  \"V\"\n"
              "read  \"ZELVORA TIMER ZT-6 SIXLANE\\x0d\\x0a\"\n"
              "read  \"FIRMWARE 2.07 (SIMULATED)\\x0d\\x0a\"\n"
              "zelvora-cli " ZELVORA_VERSION
              " on COM7 (/dev/pts/N)\n"
              "open  failed: busy\n"
              "zelvora-cli " ZELVORA_VERSION
              " on COM8 (/dev/null)\n"
              "find  COM3: a timer answered \"ZELVORA TIMER ZT-6 SIXLANE\"\n"
              "find  COM7: Port is already in use by another process. Held by line-logger "
              "(process N).\n"
              "find  COM8: Timer not responding on COM8\n");
    EXPECT_EQ(held_->ReceivedBytes(), "");
}

TEST_F(FindAmongPorts, NoTimerIsExitThreeWithEachPortsReason) {
    Add("COM5", Silent());
    Add("COM6", Noisy());
    home_.MapPort("COM8", "/dev/null");
    for (const bool json : {false, true}) {
        const CliResult result = json ? RunCli({"--json", "find"}) : RunCli({"find"});
        EXPECT_EQ(result.status, 3) << result.err;
        EXPECT_EQ(result.out, json ? "[]\n" : "");
        EXPECT_NE(result.err.find("zelvora-cli: No timer answered on any port:\n"),
                  std::string::npos)
            << result.err;
        for (const char* name : {"COM5", "COM6", "COM8"})
            EXPECT_NE(result.err.find(std::string("zelvora-cli: ") + name +
                                      ": Timer not responding on " + name),
                      std::string::npos)
                << result.err;
    }
}

struct AutoCase {
    const char* what;
    int timers;
    int status;
    const char* said;  // on stderr, or on stdout when the run succeeded
    bool silentLine;   // a line where nothing answers, beside the timers
};

TEST_F(FindAmongPorts, PortAutoUsesTheOnePortFoundAndNoOther) {
    const AutoCase cases[] = {
        {"one timer", 1, 0, "Port:           COM3 (", false},
        {"several", 3, 2,
         "zelvora-cli: Timers answered on COM3, COM4 and COM5; name the one to use with "
         "--port NAME.\n",
         false},
        {"none", 0, 3, "zelvora-cli: No timer answered on any port:\n", true},
    };
    for (const AutoCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.silentLine) Add("COM9", Silent());
        std::vector<sim::PtyTimer*> timers;
        for (int i = 0; i < c.timers; ++i)
            timers.push_back(&Add("COM" + std::to_string(3 + i), Timer()));
        const std::filesystem::path trace = home_.Path() / (std::string(c.what) + ".trace");
        const CliResult result = RunCli({"--port", "auto", "--trace", trace.string(), "show"});
        EXPECT_EQ(result.status, c.status) << result.err;
        const std::string& said = c.status == 0 ? result.out : result.err;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // The one timer found gets the probe, then the whole show. Taking the port straight
        // after the probe, the show may find its "V" counted as the probe's by the simulator
        // and probe again with "X"; its trace says what it sent.
        if (c.timers == 1) {
            EXPECT_EQ(result.err, "");
            const std::string sent = cli_test::SentInTrace(trace);
            EXPECT_TRUE(sent == "VVyubT?F?G?S?D?L?X" || sent == "VVXyubT?F?G?S?D?L?X") << sent;
            timers[0]->WaitForReceived(sent.size(), 2000);
            EXPECT_EQ(timers[0]->ReceivedBytes(), sent);
        }
        if (c.timers > 1) {
            for (const sim::PtyTimer* timer : timers) EXPECT_EQ(timer->ReceivedBytes(), "V");
        }
        // Each case stands on its own ports.
        for (int i = 0; i < c.timers; ++i) home_.MaskPort("COM" + std::to_string(3 + i));
    }
}

TEST_F(FindAmongPorts, FindTriesEveryPortSoTakesNoPortName) {
    const CliResult result = RunCli({"--port", "COM3", "find"});
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("option '--port' does not go with 'find'"), std::string::npos)
        << result.err;
}

// A stop request ends the search at once, each silent line's probe with its "X", and every
// port is free again for the next program.
TEST_F(FindAmongPorts, SigtermEndsASearchWithEveryPortReleased) {
    std::vector<sim::PtyTimer*> silent;
    for (const char* name : {"COM3", "COM4", "COM5"}) silent.push_back(&Add(name, Silent()));
    const auto began = std::chrono::steady_clock::now();
    CliProcess run({"find"});
    for (sim::PtyTimer* line : silent) ASSERT_TRUE(line->WaitForReceived(1, 5000));
    run.Signal(SIGTERM);
    const CliResult result = run.Wait();
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_EQ(result.status, 128 + SIGTERM) << result.err;
    // Unstopped, each probe waits 2 s for "V" and as long again for "X".
    EXPECT_LT(took, std::chrono::seconds(4));
    for (sim::PtyTimer* line : silent) {
        line->WaitForReceived(2, 2000);
        EXPECT_EQ(line->ReceivedBytes(), "VX");
    }
    for (const char* name : {"COM3", "COM4", "COM5"}) {
        const timerlink::PortOpening opening = timerlink::OpenPort(name);
        EXPECT_TRUE(opening.Opened()) << name;
        if (opening.Opened()) CloseHandle(opening.handle);
    }
}

}  // namespace
