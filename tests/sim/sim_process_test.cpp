// zelvora-sim as a separate process, reached by its COM name through the project's serial
// layer as the program reaches a timer.

#include "tests/sim/sim_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "platform/comm/port_map.h"
#include "tests/sim/adapter_socket.h"
#include "tests/sim/host_port.h"
#include "tests/support/config_home.h"
#include "tests/support/pty_pair.h"

namespace {

namespace fs = std::filesystem;
using sim_test::HostPort;
using sim_test::SimProcess;

// Every test runs in a private config home, so the port map entries it checks live under
// home_.Path() and not the user's own folders.
class SimProcessTest : public testing::Test {
  protected:
    void SetUp() override {
        home_.MaskSerialConsolePorts();
        // Both names the tests use start unmapped, so an entry seen later was made by the
        // simulator under test.
        for (const char* name : {"COM9", "COM17"}) home_.Unmap(name);
    }
    fs::path MapEntry(const std::string& name) const {
        // The port map entry for a COM name, e.g. "COM9" gives <home>/zelvora/ports/COM9; the
        // tests inspect it as a symlink.
        return home_.Path() / "zelvora" / "ports" / name;
    }

    test_support::ScopedConfigHome home_;
};

TEST_F(SimProcessTest, AnnouncesItsNameAndDeviceAndPublishesThemThroughItsOwnDescriptor) {
    SimProcess sim({"--fast", "--port", "COM17"});
    const fs::path entry = MapEntry("COM17");
    // The entry points through the simulator's own /proc/<pid>/fd link, so it resolves only while
    // that process is alive.
    EXPECT_TRUE(fs::read_symlink(entry).string().starts_with("/proc/" + std::to_string(sim.Pid()) +
                                                             "/fd/"));
    const std::string device = fs::canonical(entry).string();
    EXPECT_TRUE(device.starts_with("/dev/pts/"));
    // The ready line is the COM name, one space, then the canonical device path.
    EXPECT_EQ(sim.ReadyLine(), "COM17 " + device);
}

// Resident memory of a process, in KiB.
long ResidentKib(pid_t pid) {
    // A line such as "VmRSS:   4312 kB" yields 4312: stol skips the spaces after the six-character
    // prefix and stops at " kB".
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
    }
    ADD_FAILURE() << "no VmRSS for " << pid;
    return 0;
}

// A host that writes far faster than 9600 baud meets a full line, as on a real port: the
// simulator holds a few kilobytes, not the flood. (What the next host finds after a flood is
// in pty_timer_link_test.cpp, where the test can wait for the simulator to record the end of
// the flooding session.)
TEST_F(SimProcessTest, AHostFloodIsHeldAtTheLine) {
    // Without --fast the simulator paces its line, so a fast writer soon finds it full.
    SimProcess sim({});  // paced like the real line
    const std::string device = sim.ReadyLine().substr(sim.ReadyLine().find(' ') + 1);
    const long residentBefore = ResidentKib(sim.Pid());

    // O_NONBLOCK makes a full line show as EAGAIN instead of blocking the test; O_NOCTTY keeps the
    // terminal from becoming this process's controlling terminal.
    const int flood = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(flood, 0);
    std::string chunk;
    while (chunk.size() < 64 * 1024) chunk += "T?";
    // 8 MiB stops the loop even if the line never fills.
    constexpr size_t kFloodLimit = 8 << 20;
    size_t written = 0;
    // Two seconds of a host that writes whenever the line has room for anything.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (auto now = std::chrono::steady_clock::now(); written < kFloodLimit && now < until;
         now = std::chrono::steady_clock::now()) {
        const ssize_t n = ::write(flood, chunk.data(), chunk.size());
        if (n > 0) {
            written += static_cast<size_t>(n);
            continue;
        }
        // EAGAIN means the line is full; any other error ends the flood as a failure.
        if (n < 0 && errno != EAGAIN) {
            ADD_FAILURE() << "the line failed: " << std::strerror(errno);
            break;
        }
        // Waits for room instead of spinning; the +1 avoids a zero timeout once less than a
        // millisecond remains.
        pollfd room{flood, POLLOUT, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
        ::poll(&room, 1, static_cast<int>(left.count()) + 1);
    }
    const long residentGrowth = ResidentKib(sim.Pid()) - residentBefore;
    // The line takes what a terminal buffers and the timer queues, then makes the host wait.
    EXPECT_LT(written, size_t{1} << 20);
    EXPECT_LT(residentGrowth, 8 * 1024) << "KiB";
    ::close(flood);
    // A clean exit after the flood shows the simulator kept working.
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
}

