// zelvora-cli as a shell runs it, against the simulated timer: what it prints, what it sends,
// how it ends. The timer runs on a thread of this process, on a pseudo-terminal the program
// opens by its COM name; where a separate simulator is the point, zelvora-sim runs as one.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "link/port_opening.h"
#include "link/serial_line.h"
#include "sim/pty_timer.h"
#include "sim/transcript.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/sent_in_trace.h"
#include "tests/sim/sim_process.h"
#include "tests/support/config_home.h"
#include "tests/support/holding_process.h"
#include "tests/support/pty_pair.h"

namespace {

using Json = nlohmann::ordered_json;

namespace fs = std::filesystem;
using cli_test::CliProcess;
using cli_test::CliResult;
using cli_test::RunCli;
using cli_test::SentInTrace;

// What a connect and a settings read put on the wire, around the one command of a 'set'.
const std::string kConnect = "Vyub";
const std::string kSettingsRead = "T?F?G?S?D?L?";

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

class CliAgainstTimer : public testing::Test {
  protected:
    CliAgainstTimer() { home_.MaskSerialConsolePorts(); }

    sim::PtyTimer& StartTimer(sim::Options options = {}) {
        timer_ = std::make_unique<sim::PtyTimer>(options);
        timer_->MapAs("COM9", /*replace=*/true);  // over the test's own mask
        return *timer_;
    }

    // Every byte the timer took off the line, once `expected` bytes (or 2 s) have come.
    std::string Wire(const std::string& expected) const {
        timer_->WaitForReceived(expected.size(), 2000);
        return timer_->ReceivedBytes();
    }

    // Bytes that would have come by now: the program has ended, its writes are in the line.
    std::string WireAfterTheEnd() const {
        timer_->WaitForReceived(1, 200);
        return timer_->ReceivedBytes();
    }

