// The order a search tries and shows ports in: USB adapters first, then the rest, each group as
// the port box lists names. The test's pseudo-terminals stand in for the devices, one of them
// described as a USB adapter that names nothing of itself.

#include "link/timer_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/config_home.h"
#include "tests/support/fake_device_trees.h"
#include "tests/support/pty_pair.h"

namespace {

using test_support::PtyPair;

std::vector<std::string> Names(const std::vector<CString>& ports) {
    std::vector<std::string> names;
    for (const CString& port : ports) names.emplace_back(port.Text());
    return names;
}

TEST(SearchCandidates, UsbAdaptersComeFirstThenTheRestInThePortBoxsOrder) {
    test_support::ScopedConfigHome home;
    home.MaskEveryComPort();
    PtyPair usb, board, other, own;
    home.MapPort("COM40", usb.SlavePath());
    home.MapPort("COM3", board.SlavePath());
    home.MapPort("COM10", other.SlavePath());
    home.MapPort("FINISHLINE", own.SlavePath());
    // A vendor number and nothing else: a USB device all the same.
    const test_support::FakeDeviceTrees trees(home.Path() / "root", usb.SlavePath());
    trees.Terminal("pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0",
                   "pci0000:00/0000:00:14.0/usb1/1-2", {{"idVendor", "1a86"}});
    EXPECT_EQ(Names(timerlink::SearchCandidates()),
              (std::vector<std::string>{"COM40", "COM10", "COM3", "FINISHLINE"}));
}

}  // namespace
