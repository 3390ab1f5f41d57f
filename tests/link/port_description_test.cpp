// What the port box tells about a name, against a fake sysfs and /dev: the test's
// pseudo-terminal stands in for the device, and the fake trees describe it as a USB adapter,
// a modem-class board, or nothing at all.

#include "link/port_description.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/comm/system_roots.h"
#include "tests/support/config_home.h"
#include "tests/support/fake_device_trees.h"
#include "tests/support/pty_pair.h"

namespace {

namespace fs = std::filesystem;
using test_support::PtyPair;
using test_support::ScopedConfigHome;

// Expected descriptions show this name under /dev/serial/by-id/ when a stable link to the line
// exists.
constexpr char kByIdName[] = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

using FakeTrees = test_support::FakeDeviceTrees;

// setup shapes the fake sysfs and /dev trees around the pseudo-terminal before the name is
// described.
struct DescriptionCase {
    const char* label;
    std::function<void(const FakeTrees&, const PtyPair&)> setup;
    std::string expected;  // %D stands for the device's path
    friend void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.label; }
};

// Only manufacturer, product and serial show up in the expected text, joined as "<manufacturer>
// <product>, serial number <serial>"; idVendor does not appear.
const std::vector<std::pair<std::string, std::string>> kFtdi = {{"idVendor", "0403"},
                                                                {"manufacturer", "FTDI"},
                                                                {"product", "FT232R USB UART"},
                                                                {"serial", "A50285BI"}};
// Terminal gets both this path and kConverter, the USB device directory above the interface, where
// the attributes are written.
constexpr char kConverterTerminal[] =
    "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0/tty/ttyUSB0";
constexpr char kConverter[] = "pci0000:00/0000:00:14.0/usb1/1-2";
// A platform UART: the same path serves as terminal and device, carrying only a "type" attribute.
constexpr char kUartTerminal[] = "platform/serial8250/tty/ttyS4";

class PortDescription : public testing::TestWithParam<DescriptionCase> {
  protected:
    // Every case describes COM40, mapped to the pseudo-terminal, so only the fake trees change
    // what the description says.
    PortDescription() {
        home_.MaskSerialConsolePorts();
        home_.MapPort("COM40", line_.SlavePath());
    }
    ScopedConfigHome home_;
    PtyPair line_;
};

