/*
 * Makes a private temporary directory with mkdtemp and points XDG_CONFIG_HOME at it through a
 * ScopedEnv kept in an optional. The destructor resets that variable first and then deletes the
 * directory. Port entries are symbolic links under zelvora/ports, made or removed by name. A mask
 * is a link to a path under the directory that is never created.
 */
#include "tests/support/config_home.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace test_support {
namespace fs = std::filesystem;

ScopedConfigHome::ScopedConfigHome() {
    const fs::path base = fs::temp_directory_path();
    std::string pattern = (base / "zelvora-config-XXXXXX").string();
    // mkdtemp rewrites the XXXXXX in place, so it needs a writable, NUL-terminated copy; path_ is
    // read back from that copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = buffer.data();
    // The variable is set only after mkdtemp succeeded, so a failed set-up leaves the environment
    // as it was.
    pointer_.emplace("XDG_CONFIG_HOME", path_.c_str());
}

ScopedConfigHome::~ScopedConfigHome() {
    pointer_.reset();
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

fs::path ScopedConfigHome::PortMapDirectory() const {
    const fs::path dir = path_ / "zelvora" / "ports";
    fs::create_directories(dir);
    return dir;
}

void ScopedConfigHome::MapPort(const std::string& name, const fs::path& target) const {
    const fs::path link = PortMapDirectory() / name;
    // create_symlink refuses an existing name, so any old entry goes first; removing an absent
    // entry is not an error.
    fs::remove(link);
    fs::create_symlink(target, link);
}

void ScopedConfigHome::MaskPort(const std::string& name) const {
    // A target inside our own fresh directory that nobody creates.
    MapPort(name, path_ / "masked" / name);
}

void ScopedConfigHome::Unmap(const std::string& name) const {
    fs::remove(PortMapDirectory() / name);
}

void ScopedConfigHome::MaskSerialConsolePorts() const {
    for (int n = 1; n <= 32; ++n) {
        MaskPort("COM" + std::to_string(n));
    }
}

void ScopedConfigHome::MaskEveryComPort() const {
    for (int n = 1; n <= 255; ++n) {
        MaskPort("COM" + std::to_string(n));
    }
}

}  // namespace test_support
