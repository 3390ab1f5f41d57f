// What other programs' open descriptors cost a connect: before a port is taken, every process
// this user may inspect is looked through for a holder of it. `zelvora-cli show` against the
// fast simulator on a quiet machine, then with 40,000 descriptors open in other processes
// as a desktop's browsers and editors hold them: sockets, pipes, files, event counters and
// memory files, and one in twenty a device node (/dev/null); the difference per descriptor is
// the scan's cost. Beside it, what the kernel
// itself takes to list those descriptors and to read each one's link once: the floor any
// scan by /proc has.

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/descriptor_look.h"
#include "bench/spawn_quietly.h"
#include "sim/pty_timer.h"
#include "tests/support/config_home.h"

namespace {

constexpr int kForeignDescriptors = 40000;
constexpr int kRuns = 9;
// A connect looks through the machine once, and adds little to what the kernel takes for that.
constexpr double kTargetTimesFloor = 1.3;

struct Cost {
    double wallMs = 0;
    double cpuMs = 0;  // user and system time of the process
};

double Millis(const timeval& t) {
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0;
}

bool RunShow(Cost& cost) {
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = bench::SpawnCliShow();
    if (pid < 0) return false;
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return false;
    cost.wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
            .count();
    cost.cpuMs = Millis(usage.ru_utime) + Millis(usage.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Measure(std::vector<Cost>& costs) {
    for (int run = 0; run < kRuns; ++run) {
        Cost cost;
        if (!RunShow(cost)) return false;
        costs.push_back(cost);
    }
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double MedianOf(const std::vector<Cost>& costs, double Cost::*field) {
    std::vector<double> values;
    for (const Cost& cost : costs) values.push_back(cost.*field);
    return Median(values);
}

// A process of this user holding `count` descriptors of the usual kinds until it is killed.
pid_t StartCrowd(int count, int ready) {
    const pid_t child = ::fork();
    if (child != 0) return child;
    // Nothing of the line: a process holding the simulator's end would be passed by as the
    // line's far end at its first descriptor on it.
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) {
        if (fd != ready) ::close(fd);
    }
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
    int sockets[2], pipes[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sockets) != 0 || ::pipe(pipes) != 0) ::_exit(1);
    const int kinds[] = {sockets[0], pipes[0], ::open("/proc/self/exe", O_RDONLY), ::eventfd(0, 0),
                         ::memfd_create("bench", 0)};
    const int device = ::open("/dev/null", O_RDWR);
    for (int opened = 0; opened < count; ++opened) {
        if (::dup(opened % 20 == 0 ? device : kinds[opened % 5]) < 0) ::_exit(1);
    }
    const char sign = 'r';
    if (::write(ready, &sign, 1) == 1) ::pause();
    ::_exit(0);
}

// The kernel's share of looking through the crowd, per descriptor: listing each process's
// descriptors, and listing them while reading each one's link.
void KernelFloor(const std::vector<pid_t>& crowd, double& listUs, double& linkUs) {
    for (const bool readLinks : {false, true}) {
        std::vector<double> perDescriptor;
        for (int round = 0; round < 5; ++round) {
            const bench::Look look = bench::LookThrough(crowd, readLinks);
            perDescriptor.push_back(look.cpuUs /
                                    static_cast<double>(std::max(look.descriptors, 1L)));
        }
        (readLinks ? linkUs : listUs) = Median(perDescriptor);
    }
}

}  // namespace

int main() {
    const test_support::ScopedConfigHome home;
    sim::PtyTimer timer;  // not held to 9600 baud: the wire does not hide the program's time
    timer.MapAs("COM9");

    std::vector<Cost> quiet;
    if (!Measure(quiet)) {
        std::fprintf(stderr, "zelvora-cli show did not complete against the simulator\n");
        return 1;
    }

    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    const int perProcess =
        static_cast<int>(std::min<rlim_t>(limit.rlim_max > 64 ? limit.rlim_max - 64 : 0, 10000));
    if (perProcess <= 0) {
        std::fprintf(stderr, "this user may not open enough descriptors\n");
        return 1;
    }
    int ready[2];
    if (::pipe(ready) != 0) return 1;
    std::vector<pid_t> crowd;
    for (int left = kForeignDescriptors; left > 0; left -= perProcess) {
        crowd.push_back(StartCrowd(std::min(left, perProcess), ready[1]));
        char sign = 0;
        if (crowd.back() < 0 || ::read(ready[0], &sign, 1) != 1) {
            std::fprintf(stderr, "could not start a process holding descriptors\n");
            for (const pid_t pid : crowd) ::kill(pid, SIGKILL);
            return 1;
        }
    }
    std::vector<Cost> crowded;
    const bool completed = Measure(crowded);
    double listUs = 0, linkUs = 0;
    KernelFloor(crowd, listUs, linkUs);
    for (const pid_t pid : crowd) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    if (!completed) {
        std::fprintf(stderr, "zelvora-cli show did not complete beside the descriptors\n");
        return 1;
    }

    const double quietWall = MedianOf(quiet, &Cost::wallMs);
    const double quietCpu = MedianOf(quiet, &Cost::cpuMs);
    const double crowdedWall = MedianOf(crowded, &Cost::wallMs);
    const double crowdedCpu = MedianOf(crowded, &Cost::cpuMs);
    const auto perDescriptorUs = [](double quietMs, double crowdedMs) {
        return (crowdedMs - quietMs) * 1000.0 / kForeignDescriptors;
    };
    std::printf("zelvora-cli show against the fast simulator, %d runs each (median):\n", kRuns);
    std::printf("  %-44s %8s  %8s\n", "", "wall", "CPU");
    std::printf("  %-44s %6.2f ms  %6.2f ms\n", "quiet machine", quietWall, quietCpu);
    const std::string crowdedLabel =
        "40,000 descriptors open in " + std::to_string(crowd.size()) + " other processes";
    std::printf("  %-44s %6.2f ms  %6.2f ms\n", crowdedLabel.c_str(), crowdedWall, crowdedCpu);
    std::printf("  %-44s %6.2f us  %6.2f us\n", "cost per foreign descriptor",
                perDescriptorUs(quietWall, crowdedWall), perDescriptorUs(quietCpu, crowdedCpu));
    std::printf(
        "  the kernel's floor per descriptor, in CPU time: %.2f us to list it, "
        "%.2f us to list it and read its link\n",
        listUs, linkUs);
    // The simulated timer tells its hosts apart by who holds its device, so it looks through
    // the same descriptors while the program waits for its answers: a real timer does not.
    std::printf(
        "  (the wall time includes the simulated timer's own look through the same descriptors\n"
        "   for the host that opened it; the CPU time is zelvora-cli's alone)\n");
    const double perDescriptorCpu = perDescriptorUs(quietCpu, crowdedCpu);
    const double timesFloor = perDescriptorCpu / linkUs;
    std::printf(
        "  a connect's CPU per foreign descriptor: %.2f times the floor of reading each link "
        "once\n",
        timesFloor);
    std::printf("  target: at most %.1f times that floor: %s\n", kTargetTimesFloor,
                timesFloor <= kTargetTimesFloor ? "met" : "NOT met");
    return 0;
}
