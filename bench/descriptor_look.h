#pragma once
// The kernel's own cost of looking through processes' descriptors: listing each process's
// descriptor folder and reading each descriptor's link once, in CPU time of this thread.
// Whatever finds who holds a device by /proc pays at least this; a connect is measured
// against it.

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace bench {

struct Look {
    double cpuUs = 0;
    long descriptors = 0;
};

inline double ThreadCpuUs() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Every process of the machine that /proc lists, this one included.
inline std::vector<pid_t> AllProcesses() {
    std::vector<pid_t> pids;
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (pid > 0 && *end == '\0') pids.push_back(static_cast<pid_t>(pid));
        }
        ::closedir(proc);
    }
    return pids;
}

// One look through the descriptors of `pids`: listed, and with `readLinks` each link read.
inline Look LookThrough(const std::vector<pid_t>& pids, bool readLinks) {
    Look look;
    const double start = ThreadCpuUs();
    for (const pid_t pid : pids) {
        const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        alignas(dirent64) char buffer[8192];
        for (long got; (got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0;) {
            for (long at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                if (entry->d_name[0] == '.') continue;
                ++look.descriptors;
                char target[256];
                // Read as a scan reads it; what it holds is not needed.
                if (readLinks) {
                    [[maybe_unused]] const ssize_t length =
                        ::readlinkat(fd, entry->d_name, target, sizeof target);
                }
            }
        }
        ::close(fd);
    }
    look.cpuUs = ThreadCpuUs() - start;
    return look;
}

}  // namespace bench
