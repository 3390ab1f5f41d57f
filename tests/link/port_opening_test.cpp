// From a port name to an open port or a failure, at the link: what each kind of name leads to,
// and that the message tells what the open saw (the kernel's own error, the holder's name)
// without asking the system again.

#include "link/port_opening.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "link/timer_session.h"
#include "tests/support/config_home.h"
#include "tests/support/holding_process.h"
#include "tests/support/no_further_descriptors.h"
#include "tests/support/pty_pair.h"

namespace {

using test_support::HoldingProcess;
using test_support::NoFurtherDescriptors;
using test_support::PtyPair;
using test_support::ScopedConfigHome;
using timerlink::Failure;

// What a case leaves behind a port name while the open is tried.
struct Scene {
    ScopedConfigHome home;
    PtyPair line;
    std::unique_ptr<HoldingProcess> holder;
    std::filesystem::path scratch = home.Path() / "scratch";
    Scene() {
        home.MaskSerialConsolePorts();
        std::filesystem::create_directories(scratch);
    }
};

struct OpenCase {
    const char* name;
    const char* port;
    std::function<void(Scene&)> arrange;
    Failure failure;
    // The message's lines; "{device}" stands for the line's device and "{pid}" for the
    // holder's process id.
    const char* firstLine;
    const char* cause;
    friend void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }
};

std::string Filled(std::string text, const Scene& scene) {
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"{device}", scene.line.SlavePath()},
          {"{pid}", scene.holder ? std::to_string(scene.holder->Pid()) : ""}}) {
        for (std::size_t at; (at = text.find(key)) != std::string::npos;)
            text.replace(at, key.size(), value);
    }
    return text;
}

class OpeningFails : public testing::TestWithParam<OpenCase> {};

TEST_P(OpeningFails, TellsWhatTheOpenSaw) {
    const OpenCase& c = GetParam();
    Scene scene;
    c.arrange(scene);
    timerlink::PortOpening opening;
    {
        // The kernel's own refusal: no descriptor left for the open.
        std::optional<NoFurtherDescriptors> limit;
        if (c.failure == Failure::CannotOpen) limit.emplace();
        opening = timerlink::OpenPort(Filled(c.port, scene).c_str());
    }
    ASSERT_FALSE(opening.Opened());
    EXPECT_EQ(opening.failed.failure, c.failure);
    const timerlink::FailureText text =
        timerlink::Tell(opening.failed, Filled(c.port, scene).c_str());
    EXPECT_EQ(std::string(text.firstLine.Text()), Filled(c.firstLine, scene));
    EXPECT_EQ(std::string(text.cause.Text()), Filled(c.cause, scene));
}

INSTANTIATE_TEST_SUITE_P(
    Link, OpeningFails,
    testing::Values(
        // COM42 is /dev/ttyUSB9, which no test machine has.
        OpenCase{"NothingBehindTheName", "COM42", [](Scene&) {}, Failure::NoSuchPort,
                 "Timer not responding on COM42",
                 "No device is behind COM42 (/dev/ttyUSB9). Is the adapter plugged in?"},
        OpenCase{"HeldByAnotherProgram", "COM7",
                 [](Scene& s) {
                     s.home.MapPort("COM7", s.line.SlavePath());
                     s.holder = std::make_unique<HoldingProcess>(s.line.SlavePath(), "linelogger");
                 },
                 Failure::PortBusy, "Port is already in use by another process",
                 "Held by linelogger (process {pid})."},
        // By its path: with no descriptor to spare, not even the port map could be read.
        OpenCase{"TheKernelRefusesForAReasonNoCauseExplains", "{device}", [](Scene&) {},
                 Failure::CannotOpen, "Could not open {device}: Too many open files", ""},
        OpenCase{"AFifoIsNoPort", "COM7",
                 [](Scene& s) {
                     const auto fifo = s.scratch / "fifo";
                     ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                     s.home.MapPort("COM7", fifo);
                 },
                 Failure::NoSuchPort, "Timer not responding on COM7", ""}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// A port this process holds already is busy to a second open too, and no other program is
// named for it.
TEST(Opening, APortHeldHereIsBusyWithNobodyNamed) {
    Scene scene;
    scene.home.MapPort("COM7", scene.line.SlavePath());
    const timerlink::PortOpening first = timerlink::OpenPort("COM7");
    ASSERT_TRUE(first.Opened());
    const timerlink::PortOpening second = timerlink::OpenPort("COM7");
    EXPECT_EQ(second.failed.failure, Failure::PortBusy);
    EXPECT_FALSE(second.failed.holder);
    EXPECT_EQ(timerlink::Tell(second.failed, "COM7").Lines("\n"),
              "Port is already in use by another process");
    CloseHandle(first.handle);
}

// The session's own opening: a device that opens but takes no serial settings gets no byte,
// and a pseudo-terminal becomes a session that names its device.
TEST(Opening, ASessionIsMadeOnlyOnASerialLine) {
    Scene scene;
    scene.home.MapPort("COM5", "/dev/null");
    scene.home.MapPort("COM7", scene.line.SlavePath());
    const timerlink::SessionOpening none = timerlink::TimerSession::Open("COM5");
    EXPECT_FALSE(none.session);
    EXPECT_EQ(none.failed.failure, Failure::NotSerial);

    const timerlink::SessionOpening opened = timerlink::TimerSession::Open("COM7");
    ASSERT_TRUE(opened.session);
    EXPECT_EQ(std::string(opened.session->LinePort().Text()),
              "COM7 (" + scene.line.SlavePath() + ")");
    // The port is the session's: while it lives, nobody else gets it.
    EXPECT_EQ(timerlink::OpenPort("COM7").failed.failure, Failure::PortBusy);
}

}  // namespace
