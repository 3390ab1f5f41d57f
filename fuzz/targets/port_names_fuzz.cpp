// Fuzz target: port-name resolution, against a port map in a configuration home of its own.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz/properties.h"
#include "fuzz/targets/run_check.h"

namespace {

// A function-local static, so the initializer and the exit handler share one path.
std::string& Home() {
    static std::string home;
    return home;
}

void RemoveHome() {
    std::error_code ignored;
    // Errors are ignored so a directory already gone does not throw at exit.
    std::filesystem::remove_all(Home(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string& home = Home();
    home = (std::filesystem::temp_directory_path() / "zelvora-fuzz-XXXXXX").string();
    // mkdtemp fills in the XXXXXX inside the string's own buffer.
    if (mkdtemp(home.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    // Set before MakePortMap, so resolution finds this port map.
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    std::atexit(RemoveHome);
    fuzz::MakePortMap(std::filesystem::path(home) / "zelvora" / "ports");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return fuzz::RunCheck(fuzz::PortNameProperties, data, size);
}
