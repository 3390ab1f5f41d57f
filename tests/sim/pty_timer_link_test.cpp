// The simulated timer on its own pseudo-terminal, reached through the project's serial layer
// by COM name: the line itself, the port map entry, the state file, the transcript, and every
// misbehaviour as the host's ReadLine meets it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "sim/pty_timer.h"
#include "sim/state_file.h"
#include "sim/transcript.h"
#include "tests/sim/host_port.h"
#include "tests/support/config_home.h"
#include "tests/support/scoped_env.h"

namespace sim_test {
using namespace sim;
namespace {

namespace fs = std::filesystem;
using sim_test::HostPort;

const char* const kPort = "COM9";

class PtyTimerLinkTest : public testing::Test {
  protected:
    void SetUp() override {
        home_.MaskSerialConsolePorts();
        home_.Unmap(kPort);
    }

    // Starts a timer with the given options and maps it as COM9.
    PtyTimer& Start(Options options = {}) {
        timer_ = std::make_unique<PtyTimer>(std::move(options));
        timer_->MapAs(kPort);
        return *timer_;
    }

    test_support::ScopedConfigHome home_;
    std::unique_ptr<PtyTimer> timer_;
};

TEST_F(PtyTimerLinkTest, PublishesItsDeviceUnderTheComNameAndWithdrawsIt) {
    Start();
    const fs::path entry = home_.Path() / "zelvora" / "ports" / kPort;
    EXPECT_TRUE(fs::read_symlink(entry).string().starts_with("/proc/" + std::to_string(getpid())));
    EXPECT_EQ(fs::canonical(entry), fs::path(timer_->DevicePath()));
    EXPECT_TRUE(timer_->DevicePath().starts_with("/dev/pts/"));
    timer_.reset();
    EXPECT_FALSE(fs::exists(fs::symlink_status(entry)));
}

// With no XDG_CONFIG_HOME both sides fall back to the same folder under HOME, so the program
// still finds the simulated timer by name.
TEST_F(PtyTimerLinkTest, PublishesWhereTheProgramLooksWithoutXdgConfigHome) {
    const test_support::ScopedEnv home("HOME", home_.Path().c_str());
    const test_support::ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    Start();
    EXPECT_EQ(fs::canonical(home_.Path() / ".config" / "zelvora" / "ports" / kPort),
              fs::path(timer_->DevicePath()));
    HostPort port(kPort);
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(port.Send("V"), kVersionLine1);
}

// A failed wait in the serving thread is told, and the line goes as an unplugged adapter's.
// The wait is made to fail by a descriptor limit below what it polls (EINVAL), in a child
// process so the limit stays there.
TEST_F(PtyTimerLinkTest, AFailedWaitIsReportedAndTheLineLetGo) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PtyTimer timer;
        const int host = open(timer.DevicePath().c_str(), O_RDWR | O_NOCTTY);
        // Descriptors 0 and 1 stay free under the limit: the sanitizers open a pipe there to
        // check the serving thread's state as it ends.
        close(STDIN_FILENO);
        close(STDOUT_FILENO);
        const rlimit few{2, 2};
        if (host < 0 || setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(3);
        if (write(host, "V", 1) != 1) _exit(4);
        const auto error = timer.WaitForServingError(10'000);
        _exit(error && error->find("Invalid argument") != std::string::npos && timer.LineClosed()
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not reported; 3, 4: could not set the test up";
}

TEST_F(PtyTimerLinkTest, HearsExactlyTheHostsBytesAndItsCommands) {
    Start();
    HostPort port(kPort);
    ASSERT_TRUE(port.IsOpen());
    ASSERT_TRUE(port.Configured());
    EXPECT_EQ(port.Send("V"), kVersionLine1);
    EXPECT_EQ(port.ReadLine(), kVersionLine2);
    EXPECT_EQ(port.Send("yub"), "SETUP");
    EXPECT_EQ(port.Send("T?"), "T030");
    // "X" at disconnect is written without a reply being read.
    port.Write("X");
    ASSERT_TRUE(timer_->WaitForReceived(7, 2000));
    EXPECT_EQ(timer_->ReceivedBytes(), "VyubT?X");
    EXPECT_EQ(timer_->Commands(), (std::vector<std::string>{"V", "yub", "T?", "X"}));
    EXPECT_FALSE(timer_->State().setupMode);
}

TEST_F(PtyTimerLinkTest, AReplyNobodyReadIsNotLeftForTheNextHost) {
    for (const bool paced : {false, true}) {
        Options options;
        options.paced = paced;
        Start(options);
        {
            HostPort first(kPort);
            first.Write("X");  // as at disconnect: the reply is not read
            ASSERT_TRUE(timer_->WaitForReceived(1, 2000));
        }
        // The next host starts on an empty line once the timer has seen the last one go.
        ASSERT_TRUE(timer_->WaitForSessionsEnded(1, 5000));
        HostPort second(kPort);
        EXPECT_EQ(second.Send("F?"), "F1") << (paced ? "paced" : "fast");
    }
}

// The first line a host that has just opened the device reads, or "" after a second.
std::string FirstLineAfterOpening(const std::string& device, const std::string& command) {
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return "open failed";
    std::string line;
    if (write(fd, command.data(), command.size()) != static_cast<ssize_t>(command.size())) {
        line = std::string("write failed: ") + std::strerror(errno);
    } else {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!line.ends_with("\r\n") && std::chrono::steady_clock::now() < giveUp) {
            pollfd readable{fd, POLLIN, 0};
            char byte = 0;
            if (poll(&readable, 1, 50) > 0 && read(fd, &byte, 1) == 1) line += byte;
        }
    }
    close(fd);
    return line;
}

// A host that opens the port right after the last one closed (a script running the command
// line program twice) is answered at once, and hears nothing of its predecessor's "X", which
// the timer still takes: the next host opens the moment the close is written down.
TEST_F(PtyTimerLinkTest, AHostRightAfterTheLastIsAnsweredAndHearsNothingOfIt) {
    for (const bool paced : {false, true}) {
        Options options;
        options.paced = paced;
        Start(options);
        int sessions = 0;
        for (int round = 0; round < 5; ++round) {
            {
                HostPort first(kPort);
                ASSERT_EQ(first.Send("yub"), "SETUP");
                first.Write("X");
            }
            ASSERT_TRUE(timer_->WaitForSessionsEnded(++sessions, 5000));
            EXPECT_FALSE(timer_->State().setupMode) << "the last host's X was taken";
            EXPECT_EQ(FirstLineAfterOpening(timer_->DevicePath(), "V"),
                      "ZELVORA TIMER ZT-6 SIXLANE\r\n")
                << (paced ? "paced" : "fast") << ", round " << round;
            ASSERT_TRUE(timer_->WaitForSessionsEnded(++sessions, 5000));
        }
    }
}

// A host that floods the line and closes it: what it left goes with it, and the next host is
// answered at once, with nothing of the flood's answers before its own.
TEST_F(PtyTimerLinkTest, AfterAFloodTheNextHostIsAnsweredAtOnce) {
    Options options;
    options.paced = true;
    Start(options);
    const int flood = open(timer_->DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(flood, 0);
    std::string chunk;
    while (chunk.size() < 64 * 1024) chunk += "T?";
    // Until the line is full: the kernel's buffers, then the timer's.
    for (int full = 0; full < 3;) {
        pollfd writable{flood, POLLOUT, 0};
        if (poll(&writable, 1, 100) <= 0 || write(flood, chunk.data(), chunk.size()) <= 0) ++full;
    }
    close(flood);
    ASSERT_TRUE(timer_->WaitForSessionsEnded(1, 5000));
    HostPort next(kPort);
    ASSERT_TRUE(next.Configured());
    EXPECT_EQ(next.Send("V"), kVersionLine1);
}

TEST_F(PtyTimerLinkTest, StateSetByTheTestIsWhatTheHostReads) {
    Start();
    TimerState state;
    state.timeout = 7;
    state.gateMode = false;
    state.lanes = {false, false, false, false, false, true};
    timer_->SetState(state);
    HostPort port(kPort);
    EXPECT_EQ(port.Send("T?"), "T007");
    EXPECT_EQ(port.Send("G?"), "G0");
    EXPECT_EQ(port.Send("L?"), "L00100000");
}

TEST_F(PtyTimerLinkTest, KeepsEveryChangeInTheStateFile) {
    Options options;
    options.stateFile = (home_.Path() / "timer.state").string();
    Start(options);
    HostPort port(kPort);
    port.Send("yub");
    EXPECT_EQ(port.Send("T123"), "T123");
    EXPECT_EQ(port.Send("L00000111"), "L00000111");
    TimerState saved;
    ASSERT_TRUE(LoadStateFile(options.stateFile, saved));
    EXPECT_EQ(saved.timeout, 123);
    EXPECT_EQ(LanesText(saved), "000111");
}

TEST_F(PtyTimerLinkTest, AStateFileFromAnEarlierRunIsWhereItStarts) {
    Options options;
    options.stateFile = (home_.Path() / "timer.state").string();
    std::ofstream(options.stateFile) << "timeout=201\nfinish=0\nlanes=110000\n";
    Start(options);
    HostPort port(kPort);
    EXPECT_EQ(port.Send("T?"), "T201");
    EXPECT_EQ(port.Send("F?"), "F0");
    EXPECT_EQ(port.Send("L?"), "L00110000");
}

TEST_F(PtyTimerLinkTest, TranscriptLogsEachByteInAndOutInTimeOrder) {
    Options options;
    options.paced = true;
    options.transcriptFile = (home_.Path() / "transcript.txt").string();
    Start(options);
    {
        HostPort port(kPort);
        EXPECT_EQ(port.Send("F?"), "F1");
    }
    timer_.reset();  // flushes the file
    std::string in_bytes, out_bytes;
    long long previous = 0;
    for (const TranscriptEntry& entry : ReadTranscript(options.transcriptFile)) {
        EXPECT_GE(entry.micros, previous);
        previous = entry.micros;
        (entry.direction == Transcript::Direction::In ? in_bytes : out_bytes) += entry.byte;
    }
    EXPECT_EQ(in_bytes, "F?");
    EXPECT_EQ(out_bytes, "F1\r\n");
}

// One host conversation against one misbehaving timer: what each ReadLine gives.
struct Step {
    enum Kind { kSend, kRead } kind;
    std::string command;  // for kSend
    std::string expected;
};

struct MisbehaviourCase {
    const char* name;
    Quirks quirks;
    std::vector<Step> steps;
};

void PrintTo(const MisbehaviourCase& c, std::ostream* os) {
    *os << c.name;
}

Step Send(std::string command, std::string expected) {
    return {Step::kSend, std::move(command), std::move(expected)};
}
Step Read(std::string expected) {
    return {Step::kRead, "", std::move(expected)};
}

Quirks With(void (*set)(Quirks&)) {
    Quirks quirks;
    set(quirks);
    return quirks;
}

class MisbehaviourLinkTest : public PtyTimerLinkTest,
                             public testing::WithParamInterface<MisbehaviourCase> {};

TEST_P(MisbehaviourLinkTest, HostReadsWhatTheTimerGives) {
    Options options;
    options.quirks = GetParam().quirks;
    Start(options);
    HostPort port(kPort);
    ASSERT_TRUE(port.IsOpen());
    for (const Step& step : GetParam().steps) {
        const std::string got =
            step.kind == Step::kSend ? port.Send(step.command) : port.ReadLine();
        EXPECT_EQ(got, step.expected) << (step.kind == Step::kSend ? step.command : "(read)");
    }
}

// Only the first three must wait out the 2 s read limit: that is the behaviour they show.
INSTANTIATE_TEST_SUITE_P(
    EachMisbehaviour, MisbehaviourLinkTest,
    testing::Values(
        MisbehaviourCase{"Silent", With([](Quirks& q) { q.silent = true; }), {Send("V", "")}},
        MisbehaviourCase{"StopAfterTwo",
                         With([](Quirks& q) { q.stopAfter = 2; }),
                         {Send("yub", "SETUP"), Send("T?", "T030"), Send("F?", "")}},
        MisbehaviourCase{"CutReply",
                         With([](Quirks& q) { q.cutReply = {"T?"}; }),
                         {Send("T?", ""), Send("F?", "F1")}},
        MisbehaviourCase{"LowercaseSetup",
                         With([](Quirks& q) { q.lowercaseSetup = true; }),
                         {Send("yub", "setup")}},
        MisbehaviourCase{"LinesBeforeSetup",
                         With([](Quirks& q) { q.linesBeforeSetup = 2; }),
                         {Send("yub", "BUSY"), Read("BUSY"), Read("SETUP"), Send("T?", "T030")}},
        MisbehaviourCase{"NeverSetup",
                         With([](Quirks& q) { q.neverSetup = true; }),
                         {Send("yub", "BUSY"), Read("BUSY"), Read("BUSY"), Read("BUSY"),
                          Read("BUSY"), Send("T?", "T030")}},
        MisbehaviourCase{"GarbledQuery",
                         With([](Quirks& q) { q.garbled = {"F?"}; }),
                         {Send("F?", "?#ERR"), Send("G?", "G1")}},
        MisbehaviourCase{
            "WrongLanesEcho",
            With([](Quirks& q) { q.wrongLanesEcho = true; }),
            {Send("yub", "SETUP"), Send("L00111000", "L00111001"), Send("L?", "L00111000")}},
        MisbehaviourCase{
            "Trickle", With([](Quirks& q) { q.byteDelayMs = 100; }), {Send("T?", "T030")}}),
    [](const testing::TestParamInfo<MisbehaviourCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(PtyTimerLinkTest, NoAnswerToVersionButALineAfterX) {
    Options options;
    options.quirks.silentToVersion = true;
    Start(options);
    HostPort port(kPort);
    port.Write("V");
    ASSERT_TRUE(timer_->WaitForReceived(1, 2000));
    // The first line to arrive is the answer to "X": "V" got none.
    EXPECT_EQ(port.Send("X"), "RACE MODE");
}

TEST_F(PtyTimerLinkTest, ClosingTheLineLooksLikeAnUnpluggedAdapter) {
    Options options;
    options.quirks.closeAfter = 1;
    Start(options);
    HostPort port(kPort);
    EXPECT_EQ(port.Send("yub"), "SETUP");
    const auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Send("T?"), "");
    // A hang-up, not the read limit, ended that read.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1500));
    EXPECT_TRUE(timer_->LineClosed());
    EXPECT_EQ(timer_->Commands(), (std::vector<std::string>{"yub"}));
    // The device is gone: its name leads elsewhere and no longer opens.
    const fs::path entry = home_.Path() / "zelvora" / "ports" / kPort;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(entry)));
    EXPECT_FALSE(fs::exists(entry));
    HostPort again(kPort);
    EXPECT_EQ(again.Failure(), timerlink::Failure::NoSuchPort);
}

}  // namespace
}  // namespace sim_test
