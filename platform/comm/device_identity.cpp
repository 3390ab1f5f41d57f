#include "platform/comm/device_identity.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <vector>

namespace comm {
namespace fs = std::filesystem;
namespace {

constexpr char kStableFolder[] = "serial/by-id";

std::optional<dev_t> CharacterDevice(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return std::nullopt;
    return info.st_rdev;
}

// A sysfs attribute's value: its first line without trailing blanks.
std::string Attribute(const fs::path& file) {
    std::ifstream in(file);
    std::string value;
    std::getline(in, value);
    value.erase(value.find_last_not_of(" \t\r") + 1);
    return value;
}

// The terminal's own folder in sysfs sits beneath the USB device it belongs to, a few levels
// down (the interface, and for a converter its port): the first folder upwards that carries
// a vendor number is that device.
void ReadUsbDescriptors(dev_t device, const SystemRoots& roots, DeviceIdentity& identity) {
    std::error_code ec;
    const fs::path top = fs::canonical(roots.sys, ec);
    if (ec) return;
    fs::path folder =
        fs::canonical(roots.sys / "dev" / "char" /
                          (std::to_string(major(device)) + ":" + std::to_string(minor(device))),
                      ec);
    if (ec) return;
    for (; folder != top && folder.has_relative_path(); folder = folder.parent_path()) {
        if (fs::is_regular_file(folder / "idVendor", ec)) {
            identity.usb = true;
            identity.manufacturer = Attribute(folder / "manufacturer");
            identity.product = Attribute(folder / "product");
            identity.serial = Attribute(folder / "serial");
            return;
        }
    }
}

// udev names a USB terminal after its maker, product and serial number; of several links to
// the same device the first in text order is taken, so the answer never depends on
// directory order.
std::string StableName(dev_t device, const SystemRoots& roots) {
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(roots.dev / kStableFolder, ec), end; !ec && it != end;
         it.increment(ec)) {
        if (CharacterDevice(it->path()) == device) names.push_back(it->path().filename());
    }
    if (names.empty()) return {};
    return "/dev/" + std::string(kStableFolder) + "/" +
           *std::min_element(names.begin(), names.end());
}

}  // namespace

DeviceIdentity IdentifyDevice(const std::string& path, const SystemRoots& roots) {
    DeviceIdentity identity;
    const auto device = CharacterDevice(path);
    if (!device) return identity;
    ReadUsbDescriptors(*device, roots, identity);
    identity.stableName = StableName(*device, roots);
    return identity;
}

}  // namespace comm
