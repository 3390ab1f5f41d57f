// Race setups as files from the window: Save Setup writes what `zelvora-cli --json show`
// prints, and Open Setup tells and sends what `zelvora-cli apply` would, in the same words.
// Each check holds the window against zelvora-cli run on the same simulated timer.

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "link/settings_file.h"
#include "link/setup_changes.h"
#include "tests/cli/cli_process.h"
#include "tests/support/file_text.h"
#include "tests/support/scoped_env.h"
#include "tests/window/window_fixture.h"

namespace window_test {
namespace {

namespace fs = std::filesystem;
using cli_test::RunCli;

// The lines of a text, split at "\r\n" (a box) or "\n" (a program's output).
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// What zelvora-cli wrote to stderr, without the name each line starts with.
std::vector<std::string> CliMessages(const std::string& err) {
    std::vector<std::string> lines = Lines(err);
    for (std::string& line : lines)
        if (line.starts_with("zelvora-cli: ")) line.erase(0, strlen("zelvora-cli: "));
    return lines;
}

// Settings unlike a fresh timer's in each of the six.
sim::TimerState Different() {
    sim::TimerState state;
    state.timeout = 20;
    state.finishMode = false;
    state.gateMode = false;
    state.segmentMode = false;
    state.digitMode = true;
    state.lanes = {true, true, false, true, false, false};
    return state;
}

// A timer that has been sent "yub" already takes setters at once.
sim::TimerState InSetup(sim::TimerState state) {
    state.setupMode = true;
    return state;
}

class SetupFiles : public WindowTest {
  protected:
    SetupFiles() : home_env_("HOME", home_.Path().c_str()) {}

    fs::path Folder() const { return home_.Path() / "setups"; }

    void Save(HeadlessDialog& window, const fs::path& file) {
        Backend().ChooseFileNext(file.string());
        ASSERT_TRUE(window.Click(IDC_SAVE_SETUP));
    }
    void Open(HeadlessDialog& window, const fs::path& file) {
        Backend().ChooseFileNext(file.string());
        ASSERT_TRUE(window.Click(IDC_OPEN_SETUP));
    }

    // Connects, runs `actions`, and returns what the timer heard after the connect.
    std::string AfterConnect(const std::function<void(HeadlessDialog&)>& actions) {
        const size_t start = Timer().ReceivedBytes().size();
        std::string heard;
        RunApp([&](CTimerConfigDlg&, HeadlessDialog& window) {
            Connect(window);
            ASSERT_EQ(Timer().ReceivedBytes().substr(start), kConnectBytes);
            Backend().ClearBoxes();
            actions(window);
            heard = Timer().ReceivedBytes().substr(start + strlen(kConnectBytes));
            window.PressEscape();
        });
        SessionEnded();
        return heard;
    }

    // zelvora-cli on the timer, once the program before it has let go of the line.
    cli_test::CliResult Cli(const std::vector<std::string>& arguments, bool opensPort = true) {
        cli_test::CliResult result = RunCli(arguments);
        if (opensPort) SessionEnded();
        return result;
    }

    // What `zelvora-cli apply` says of `file` on the timer as it is now: with --dry-run its
    // words for each change, without it its words for what was not taken.
    cli_test::CliResult Apply(const fs::path& file, bool dryRun, bool opensPort = true) {
        std::vector<std::string> arguments{"--port", kTimerPort};
        if (dryRun) arguments.push_back("--dry-run");
        arguments.insert(arguments.end(), {"apply", file.string()});
        return Cli(arguments, opensPort);
    }

  private:
    // The next program to open the line finds it empty only once the last one's session has
    // ended on the timer's side too.
    void SessionEnded() { EXPECT_TRUE(Timer().WaitForSessionsEnded(++sessions_, 5000)); }

