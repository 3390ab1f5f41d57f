#pragma once
// What the cause finder reads from a SystemView: one small question per function, each
// answered from the files the kernel and the system keep, never by opening a device.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/cause_finder.h"

namespace timerlink::facts {

struct GroupEntry {
    std::string name;
    gid_t gid = 0;
    std::vector<std::string> members;
};

// The group database (/etc/group format); lines that do not parse are skipped.
std::vector<GroupEntry> ReadGroups(const std::filesystem::path& groupFile);
const GroupEntry* FindGroup(const std::vector<GroupEntry>& groups, gid_t gid);
const GroupEntry* FindGroup(const std::vector<GroupEntry>& groups, std::string_view name);

// The view's asker, or this process as it runs now.
Asker AskerOf(const SystemView& view);

// Where a device path is found beneath the view's device root.
std::filesystem::path DeviceFile(const SystemView& view, const std::string& device);

// The kernel's name of the terminal behind a device path (ttyUSB0 for /dev/ttyUSB0, also
// when reached through a symbolic link).
std::string KernelName(const SystemView& view, const std::string& device);

// The device is the kernel's console: /dev/console, or a terminal that
// /sys/class/tty/console/active lists (tty0 there: whichever virtual console is in front).
bool IsSystemConsole(const SystemView& view, const std::string& device);

// A process whose command name is exactly `name` runs.
bool ProgramRunning(const SystemView& view, std::string_view name);

// A USB serial converter is attached, but the kernel gave it no terminal.
bool ConverterWithoutTerminal(const SystemView& view);

// A property udev recorded for the terminal `kernelName`, when it recorded one.
std::optional<std::string> UdevProperty(const SystemView& view, const std::string& kernelName,
                                        std::string_view key);

}  // namespace timerlink::facts