// One command and the first reply line expected for it.
struct Exchange {
    std::string command;
    std::string reply;
};

TEST_F(SimProcessTest, AnswersVersionSetupEveryQueryAndEverySetter) {
    SimProcess sim({"--fast"});
    // With no --port argument the simulator publishes COM9.
    HostPort port("COM9");
    ASSERT_TRUE(port.IsOpen());
    ASSERT_TRUE(port.Configured());
    // The version reply has two lines: Send returns the first and ReadLine the second.
    EXPECT_EQ(port.Send("V"), "ZELVORA TIMER ZT-6 SIXLANE");
    EXPECT_EQ(port.ReadLine(), "FIRMWARE 2.07 (SIMULATED)");
    EXPECT_EQ(port.Send("yub"), "SETUP");
    // Queries first read the defaults, setters then change each setting, and the second round of
    // queries reads the changes back.
    const std::vector<Exchange> conversation = {
        {"T?", "T030"},     {"F?", "F1"},     {"G?", "G1"},
        {"S?", "S1"},       {"D?", "D0"},     {"L?", "L00111111"},
        {"T255", "T255"},   {"T256", "T255"}, {"T000", "T000"},
        {"F0", "F0"},       {"G0", "G0"},     {"S0", "S0"},
        {"D1", "D1"},       {"F1", "F1"},     {"L00010101", "L00010101"},
        {"T?", "T000"},     {"F?", "F1"},     {"G?", "G0"},
        {"S?", "S0"},       {"D?", "D1"},     {"L?", "L00010101"},
        {"X", "RACE MODE"},
    };
    for (const Exchange& exchange : conversation) {
        // The command is streamed so a failure names the step that went wrong.
        EXPECT_EQ(port.Send(exchange.command), exchange.reply) << exchange.command;
    }
}

TEST_F(SimProcessTest, KeepsItsSettingsAcrossARestart) {
    // The state file sits in the private home, so each test run starts without one.
    const std::string state = (home_.Path() / "timer.state").string();
    {
        SimProcess sim({"--fast", "--state", state});
        HostPort port("COM9");
        port.Send("yub");
        for (const char* setter : {"T123", "F0", "G0", "S0", "D1", "L00110010"}) {
            // Any non-empty reply counts here; the values are checked after the restart.
            EXPECT_NE(port.Send(setter), "") << setter;
        }
        // The inner scope ends the first simulator and frees COM9 before the second one starts.
        EXPECT_EQ(sim.Stop(SIGTERM), 0);
    }
    // The second run keeps the line to 9600 baud, as by default.
    SimProcess sim({"--state", state});
    HostPort port("COM9");
    ASSERT_TRUE(port.IsOpen());
    const std::vector<Exchange> readBack = {
        {"T?", "T123"},
        {"F?", "F0"},
        {"G?", "G0"},
        {"S?", "S0"},
        {"D?", "D1"},
        {"L?", "L00110010"},
        // Setup mode is not remembered: a setter before "yub" is refused.
        {"T050", "T123"},
    };
    for (const Exchange& exchange : readBack) {
        EXPECT_EQ(port.Send(exchange.command), exchange.reply) << exchange.command;
    }
}

