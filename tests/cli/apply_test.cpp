// zelvora-cli apply as a shell runs it, against the simulated timer: a file that `show --json`
// printed is put back with a setter for each setting that differs and nothing else; a file
// that cannot be used is refused before the port is opened; a setting the timer does not take
// is named.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "link/port_opening.h"
#include "link/serial_line.h"
#include "sim/pty_timer.h"
#include "tests/cli/cli_process.h"
#include "tests/support/config_home.h"

namespace {

namespace fs = std::filesystem;
using cli_test::CliResult;
using Json = nlohmann::ordered_json;
using cli_test::RunCli;

const std::string kConnect = "Vyub";
const std::string kSettingsRead = "T?F?G?S?D?L?";

// What the six settings of a fresh timer are, as JSON members.
const std::string kFreshSettings =
    "\"timeout\": 30, \"finish\": \"high\", \"gate\": \"closed-on\", \"segment\": \"high\", "
    "\"digit\": \"low\", \"lanes\": [1, 2, 3, 4, 5, 6]";

class CliApply : public testing::Test {
  protected:
    CliApply() { home_.MaskSerialConsolePorts(); }

    void StartTimer(sim::Options options = {}) {
        timer_ = std::make_unique<sim::PtyTimer>(options);
        timer_->MapAs("COM9", /*replace=*/true);
        runs_ = 0;
        taken_ = 0;
    }

    std::string File(const std::string& name, const std::string& text) const {
        const fs::path path = home_.Path() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // zelvora-cli against the timer on COM9. Each run opens once the timer has recorded the end
    // of the last one's session, as a person typing the next command would.
    CliResult Run(std::vector<std::string> arguments,
                  const std::optional<std::string>& input = std::nullopt) {
        EXPECT_TRUE(timer_->WaitForSessionsEnded(runs_, 5000));
        arguments.insert(arguments.begin(), {"--port", "COM9"});
        ++runs_;
        return input ? cli_test::RunCliWithInput(*input, arguments) : RunCli(arguments);
    }

    // The bytes the timer took in the last run, once `expected` has had time to come.
    std::string Wire(const std::string& expected) {
        timer_->WaitForReceived(taken_ + expected.size(), 2000);
        const std::string all = timer_->ReceivedBytes();
        const std::string run = all.substr(std::min(taken_, all.size()));
        taken_ = all.size();
        return run;
    }

    test_support::ScopedConfigHome home_;
    std::unique_ptr<sim::PtyTimer> timer_;
    int runs_ = 0;
    size_t taken_ = 0;
};

// A spare timer made like the one whose settings were saved; applied again, it sends no setter.
TEST_F(CliApply, PutsBackWhatShowPrintedAndASecondApplySendsNoSetter) {
    sim::Options saved;
    saved.initial = {.timeout = 20,
                     .finishMode = false,
                     .gateMode = false,
                     .segmentMode = false,
                     .digitMode = true,
                     .lanes = {true, true, false, true, false, false}};
    StartTimer(saved);
    const CliResult show = Run({"--json", "show"});
    ASSERT_EQ(show.status, 0) << show.err;
    const std::string file = File("race-day.json", show.out);
    Wire(kConnect + kSettingsRead + "X");

    StartTimer();  // fresh, on the same name
    const CliResult apply = Run({"apply", file});
    EXPECT_EQ(apply.status, 0) << apply.err;
    EXPECT_EQ(apply.err, "");
    EXPECT_EQ(apply.out,
              "timeout 30 -> 20\nfinish high -> low\ngate closed-on -> closed-off\n"
              "segment high -> low\ndigit low -> high\nlanes 1,2,3,4,5,6 -> 1,2,4\n");
    const std::string applied =
        kConnect + kSettingsRead + "T020F0G0S0D1L00001011" + kSettingsRead + "X";
    EXPECT_EQ(Wire(applied), applied);
    EXPECT_EQ(timer_->State(), saved.initial);

    const CliResult again = Run({"apply", file});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "Nothing to change: the timer holds these settings.\n");
    EXPECT_EQ(Wire(kConnect + kSettingsRead + "X"), kConnect + kSettingsRead + "X");
}

// A setting missing or null is left alone; the members describing another port are ignored.
// A dry run reads and says what would change; the JSON holds the settings before and after.
TEST_F(CliApply, ChangesOnlyWhatTheFileGivesAndADryRunSendsNoSetter) {
    StartTimer();
    const std::string file =
        File("partial.json",
             "{\"port\": \"COM33\", \"device\": \"/dev/ttyUSB0\", \"version\": [\"A\", \"B\"], "
             "\"setup_confirmed\": false, \"digit\": null, \"lanes\": [3, 1], \"timeout\": 5}");
    const CliResult dry = Run({"--dry-run", "apply", file});
    EXPECT_EQ(dry.status, 0) << dry.err;
    EXPECT_EQ(
        dry.out,
        "Dry run: nothing is sent to the timer.\ntimeout 30 -> 5\nlanes 1,2,3,4,5,6 -> 1,3\n");
    EXPECT_EQ(Wire(kConnect + kSettingsRead + "X"), kConnect + kSettingsRead + "X");

    const std::string timer = "\"port\": \"COM9\", \"device\": \"" + timer_->DevicePath() +
                              "\", \"manufacturer\": null, \"product\": null, \"serial\": null, "
                              "\"by_id\": null, \"version\": [\"ZELVORA TIMER ZT-6 SIXLANE\", "
                              "\"FIRMWARE 2.07 (SIMULATED)\"], \"setup_confirmed\": true, ";
    const std::string after =
        "\"after\": {\"timeout\": 5, \"finish\": \"high\", \"gate\": \"closed-on\", \"segment\": "
        "\"high\", \"digit\": \"low\", \"lanes\": [1, 3]}, \"changed\": [\"timeout\", \"lanes\"], "
        "\"not_taken\": []}\n";
    for (const bool dryRun : {true, false}) {
        std::vector<std::string> arguments = {"--json", "apply", file};
        if (dryRun) arguments.insert(arguments.begin(), "--dry-run");
        const CliResult json = Run(arguments);
        EXPECT_EQ(json.status, 0) << json.err;
        // Whether it was a dry run comes first, so that a log tells them apart at a glance.
        EXPECT_EQ(json.out.rfind(std::string("{\"dry_run\": ") + (dryRun ? "true" : "false"), 0),
                  0u)
            << json.out;
        EXPECT_EQ(Json::parse(json.out),
                  Json::parse(std::string("{\"dry_run\": ") + (dryRun ? "true" : "false") + ", " +
                              timer + "\"before\": {" + kFreshSettings + "}, " + after))
            << json.out;
        const std::string sent = dryRun ? "" : "T005L00000101" + kSettingsRead;
        EXPECT_EQ(Wire(kConnect + kSettingsRead + sent + "X"),
                  kConnect + kSettingsRead + sent + "X");
    }
    EXPECT_EQ(timer_->State().timeout, 5);
    EXPECT_FALSE(timer_->State().digitMode);
}

TEST_F(CliApply, ReadsTheFileFromStandardInput) {
    StartTimer();
    const CliResult result = Run({"apply", "-"}, "{\"gate\": \"closed-off\"}");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "gate closed-on -> closed-off\n");
    EXPECT_EQ(Wire(kConnect + kSettingsRead + "G0" + kSettingsRead + "X"),
              kConnect + kSettingsRead + "G0" + kSettingsRead + "X");
}

