#pragma once
// Where the layer reads what the kernel says about devices and processes: sysfs, procfs, the
// lock-file folders and the links udev makes under /dev. The real roots by default; tests point the layer at fake trees so
// that a decision can be shown for hardware this machine does not have.

#include <filesystem>
#include <vector>

namespace comm {

struct SystemRoots {
    std::filesystem::path sys = "/sys";
    std::filesystem::path proc = "/proc";
    // Device nodes and udev's links to them (serial/by-id).
    std::filesystem::path dev = "/dev";
    // Folders where serial programs leave LCK..<device> files naming their process.
    std::vector<std::filesystem::path> locks = {"/run/lock", "/var/lock"};
};

// The roots the serial calls use now.
const SystemRoots& CurrentSystemRoots();

// Replaces the roots for the whole process and returns the previous ones. Meant for tests,
// set while no other thread makes serial calls.
SystemRoots UseSystemRoots(SystemRoots roots);

}  // namespace comm