struct UnusableState {
    const char* name;
    // Builds the unusable path inside the test's home and returns it.
    std::function<fs::path(const fs::path& home)> make;  // the --state argument
    // The expected text after "': " in the refusal.
    const char* why;
    // False where directory permissions are what block the write, which root ignores.
    bool asRootToo;  // root writes where permissions say no
    friend void PrintTo(const UnusableState& c, std::ostream* os) { *os << c.name; }
};

class UnusableStateTest : public SimProcessTest,
                          public testing::WithParamInterface<UnusableState> {};

// A state file that cannot be kept is told at start, before the timer is published, instead
// of every change being lost unseen.
TEST_P(UnusableStateTest, IsRefusedAtStart) {
    // Root can create files in the locked folder, so that case cannot fail for root.
    if (!GetParam().asRootToo && geteuid() == 0) GTEST_SKIP() << "root writes there";
    const fs::path state = GetParam().make(home_.Path());
    // RunToEnd, because a refused run ends by itself.
    const sim_test::FinishedRun run = sim_test::RunToEnd({"--fast", "--state", state.string()});
    EXPECT_EQ(run.status, 2);
    // rfind with position 0 can only match at the very start, so this checks that stderr begins
    // with the message.
    EXPECT_EQ(run.errorOutput.rfind("zelvora-sim: cannot keep the settings in '" + state.string() +
                                        "': " + GetParam().why,
                                    0),
              0u)
        << run.errorOutput;
    // No map entry: the refusal came before the timer was published.
    EXPECT_FALSE(fs::exists(fs::symlink_status(MapEntry("COM9"))));
}

INSTANTIATE_TEST_SUITE_P(
    States, UnusableStateTest,
    testing::Values(UnusableState{"InAFolderThatIsNotThere",
                                  [](const fs::path& home) {
                                      // The folder "gone" is never created.
                                      return home / "gone" / "timer.state";
                                  },
                                  "no file can be made in ", true},
                    UnusableState{"AFolder",
                                  [](const fs::path& home) {
                                      fs::create_directories(home / "states");
                                      // The state path is the folder itself.
                                      return home / "states";
                                  },
                                  "it is not a regular file", true},
                    UnusableState{"AFifo",
                                  [](const fs::path& home) {
                                      const fs::path fifo = home / "timer.state";
                                      ::mkfifo(fifo.c_str(), 0600);
                                      return fifo;
                                  },
                                  "it is not a regular file", true},
                    UnusableState{"InAFolderThatMayNotBeWritten",
                                  [](const fs::path& home) {
                                      fs::create_directories(home / "locked");
                                      // Read and search only, no write: a non-root user cannot
                                      // create timer.state inside.
                                      fs::permissions(home / "locked", fs::perms::owner_read |
                                                                           fs::perms::owner_exec);
                                      return home / "locked" / "timer.state";
                                  },
                                  "no file can be made in ", false}),
    [](const testing::TestParamInfo<UnusableState>& info) { return info.param.name; });

TEST_F(SimProcessTest, MisbehavesAsItsOptionsSay) {
    // --garble spoils the reply to F?, and --close-after 2 drops the line after two commands.
    SimProcess sim({"--fast", "--garble", "F?", "--close-after", "2"});
    HostPort port("COM9");
    EXPECT_EQ(port.Send("F?"), "?#ERR");
    EXPECT_EQ(port.Send("G?"), "G1");
    // The third command comes after the line was dropped and gets no reply.
    EXPECT_EQ(port.Send("T?"), "");
    HostPort again("COM9");
    // Once the line is dropped, the name leads to no port.
    EXPECT_EQ(again.Failure(), timerlink::Failure::NoSuchPort);
    // Unplugged, but still running until told to stop, and then tidy.
    EXPECT_EQ(sim.Stop(SIGTERM), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(MapEntry("COM9"))));
}

class StopSignalTest : public SimProcessTest, public testing::WithParamInterface<int> {};

