// The trace of the line, written by the serial link while a test plays the timer's end.

#include "link/line_trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "link/port_opening.h"
#include "link/serial_line.h"
#include "tests/support/config_home.h"
#include "tests/support/pty_pair.h"

namespace {

using namespace std::chrono_literals;
using test_support::PtyPair;
using test_support::ScopedConfigHome;

// A file that cannot be opened yields no lines at all, so the size assertions below fail cleanly
// instead of indexing out of range.
std::vector<std::string> LinesOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// "<ms with three decimals> ms  <direction> <what>", the time dropped.
std::string WithoutTime(const std::string& line) {
    // Optional leading spaces, digits, a dot, exactly three decimals, then " ms" and two spaces;
    // for example "   12.345 ms  sent  \"V\"" leaves "sent  \"V\"". Static, so the pattern is
    // built once.
    static const std::regex kEvent(R"(^ *[0-9]+\.[0-9]{3} ms  (.*)$)");
    std::smatch match;
    // A line without the time prefix comes back marked "(no time) ", so a header or malformed
    // entry shows plainly in the failure message instead of passing for an event.
    return std::regex_match(line, match, kEvent) ? match[1].str() : "(no time) " + line;
}

class LineTrace : public testing::Test {
  protected:
    LineTrace() { home_.MaskSerialConsolePorts(); }
    // Stopping the trace after each test keeps one test's trace from running on into the next
    // test's file.
    ~LineTrace() override { timerlink::StopLineTrace(); }

    std::filesystem::path TraceFile() const { return home_.Path() / "line.trace"; }

    ScopedConfigHome home_;
};

TEST_F(LineTrace, RecordsHeaderCommandsAndRepliesWithBytesEscaped) {
    PtyPair line;
    home_.MapPort("COM7", line.SlavePath());
    // The trace must be running before the open, because opening the port is what writes the
    // header line with the port name and device path.
    ASSERT_TRUE(timerlink::StartLineTrace(TraceFile().string(), "tracer"));

    const HANDLE port = timerlink::OpenPort("COM7").handle;
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(timerlink::ConfigurePort(port));
    // The reply mixes quotes, a backslash, a control byte and a high byte: SendCommand returns
    // them without the line end, while the trace escapes quotes and bytes as \x22, \\, \x01, \xe9
    // and keeps CR LF as \x0d\x0a.
    line.Send("ZT \"6\"\\\x01\xe9\r\n");
    EXPECT_STREQ(timerlink::SendCommand(port, "V"), "ZT \"6\"\\\x01\xe9");
    // 1025 bytes pass the 1024-byte bound, so the trace keeps the 1024 bytes read and notes where
    // the line was abandoned.
    line.Send(std::string(1025, 'A'));
    EXPECT_EQ(timerlink::SendForReply(port, "L?").end, timerlink::LineEnd::Overlong);
    timerlink::WriteCommand(port, "X");
    line.CloseMaster();
    EXPECT_EQ(timerlink::ReadReplyLine(port).end, timerlink::LineEnd::Lost);
    CloseHandle(port);
    // A failed open of a masked name still writes a header and an "open  failed: absent" entry.
    timerlink::OpenPort("COM3");  // masked: leads nowhere

    const auto lines = LinesOf(TraceFile());
    // Two headers and seven events: three sends, three reads and the failed open.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "tracer " ZELVORA_VERSION " on COM7 (" + line.SlavePath() + ")");
    EXPECT_EQ(WithoutTime(lines[1]), R"(sent  "V")");
    EXPECT_EQ(WithoutTime(lines[2]), R"(read  "ZT \x226\x22\\\x01\xe9\x0d\x0a")");
    EXPECT_EQ(WithoutTime(lines[3]), R"(sent  "L?")");
    EXPECT_EQ(WithoutTime(lines[4]),
              "read  \"" + std::string(1024, 'A') + "\" (line abandoned at 1024 bytes)");
    EXPECT_EQ(WithoutTime(lines[5]), R"(sent  "X")");
    EXPECT_EQ(WithoutTime(lines[6]), "read  (the line is lost)");
    // Only the header's start is fixed for a name that leads nowhere.
    EXPECT_EQ(lines[7].rfind("tracer " ZELVORA_VERSION " on COM3 (", 0), 0u) << lines[7];
    EXPECT_EQ(WithoutTime(lines[8]), "open  failed: absent");
}

TEST_F(LineTrace, TimesCountFromTheRunAndNeverGoBack) {
    PtyPair line;
    home_.MapPort("COM7", line.SlavePath());
    ASSERT_TRUE(timerlink::StartLineTrace(TraceFile().string(), "tracer"));
    const HANDLE port = timerlink::OpenPort("COM7").handle;
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    for (const char* command : {"T?", "F?", "G?"}) {
        line.Send("ok\r\n");
        timerlink::SendCommand(port, command);
    }
    CloseHandle(port);

    double previous = 0;
    const auto lines = LinesOf(TraceFile());
    // One header, then a send and a read for each of the three commands.
    ASSERT_EQ(lines.size(), 7u);
    for (size_t i = 1; i < lines.size(); ++i) {
        // std::stod reads the leading milliseconds and stops at " ms"; the header at index 0 is
        // skipped.
        const double millis = std::stod(lines[i]);
        EXPECT_GE(millis, previous) << lines[i];
        previous = millis;
    }
    // A trace that stamped every event with zero would pass the ordering check, so the last time
    // must be above zero.
    EXPECT_GT(previous, 0.0);
}

TEST_F(LineTrace, NothingIsWrittenWhenNoTraceWasAskedFor) {
    PtyPair line;
    home_.MapPort("COM7", line.SlavePath());
    const HANDLE port = timerlink::OpenPort("COM7").handle;
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    line.Send("ok\r\n");
    timerlink::SendCommand(port, "T?");
    CloseHandle(port);
    EXPECT_FALSE(std::filesystem::exists(TraceFile()));
    // Starting a trace in a directory that does not exist reports failure instead of creating it.
    EXPECT_FALSE(timerlink::StartLineTrace((home_.Path() / "no" / "such" / "dir").string(), "t"));
}

}  // namespace
