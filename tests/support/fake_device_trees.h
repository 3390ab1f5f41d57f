#pragma once
// Test support: a fake sysfs and /dev beneath one folder, in use by the serial calls while the
// object lives, so that a test's pseudo-terminal can be described as the hardware it stands in
// for (a USB adapter, a board, a built-in UART) without the machine having any.
//
//   FakeDeviceTrees trees(home.Path() / "root", pty.SlavePath());
//   trees.Terminal(kUsbTerminalFolder, kUsbDeviceFolder, {{"idVendor", "0403"}, ...});
//   trees.StableLink("usb-MAKER_PRODUCT_SERIAL-if00-port0", pty.SlavePath());
//
// Set-up failures fail the test that made the call.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/comm/system_roots.h"

namespace test_support {

class FakeDeviceTrees {
  public:
    // `device`: the real character device (a pseudo-terminal) the trees describe.
    FakeDeviceTrees(std::filesystem::path root, std::string device);
    ~FakeDeviceTrees();
    FakeDeviceTrees(const FakeDeviceTrees&) = delete;
    FakeDeviceTrees& operator=(const FakeDeviceTrees&) = delete;

    // The device as the kernel lists it: `terminal` is its folder beneath sys/devices, and
    // `usbDevice` (a parent of it) gets the attributes given, name by value.
    void Terminal(const std::string& terminal, const std::string& usbDevice,
                  const std::vector<std::pair<std::string, std::string>>& attributes) const;

    // A link udev would make under dev/serial/by-id; returns its path.
    std::filesystem::path StableLink(const std::string& name,
                                     const std::filesystem::path& target) const;

  private:
    std::filesystem::path root_;
    std::string device_;
    comm::SystemRoots previous_;
};

}  // namespace test_support
