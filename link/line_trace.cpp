#include "link/line_trace.h"

#include <errno.h>  // program_invocation_short_name

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "link/line_trace_record.h"
#include "program_info/program_info.h"

namespace timerlink {
namespace {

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

void CloseLocked(TraceFile& trace) {
    if (trace.file != nullptr) std::fclose(trace.file);
    trace.file = nullptr;
}

bool OpenLocked(TraceFile& trace, const std::string& path, const std::string& program) {
    CloseLocked(trace);
    trace.environmentRead = true;  // a program's own choice wins over the environment
    trace.file = std::fopen(path.c_str(), "ae");
    trace.program = program;
    return trace.file != nullptr;
}

void OpenFromEnvironmentLocked(TraceFile& trace) {
    if (trace.environmentRead) return;
    trace.environmentRead = true;
    const char* path = std::getenv(kTraceVariable);
    if (path != nullptr && *path != '\0') OpenLocked(trace, path, program_invocation_short_name);
}

std::string Escaped(std::string_view bytes) {
    std::string text = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') {
            text += "\\r";
        } else if (c == '\n') {
            text += "\\n";
        } else if (c == '\\' || c == '"') {
            text += '\\';
            text += c;
        } else if (byte >= 0x20 && byte < 0x7f) {
            text += c;
        } else {
            char hex[5];
            std::snprintf(hex, sizeof(hex), "\\x%02X", byte);
            text += hex;
        }
    }
    return text + "\"";
}

void WriteEvent(trace::Clock::time_point when, std::string_view direction,
                const std::string& what) {
    TraceFile& trace = Trace();
    std::lock_guard lock(trace.mutex);
    OpenFromEnvironmentLocked(trace);
    if (trace.file == nullptr) return;
    const double millis = std::chrono::duration<double, std::milli>(when - kRunBegan).count();
    std::fprintf(trace.file, "%13.3f ms  %-5.*s %s\n", millis, static_cast<int>(direction.size()),
                 direction.data(), what.c_str());
    std::fflush(trace.file);
}

}  // namespace

bool StartLineTrace(const std::string& path, const std::string& program) {
    TraceFile& trace = Trace();
    std::lock_guard lock(trace.mutex);
    return OpenLocked(trace, path, program);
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
        std::fprintf(trace.file, "%s %s on %.*s (%.*s)\n", trace.program.c_str(),
                     program_info::Version(), static_cast<int>(port.size()), port.data(),
                     static_cast<int>(device.size()), device.data());
    }
    if (!failure.empty()) WriteEvent(when, "open", "failed: " + std::string(failure));
}

void RecordSent(Clock::time_point when, std::string_view bytes, std::string_view failure) {
    std::string what = Escaped(bytes);
    if (!failure.empty()) what += " (" + std::string(failure) + ")";
    WriteEvent(when, "sent", what);
}

void RecordRead(Clock::time_point when, std::string_view bytes, std::string_view ending) {
    std::string what = bytes.empty() ? std::string() : Escaped(bytes);
    if (!ending.empty()) what += (what.empty() ? "(" : " (") + std::string(ending) + ")";
    WriteEvent(when, "read", what);
}

}  // namespace trace
}  // namespace timerlink
