#pragma once
// Where a COM-style port name leads on Linux.
//
// Order of resolution for "NAME" (the part after "\\.\", compared without case):
// 1. an entry in the port map directory (platform/basics/config_home.h):
//    a symbolic link named like COM9 pointing at a terminal device; a dangling link means
//    "not found" and hides the built-in default;
// 2. the built-in defaults COM1-COM32 -> /dev/ttyS0-31, COM33-COM64 -> /dev/ttyUSB0-31,
//    COM65-COM96 -> /dev/ttyACM0-31, COM97-COM128 -> /dev/ttyAMA0-31.
// An absolute path under /dev is taken as it is; any other name with a '/' is not found.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace comm {

// Why the port map directory cannot be read ("Permission denied"), or nothing when it can be
// or is not there: names are then resolved as if it were empty.
std::optional<std::string> PortMapProblem();

// The device path NAME designates, or nothing when it designates no device.
std::optional<std::string> ResolvePortName(const std::string& name);

// The names of the port map's entries that are not COM names (COM1 to COM255): the user's own
// names for ports, such as FINISHLINE. Where they lead is not looked at. No particular order.
std::vector<std::string> OwnPortNames();

// While one lives, names resolved on its thread see the port map directory as it was read
// once, when it was made, instead of reading the directory for each name: listing the ports
// asks about 255 names in a row. Where the entries lead is still looked up at each name.
class PortMapReading {
  public:
    PortMapReading();
    ~PortMapReading();
    PortMapReading(const PortMapReading&) = delete;
    PortMapReading& operator=(const PortMapReading&) = delete;

    const std::vector<std::filesystem::path>& Entries() const { return entries_; }
    const std::optional<std::string>& Problem() const { return problem_; }

  private:
    std::vector<std::filesystem::path> entries_;
    std::optional<std::string> problem_;
    const PortMapReading* outer_;
};

}  // namespace comm
