/*
 * Turns a port name into what it leads to. DescribePortName asks QueryDosDeviceA for the device
 * path and passes it to DescribeDevice, which follows links to the real device and asks
 * comm::IdentifyDevice for the maker, product, serial number and stable name. MakerLine and Lines
 * join whichever parts are known and skip the empty ones. DescribePort joins those lines with
 * newlines for the port box.
 */
#include "link/port_description.h"

#include <filesystem>
#include <system_error>

#include "platform/comm/comm.h"
#include "platform/comm/system_roots.h"
#include "platform/basics/translation.h"

namespace timerlink {
namespace {

constexpr DWORD kMaxDevicePath = 4096 + 2;  // a path and the two NULs that end the list

}  // namespace

std::string PortDescription::MakerLine() const {
    std::string line = identity.manufacturer;
    // The product follows the maker after a space, and the serial number follows after a comma,
    // each only when something comes before it; with only a serial number known, the line starts
    // "serial number ...".
    if (!identity.product.empty()) line += (line.empty() ? "" : " ") + identity.product;
    if (!identity.serial.empty())
        line += (line.empty() ? "" : ", ") +
                basics::Formatted(_("serial number %s"), identity.serial.c_str());
    return line;
}

std::vector<std::string> PortDescription::Lines() const {
    std::vector<std::string> lines;
    for (const std::string& line : {device, MakerLine(), identity.stableName})
        if (!line.empty()) lines.push_back(line);
    return lines;
}

PortDescription DescribePortName(const std::string& portName) {
    PortDescription description;
    char device[kMaxDevicePath] = {};
    // An empty name, or one QueryDosDeviceA cannot resolve, gives a description with an empty
    // device, so Present() is false.
    if (portName.empty() || QueryDosDeviceA(portName.c_str(), device, sizeof(device)) == 0)
        return description;
    return DescribeDevice(device);
}

PortDescription DescribeDevice(const std::string& device) {
    PortDescription description;
    if (device.empty()) return description;
    // A path through a link (/dev/serial/by-id/..., a port map entry) is shown as the device
    // it reaches.
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(device, ec);
    // When canonical fails, the path is shown as given; the identity is always looked up from the
    // path as given, not the resolved one.
    description.device = ec ? device : real.string();
    description.identity = comm::IdentifyDevice(device, comm::CurrentSystemRoots());
    return description;
}

CString DescribePort(const CString& portName) {
    if (portName.IsEmpty()) return CString();
    const PortDescription description = DescribePortName(std::string(portName.Text()));
    if (!description.Present()) return CString(_("no device"));
    std::string text;
    for (const std::string& line : description.Lines()) text += (text.empty() ? "" : "\n") + line;
    return CString(text);
}

}  // namespace timerlink
