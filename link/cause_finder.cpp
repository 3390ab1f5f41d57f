#include "link/cause_finder.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "link/system_facts.h"
#include "platform/basics/config_home.h"
#include "platform/comm/port_map.h"
#include "platform/basics/translation.h"

namespace timerlink {
namespace fs = std::filesystem;
namespace {

bool IsComName(std::string_view name) {
    if (name.size() < 4) return false;
    const std::string_view prefix = name.substr(0, 3);
    const bool com = (prefix[0] == 'C' || prefix[0] == 'c') &&
                     (prefix[1] == 'O' || prefix[1] == 'o') &&
                     (prefix[2] == 'M' || prefix[2] == 'm');
    return com &&
           std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Where the name leads, also when it leads to nothing that exists any more: a port map entry
// whose device is gone still says which device it was, when it named one under /dev (an entry
// through a process's descriptor names nothing a user would know).
std::optional<std::string> DeviceOf(const std::string& name) {
    if (auto device = comm::ResolvePortName(name)) return device;
    if (name.empty() || name.find_first_of("/\\") != std::string::npos) return std::nullopt;
    const auto portMap = basics::PortMapDirectory();
    if (!portMap) return std::nullopt;
    std::error_code ec;
    const fs::path target = fs::read_symlink(*portMap / name, ec);
    if (ec || !target.string().starts_with("/dev/")) return std::nullopt;
    return target.string();
}

std::string Described(const std::string& name, const std::optional<std::string>& device) {
    if (!device || *device == name) return name;
    return name + " (" + *device + ")";
}

// The group that serial devices should belong to, as advice names it.
std::string SerialGroup(const std::vector<facts::GroupEntry>& groups) {
    return facts::FindGroup(groups, std::string_view("dialout")) ? _("the group 'dialout'")
                                                                 : _("a group for serial devices");
}

// Who can open a device with these bits, when the asker cannot and the group grants nothing.
std::string OnlyOwnerMayOpen(const struct stat& info, const std::string& device,
                             const std::vector<facts::GroupEntry>& groups) {
    const bool ownerMay = (info.st_mode & 0600) == 0600;
    if (info.st_uid == 0 || !ownerMay)
        return basics::Formatted(
            _("Only root may open %s: a udev rule (or an administrator) must give it to %s."),
            device.c_str(), SerialGroup(groups).c_str());
    return basics::Formatted(
        _("Only its owner may open %s: a udev rule (or an administrator) must give it to %s."),
        device.c_str(), SerialGroup(groups).c_str());
}

// Groups whose members may do far more than use serial ports: write to every user's terminal
// (tty), read raw disks or memory, read the system's logs or passwords, or become root. Nobody
// is told to join one of them to reach a port.
bool GrantsMoreThanPorts(const std::string& group) {
    static const std::string_view kPowerful[] = {"tty",    "disk", "kmem", "root",
                                                 "shadow", "adm",  "sudo", "wheel"};
    return std::find(std::begin(kPowerful), std::end(kPowerful), group) != std::end(kPowerful);
}

bool Contains(const std::vector<gid_t>& list, gid_t gid) {
    return std::find(list.begin(), list.end(), gid) != list.end();
}

// A modem manager that opens ACM devices to probe them takes the timer's replies, and its own
// probes reach the timer: seen, it is the cause, whatever came back.
std::optional<std::string> ModemManagerProbing(const std::optional<std::string>& device,
                                               const SystemView& view) {
    const std::string kernelName = device ? facts::KernelName(view, *device) : "";
    if (!kernelName.starts_with("ttyACM") || !facts::ProgramRunning(view, "ModemManager") ||
        facts::UdevProperty(view, kernelName, "ID_MM_DEVICE_IGNORE") == "1")
        return std::nullopt;
    return basics::Formatted(_("ModemManager may be probing %s: exclude the device with a udev "
                               "rule that sets ID_MM_DEVICE_IGNORE=1, or stop ModemManager."),
                             device->c_str());
}

}  // namespace

SystemView SystemView::Under(const fs::path& root) {
    SystemView view;
    view.sysRoot = root / "sys";
    view.procRoot = root / "proc";
    view.udevDataDir = root / "run/udev/data";
    view.groupFile = root / "etc/group";
    view.deviceRoot = root;
    return view;
}

CString PortWithDevice(const CString& portName) {
    const std::string name(portName.Text());
    return CString(Described(name, DeviceOf(name)));
}

CString PortWithDevice(const CString& portName, const std::string& device) {
    return CString(Described(std::string(portName.Text()), device));
}

CString CauseOfAbsence(const CString& portName, const SystemView& view) {
    const std::string name(portName.Text());
    if (name.empty()) return CString();
    const auto device = DeviceOf(name);
    if (!device && !IsComName(name))
        return CString(basics::Formatted(
            _("COM names and /dev paths are accepted; '%s' is neither."), name.c_str()));
    if (device) {
        if (facts::IsSystemConsole(view, *device))
            return CString(basics::Formatted(
                _("%s is the system console: the kernel writes its messages there, so it is never "
                  "opened as a timer's port."),
                Described(name, device).c_str()));
        std::error_code ec;
        // Something is there, yet it did not open as a port: nothing more can be told.
        if (fs::exists(facts::DeviceFile(view, *device), ec)) return CString();
        if (facts::KernelName(view, *device).starts_with("ttyUSB") &&
            facts::ProgramRunning(view, "brltty") && facts::ConverterWithoutTerminal(view))
            return CString(
                _("brltty (braille display support) may have claimed the USB serial adapter: if "
                  "no braille display is used, remove it (sudo apt remove brltty) or disable it "
                  "(sudo systemctl mask brltty-udev.service), then plug the adapter in again."));
    }
    return CString(basics::Formatted(_("No device is behind %s. Is the adapter plugged in?"),
                                     Described(name, device).c_str()));
}

CString CauseOfSilence(const CString& portName, const SystemView& view) {
    const std::string name(portName.Text());
    const auto device = DeviceOf(name);
    if (auto probing = ModemManagerProbing(device, view)) return CString(*probing);
    return CString(basics::Formatted(
        _("%s opened, but nothing answered. Check the cable and that the timer is powered."),
        Described(name, device).c_str()));
}

CString CauseOfNoise(const CString& portName, const SystemView& view) {
    const std::string name(portName.Text());
    const auto device = DeviceOf(name);
    if (auto probing = ModemManagerProbing(device, view)) return CString(*probing);
    // Bytes without a line are what a line at the wrong speed makes of the timer's replies, or
    // what some other device sends.
    return CString(basics::Formatted(
        _("%s opened and bytes came, but no reply a timer would send. Check that the timer runs "
          "at 9600 baud and that no other device is on the port."),
        Described(name, device).c_str()));
}

CString CauseOfRefusal(const CString& portName, const SystemView& view) {
    const auto device = DeviceOf(std::string(portName.Text()));
    struct stat info {};
    if (!device || ::stat(facts::DeviceFile(view, *device).c_str(), &info) != 0) return CString();
    const Asker asker = facts::AskerOf(view);
    if (asker.uid == 0) return CString();  // root is refused by something no bits explain
    const auto groups = facts::ReadGroups(view.groupFile);
    const bool groupMay = (info.st_mode & 0060) == 0060;

    // The kernel looks at one class of bits only: the owner's, else the group's, else the rest.
    if (asker.uid == info.st_uid) {
        if ((info.st_mode & 0600) == 0600) return CString();
        return CString(OnlyOwnerMayOpen(info, *device, groups));
    }
    if (Contains(asker.groups, info.st_gid)) {
        if (groupMay) return CString();
        return CString(OnlyOwnerMayOpen(info, *device, groups));
    }
    if ((info.st_mode & 0006) == 0006) return CString();
    if (!groupMay) return CString(OnlyOwnerMayOpen(info, *device, groups));

    const facts::GroupEntry* group = facts::FindGroup(groups, info.st_gid);
    if (group == nullptr) return CString();
    if (GrantsMoreThanPorts(group->name))
        return CString(basics::Formatted(
            _("%s belongs to the group '%s', which allows far more than using serial ports, so "
              "joining it is no remedy: a udev rule (or an administrator) should give the device "
              "to %s."),
            device->c_str(), group->name.c_str(), SerialGroup(groups).c_str()));
    const bool listed = std::find(group->members.begin(), group->members.end(), asker.userName) !=
                        group->members.end();
    if (listed)
        return CString(basics::Formatted(
            _("You were added to '%s', but this login started before: log out and in again."),
            group->name.c_str()));
    return CString(basics::Formatted(_("Add your user to the group '%s', which may use %s: "
                                       "sudo adduser $USER %s, then log out and in again."),
                                     group->name.c_str(), device->c_str(), group->name.c_str()));
}

}  // namespace timerlink
