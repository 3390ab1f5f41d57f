/*
 * Answers the cause finder's questions from text files under the view's roots: the group database,
 * /proc, sysfs and udev's data directory. Every path is built from a SystemView root, so a view
 * can point them all at a prepared tree. A file that is missing or cannot be read reads as empty,
 * which the functions turn into false, an empty list or no value, not an error. AskerOf asks the
 * running process, and only when the view names no asker.
 */
#include "link/system_facts.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <system_error>

namespace timerlink::facts {
namespace fs = std::filesystem;
namespace {

// Empty when the file cannot be opened or is empty; the line end is not kept.
std::string FirstLine(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Keeps a trailing empty field that getline alone drops: "a:b:" gives "a", "b" and "", so a group
// line with no members still has four fields. Empty text gives no parts.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

// The empty string is refused, so a missing field never passes as a number.
bool AllDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// USB-to-serial bridges that braille display software is known to take for its own, by
// vendor and product number as sysfs shows them.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kClaimedBridges{{
    {"1a86", "7523"},
    {"1a86", "55d4"},
    {"10c4", "ea60"},
    {"0403", "6001"},
    {"067b", "2303"},
}};

// Absent files read as empty and no table entry is empty, so a device without these files never
// matches.
bool IsKnownBridge(const fs::path& usbDevice) {
    const std::string vendor = FirstLine(usbDevice / "idVendor");
    const std::string product = FirstLine(usbDevice / "idProduct");
    return std::any_of(kClaimedBridges.begin(), kClaimedBridges.end(), [&](const auto& bridge) {
        return vendor == bridge.first && product == bridge.second;
    });
}

// A terminal sits beneath one of the device's interfaces (1-1:1.0/ttyUSB0).
bool HasTerminal(const fs::path& usbDevice) {
    // The interfaces of device 1-1 are the entries named "1-1:…"; a directory that cannot be read
    // ends its loop through the error codes, with no exception thrown.
    std::error_code ec;
    const std::string prefix = usbDevice.filename().string() + ":";
    for (fs::directory_iterator it(usbDevice, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->path().filename().string().starts_with(prefix)) continue;
        std::error_code inner;
        for (fs::directory_iterator child(it->path(), inner), stop; !inner && child != stop;
             child.increment(inner)) {
            if (child->path().filename().string().starts_with("tty")) return true;
        }
    }
    return false;
}

}  // namespace

std::vector<GroupEntry> ReadGroups(const fs::path& groupFile) {
    std::vector<GroupEntry> groups;
    std::ifstream in(groupFile);
    for (std::string line; std::getline(in, line);) {
        const auto fields = Split(line, ':');
        // A line needs exactly four fields, a name and a numeric id: "staff:x:50:alice,,bob" gives
        // id 50 and the members alice and bob, the empty one dropped.
        if (fields.size() != 4 || fields[0].empty() || !AllDigits(fields[2])) continue;
        GroupEntry entry;
        entry.name = fields[0];
        entry.gid = static_cast<gid_t>(std::stoul(fields[2]));
        for (const auto& member : Split(fields[3], ','))
            if (!member.empty()) entry.members.push_back(member);
        groups.push_back(std::move(entry));
    }
    return groups;
}

// The first entry with that id, or null; the pointer points into the vector and holds only while
// the vector is unchanged.
const GroupEntry* FindGroup(const std::vector<GroupEntry>& groups, gid_t gid) {
    const auto it = std::find_if(groups.begin(), groups.end(),
                                 [&](const GroupEntry& g) { return g.gid == gid; });
    return it == groups.end() ? nullptr : &*it;
}

const GroupEntry* FindGroup(const std::vector<GroupEntry>& groups, std::string_view name) {
    const auto it = std::find_if(groups.begin(), groups.end(),
                                 [&](const GroupEntry& g) { return g.name == name; });
    return it == groups.end() ? nullptr : &*it;
}

