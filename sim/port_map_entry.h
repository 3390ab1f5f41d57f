#pragma once
// The simulator's entry in the port map: a symbolic link
// <port map directory>/<COM name> -> /proc/<pid>/fd/<n> (platform/basics/config_home.h),
// through which the program finds the simulated timer by its COM name.
//
// The link goes through the simulator's own descriptor of the terminal rather than naming
// /dev/pts/N: it resolves only while that process lives and holds the terminal, so the name of
// a killed simulator leads nowhere, never to whoever gets the same terminal number next.
//
// Entries that are not a simulator's are the user's own (a link to their adapter, say) and are
// never replaced unless asked; an entry of a simulator that is gone is free to take.

#include <filesystem>
#include <stdexcept>
#include <string>

namespace sim {

// The name asked for is held by an entry that is not ours to replace. The text names the entry
// and says why.
class EntryTaken : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class PortMapEntry {
  public:
    PortMapEntry() = default;
    PortMapEntry(const PortMapEntry&) = delete;
    PortMapEntry& operator=(const PortMapEntry&) = delete;
    ~PortMapEntry() { Remove(); }

    // Points <map>/<comName> through this process's descriptor `deviceFd` of its terminal. An
    // existing entry is replaced only when it is a simulator's that has gone, or when `replace`
    // says so; otherwise EntryTaken is thrown and nothing is changed. Creates the folders.
    // Throws std::filesystem::filesystem_error when the link cannot be made, and
    // std::runtime_error when the user has no configuration folder.
    void Publish(const std::string& comName, int deviceFd, bool replace = false);

    // Points the entry at a name that cannot exist, as an adapter pulled out: done before the
    // terminal closes. The entry still tells which process holds the name.
    void Unplug();

    // Removes the link, but only while it is still ours: a later simulator that took the same
    // name keeps its entry.
    void Remove();

    const std::filesystem::path& Path() const { return link_; }

  private:
    void Place(const std::filesystem::path& link, const std::string& target);

    std::filesystem::path link_;
    std::string target_;  // where link_ points
};

// Why the entry at `link` may not be replaced by a simulator; empty when it may (there is none,
// or it is a simulator's that has gone).
std::string WhyEntryIsTaken(const std::filesystem::path& link);

}  // namespace sim