    int sessions_ = 0;
    test_support::ScopedEnv home_env_;
};

TEST_F(SetupFiles, SavedSetupIsWhatShowPrintsAndOpeningItSendsOnlyWhatDiffers) {
    sim::Options options;
    options.initial = Different();
    StartTimer(options);
    const fs::path file = Folder() / "race.json";
    fs::create_directories(Folder());
    const std::string heardSaving = AfterConnect([&](HeadlessDialog& window) {
        Timer().SetState(InSetup({}));  // changed since the connect
        Save(window, file);
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
        // What was read is shown as well.
        EXPECT_EQ(window.Text(IDC_RACE_TIMEOUT), std::to_string(sim::TimerState{}.timeout));
    });
    EXPECT_EQ(heardSaving, kRefreshBytes);  // read fresh, nothing set
    const cli_test::CliResult shown = Cli({"--port", kTimerPort, "--json", "show"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(test_support::ReadFile(file), shown.out);

    // A spare timer, set otherwise: what would change, as a dry run words it.
    Timer().SetState(Different());
    const cli_test::CliResult dryRun = Apply(file, /*dryRun=*/true);
    ASSERT_EQ(dryRun.status, 0) << dryRun.err;
    std::vector<std::string> changes = Lines(dryRun.out);
    ASSERT_EQ(changes.front(), timerlink::kDryRunLine);
    changes.erase(changes.begin());
    ASSERT_EQ(changes.size(), 6u);

    Backend().AnswerNext(IDYES);
    const std::string heard = AfterConnect([&](HeadlessDialog& window) {
        Open(window, file);
        ASSERT_EQ(Boxes().size(), 1u) << testing::PrintToString(BoxTexts());
        EXPECT_EQ(Boxes()[0].type, MB_ICONQUESTION | MB_YESNO);
        const std::vector<std::string> asked = Lines(Boxes()[0].text);
        ASSERT_GE(asked.size(), changes.size() + 1);
        EXPECT_EQ(std::vector<std::string>(asked.begin() + 1, asked.begin() + 1 + changes.size()),
                  changes);
        EXPECT_EQ(window.Text(IDC_RACE_TIMEOUT), std::to_string(sim::TimerState{}.timeout));
    });
    // The settings read, each setter in the order of the settings read, one read-back.
    EXPECT_EQ(heard, std::string(kRefreshBytes) + "T030F1G1S1D0L00111111" + kRefreshBytes);
    sim::TimerState put = Timer().State();
    put.setupMode = false;
    EXPECT_EQ(put, sim::TimerState{});
}

TEST_F(SetupFiles, NoSendsNothingAndNothingToChangeSaysSo) {
    StartTimer();
    const fs::path file = Folder() / "race.json";
    fs::create_directories(Folder());
    Backend().AnswerNext(IDOK);
    Backend().AnswerNext(IDNO);
    const std::string heard = AfterConnect([&](HeadlessDialog& window) {
        Save(window, file);
        Open(window, file);  // the timer holds the setup already
        ASSERT_EQ(Boxes().size(), 1u) << testing::PrintToString(BoxTexts());
        EXPECT_EQ(Lines(Boxes()[0].text).front(), timerlink::kNothingToChange);
        EXPECT_EQ(Boxes()[0].type, MB_ICONINFORMATION);

        Timer().SetState(InSetup(Different()));
        Open(window, file);
        ASSERT_EQ(Boxes().size(), 2u) << testing::PrintToString(BoxTexts());
        EXPECT_EQ(Boxes()[1].type, MB_ICONQUESTION | MB_YESNO);
        EXPECT_EQ(Boxes()[1].answer, IDNO);
    });
    // Save's read, then a read before each question; no setter.
    EXPECT_EQ(heard, std::string(kRefreshBytes) + kRefreshBytes + kRefreshBytes);
    EXPECT_EQ(Timer().State().timeout, Different().timeout);
}

struct BadFileCase {
    const char* name;
    const char* text;
    const char* key;  // the key the problem names
    friend void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }
};

class BadFile : public SetupFiles, public testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFile, SendsNothingAndNamesTheProblemAsTheCommandLineDoes) {
    StartTimer();
    const fs::path file = Folder() / "bad.json";
    test_support::WriteFile(file, GetParam().text);
    const cli_test::CliResult refused = Apply(file, /*dryRun=*/false, /*opensPort=*/false);
    ASSERT_EQ(refused.status, 2) << refused.err;
    const std::vector<std::string> problems = CliMessages(refused.err);

    const std::string heard = AfterConnect([&](HeadlessDialog& window) { Open(window, file); });
    EXPECT_EQ(heard, "");
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].type, MB_ICONWARNING);
    std::vector<std::string> shown = Lines(Boxes()[0].text);
    EXPECT_EQ(shown.front(), "This setup cannot be used; nothing was sent to the timer.");
    shown.erase(shown.begin());
    EXPECT_EQ(shown, problems);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(GetParam().key), std::string::npos) << shown[0];
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadFile,
    testing::Values(BadFileCase{"NotJson", "{\"timeout\": 20,", "not JSON"},
                    BadFileCase{"LaneTwice", "{\"lanes\": [1, 2, 2]}", "\"lanes\""},
                    BadFileCase{"TimeoutTooLong", "{\"timeout\": 300}", "\"timeout\""},
                    BadFileCase{"KeyTwice", "{\"finish\": \"low\", \"finish\": \"high\"}",
                                "\"finish\""}));

