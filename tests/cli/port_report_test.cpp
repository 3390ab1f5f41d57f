// zelvora-cli describes a port as the window's port box does: the device behind the name
// (also through a by-id link), and for a USB adapter its maker, product, serial number and
// by-id name, in the port list (text and JSON) and on the "Port:" line. The simulator's
// pseudo-terminal stands in for the adapter, described as one by fake sysfs and /dev trees;
// the program's own run is called in-process so that it reads those trees.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/run.h"
#include "sim/pty_timer.h"
#include "tests/support/config_home.h"
#include "tests/support/fake_device_trees.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr char kByIdName[] = "usb-QEMU_QEMU_USB_SERIAL_ZLV-0001-if00-port0";
constexpr char kMakerLine[] = "QEMU QEMU USB SERIAL, serial number ZLV-0001";

struct Output {
    int status = -1;
    std::string out;
    std::string err;
};

class CliPortReport : public testing::Test {
  protected:
    CliPortReport() {
        home_.MaskSerialConsolePorts();
        timer_.MapAs("COM40", /*replace=*/true);
        trees_.Terminal("pci0000:00/0000:00:04.0/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0",
                        "pci0000:00/0000:00:04.0/usb1/1-1",
                        {{"idVendor", "0403"},
                         {"manufacturer", "QEMU"},
                         {"product", "QEMU USB SERIAL"},
                         {"serial", "ZLV-0001"}});
        // A name of the user's own, pinned to the adapter through its by-id link.
        home_.MapPort("COM5", trees_.StableLink(kByIdName, timer_.DevicePath()));
    }

    static Output Run(std::vector<std::string> words) {
        std::vector<char*> argv{const_cast<char*>("zelvora-cli")};
        for (std::string& word : words) argv.push_back(word.data());
        const cli::Arguments arguments =
            cli::ReadArguments(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(arguments.error, "");
        std::ostringstream out;
        std::ostringstream err;
        const int status = cli::Run(arguments, out, err, [] { return false; });
        return {status, out.str(), err.str()};
    }

    std::string Device() const { return fs::canonical(timer_.DevicePath()).string(); }
    static std::string StableName() { return std::string("/dev/serial/by-id/") + kByIdName; }

    test_support::ScopedConfigHome home_;
    sim::PtyTimer timer_;
    test_support::FakeDeviceTrees trees_{home_.Path() / "root", timer_.DevicePath()};
};

TEST_F(CliPortReport, PortListNamesTheAdaptersDeviceMakerAndStableName) {
    const Output text = Run({"ports"});
    EXPECT_EQ(text.status, 0) << text.err;
    const std::regex row("(^|\n)COM40 +" + Device() + " +" + kMakerLine + " +" + StableName() +
                         "\n");
    EXPECT_TRUE(std::regex_search(text.out, row)) << text.out;

    const Output json = Run({"ports", "--json"});
    EXPECT_EQ(json.status, 0) << json.err;
    const Json listed = Json::parse(json.out);
    const Json com40 = Json::parse("{\"port\": \"COM40\", \"device\": \"" + Device() +
                                   "\", \"manufacturer\": \"QEMU\", \"product\": \"QEMU USB "
                                   "SERIAL\", \"serial\": \"ZLV-0001\", \"by_id\": \"" +
                                   StableName() + "\"}");
    EXPECT_NE(std::find(listed.begin(), listed.end(), com40), listed.end()) << json.out;
}

// The name a user gives, then the device behind it and what the tooltip adds, one line each.
TEST_F(CliPortReport, PortLineTellsTheDeviceBehindTheNameAlsoThroughAByIdLink) {
    for (const std::string name : {"COM40", "COM5"}) {
        const Output shown = Run({"--port", name, "show"});
        EXPECT_EQ(shown.status, 0) << name << ": " << shown.err;
        EXPECT_EQ(shown.out.substr(0, shown.out.find("Version:")),
                  "Port:           " + name + " (" + Device() + ")\n                " + kMakerLine +
                      "\n                " + StableName() + "\n")
            << name;

        const Output json = Run({"--json", "--port", name, "show"});
        EXPECT_EQ(json.status, 0) << name << ": " << json.err;
        // The port's members first, in the port list's order.
        Json port = Json::object();
        const Json members = Json::parse(json.out);
        for (const auto& [key, value] : members.items()) {
            if (key == "version") break;
            port[key] = value;
        }
        EXPECT_EQ(port, Json::parse("{\"port\": \"" + name + "\", \"device\": \"" + Device() +
                                    "\", \"manufacturer\": \"QEMU\", \"product\": \"QEMU USB "
                                    "SERIAL\", \"serial\": \"ZLV-0001\", \"by_id\": \"" +
                                    StableName() + "\"}"))
            << json.out;
    }
}

}  // namespace
