#include "platform/basics/config_home.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace basics {
namespace fs = std::filesystem;
namespace {

// Relative values would make the location depend on the working folder; they are ignored.
bool IsAbsolute(const char* path) {
    return path != nullptr && path[0] == '/';
}

}  // namespace

std::optional<fs::path> ConfigHome() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); IsAbsolute(xdg)) {
        return fs::path(xdg);
    }
    if (const char* home = std::getenv("HOME"); IsAbsolute(home)) {
        return fs::path(home) / ".config";
    }
    // Files are made with the effective user's rights, so that user's home is the one to use.
    if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && IsAbsolute(user->pw_dir)) {
        return fs::path(user->pw_dir) / ".config";
    }
    return std::nullopt;
}

std::optional<fs::path> PortMapDirectory() {
    const auto home = ConfigHome();
    if (!home) return std::nullopt;
    return *home / "zelvora" / "ports";
}

}  // namespace basics