// Each stop signal must remove the map entry and still give exit status 0.
TEST_P(StopSignalTest, RemovesItsMapEntryAndExitsCleanly) {
    SimProcess sim({"--fast"});
    ASSERT_TRUE(fs::is_symlink(MapEntry("COM9")));
    EXPECT_EQ(sim.Stop(GetParam()), 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(MapEntry("COM9"))));
    HostPort port("COM9");
    EXPECT_EQ(port.Failure(), timerlink::Failure::NoSuchPort);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                             // Only the two signals instantiated here need names.
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

TEST_F(SimProcessTest, AKilledSimulatorsNameLeadsNowhereEvenOnceItsTerminalNumberIsReused) {
    std::string device;
    {
        SimProcess sim({"--fast"});
        // substr(5) drops "COM9 " and leaves the device path.
        device = sim.ReadyLine().substr(5);
        // SIGKILL gives no chance to clean up, so the entry stays, and ExitStatus reports -1.
        EXPECT_EQ(sim.Stop(SIGKILL), -1);
    }
    ASSERT_TRUE(fs::is_symlink(MapEntry("COM9")));
    // New terminals take the lowest free number: open them until the dead one's number is in
    // use again (by one of these, or by a test running alongside).
    std::vector<std::unique_ptr<test_support::PtyPair>> terminals;
    // 64 new terminals bound the search if the number never comes back.
    while (!fs::exists(device) && terminals.size() < 64)
        terminals.push_back(std::make_unique<test_support::PtyPair>());
    ASSERT_TRUE(fs::exists(device));
    // The stale entry points through the dead process's /proc path, so even a live terminal with
    // the same number is not reached by it.
    EXPECT_EQ(comm::ResolvePortName("COM9"), std::nullopt);
    HostPort port("COM9");
    EXPECT_EQ(port.Failure(), timerlink::Failure::NoSuchPort);
}

TEST_F(SimProcessTest, TheNextSimulatorTakesOverAnEntryLeftByAKilledOne) {
    {
        // The inner scope leaves behind only a stale entry from a killed simulator.
        SimProcess sim({"--fast"});
        EXPECT_EQ(sim.Stop(SIGKILL), -1);
    }
    ASSERT_TRUE(fs::is_symlink(MapEntry("COM9")));
    SimProcess next({"--fast"});
    // The entry now resolves to the new simulator's device.
    EXPECT_EQ(fs::canonical(MapEntry("COM9")).string(), next.ReadyLine().substr(5));
    HostPort again("COM9");
    EXPECT_EQ(again.Send("F?"), "F1");
}

// An entry of the user's own under the name the simulator is asked to take.
struct ForeignEntry {
    std::string name;
    // Creates the user's entry at the given map path.
    std::function<void(const fs::path& entry)> make;
};

void PrintTo(const ForeignEntry& entry, std::ostream* out) {
    *out << entry.name;
}

// A symlink shows as "-> target" and a file as "file " plus its contents, so a before-and-after
// compare catches any change.
std::string Describe(const fs::path& entry) {
    if (fs::is_symlink(fs::symlink_status(entry))) return "-> " + fs::read_symlink(entry).string();
    std::ifstream file(entry);
    return "file " + std::string(std::istreambuf_iterator<char>(file), {});
}

class ForeignEntryTest : public SimProcessTest, public testing::WithParamInterface<ForeignEntry> {
  protected:
    std::string MakeEntry() {
        // The ports folder may not exist yet in a fresh home.
        fs::create_directories(MapEntry("COM9").parent_path());
        GetParam().make(MapEntry("COM9"));
        return Describe(MapEntry("COM9"));
    }
};

TEST_P(ForeignEntryTest, IsRefusedByNameAndLeftAsItWas) {
    const std::string before = MakeEntry();
    const sim_test::FinishedRun run = sim_test::RunToEnd({"--fast"});
    // The exit status is 1 here, where an unusable state file gives 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(
        run.errorOutput.find("COM9 is taken: the port map entry " + MapEntry("COM9").string()),
        std::string::npos)
        << run.errorOutput;
    // The refused run must leave the user's entry exactly as it was.
    EXPECT_EQ(Describe(MapEntry("COM9")), before);
}