// The timer acknowledges the timeout setter as if it took it, and keeps its timeout.
TEST_F(CliApply, NamesEachSettingTheTimerDidNotTake) {
    sim::Options options;
    options.quirks.forgotten = {'T', 'S'};
    StartTimer(options);
    const std::string file =
        File("forgotten.json", "{\"timeout\": 20, \"segment\": \"low\", \"lanes\": [1, 2]}");
    const CliResult result = Run({"apply", file});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "timeout 30 -> 20\nsegment high -> low\nlanes 1,2,3,4,5,6 -> 1,2\n");
    EXPECT_EQ(result.err,
              "zelvora-cli: The timer did not take timeout 20: it holds 30.\n"
              "zelvora-cli: The timer did not take segment low: it holds high.\n");
    const std::string expected = kConnect + kSettingsRead + "T020S0L00000011" + kSettingsRead + "X";
    EXPECT_EQ(Wire(expected), expected);
    EXPECT_EQ(timer_->State().lanes, (std::array<bool, 6>{true, true, false, false, false, false}));
}

struct RefusedFile {
    const char* name;
    std::string text;
    std::vector<std::string> problems;  // after "zelvora-cli: FILE: "
    friend void PrintTo(const RefusedFile& c, std::ostream* os) { *os << c.name; }
};

class RefusedFiles : public CliApply, public testing::WithParamInterface<RefusedFile> {};

TEST_P(RefusedFiles, AreExitTwoNamingTheKeyAndNothingIsSent) {
    StartTimer();
    const std::string file = File("settings.json", GetParam().text);
    const CliResult result = Run({"apply", file});
    EXPECT_EQ(result.status, 2);
    std::string expected;
    for (const std::string& problem : GetParam().problems)
        expected += "zelvora-cli: " + file + ": " + problem + "\n";
    EXPECT_EQ(result.err, expected);
    EXPECT_EQ(result.out, "");
    // The program has ended: whatever it wrote is on the line by now.
    timer_->WaitForReceived(1, 200);
    EXPECT_EQ(timer_->ReceivedBytes(), "");
}