// With no passwd entry the user name stays empty. The effective group is added after the
// supplementary ones, whether getgroups listed it or not.
Asker AskerOf(const SystemView& view) {
    if (view.asker) return *view.asker;
    Asker asker;
    asker.uid = geteuid();
    if (const passwd* entry = getpwuid(asker.uid); entry != nullptr && entry->pw_name != nullptr)
        asker.userName = entry->pw_name;
    // A count of zero asks only for the size; when the second call returns another count the list
    // is cleared, leaving only the effective group.
    const int count = getgroups(0, nullptr);
    if (count > 0) {
        asker.groups.resize(static_cast<size_t>(count));
        if (getgroups(count, asker.groups.data()) != count) asker.groups.clear();
    }
    asker.groups.push_back(getegid());
    return asker;
}

// relative_path drops the leading root, so /dev/ttyUSB0 under the root /tmp/view becomes
// /tmp/view/dev/ttyUSB0; a root of / leaves the path as it is.
fs::path DeviceFile(const SystemView& view, const std::string& device) {
    return view.deviceRoot / fs::path(device).relative_path();
}

std::string KernelName(const SystemView& view, const std::string& device) {
    std::error_code ec;
    // Symbolic links are resolved, so a by-id name yields the terminal it leads to; a path that
    // does not resolve falls back to its own last part.
    const fs::path real = fs::canonical(DeviceFile(view, device), ec);
    return (ec ? fs::path(device) : real).filename().string();
}

bool IsSystemConsole(const SystemView& view, const std::string& device) {
    const std::string name = KernelName(view, device);
    if (name == "console") return true;
    // "tty" followed by digits only, such as tty1 or tty12; "tty" alone and ttyS0 do not count.
    const bool virtualConsole = name.size() > 3 && name.starts_with("tty") &&
                                name.find_first_not_of("0123456789", 3) == std::string::npos;
    std::ifstream in(view.sysRoot / "class/tty/console/active");
    // The file is read word by word, so every entry it lists is compared, not only the first.
    for (std::string listed; in >> listed;)
        if (listed == name || (listed == "tty0" && virtualConsole)) return true;
    return false;
}

bool ProgramRunning(const SystemView& view, std::string_view name) {
    std::error_code ec;
    // Only the numeric entries of /proc are processes; comm holds the process's command name on
    // its first line, compared whole.
    for (fs::directory_iterator it(view.procRoot, ec), end; !ec && it != end; it.increment(ec)) {
        if (!AllDigits(it->path().filename().string())) continue;
        if (FirstLine(it->path() / "comm") == name) return true;
    }
    return false;
}

bool ConverterWithoutTerminal(const SystemView& view) {
    std::error_code ec;
    for (fs::directory_iterator it(view.sysRoot / "bus/usb/devices", ec), end; !ec && it != end;
         it.increment(ec)) {
        const fs::path device = it->path();
        // Interfaces (1-1:1.0) are listed beside the devices; they are looked at from these.
        if (device.filename().string().find(':') != std::string::npos) continue;
        // A bridge from the table with no "tty" entry beneath any of its interfaces.
        if (IsKnownBridge(device) && !HasTerminal(device)) return true;
    }
    return false;
}

std::optional<std::string> UdevProperty(const SystemView& view, const std::string& kernelName,
                                        std::string_view key) {
    // sysfs gives the terminal's device number as "major:minor" in dev; udev's data file for it is
    // named "c" followed by that number, and each of its property lines reads "E:KEY=value".
    const std::string number = FirstLine(view.sysRoot / "class/tty" / kernelName / "dev");
    if (number.empty()) return std::nullopt;
    std::ifstream in(view.udevDataDir / ("c" + number));
    const std::string prefix = "E:" + std::string(key) + "=";
    // The first line with the key gives its value, which may be empty; no such line, or no file,
    // gives none.
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(prefix)) return line.substr(prefix.size());
    return std::nullopt;
}

}  // namespace timerlink::facts