TEST_P(PortDescription, TellsWhatTheNameLeadsTo) {
    // The trees are rooted inside the config home and point at the pseudo-terminal's device.
    const FakeTrees trees(home_.Path() / "root", line_.SlavePath());
    GetParam().setup(trees, line_);
    std::string expected = GetParam().expected;
    // The description reports the canonical device path, so %D is resolved through any links
    // before comparing.
    if (const auto at = expected.find("%D"); at != std::string::npos)
        expected.replace(at, 2, fs::canonical(line_.SlavePath()).string());
    EXPECT_EQ(std::string(timerlink::DescribePort("COM40").Text()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PortDescription,
    testing::Values(
        DescriptionCase{"usb_converter_with_stable_name",
                        [](const FakeTrees& trees, const PtyPair& line) {
                            trees.Terminal(kConverterTerminal, kConverter, kFtdi);
                            // A second by-id link to another device, so the description has to
                            // pick the link that reaches this line.
                            trees.StableLink("usb-other-adapter", "/dev/null");
                            trees.StableLink(kByIdName, line.SlavePath());
                        },
                        std::string("%D\nFTDI FT232R USB UART, serial number A50285BI\n"
                                    "/dev/serial/by-id/") +
                            kByIdName},
        DescriptionCase{"usb_board_without_serial_number",
                        [](const FakeTrees& trees, const PtyPair&) {
                            // With no serial attribute and no stable link, the description is the
                            // device plus "<manufacturer> <product>" and nothing more.
                            trees.Terminal("pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/tty/ttyACM0",
                                           "pci0000:00/0000:00:14.0/usb1/1-3",
                                           {{"idVendor", "2341"},
                                            {"manufacturer", "Arduino (www.arduino.cc)"},
                                            {"product", "Uno"}});
                        },
                        "%D\nArduino (www.arduino.cc) Uno"},
        DescriptionCase{"usb_device_naming_only_its_serial_number",
                        [](const FakeTrees& trees, const PtyPair&) {
                            // With neither manufacturer nor product, the adapter line is just
                            // "serial number 0001".
                            trees.Terminal(kConverterTerminal, kConverter,
                                           {{"idVendor", "1a86"}, {"serial", "0001"}});
                        },
                        "%D\nserial number 0001"},
        DescriptionCase{"built_in_uart",
                        [](const FakeTrees& trees, const PtyPair&) {
                            // A UART with type "4" is described by its device path alone.
                            trees.Terminal(kUartTerminal, kUartTerminal, {{"type", "4"}});
                        },
                        "%D"},
        // Listed by no discovery, so described as nothing either.
        DescriptionCase{"empty_uart_slot",
                        [](const FakeTrees& trees, const PtyPair& line) {
                            // With type "0" the slot counts as empty: even a stable link leading
                            // to it does not stop the result from being "no device".
                            trees.Terminal(kUartTerminal, kUartTerminal, {{"type", "0"}});
                            trees.StableLink(kByIdName, line.SlavePath());
                        },
                        "no device"},
        DescriptionCase{"pseudo_terminal", [](const FakeTrees&, const PtyPair&) {}, "%D"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(PortDescriptionOfNames, ATypedPathThroughALinkShowsTheDeviceItReaches) {
    ScopedConfigHome home;
    PtyPair line;
    // A path through /dev/fd/N is followed to the canonical device; with no fake trees, the device
    // path is all that is shown.
    const std::string typed = "/dev/fd/" + std::to_string(line.SlaveFd());
    EXPECT_EQ(std::string(timerlink::DescribePort(typed.c_str()).Text()),
              fs::canonical(line.SlavePath()).string());
}

// A name pinned to an adapter through udev's stable name, as the port map's own example does
// it: the device that name reaches and all the adapter tells.
TEST(PortDescriptionOfNames, ANameThroughAByIdLinkIsDescribedAsTheAdapterItLeadsTo) {
    ScopedConfigHome home;
    home.MaskSerialConsolePorts();
    PtyPair line;
    const FakeTrees trees(home.Path() / "root", line.SlavePath());
    trees.Terminal(kConverterTerminal, kConverter, kFtdi);
    // StableLink returns the link's path, which becomes COM5's mapping, so the name reaches the
    // adapter only through the link.
    home.MapPort("COM5", trees.StableLink(kByIdName, line.SlavePath()));
    const timerlink::PortDescription description = timerlink::DescribePortName("COM5");
    EXPECT_EQ(description.device, fs::canonical(line.SlavePath()).string());
    // Lines() keeps the order: device, adapter line, stable link.
    EXPECT_EQ(description.Lines(),
              (std::vector<std::string>{description.device,
                                        "FTDI FT232R USB UART, serial number A50285BI",
                                        std::string("/dev/serial/by-id/") + kByIdName}));
}

TEST(PortDescriptionOfNames, NamesLeadingNowhereSayNoDeviceAndAnEmptyBoxSaysNothing) {
    ScopedConfigHome home;
    home.MaskSerialConsolePorts();
    home.MaskPort("COM41");
    // A masked port, unmapped COM names, a path that does not exist, and a bare word all give "no
    // device".
    for (const char* name : {"COM41", "COM3", "COM300", "/dev/ttyUSB-none", "timer"})
        EXPECT_EQ(std::string(timerlink::DescribePort(name).Text()), "no device") << name;
    // An empty name gives empty text, unlike names that lead nowhere.
    EXPECT_EQ(std::string(timerlink::DescribePort("").Text()), "");
}

}  // namespace