    test_support::ScopedConfigHome home_;
    std::unique_ptr<sim::PtyTimer> timer_;
};

TEST_F(CliAgainstTimer, ShowPrintsTheVersionAndTheWindowsSentences) {
    StartTimer();
    const CliResult result = RunCli({"--port", "COM9", "show"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(
        result.out,
        "Port:           COM9 (" + timer_->DevicePath() +
            ")\n"
            "Version:        ZELVORA TIMER ZT-6 SIXLANE\n"
            "                FIRMWARE 2.07 (SIMULATED)\n"
            "Setup mode:     confirmed\n"
            "Race timeout:   30 seconds\n"
            "Finish line:    Detect finish on pin high (+5v).  Normal state is pin low (GND)\n"
            "                when finish line is illuminated\n"
            "Starting gate:  Starting gate switch is ON when gate is closed.\n"
            "Segments:       Segment is on when pin is high (+5v).  Pin low (GND) turns\n"
            "                segment off\n"
            "Digits:         Digit is on when pin is low (GND).  Pin high (+5v) turns digit\n"
            "                off\n"
            "Active lanes:   1,2,3,4,5,6\n");
    EXPECT_EQ(Wire(kConnect + kSettingsRead + "X"), kConnect + kSettingsRead + "X");
}

// Two runs started together: each is either served in full or finds the port busy and sends
// nothing. The timer serves the one that has the port, whatever the other's open and close look
// like on its line (the kernel reports two opens close together as one). What a served run
// sent is read from its own trace: when the port passes from one run straight to the other, the
// simulator cannot always tell whose the first bytes were, and the second run may then have
// had to probe again with "X" (which it does, and which its trace shows).
TEST_F(CliAgainstTimer, TwoRunsStartedTogetherAreEachServedInFullOrFindThePortBusy) {
    StartTimer();
    std::string wire;
    for (int round = 0; round < 10; ++round) {
        const fs::path traces[] = {home_.Path() / ("one-" + std::to_string(round) + ".trace"),
                                   home_.Path() / ("two-" + std::to_string(round) + ".trace")};
        CliProcess one({"--port", "COM9", "--trace", traces[0].string(), "show"});
        CliProcess two({"--port", "COM9", "--trace", traces[1].string(), "show"});
        const CliResult results[] = {one.Wait(), two.Wait()};
        std::vector<std::string> conversations;
        for (int i = 0; i < 2; ++i) {
            const CliResult& result = results[i];
            if (result.status == 0) {
                EXPECT_TRUE(result.out.find("Active lanes:   1,2,3,4,5,6\n") != std::string::npos)
                    << result.out << "round " << round;
                const std::string sent = SentInTrace(traces[i]);
                EXPECT_TRUE(sent.starts_with("V") && sent.ends_with(kSettingsRead + "X"))
                    << sent << " round " << round;
                conversations.push_back(sent);
            } else {
                EXPECT_EQ(result.status, 4) << result.err << "round " << round;
                EXPECT_EQ(FirstLine(result.err),
                          "zelvora-cli: Port is already in use by another process");
                EXPECT_EQ(SentInTrace(traces[i]), "") << "round " << round;
            }
        }
        // (Whether one of the two always wins is the serial layer's exclusive open to say.)
        // The timer took the whole conversation of every run served, one after the other, and
        // nothing else.
        std::string both;
        for (const std::string& conversation : conversations) both += conversation;
        const std::string taken = Wire(wire + both).substr(wire.size());
        std::string other = both;
        if (conversations.size() == 2) other = conversations[1] + conversations[0];
        EXPECT_TRUE(taken == both || taken == other) << taken << " round " << round;
        ASSERT_EQ(taken.size(), both.size()) << "round " << round;
        wire += taken;
    }
}

TEST_F(CliAgainstTimer, ShowAsJsonIsOneObject) {
    sim::Options options;
    options.initial.timeout = 20;
    options.initial.segmentMode = false;
    options.initial.digitMode = true;
    options.initial.lanes = {true, true, true, true, false, false};
    StartTimer(options);
    const CliResult result = RunCli({"--json", "--port", "COM9", "show"});
    EXPECT_EQ(result.status, 0) << result.err;
    // One line, the members in this order.
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1) << result.out;
    EXPECT_EQ(
        Json::parse(result.out),
        Json::parse("{\"port\": \"COM9\", \"device\": \"" + timer_->DevicePath() +
                    "\", \"manufacturer\": null, \"product\": null, \"serial\": "
                    "null, \"by_id\": null, \"version\": [\"ZELVORA TIMER ZT-6 SIXLANE\", "
                    "\"FIRMWARE 2.07 (SIMULATED)\"], \"setup_confirmed\": true, \"timeout\": 20, "
                    "\"finish\": \"high\", \"gate\": \"closed-on\", \"segment\": "
                    "\"low\", \"digit\": \"high\", \"lanes\": [1, 2, 3, 4]}"))
        << result.out;
    EXPECT_EQ(Wire(kConnect + kSettingsRead + "X"), kConnect + kSettingsRead + "X");
}

// What was read is printed, and the run fails naming what was not.
TEST_F(CliAgainstTimer, UnrecognisedRepliesAreNullShowTheWindowsErrorSentenceAndExitSix) {
    sim::Options options;
    options.quirks.garbled = {"T?", "F?", "L?"};
    StartTimer(options);
    const CliResult json = RunCli({"--json", "--port", "COM9", "show"});
    EXPECT_EQ(json.status, 6);
    EXPECT_EQ(json.err, "zelvora-cli: Not read from the timer: timeout, finish, lanes.\n");
    const Json shown = Json::parse(json.out);
    EXPECT_EQ(shown["timeout"], nullptr) << json.out;
    EXPECT_EQ(shown["finish"], nullptr) << json.out;
    EXPECT_EQ(shown["gate"], "closed-on") << json.out;
    EXPECT_EQ(shown["lanes"], nullptr) << json.out;
    ASSERT_TRUE(timer_->WaitForSessionsEnded(1, 5000));  // as in UnconfirmedSetupWarnsAndGoesOn
    const CliResult text = RunCli({"--port", "COM9", "show"});
    EXPECT_NE(text.out.find("Finish line:    Error reading finish line setting\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("Race timeout:   (no valid reply)\n"), std::string::npos);
}

struct SetCase {
    const char* name;
    std::vector<std::string> words;
    std::string command;      // the one command on the wire
    std::string jsonHolding;  // what the read-back then shows, as JSON members
    friend void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }
};

class SetCommands : public CliAgainstTimer, public testing::WithParamInterface<SetCase> {};

TEST_P(SetCommands, SendOneCommandAndSucceedOnTheReadBack) {
    sim::Options options;
    // Every mode starts opposite to the one asked for, the lanes as all active.
    options.initial = {.timeout = 30,
                       .finishMode = false,
                       .gateMode = false,
                       .segmentMode = true,
                       .digitMode = false};
    StartTimer(options);
    std::vector<std::string> arguments = {"--json", "--port", "COM9", "set"};
    arguments.insert(arguments.end(), GetParam().words.begin(), GetParam().words.end());
    const CliResult result = RunCli(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    const Json shown = Json::parse(result.out);
    const Json holding = Json::parse(GetParam().jsonHolding);
    for (const auto& [key, value] : holding.items()) EXPECT_EQ(shown[key], value) << result.out;
    const std::string expected = kConnect + GetParam().command + kSettingsRead + "X";
    EXPECT_EQ(Wire(expected), expected);
}

INSTANTIATE_TEST_SUITE_P(
    EverySetting, SetCommands,
    testing::Values(
        SetCase{"Timeout", {"timeout", "20"}, "T020", "{\"timeout\": 20}"},
        SetCase{"TimeoutZero", {"timeout", "0"}, "T000", "{\"timeout\": 0}"},
        SetCase{"TimeoutTop", {"timeout", "255"}, "T255", "{\"timeout\": 255}"},
        SetCase{"FinishHigh", {"finish", "high"}, "F1", "{\"finish\": \"high\"}"},
        SetCase{"GateClosedOn", {"gate", "closed-on"}, "G1", "{\"gate\": \"closed-on\"}"},
        SetCase{"SegmentLow", {"segment", "low"}, "S0", "{\"segment\": \"low\"}"},
        SetCase{"DigitHigh", {"digit", "high"}, "D1", "{\"digit\": \"high\"}"},
        SetCase{"SomeLanes", {"lanes", "1,2,4"}, "L00001011", "{\"lanes\": [1, 2, 4]}"},
        SetCase{"NoLanes", {"lanes", "none"}, "L00000000", "{\"lanes\": []}"},
        SetCase{"AllLanes", {"lanes", "all"}, "L00111111", "{\"lanes\": [1, 2, 3, 4, 5, 6]}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliAgainstTimer, ModesGoBackTheOtherWay) {
    StartTimer();
    for (const auto& [words, command] :
         std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"finish", "low"}, "F0"},
             {{"gate", "closed-off"}, "G0"},
             {{"segment", "high"}, "S1"},
             {{"digit", "low"}, "D0"}}) {
        std::vector<std::string> arguments = {"--port", "COM9", "set"};
        arguments.insert(arguments.end(), words.begin(), words.end());
        const size_t before = timer_->ReceivedBytes().size();
        const CliResult result = RunCli(arguments);
        EXPECT_EQ(result.status, 0) << command << ": " << result.err;
        const std::string expected = kConnect + command + kSettingsRead + "X";
        EXPECT_EQ(Wire(std::string(before, '.') + expected).substr(before), expected);
    }
    const sim::TimerState state = timer_->State();
    EXPECT_FALSE(state.finishMode);
    EXPECT_FALSE(state.gateMode);
    EXPECT_TRUE(state.segmentMode);
    EXPECT_FALSE(state.digitMode);
}

TEST_F(CliAgainstTimer, ABadLanesEchoIsAChangeNotTaken) {
    sim::Options options;
    options.quirks.wrongLanesEcho = true;
    StartTimer(options);
    const CliResult result = RunCli({"--port", "COM9", "set", "lanes", "1,2"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(FirstLine(result.err), "zelvora-cli: Error setting lanes!");
    const std::string expected = kConnect + "L00000011" + kSettingsRead + "X";
    EXPECT_EQ(Wire(expected), expected);
}

TEST_F(CliAgainstTimer, AReadBackThatDoesNotShowTheValueIsAChangeNotTaken) {
    sim::Options options;
    options.quirks.garbled = {"T?"};
    StartTimer(options);
    const CliResult result = RunCli({"--port", "COM9", "set", "timeout", "20"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              "zelvora-cli: The timer did not take the change: it holds no valid timeout.\n");
    const std::string expected = kConnect + "T020" + kSettingsRead + "X";
    EXPECT_EQ(Wire(expected), expected);
}

TEST_F(CliAgainstTimer, UnconfirmedSetupWarnsAndGoesOn) {
    sim::Options options;
    options.quirks.neverSetup = true;
    StartTimer(options);
    const CliResult set = RunCli({"--port", "COM9", "set", "timeout", "20"});
    EXPECT_EQ(set.status, 0);
    EXPECT_EQ(set.err, "zelvora-cli: Could not put timer into setup mode!\n");
    EXPECT_EQ(timer_->State().timeout, 20);
    // The next run opens once the timer has taken the end of this one's session, as a person
    // typing the next command would; a run opening the very moment the last one closes may
    // have its first command taken as the last one's (a terminal does not say whose a byte is).
    ASSERT_TRUE(timer_->WaitForSessionsEnded(1, 5000));

    const CliResult show = RunCli({"--port", "COM9", "show"});
    // A show without setup mode did not read all it should have.
    EXPECT_EQ(show.status, 6);
    EXPECT_EQ(show.err, "zelvora-cli: Could not put timer into setup mode!\n");
    EXPECT_NE(show.out.find("Setup mode:     not confirmed\n"), std::string::npos);
    // The reply to "yub" and four further lines, then the settings: nothing waited out.
    const std::string expected =
        kConnect + "T020" + kSettingsRead + "X" + kConnect + kSettingsRead + "X";
    EXPECT_EQ(Wire(expected), expected);
}

struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string problem;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class RefusedArguments : public CliAgainstTimer, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedArguments, AreAUsageErrorAndNothingIsSent) {
    StartTimer();
    std::vector<std::string> arguments = {"--port", "COM9"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const CliResult result = RunCli(arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "zelvora-cli: " + GetParam().problem + "\nTry 'zelvora-cli --help'.\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(WireAfterTheEnd(), "");
}

INSTANTIATE_TEST_SUITE_P(
    BeforeThePortIsOpened, RefusedArguments,
    testing::Values(
        RefusedCase{"Timeout300",
                    {"set", "timeout", "300"},
                    "the timeout must be a whole number from 0 to 255, not '300'"},
        RefusedCase{"TimeoutNegative", {"set", "timeout", "-1"}, "unknown option '-1'"},
        RefusedCase{"TimeoutNotANumber",
                    {"set", "timeout", "2x"},
                    "the timeout must be a whole number from 0 to 255, not '2x'"},
        RefusedCase{
            "Lane7",
            {"set", "lanes", "1,7"},
            "lanes are 'all', 'none' or different lane numbers from 1 to 6 like 1,2,4, not '1,7'"},
        RefusedCase{"LaneTwice",
                    {"set", "lanes", "2,1,2"},
                    "lanes are 'all', 'none' or different lane numbers from 1 to 6 like 1,2,4, "
                    "not '2,1,2'"},
        RefusedCase{
            "LanesEmptyItem",
            {"set", "lanes", "1,,2"},
            "lanes are 'all', 'none' or different lane numbers from 1 to 6 like 1,2,4, not '1,,2'"},
        RefusedCase{"UnknownWord",
                    {"set", "finish", "sideways"},
                    "finish is 'high' or 'low', not 'sideways'"},
        RefusedCase{
            "GateWord", {"set", "gate", "high"}, "gate is 'closed-on' or 'closed-off', not 'high'"},
        RefusedCase{"UnknownSetting", {"set", "colour", "red"}, "unknown setting 'colour'"},
        RefusedCase{"SetWithoutValue", {"set", "timeout"}, "'set' needs a setting and a value"},
        RefusedCase{"ExtraWord", {"show", "now"}, "unexpected argument 'now'"},
        RefusedCase{"UnknownCommand", {"reset"}, "unknown command 'reset'"},
        RefusedCase{"NoCommand", {}, "no command given"},
        RefusedCase{"UnknownOption", {"--bogus", "show"}, "unknown option '--bogus'"},
        RefusedCase{"TraceWithoutFile", {"show", "--trace"}, "option '--trace' needs an argument"},
        RefusedCase{
            "ApplyWithoutFile", {"apply"}, "'apply' needs a settings file (- for standard input)"},
        RefusedCase{"ApplyTwoFiles", {"apply", "a.json", "b.json"}, "unexpected argument 'b.json'"},
        RefusedCase{"DryRunOfSet",
                    {"--dry-run", "set", "timeout", "5"},
                    "option '--dry-run' goes with 'apply' only"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CliAgainstTimer, APortThatIsNotThereIsExitThree) {
    home_.MaskPort("COM5");
    const CliResult result = RunCli({"--port", "COM5", "show"});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err,
              "zelvora-cli: Timer not responding on COM5\n"
              "zelvora-cli: No device is behind COM5. Is the adapter plugged in?\n");
    EXPECT_EQ(result.out, "");
}

TEST_F(CliAgainstTimer, ABusyPortIsExitFourAndNothingIsSent) {
    StartTimer();
    const HANDLE held = timerlink::OpenPort("COM9").handle;
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const CliResult result = RunCli({"--port", "COM9", "show"});
    CloseHandle(held);
    EXPECT_EQ(result.status, 4);
    EXPECT_EQ(FirstLine(result.err), "zelvora-cli: Port is already in use by another process");
    EXPECT_EQ(WireAfterTheEnd(), "");
}

TEST_F(CliAgainstTimer, ABusyPortNamesTheProgramHoldingIt) {
    test_support::PtyPair line;
    home_.MapPort("COM12", line.SlavePath());
    test_support::HoldingProcess logger(line.SlavePath(), "line-logger");
    const CliResult result = RunCli({"--port", "COM12", "show"});
    EXPECT_EQ(result.status, 4);
    EXPECT_EQ(result.err,
              "zelvora-cli: Port is already in use by another process\n"
              "zelvora-cli: Held by line-logger (process " +
                  std::to_string(logger.Pid()) + ").\n");
    EXPECT_EQ(line.Receive(1, std::chrono::milliseconds(200)), "");
}

// Root opens any device, so as root the program runs as an ordinary user against a device
// only root may use; as anyone else, against a device closed to its own user.
TEST_F(CliAgainstTimer, ADeviceThisUserMayNotOpenIsExitFiveAndNothingIsSent) {
    StartTimer();
    const std::string device = timer_->DevicePath();
    CliResult result;
    if (geteuid() == 0) {
        constexpr cli_test::CliUser kNobody{65534, 65534};
        ASSERT_EQ(chmod(device.c_str(), 0600), 0);
        result = cli_test::RunCliAs(kNobody, {"--port", device, "show"});
        if (result.status == cli_test::kCannotSwitchUser)
            GTEST_SKIP() << "this process cannot switch to the user nobody";
    } else {
        ASSERT_EQ(chmod(device.c_str(), 0), 0);
        result = RunCli({"--port", device, "show"});
    }
    EXPECT_EQ(result.status, 5) << result.err;
    EXPECT_EQ(FirstLine(result.err), "zelvora-cli: Permission denied on " + device + ".");
    EXPECT_EQ(result.err.substr(result.err.find('\n') + 1),
              "zelvora-cli: Only root may open " + device +
                  ": a udev rule (or an administrator) must give it to the group 'dialout'.\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(WireAfterTheEnd(), "");
}

// A failure the causes looked for do not explain is told in the system's words, never taken
// for a busy port. Here the kernel allows five descriptors, taken by the standard three, the
// stop notice and the trace: the port's open is refused.
TEST_F(CliAgainstTimer, AnOpenFailureNoCauseExplainsIsToldInTheSystemsWords) {
    StartTimer();
    const std::string device = timer_->DevicePath();
    const std::string trace = (home_.Path() / "trace.log").string();
    const CliResult result =
        cli_test::RunCliWithOpenFiles(5, {"--trace", trace, "--port", device, "show"});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.err, "zelvora-cli: Could not open " + device + ": Too many open files\n");
    EXPECT_EQ(WireAfterTheEnd(), "");
}

TEST_F(CliAgainstTimer, ASilentTimerIsExitSixWithTheProbesOnly) {
    sim::Options options;
    options.quirks.silent = true;
    StartTimer(options);
    const CliResult result = RunCli({"--port", "COM9", "show"});
    EXPECT_EQ(result.status, 6);
    EXPECT_EQ(result.err,
              "zelvora-cli: Timer not responding on COM9\n"
              "zelvora-cli: COM9 (" +
                  timer_->DevicePath() +
                  ") opened, but nothing answered. Check the cable and that the "
                  "timer is powered.\n");
    EXPECT_EQ(result.out, "");
    // "X" was the fallback probe and is last: nothing follows it.
    EXPECT_EQ(Wire("VX"), "VX");
}

TEST_F(CliAgainstTimer, TheStoredPortIsUsedAndTheStoreIsNotWritten) {
    StartTimer();
    const fs::path store = home_.Path() / "Tavrick" / "zelvora.ini";
    fs::create_directories(store.parent_path());
    std::ofstream(store) << "[Settings]\nComPort=COM9\n";
    const auto written = fs::last_write_time(store);

    const CliResult result = RunCli({"set", "timeout", "42"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(timer_->State().timeout, 42);
    std::ifstream in(store);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "[Settings]\nComPort=COM9\n");
    EXPECT_EQ(fs::last_write_time(store), written);
    EXPECT_EQ(std::distance(fs::directory_iterator(store.parent_path()), {}), 1);
}

TEST_F(CliAgainstTimer, NoPortGivenAndNoneStoredIsAUsageError) {
    StartTimer();
    const CliResult result = RunCli({"show"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(FirstLine(result.err),
              "zelvora-cli: no port given and none stored by the window; use --port NAME");
    EXPECT_EQ(WireAfterTheEnd(), "");
    EXPECT_FALSE(fs::exists(home_.Path() / "Tavrick"));
}

TEST_F(CliAgainstTimer, PortsListsWhatTheWindowWouldList) {
    StartTimer();
    const CliResult text = RunCli({"ports"});
    EXPECT_EQ(text.status, 0);
    const std::regex entry("(^|\n)COM9 +" + timer_->DevicePath() + "\n");
    EXPECT_TRUE(std::regex_search(text.out, entry)) << text.out;
    const CliResult json = RunCli({"ports", "--json"});
    EXPECT_EQ(json.status, 0);
    const Json listed = Json::parse(json.out);
    ASSERT_TRUE(listed.is_array()) << json.out;
    const Json com9 = Json::parse("{\"port\": \"COM9\", \"device\": \"" + timer_->DevicePath() +
                                  "\", \"manufacturer\": null, \"product\": null, "
                                  "\"serial\": null, \"by_id\": null}");
    EXPECT_NE(std::find(listed.begin(), listed.end(), com9), listed.end()) << json.out;
    EXPECT_EQ(WireAfterTheEnd(), "");
}

// An empty list alone would read like a program that did nothing.
TEST_F(CliAgainstTimer, PortsSaysSoWhenThereIsNone) {
    for (int n = 1; n <= 255; ++n) home_.MaskPort("COM" + std::to_string(n));
    const CliResult text = RunCli({"ports"});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out, "");
    EXPECT_EQ(text.err, "zelvora-cli: no port found\n");
    const CliResult json = RunCli({"--json", "ports"});
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.out, "[]\n");
    EXPECT_EQ(json.err, "zelvora-cli: no port found\n");
}

TEST_F(CliAgainstTimer, PortsListsTheUsersOwnNamesAndNumbersInTheirOrder) {
    StartTimer();  // COM9
    test_support::PtyPair tenth, finish;
    home_.MapPort("COM10", tenth.SlavePath());
    home_.MapPort("FINISHLINE", finish.SlavePath());
    const CliResult result = RunCli({"ports"});
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> ours;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        const std::string port = line.substr(0, line.find(' '));
        if (port == "COM9" || port == "COM10" || port == "FINISHLINE") ours.push_back(port);
    }
    EXPECT_EQ(ours, (std::vector<std::string>{"COM9", "COM10", "FINISHLINE"})) << result.out;
    EXPECT_EQ(WireAfterTheEnd(), "");
}

TEST_F(CliAgainstTimer, TraceRecordsTheConnectWithItsSilentWait) {
    sim::Options options;
    options.quirks.silentToVersion = true;
    StartTimer(options);
    const fs::path trace = home_.Path() / "line.trace";
    const CliResult result = RunCli({"--trace", trace.string(), "--port", "COM9", "show"});
    EXPECT_EQ(result.status, 0) << result.err;

    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "zelvora-cli " ZELVORA_VERSION " on COM9 (" + timer_->DevicePath() + ")");
    std::vector<std::string> events;
    const std::regex event(R"(^ *[0-9]+\.[0-9]{3} ms  (.*)$)");
    for (size_t i = 1; i < lines.size(); ++i) {
        std::smatch match;
        events.push_back(std::regex_match(lines[i], match, event) ? match[1].str()
                                                                  : "(no time) " + lines[i]);
    }
    const std::vector<std::string> expected = {
        R"(sent  "V")",
        "read  (no reply within 2 s)",
        R"(sent  "X")",
        R"(read  "RACE MODE\x0d\x0a")",
        "read  (no reply within 2 s)",
        R"(sent  "yub")",
        R"(read  "SETUP\x0d\x0a")",
        R"(sent  "T?")",
        R"(read  "T030\x0d\x0a")",
        R"(sent  "F?")",
        R"(read  "F1\x0d\x0a")",
        R"(sent  "G?")",
        R"(read  "G1\x0d\x0a")",
        R"(sent  "S?")",
        R"(read  "S1\x0d\x0a")",
        R"(sent  "D?")",
        R"(read  "D0\x0d\x0a")",
        R"(sent  "L?")",
        R"(read  "L00111111\x0d\x0a")",
        R"(sent  "X")",
    };
    ASSERT_EQ(events, expected);
    // The silent waits show in the times: the fallback "X" went two seconds after "V".
    EXPECT_GE(std::stod(lines[3]) - std::stod(lines[1]), 1900.0);
}

class CliStopped : public CliAgainstTimer, public testing::WithParamInterface<int> {};

TEST_P(CliStopped, BySignalTakesTheTimerOutOfSetupModeLast) {
    sim::Options options;
    options.quirks.stopAfter = 2;  // "V" and "yub" answered; "T?" then waits out its 2 s
    StartTimer(options);
    CliProcess cli({"--port", "COM9", "show"});
    ASSERT_TRUE(timer_->WaitForReceived((kConnect + "T?").size(), 5000));
    cli.Signal(GetParam());
    const CliResult result = cli.Wait();
    EXPECT_EQ(result.status, 128 + GetParam());
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(Wire(kConnect + "T?X"), kConnect + "T?X");
}

// Against a slow timer the signal comes while the version trickles in: the wait for the rest
// of that reply ends, and the release is the only command after it.
TEST_F(CliAgainstTimer, ASignalDuringASlowConnectSendsNothingButTheRelease) {
    sim::Options options;
    options.quirks.byteDelayMs = 60;  // the version's first line takes about 1.7 s
    StartTimer(options);
    CliProcess cli({"--port", "COM9", "show"});
    ASSERT_TRUE(timer_->WaitForReceived(1, 5000));
    cli.Signal(SIGTERM);
    const CliResult result = cli.Wait();
    EXPECT_EQ(result.status, 128 + SIGTERM);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(Wire("VX"), "VX");
}

INSTANTIATE_TEST_SUITE_P(IntAndTerm, CliStopped, testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST(CliWithoutTimer, HelpAndVersionGoToStdout) {
    const CliResult help = RunCli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(FirstLine(help.out),
              "Usage: zelvora-cli [--port NAME] [--json] [--trace FILE] COMMAND [ARGS]");
    for (const char* word : {"ports", "show", "set timeout N", "set lanes LIST", "apply FILE",
                             "--json", "--dry-run", "--trace FILE", "--port NAME", "Exit status"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    const CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "zelvora-cli " ZELVORA_VERSION "\n");
}

// A separate zelvora-sim published as COM9, its transcript in the test's own home.
class CliAgainstSimProcess : public testing::Test {
  protected:
    CliAgainstSimProcess() {
        home_.MaskSerialConsolePorts();
        home_.Unmap("COM9");
    }

    // Starts it with `options` and a transcript; returns the device it serves.
    std::string StartSim(std::vector<std::string> options) {
        options.insert(options.end(), {"--transcript", TranscriptFile()});
        sim_ = std::make_unique<sim_test::SimProcess>(options);
        return sim_->ReadyLine().substr(sim_->ReadyLine().find(' ') + 1);
    }

    // What the timer's transcript holds, once it has ended: the bytes it took in, and how
    // many it sent.
    struct Conversation {
        std::string heard;
        size_t sent = 0;
    };
    Conversation Transcribed() const {
        Conversation conversation;
        for (const sim::TranscriptEntry& entry : sim::ReadTranscript(TranscriptFile())) {
            if (entry.direction == sim::Transcript::Direction::In) {
                conversation.heard += entry.byte;
            } else {
                ++conversation.sent;
            }
        }
        return conversation;
    }

    std::string TranscriptFile() const { return (home_.Path() / "transcript.txt").string(); }

    test_support::ScopedConfigHome home_;
    std::unique_ptr<sim_test::SimProcess> sim_;
};

// A line that drops, as an unplugged adapter's does.
TEST_F(CliAgainstSimProcess, ALostLineIsExitSevenAndNothingFollowsTheLoss) {
    // "V", "yub" and "T?" are answered; "F?" drops the line, and nothing may follow it.
    const std::string device = StartSim({"--fast", "--close-after", "3"});
    const CliResult result = RunCli({"--port", "COM9", "show"});
    EXPECT_EQ(result.status, 7);
    EXPECT_EQ(FirstLine(result.err),
              "zelvora-cli: The connection to COM9 (" + device + ") was lost.");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(sim_->Stop(SIGTERM), 0);
    EXPECT_EQ(Transcribed().heard, kConnect + "T?F?");
}

// A timer heard at another speed: bytes come, but never a line. The cause says so, rather than
// that nothing answered; each probe waits out its 2 s after the noise, as a real line would.
TEST_F(CliAgainstSimProcess, BytesWithoutAReplyAreToldAsANoisyLine) {
    const std::string device = StartSim({"--noise", "24"});
    const CliResult result = RunCli({"--port", "COM9", "show"});
    EXPECT_EQ(result.status, 6);
    EXPECT_EQ(result.err,
              "zelvora-cli: Timer not responding on COM9\n"
              "zelvora-cli: COM9 (" +
                  device +
                  ") opened and bytes came, but no reply a timer would send. Check that the "
                  "timer runs at 9600 baud and that no other device is on the port.\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(sim_->Stop(SIGTERM), 0);
    const Conversation conversation = Transcribed();
    EXPECT_EQ(conversation.heard, "VX");
    EXPECT_EQ(conversation.sent, 48u);  // the noise did reach the line, both times
}

// A timer that trickles its reply, a byte every 1.5 s, and a stop between two bytes of its
// version: the wait for the next byte ends there and then, so the timer hears "X" before it
// sends its second byte, and "X" is the last it hears.
class CliStoppedMidByte : public CliAgainstSimProcess, public testing::WithParamInterface<int> {};

TEST_P(CliStoppedMidByte, TheReleaseComesBeforeTheTimersNextByte) {
    StartSim({"--fast", "--trickle", "1500"});
    CliProcess cli({"--port", "COM9", "show"});
    // The first byte of the version is out: the program waits for the second.
    for (int poll = 0; poll < 1000 && Transcribed().sent == 0; ++poll) usleep(10'000);
    ASSERT_EQ(Transcribed().sent, 1u);
    cli.Signal(GetParam());
    const CliResult result = cli.Wait();
    EXPECT_EQ(result.status, 128 + GetParam());
    EXPECT_EQ(result.out, "");
    // The timer takes the release off the line in its own time, maybe after the program ended.
    for (int poll = 0; poll < 500 && Transcribed().heard.size() < 2; ++poll) usleep(10'000);
    EXPECT_EQ(sim_->Stop(SIGTERM), 0);
    std::string order;  // what crossed the line, in order: the bytes heard, '<' for each sent
    for (const sim::TranscriptEntry& entry : sim::ReadTranscript(TranscriptFile()))
        order += entry.direction == sim::Transcript::Direction::In ? entry.byte : '<';
    EXPECT_EQ(order.substr(0, 3), "V<X");
    EXPECT_EQ(Transcribed().heard, "VX");
}

INSTANTIATE_TEST_SUITE_P(EachStopSignal, CliStoppedMidByte,
                         testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
