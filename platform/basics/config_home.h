#pragma once
// Where this user's configuration lives, for the program and the simulator alike, so that a
// simulated timer is always published where the program looks for it.

#include <filesystem>
#include <optional>

namespace basics {

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config when HOME is absolute, else
// .config in the home folder the user database gives for this user. Nothing when none of
// these is known: callers then keep no configuration rather than sharing a world-writable
// folder with other users.
std::optional<std::filesystem::path> ConfigHome();

// <config home>/zelvora/ports: symbolic links named like ports, leading to devices.
std::optional<std::filesystem::path> PortMapDirectory();

}  // namespace basics
