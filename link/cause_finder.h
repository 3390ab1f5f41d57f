#pragma once
// Why a port would not open or answer, told in one line that names the device and says what
// to do. Linux knowledge lives here alone: the port map, the device files, sysfs, /proc, the
// group database and the groups this process runs with. Every place it looks is a field of
// SystemView, so tests hand it small fake trees instead of the machine's own.
//
// Each finder returns the one line to add under a message, or an empty text when nothing can
// be seen that would tell the user more.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/afx/cstring.h"

namespace timerlink {

// Who asks for the device.
struct Asker {
    uid_t uid = 0;
    std::string userName;
    std::vector<gid_t> groups;  // every group the process runs with, the effective one included
};

struct SystemView {
    std::filesystem::path sysRoot = "/sys";
    std::filesystem::path procRoot = "/proc";
    std::filesystem::path udevDataDir = "/run/udev/data";
    std::filesystem::path groupFile = "/etc/group";
    // Device paths (/dev/...) are looked up beneath this directory.
    std::filesystem::path deviceRoot = "/";
    // The running process when not given; read when asked, so a dropped privilege counts.
    std::optional<Asker> asker;

    // Everything beneath one directory: sys/, proc/, run/udev/data/, etc/group and dev/.
    static SystemView Under(const std::filesystem::path& root);
};

// The port as messages name it: "COM33 (/dev/ttyUSB0)"; the name alone when it is itself the
// device path or leads to no device.
CString PortWithDevice(const CString& portName);
// The same, for a port known to have opened on `device`.
CString PortWithDevice(const CString& portName, const std::string& device);

// The port could not be found when opened.
CString CauseOfAbsence(const CString& portName, const SystemView& view = {});
// The port opened as a serial line, but no timer answered: nothing came back at all.
CString CauseOfSilence(const CString& portName, const SystemView& view = {});
// The port opened as a serial line and bytes came back, but not one reply a timer sends.
CString CauseOfNoise(const CString& portName, const SystemView& view = {});
// The port exists, but this process may not open it.
CString CauseOfRefusal(const CString& portName, const SystemView& view = {});

}  // namespace timerlink
