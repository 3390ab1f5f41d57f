// What zelvora-cli itself adds to a `show` against the paced simulator: from the process's
// start to its first byte on the line, and from its last byte to the process's end, beside
// the time the conversation takes on the wire. Both ends are read off the simulator's
// transcript, which stamps bytes on the same monotonic clock as this program. What it adds is
// set beside what no program that opens a port the way it does can avoid: starting a process,
// and one look through the machine's descriptors for another holder of the port. For that
// comparison the conversation is timed by the program's own trace, so that the simulator's
// time to notice its host and answer is not laid at the program's door.
//
// Wall time on a busy machine mostly measures the others; the processor time the kernel
// charged each child (its own work and the system calls it made, waits excluded) is printed
// beside it, set against a bare start's and the look's in the same way.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/descriptor_look.h"
#include "bench/spawn_quietly.h"
#include "sim/pty_timer.h"
#include "sim/transcript.h"
#include "tests/support/config_home.h"

namespace {

constexpr int kRuns = 30;
constexpr double kTargetOverheadMs = 5.0;
// What show may add to a bare process start and one look through the machine's descriptors.
constexpr double kTargetBeyondSpawnAndLookMs = 1.5;
// "V", "yub", six queries and the closing "X".
constexpr size_t kBytesSent = 1 + 3 + 6 * 2 + 1;

long long NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Run {
    double startToFirstMs = 0;
    double lastToExitMs = 0;
    double wireMs = 0;
    // Start to end, less the conversation as the program itself timed it in its trace: what
    // the simulator takes to notice a host and answer falls inside the conversation there.
    double ownMs = 0;
    double cpuMs = 0;  // processor time charged to the child, user and system
};

double CpuMs(const rusage& usage) {
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Waits for the child; its exit status, and the processor time it was charged.
int Reap(pid_t pid, double& cpuMs) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    cpuMs = CpuMs(usage);
    return status;
}

// The first and last times (ms since the run began) of the events in a trace file.
bool TracedSpan(const std::string& path, double& first, double& last) {
    std::ifstream in(path);
    bool any = false;
    for (std::string line; std::getline(in, line);) {
        double at = 0;
        char unit[3] = {};
        if (std::sscanf(line.c_str(), " %lf %2s", &at, unit) != 2 || std::string(unit) != "ms") {
            continue;  // a header line
        }
        if (!any) first = at;
        last = at;
        any = true;
    }
    return any;
}

bool MeasureOnce(const std::string& home, Run& run) {
    const std::string transcript = home + "/transcript.txt";
    long long started = 0;
    long long ended = 0;
    {
        sim::Options options;
        options.paced = true;
        options.transcriptFile = transcript;
        sim::PtyTimer timer(options);
        timer.MapAs("COM9");

        started = NowMicros();
        const pid_t pid = bench::SpawnQuietly(
            {ZELVORA_CLI_PATH, "--port=COM9", "--trace", home + "/trace.txt", "show"});
        if (pid < 0) return false;
        const int status = Reap(pid, run.cpuMs);
        ended = NowMicros();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
        timer.WaitForReceived(kBytesSent, 2000);
    }
    long long firstIn = -1;
    long long lastIn = -1;
    for (const sim::TranscriptEntry& entry : sim::ReadTranscript(transcript)) {
        if (entry.direction != sim::Transcript::Direction::In) continue;
        if (firstIn < 0 || entry.micros < firstIn) firstIn = entry.micros;
        lastIn = std::max(lastIn, entry.micros);
    }
    if (firstIn < 0) return false;
    double firstTraced = 0;
    double lastTraced = 0;
    if (!TracedSpan(home + "/trace.txt", firstTraced, lastTraced)) return false;
    std::remove((home + "/trace.txt").c_str());
    run.ownMs = static_cast<double>(ended - started) / 1000.0 - (lastTraced - firstTraced);
    run.startToFirstMs = static_cast<double>(firstIn - started) / 1000.0;
    run.lastToExitMs = static_cast<double>(ended - lastIn) / 1000.0;
    run.wireMs = static_cast<double>(lastIn - firstIn) / 1000.0;
    return true;
}

// Start to end of a program that does nothing: what any process costs on this machine now.
double SpawnToExitMs(const char* path, const char* argument, double& cpuMs) {
    const long long started = NowMicros();
    const pid_t pid = bench::SpawnQuietly({path, argument});
    if (pid < 0) return -1;
    Reap(pid, cpuMs);
    return static_cast<double>(NowMicros() - started) / 1000.0;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main() {
    const test_support::ScopedConfigHome home;

    std::vector<double> startToFirst, lastToExit, overhead, wire, own, bare, version, look;
    std::vector<double> showCpu, bareCpu, versionCpu, bareCxx, bareCxxCpu;
    long descriptors = 0;
    for (int i = 0; i < kRuns; ++i) {
        const bench::Look machine = bench::LookThrough(bench::AllProcesses(), true);
        look.push_back(machine.cpuUs / 1000.0);
        descriptors = machine.descriptors;
        double cpu = 0;
        bare.push_back(SpawnToExitMs("/bin/true", "true", cpu));
        bareCpu.push_back(cpu);
        version.push_back(SpawnToExitMs(ZELVORA_CLI_PATH, "--version", cpu));
        versionCpu.push_back(cpu);
        bareCxx.push_back(SpawnToExitMs(BARE_CLI_PATH, "bare", cpu));
        bareCxxCpu.push_back(cpu);
        Run run;
        if (!MeasureOnce(home.Path().string(), run)) {
            std::fprintf(stderr, "zelvora-cli show did not complete against the simulator\n");
            return 1;
        }
        startToFirst.push_back(run.startToFirstMs);
        lastToExit.push_back(run.lastToExitMs);
        overhead.push_back(run.startToFirstMs + run.lastToExitMs);
        wire.push_back(run.wireMs);
        own.push_back(run.ownMs);
        showCpu.push_back(run.cpuMs);
    }

    std::printf("zelvora-cli show against the paced simulator, %d runs (median, max):\n", kRuns);
    const auto row = [](const char* what, const std::vector<double>& values) {
        std::printf("  %-34s %7.2f ms  %7.2f ms\n", what, Median(values),
                    *std::max_element(values.begin(), values.end()));
    };
    row("process start to first byte", startToFirst);
    row("last byte to process end", lastToExit);
    row("the program's own overhead", overhead);
    row("wire time, first byte to last", wire);
    row("start to end less its own conversation", own);
    std::printf("  for comparison, on this machine now:\n");
    row("/bin/true, start to end", bare);
    row("zelvora-cli --version, start to end", version);
    row("a bare C++ tool built alike, start to end", bareCxx);
    const std::string lookLabel = "one look, " + std::to_string(descriptors) + " descriptors (CPU)";
    row(lookLabel.c_str(), look);
    std::printf("  overhead target: under %.0f ms, beside %.0f ms on the wire: %s\n",
                kTargetOverheadMs, Median(wire),
                Median(overhead) < kTargetOverheadMs ? "met" : "NOT met");
    const double beyond = Median(own) - Median(bare) - Median(look);
    std::printf("  beyond a bare start and that one look: %.2f ms; target at most %.1f ms: %s\n",
                beyond, kTargetBeyondSpawnAndLookMs,
                beyond <= kTargetBeyondSpawnAndLookMs ? "met" : "NOT met");
    // The part of it that is the C++ runtime's start-up, which any tool built alike pays.
    std::printf(
        "  of which the C++ runtime's start (a bare tool built alike, less /bin/true): "
        "%.2f ms;\n  beyond a bare C++ start and that one look: %.2f ms\n",
        Median(bareCxx) - Median(bare), Median(own) - Median(bareCxx) - Median(look));
    std::printf("  processor time charged (median, max):\n");
    row("zelvora-cli show", showCpu);
    row("/bin/true", bareCpu);
    row("zelvora-cli --version", versionCpu);
    row("a bare C++ tool built alike", bareCxxCpu);
    // The conversation's own reads (one wake-up a byte on a paced line) are charged here too,
    // so this is an upper bound of the program's own part, not a figure for the target.
    std::printf(
        "  processor time beyond a bare start and that one look, the conversation "
        "included: %.2f ms\n",
        Median(showCpu) - Median(bareCpu) - Median(look));
    return 0;
}