TEST_P(ForeignEntryTest, IsTakenWhenReplacingIsAskedFor) {
    MakeEntry();
    // --replace lets the simulator take the name; it then answers on COM9.
    SimProcess sim({"--fast", "--replace"});
    HostPort port("COM9");
    EXPECT_EQ(port.Send("F?"), "F1");
}

test_support::PtyPair& SomeonesTerminal() {
    // A function-local static keeps this terminal open for the rest of the test program, so the
    // link made to it points at a live device.
    static test_support::PtyPair terminal;
    return terminal;
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ForeignEntryTest,
    testing::Values(
        // The adapter the name was pinned to is unplugged just now.
        ForeignEntry{"LinkToAnAdapterNotPluggedIn",
                     [](const fs::path& entry) {
                         // The link target does not exist: a dangling symlink.
                         fs::create_symlink("/dev/serial/by-id/usb-Maker_Adapter_A1-if00-port0",
                                            entry);
                     }},
        ForeignEntry{"LinkToAnotherProgramsTerminal",
                     [](const fs::path& entry) {
                         fs::create_symlink(SomeonesTerminal().SlavePath(), entry);
                     }},
        ForeignEntry{"LinkToADevice",
                     [](const fs::path& entry) { fs::create_symlink("/dev/null", entry); }},
        ForeignEntry{"PlainFile",
                     [](const fs::path& entry) { std::ofstream(entry) << "notes on COM9\n"; }}),
    [](const testing::TestParamInfo<ForeignEntry>& info) { return info.param.name; });

TEST_F(SimProcessTest, ARunningSimulatorKeepsItsNameFromASecondOne) {
    SimProcess first({"--fast"});
    // Records the first simulator's link to check it is untouched later.
    const fs::path held = fs::read_symlink(MapEntry("COM9"));
    const sim_test::FinishedRun second = sim_test::RunToEnd({"--fast"});
    // The second run is refused, and its error names the entry and the first simulator's process.
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.errorOutput.find(MapEntry("COM9").string()), std::string::npos);
    EXPECT_NE(second.errorOutput.find("running simulator (process " + std::to_string(first.Pid())),
              std::string::npos)
        << second.errorOutput;
    EXPECT_EQ(fs::read_symlink(MapEntry("COM9")), held);
    HostPort port("COM9");
    // The first simulator still answers after the refused attempt.
    EXPECT_EQ(port.Send("F?"), "F1");
}

// On a socket the simulator publishes no name; it serves the adapter that listens there and
// ends by itself, as on a hang-up, once the adapter goes away.
TEST_F(SimProcessTest, OnASocketServesTheAdapterUntilItGoesAway) {
    sim_test::AdapterSocket adapter(home_.Path() / "adapter.sock");
    std::string answer;
    // The adapter side runs on its own thread because RunToEnd blocks until the simulator exits.
    std::thread adapterSide([&] {
        adapter.Accept();
        adapter.Send("V");
        // 55 bytes is both version lines with CRLF: 26 + 2 plus 25 + 2.
        answer = adapter.Receive(55);
        // The hang-up is what ends the simulator; it then exits with status 0.
        adapter.Hangup();
    });
    const sim_test::FinishedRun run =
        sim_test::RunToEnd({"--socket", adapter.Path().string(), "--fast"});
    // Joined before answer is read, so the thread's write is complete.
    adapterSide.join();
    EXPECT_EQ(answer, "ZELVORA TIMER ZT-6 SIXLANE\r\nFIRMWARE 2.07 (SIMULATED)\r\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errorOutput,
              "zelvora-sim: " + adapter.Path().string() + ": the far end closed the socket\n");
    // Serving a socket publishes nothing under COM9.
    EXPECT_FALSE(fs::exists(MapEntry("COM9")));
}

}  // namespace
