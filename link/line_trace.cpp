#include "link/line_trace.h"

#include <errno.h>  // program_invocation_short_name
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "link/line_trace_record.h"
#include "platform/basics/shown_text.h"
#include "program_info/program_info.h"

namespace timerlink {
namespace {

constexpr const char* kNotAFile = "it is neither a regular file nor a terminal";

// Stamped while the program loads, so every time in the trace counts from the run's start.
const trace::Clock::time_point kRunBegan = trace::Clock::now();

struct TraceFile {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::string program;
    bool environmentRead = false;
};

TraceFile& Trace() {
    static auto* trace = new TraceFile;  // outlives every static that might still send "X"
    return *trace;
}

// Where this thread's records go instead of the file, while a capture lives.
thread_local std::string* captured = nullptr;

// One record, written to the capture of this thread when there is one, else to the file.
void WriteLocked(TraceFile& trace, const std::string& line) {
    if (captured != nullptr) {
        *captured += line;
        return;
    }
    std::fputs(line.c_str(), trace.file);
    std::fflush(trace.file);
}

void CloseLocked(TraceFile& trace) {
    if (trace.file != nullptr) std::fclose(trace.file);
    trace.file = nullptr;
}

// The file for appending, or nullptr with the reason in `why`.
std::FILE* OpenForAppending(const std::string& path, std::string& why) {
    const int fd = ::open(path.c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A FIFO without a reader refuses a non-blocking open for writing.
        why = errno == ENXIO ? kNotAFile : std::strerror(errno);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !(S_ISREG(info.st_mode) || ::isatty(fd) == 1)) {
        why = kNotAFile;
        ::close(fd);
        return nullptr;
    }
    // Records are written whole: a terminal that is slow to take them is waited for.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* file = ::fdopen(fd, "a");
    if (file == nullptr) {
        why = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

bool OpenLocked(TraceFile& trace, const std::string& path, const std::string& program,
                std::string& why) {
    CloseLocked(trace);
    trace.environmentRead = true;  // a program's own choice wins over the environment
    trace.file = OpenForAppending(path, why);
    trace.program = program;
    return trace.file != nullptr;
}

void OpenFromEnvironmentLocked(TraceFile& trace) {
    if (trace.environmentRead) return;
    trace.environmentRead = true;
    const char* path = std::getenv(kTraceVariable);
    std::string why;
    if (path != nullptr && *path != '\0')
        OpenLocked(trace, path, program_invocation_short_name, why);
}

// Bytes on the line between quotes, escaped as every text from outside is; a quote inside is
// written as its byte, so that the quotes tell where the bytes begin and end.
std::string Quoted(std::string_view bytes) {
    std::string text = "\"";
    for (const char c : basics::ShownText(bytes))
        text += c == '"' ? std::string("\\x22") : std::string(1, c);
    return text + "\"";
}

void WriteEvent(trace::Clock::time_point when, std::string_view direction,
                const std::string& what) {
    TraceFile& trace = Trace();
    std::lock_guard lock(trace.mutex);
    OpenFromEnvironmentLocked(trace);
    if (trace.file == nullptr) return;
    const double millis = std::chrono::duration<double, std::milli>(when - kRunBegan).count();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%13.3f ms  %-5.*s ", millis,
                  static_cast<int>(direction.size()), direction.data());
    WriteLocked(trace, stamp + what + "\n");
}

}  // namespace

bool StartLineTrace(const std::string& path, const std::string& program, std::string* why) {
    TraceFile& trace = Trace();
    std::lock_guard lock(trace.mutex);
    std::string reason;
    const bool opened = OpenLocked(trace, path, program, reason);
    if (why != nullptr) *why = reason;
    return opened;
}

void StopLineTrace() {
    TraceFile& trace = Trace();
    std::lock_guard lock(trace.mutex);
    CloseLocked(trace);
}

namespace trace {

bool Active() {
    TraceFile& trace = Trace();
    std::lock_guard lock(trace.mutex);
    OpenFromEnvironmentLocked(trace);
    return trace.file != nullptr;
}

void RecordOpen(std::string_view port, std::string_view device, std::string_view failure) {
    const auto when = Clock::now();
    {
        TraceFile& trace = Trace();
        std::lock_guard lock(trace.mutex);
        OpenFromEnvironmentLocked(trace);
        if (trace.file == nullptr) return;
        // The header goes where the records go, a terminal perhaps: the names are shown escaped.
        WriteLocked(trace, basics::ShownText(trace.program) + " " + program_info::Version() +
                               " on " + basics::ShownText(port) + " (" +
                               basics::ShownText(device) + ")\n");
    }
    if (!failure.empty()) WriteEvent(when, "open", "failed: " + basics::ShownText(failure));
}

void RecordSent(Clock::time_point when, std::string_view bytes, std::string_view failure) {
    std::string what = Quoted(bytes);
    if (!failure.empty()) what += " (" + std::string(failure) + ")";
    WriteEvent(when, "sent", what);
}

void RecordRead(Clock::time_point when, std::string_view bytes, std::string_view ending) {
    std::string what = bytes.empty() ? std::string() : Quoted(bytes);
    if (!ending.empty()) what += (what.empty() ? "(" : " (") + std::string(ending) + ")";
    WriteEvent(when, "read", what);
}

void RecordNote(Clock::time_point when, std::string_view what, std::string_view text) {
    WriteEvent(when, what, basics::ShownText(text));
}

ThreadCapture::ThreadCapture() : previous_(captured) {
    captured = &text_;
}

ThreadCapture::~ThreadCapture() {
    captured = previous_;
}

std::string ThreadCapture::Take() {
    return std::exchange(text_, std::string());
}

void WriteCaptured(std::string_view records) {
    if (records.empty()) return;
    TraceFile& trace = Trace();
    std::lock_guard lock(trace.mutex);
    OpenFromEnvironmentLocked(trace);
    if (trace.file == nullptr) return;
    std::fwrite(records.data(), 1, records.size(), trace.file);
    std::fflush(trace.file);
}

}  // namespace trace
}  // namespace timerlink
