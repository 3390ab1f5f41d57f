#include "link/port_description.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/comm/comm.h"
#include "platform/comm/device_identity.h"
#include "platform/comm/system_roots.h"

namespace timerlink {
namespace {

constexpr DWORD kMaxDevicePath = 4096 + 2;  // a path and the two NULs that end the list

// "FTDI FT232R USB UART, serial number A50285BI", or as much of it as the device tells.
std::string MakerLine(const comm::DeviceIdentity& identity) {
    std::string line = identity.manufacturer;
    if (!identity.product.empty()) line += (line.empty() ? "" : " ") + identity.product;
    if (!identity.serial.empty())
        line += (line.empty() ? "serial number " : ", serial number ") + identity.serial;
    return line;
}

}  // namespace

CString DescribePort(const CString& portName) {
    if (portName.IsEmpty()) return CString();
    char device[kMaxDevicePath] = {};
    if (QueryDosDeviceA(portName, device, sizeof(device)) == 0) return CString("no device");

    // A typed path through a link (/dev/serial/by-id/...) is shown as the device it reaches.
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(device, ec);
    std::string text = ec ? std::string(device) : real.string();
    const comm::DeviceIdentity identity = comm::IdentifyDevice(device, comm::CurrentSystemRoots());
    for (const std::string& line : {MakerLine(identity), identity.stableName}) {
        if (!line.empty()) text += "\n" + line;
    }
    return CString(text);
}

}  // namespace timerlink