struct RefusalCase {
    const char* name;
    const char* text;
    sim::Quirks quirks;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
};

class NotTaken : public SetupFiles, public testing::WithParamInterface<RefusalCase> {};

TEST_P(NotTaken, EachSettingNotTakenIsNamedInTheCommandLinesWords) {
    sim::Options options;
    options.quirks = GetParam().quirks;
    StartTimer(options);
    const fs::path file = Folder() / "setup.json";
    test_support::WriteFile(file, GetParam().text);
    const cli_test::CliResult applied = Apply(file, /*dryRun=*/false);
    ASSERT_EQ(applied.status, 1) << applied.err;
    Timer().SetState({});  // as it was before the command line's try

    Backend().AnswerNext(IDYES);
    AfterConnect([&](HeadlessDialog& window) { Open(window, file); });
    ASSERT_GE(Boxes().size(), 2u);
    std::vector<std::string> told;
    for (size_t i = 1; i < Boxes().size(); ++i) {
        EXPECT_EQ(Boxes()[i].type, MB_ICONWARNING);
        for (const std::string& line : Lines(Boxes()[i].text)) told.push_back(line);
    }
    EXPECT_EQ(told, CliMessages(applied.err));
}

sim::Quirks Forgetting(char setter) {
    sim::Quirks quirks;
    quirks.forgotten = {setter};
    return quirks;
}

sim::Quirks WrongLanesEcho() {
    sim::Quirks quirks;
    quirks.wrongLanesEcho = true;
    return quirks;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NotTaken,
    testing::Values(RefusalCase{"TimeoutKept", "{\"timeout\": 20, \"digit\": \"high\"}",
                                Forgetting('T')},
                    RefusalCase{"FinishKept", "{\"finish\": \"low\", \"gate\": \"closed-off\"}",
                                Forgetting('F')},
                    RefusalCase{"LanesKept", "{\"lanes\": [2, 4]}", Forgetting('L')},
                    RefusalCase{"LanesEchoWrong", "{\"lanes\": [1]}", WrongLanesEcho()}));

TEST_F(SetupFiles, ALineLostWhileSendingIsToldAsAnyLossAndEndsTheSending) {
    sim::Options options;
    // The connect's eight commands, the six of the read before the question, the first setter.
    options.quirks.closeAfter = 15;
    StartTimer(options);
    const fs::path file = Folder() / "setup.json";
    test_support::WriteFile(file, "{\"timeout\": 20, \"finish\": \"low\"}");
    Backend().AnswerNext(IDYES);
    RunApp([&](CTimerConfigDlg& dlg, HeadlessDialog& window) {
        Connect(window);
        Backend().ClearBoxes();
        Open(window, file);
        ASSERT_EQ(Boxes().size(), 2u) << testing::PrintToString(BoxTexts());
        EXPECT_EQ(Boxes()[1].text,
                  "The connection to COM9 (" + Timer().DevicePath() + ") was lost.");
        EXPECT_FALSE(dlg.IsConnected());
        window.PressEscape();
    });
    EXPECT_EQ(Timer().ReceivedBytes().substr(strlen(kConnectBytes)),
              std::string(kRefreshBytes) + "T020F");
}

TEST_F(SetupFiles, ASaveThatCannotBeWrittenSaysWhy) {
    StartTimer();
    const fs::path file = home_.Path() / "no such folder" / "race.json";
    AfterConnect([&](HeadlessDialog& window) { Save(window, file); });
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"The setup could not be saved to " + file.string() +
                                       ".\r\n" + std::strerror(ENOENT) + "."});
    EXPECT_FALSE(fs::exists(file));
}

// While alive, files may grow to `bytes` and no further: a write past it fails (EFBIG)
// instead of ending the process, as a full card ends a write.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) : previousSignal_(std::signal(SIGXFSZ, SIG_IGN)) {
        getrlimit(RLIMIT_FSIZE, &previous_);
        const rlimit limited{bytes, previous_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous_{};
    void (*previousSignal_)(int);
};