INSTANTIATE_TEST_SUITE_P(
    BeforeThePortIsOpened, RefusedFiles,
    testing::Values(
        RefusedFile{"TimeoutOutOfRange",
                    R"({"timeout": 256})",
                    {R"("timeout" must be a whole number from 0 to 255, not 256)"}},
        RefusedFile{"TimeoutNegative",
                    R"({"timeout": -1})",
                    {R"("timeout" must be a whole number from 0 to 255, not -1)"}},
        RefusedFile{"TimeoutAsText",
                    R"({"timeout": "20"})",
                    {R"("timeout" must be a whole number from 0 to 255, not "20")"}},
        RefusedFile{"TimeoutFraction",
                    R"({"timeout": 20.5})",
                    {R"("timeout" must be a whole number from 0 to 255, not 20.5)"}},
        RefusedFile{"GateWord",
                    R"({"gate": "high"})",
                    {R"("gate" is "closed-on" or "closed-off", not "high")"}},
        RefusedFile{"ModeAsFlag", R"({"digit": 1})", {R"("digit" is "high" or "low", not 1)"}},
        RefusedFile{"LaneSeven",
                    R"({"lanes": [1, 7]})",
                    {R"("lanes" must be a list of different lane numbers from 1 to 6 like )"
                     R"([1, 2, 4], not [1, 7])"}},
        RefusedFile{"LaneTwice",
                    R"({"lanes": [2, 2]})",
                    {R"("lanes" must be a list of different lane numbers from 1 to 6 like )"
                     R"([1, 2, 4], not [2, 2])"}},
        RefusedFile{"UnknownKey",
                    R"({"timeout": 20, "timout": 20})",
                    {R"(unknown key "timout"; the settings are timeout, finish, gate, )"
                     R"(segment, digit and lanes)"}},
        RefusedFile{"EscapedKey",
                    R"({"\u001b[2J": 0})",
                    {R"(unknown key "\u001b[2J"; the settings are timeout, finish, gate, )"
                     R"(segment, digit and lanes)"}},
        RefusedFile{"EveryProblemInTheFileOrder",
                    R"({"lanes": "all", "finish": true, "timeout": 20})",
                    {R"("lanes" must be a list of different lane numbers from 1 to 6 like )"
                     R"([1, 2, 4], not "all")",
                     R"("finish" is "high" or "low", not true)"}},
        RefusedFile{"KeyTwice",
                    R"({"timeout": 20, "timeout": 30})",
                    {R"("timeout" appears more than once)"}},
        RefusedFile{"NoSetting",
                    R"({"port": "COM9", "timeout": null})",
                    {"none of the settings timeout, finish, gate, segment, digit and lanes is "
                     "given"}},
        RefusedFile{"APortList",
                    R"([{"port": "COM9"}])",
                    {"not a settings object like the one 'zelvora-cli --json show' prints"}},
        RefusedFile{"NotJson",
                    "{\"timeout\": 20,}",
                    {"not JSON: at line 1, column 16: syntax error while parsing object key - "
                     "unexpected '}'; expected string literal"}},
        RefusedFile{"Empty",
                    "",
                    {"not JSON: at line 1, column 1: syntax error while parsing value - "
                     "unexpected end of input; expected '[', '{', or a literal"}},
        RefusedFile{"NumberBeyondAnyDouble",
                    R"({"timeout": 1e400})",
                    {"not readable: number overflow parsing '1e400'"}},
        // Within the size a settings file may have, and deeper than a problem line can tell.
        RefusedFile{"NestedDeeperThanAnySettingsFile",
                    "{\"timeout\": " + std::string(400000, '[') + std::string(400000, ']') + "}",
                    {"nested deeper than 64 levels, which no settings file is"}}),
    [](const auto& info) { return std::string(info.param.name); });

// What cannot be read is told in the system's words; a bad file is told even where the port
// would have been refused, since the file is checked first.
TEST_F(CliApply, AFileThatCannotBeReadOrUsedComesBeforeAnyPortProblem) {
    StartTimer();
    const std::string missing = (home_.Path() / "missing.json").string();
    const std::string folder = home_.Path().string();
    const std::string bad = File("bad.json", R"({"finish": "up"})");
    const std::string badLine =
        "zelvora-cli: " + bad + ": \"finish\" is \"high\" or \"low\", not \"up\"\n";
    const HANDLE held = timerlink::OpenPort("COM9").handle;
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    struct Case {
        std::vector<std::string> arguments;
        std::string err;
    };
    home_.MaskPort("COM5");
    for (const Case& c : std::vector<Case>{
             {{"--port", "COM9", "apply", missing},
              "zelvora-cli: cannot read " + missing + ": No such file or directory\n"},
             {{"--port", "COM9", "apply", folder},
              "zelvora-cli: cannot read " + folder + ": Is a directory\n"},
             {{"--port", "COM9", "apply", bad}, badLine},  // busy
             {{"--port", "COM5", "apply", bad}, badLine},  // not there
             {{"apply", bad}, badLine},                    // none given, none stored
         }) {
        const CliResult result = RunCli(c.arguments);
        EXPECT_EQ(result.status, 2) << c.arguments.back();
        EXPECT_EQ(result.err, c.err);
    }
    CloseHandle(held);
}

}  // namespace
