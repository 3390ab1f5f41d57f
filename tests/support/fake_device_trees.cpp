/*
 * Builds sys/dev/char and dev under root and makes them the roots the comm calls use. It keeps the
 * roots that UseSystemRoots hands back, so the destructor can restore them. Terminal describes the
 * real device by its own major:minor number, linking sys/dev/char/<major>:<minor> to a folder
 * under sys/devices. StableLink adds links under dev/serial/by-id, creating that folder on first
 * use.
 */
#include "tests/support/fake_device_trees.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <fstream>

namespace test_support {

namespace fs = std::filesystem;

FakeDeviceTrees::FakeDeviceTrees(fs::path root, std::string device)
    : root_(std::move(root)), device_(std::move(device)) {
    fs::create_directories(root_ / "sys" / "dev" / "char");
    fs::create_directories(root_ / "dev");
    comm::SystemRoots roots;
    roots.sys = root_ / "sys";
    roots.dev = root_ / "dev";
    previous_ = comm::UseSystemRoots(roots);
}

FakeDeviceTrees::~FakeDeviceTrees() {
    comm::UseSystemRoots(previous_);
}

void FakeDeviceTrees::Terminal(
    const std::string& terminal, const std::string& usbDevice,
    const std::vector<std::pair<std::string, std::string>>& attributes) const {
    const fs::path folder = root_ / "sys" / "devices" / terminal;
    fs::create_directories(folder);
    // The attribute files go in usbDevice's folder. That folder exists only because it is an
    // ancestor of terminal, which create_directories made above.
    for (const auto& [name, value] : attributes)
        std::ofstream(root_ / "sys" / "devices" / usbDevice / name) << value << '\n';
    struct stat info {};
    // If stat fails, ASSERT_EQ returns from Terminal before any link is made. Otherwise a device
    // with major 4 and minor 64 gets a link named 4:64.
    ASSERT_EQ(::stat(device_.c_str(), &info), 0);
    fs::create_symlink(folder, root_ / "sys" / "dev" / "char" /
                                   (std::to_string(major(info.st_rdev)) + ":" +
                                    std::to_string(minor(info.st_rdev))));
}

fs::path FakeDeviceTrees::StableLink(const std::string& name, const fs::path& target) const {
    const fs::path link = root_ / "dev" / "serial" / "by-id" / name;
    fs::create_directories(link.parent_path());
    fs::create_symlink(target, link);
    return link;
}

}  // namespace test_support