TEST_F(SetupFiles, ASaveCutShortLeavesTheSetupSavedBeforeWholeAndSaysWhy) {
    StartTimer();
    fs::create_directories(Folder());
    const fs::path earlier = Folder() / "earlier.json";
    const fs::path file = Folder() / "race.json";
    AfterConnect([&](HeadlessDialog& window) {
        Save(window, earlier);  // the store now names the folder: saving again rewrites it alike
        fs::copy_file(earlier, file);
        const uintmax_t storeSize = fs::file_size(StorePath());
        ASSERT_GT(fs::file_size(file), storeSize);
        const FileSizeLimit fullCard(storeSize);
        Save(window, file);
    });
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"The setup could not be saved to " + file.string() +
                                       ".\r\n" + std::strerror(EFBIG) + "."});
    EXPECT_EQ(test_support::ReadFile(file), test_support::ReadFile(earlier));
    // Nothing is left behind beside it.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(Folder()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"earlier.json", "race.json"}));
}

TEST_F(SetupFiles, ASaveKeepsTheModeOfTheFileItReplacesAndGivesANewOneWhatTheUmaskAllows) {
    StartTimer();
    fs::create_directories(Folder());
    const fs::path kept = Folder() / "kept.json";
    const fs::path made = Folder() / "made.json";
    test_support::WriteFile(kept, "{}\n");
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
    const mode_t previousMask = umask(027);
    AfterConnect([&](HeadlessDialog& window) {
        Save(window, kept);
        Save(window, made);
    });
    umask(previousMask);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_NE(test_support::ReadFile(kept).find("\"timeout\""), std::string::npos);
    EXPECT_EQ(fs::status(kept).permissions(), fs::perms(0600));
    EXPECT_EQ(fs::status(made).permissions(), fs::perms(0640));
}

TEST_F(SetupFiles, APipeChosenAsTheFileIsLeftAsItIs) {
    StartTimer();
    fs::create_directories(Folder());
    const fs::path pipe = Folder() / "pipe.json";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0) << std::strerror(errno);
    AfterConnect([&](HeadlessDialog& window) { Save(window, pipe); });
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"The setup could not be saved to " + pipe.string() +
                                       ".\r\nIt is not a regular file."});
    EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST_F(SetupFiles, ASettingTheTimerDidNotTellIsLeftOutOfTheSavedSetupAndNamed) {
    sim::Options options;
    options.quirks.garbled = {"G?"};
    StartTimer(options);
    const fs::path file = Folder() / "race.json";
    fs::create_directories(Folder());
    AfterConnect([&](HeadlessDialog& window) { Save(window, file); });
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].text.find(": gate."), std::string::npos) << Boxes()[0].text;
    // Opening it leaves the gate alone, and the rest is what the timer holds.
    const timerlink::SettingsFileReading reading = timerlink::ReadSettingsFile(file.string());
    EXPECT_EQ(reading.problems, std::vector<std::string>{});
    EXPECT_EQ(reading.changes.size(), 5u);
    EXPECT_NE(test_support::ReadFile(file).find("\"gate\": null"), std::string::npos);
}

TEST_F(SetupFiles, CancelInTheFileDialogDoesNothing) {
    StartTimer();
    const std::string heard = AfterConnect([&](HeadlessDialog& window) {
        for (const int button : {IDC_SAVE_SETUP, IDC_OPEN_SETUP}) {
            Backend().ChooseFileNext(std::nullopt);
            ASSERT_TRUE(window.Click(button));
        }
    });
    EXPECT_EQ(heard, "");
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    ASSERT_EQ(Backend().FileDialogs().size(), 2u);
    EXPECT_EQ(StoreText().find("SetupFolder"), std::string::npos) << StoreText();
}

TEST_F(SetupFiles, TheFolderLastUsedIsWhereTheNextDialogStartsEvenAfterARestart) {
    StartTimer();
    const fs::path elsewhere = home_.Path() / "track day";
    fs::create_directories(elsewhere);
    AfterConnect([&](HeadlessDialog& window) {
        Save(window, elsewhere / "heats");  // typed without an extension
        Backend().ChooseFileNext(std::nullopt);
        ASSERT_TRUE(window.Click(IDC_OPEN_SETUP));
    });
    AfterConnect([&](HeadlessDialog& window) {
        Backend().ChooseFileNext(std::nullopt);
        ASSERT_TRUE(window.Click(IDC_SAVE_SETUP));
    });
    const std::vector<afx::headless::FileDialogRecord>& dialogs = Backend().FileDialogs();
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_EQ(dialogs[0].choice.folder, home_.Path().string());  // the first time: home
    EXPECT_FALSE(dialogs[0].choice.open);
    EXPECT_EQ(dialogs[1].choice.folder, elsewhere.string());
    EXPECT_TRUE(dialogs[1].choice.open);
    EXPECT_EQ(dialogs[2].choice.folder, elsewhere.string());
    EXPECT_TRUE(fs::is_regular_file(elsewhere / "heats.json"));
}

}  // namespace
}  // namespace window_test
