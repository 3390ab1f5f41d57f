// Resolves the program's COM-style names to Linux device paths.

#include "platform/comm/port_map.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/basics/ascii.h"
#include "platform/basics/config_home.h"
#include "platform/basics/number_text.h"

namespace comm {
namespace fs = std::filesystem;
using basics::EqualNoCase;
namespace {

struct DefaultRange {
    int first;        // first COM number of the range
    const char* dev;  // device prefix; COM first maps to index 0
};
constexpr std::array<DefaultRange, 4> kDefaults{{
    {1, "/dev/ttyS"},
    {33, "/dev/ttyUSB"},
    {65, "/dev/ttyACM"},
    {97, "/dev/ttyAMA"},  // the UARTs of small ARM boards
}};
constexpr int kDevicesPerRange = 32;

// "COM" and a number without leading zeros; 0 when the name is not of that form.
int ComNumber(std::string_view name) {
    if (name.size() < 4 || name.size() > 6 || !EqualNoCase(name.substr(0, 3), "com") ||
        name[3] == '0') {
        return 0;
    }
    return basics::ReadDigits(name.substr(3)).value_or(0);
}

std::optional<std::string> DefaultDevice(std::string_view name) {
    const int number = ComNumber(name);
    for (const auto& range : kDefaults) {
        if (number >= range.first && number < range.first + kDevicesPerRange) {
            return std::string(range.dev) + std::to_string(number - range.first);
        }
    }
    return std::nullopt;
}

thread_local const PortMapReading* currentReading = nullptr;

// The entries, and why the directory could not be read when it is there but unreadable.
std::vector<fs::path> ReadPortMap(std::optional<std::string>* problem = nullptr) {
    std::vector<fs::path> entries;
    const auto dir = basics::PortMapDirectory();
    if (!dir) {
        return entries;
    }
    std::error_code ec;
    fs::directory_iterator it(*dir, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && problem) {
        *problem = ec.message();
    }
    for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    return entries;
}

// The map entry for the name. An entry spelled exactly like the name wins over one that
// differs only in case; among the latter the first in text order wins, so the choice
// never depends on directory order.
std::optional<fs::path> FindMapEntry(const std::vector<fs::path>& entries, std::string_view name) {
    std::vector<fs::path> matches;
    for (const fs::path& path : entries) {
        const std::string entry = path.filename().string();
        if (entry == name) {
            return path;
        }
        if (EqualNoCase(entry, name)) {
            matches.push_back(path);
        }
    }
    if (matches.empty()) {
        return std::nullopt;
    }
    return *std::min_element(matches.begin(), matches.end());
}

// A typed path: only an absolute path that stays under /dev names a device.
std::optional<std::string> DevicePath(std::string_view name) {
    if (name.find('\\') != std::string_view::npos) {
        return std::nullopt;
    }
    const fs::path path = fs::path(name).lexically_normal();
    auto part = path.begin();
    if (!path.is_absolute() || !path.has_filename() ||
        std::distance(path.begin(), path.end()) < 3 || (++part)->string() != "dev") {
        return std::nullopt;
    }
    return path.string();
}

}  // namespace

std::vector<std::string> OwnPortNames() {
    constexpr int kLastComNumber = 255;
    const std::vector<fs::path> entries =
        currentReading ? currentReading->Entries() : ReadPortMap();
    std::vector<std::string> names;
    for (const fs::path& entry : entries) {
        std::string name = entry.filename().string();
        // A hidden entry is an editor's or a tool's leftover, not a name given to a port.
        if (name.empty() || name.front() == '.') continue;
        const int number = ComNumber(name);
        if (number >= 1 && number <= kLastComNumber) continue;
        names.push_back(std::move(name));
    }
    return names;
}

std::optional<std::string> PortMapProblem() {
    if (currentReading) {
        return currentReading->Problem();
    }
    std::optional<std::string> problem;
    ReadPortMap(&problem);
    return problem;
}

// A reading made inside another takes the outer one's: the directory is read once however
// deep the callers nest.
PortMapReading::PortMapReading() : outer_(currentReading) {
    if (outer_) {
        entries_ = outer_->entries_;
        problem_ = outer_->problem_;
    } else {
        entries_ = ReadPortMap(&problem_);
    }
    currentReading = this;
}

PortMapReading::~PortMapReading() {
    currentReading = outer_;
}

std::optional<std::string> ResolvePortName(const std::string& name) {
    if (name.empty()) {
        return std::nullopt;
    }
    if (name.find_first_of("/\\") != std::string::npos) {
        return DevicePath(name);
    }
    const auto entry = currentReading ? FindMapEntry(currentReading->Entries(), name)
                                      : FindMapEntry(ReadPortMap(), name);
    if (entry) {
        // A dangling link fails here, and so hides the built-in default on purpose.
        std::error_code ec;
        fs::path target = fs::canonical(*entry, ec);
        if (ec) {
            return std::nullopt;
        }
        return target.string();
    }
    return DefaultDevice(name);
}

}  // namespace comm
