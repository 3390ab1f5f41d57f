// Port-name resolution against any name a person might type into the port box.

#include <filesystem>
#include <optional>
#include <string>

#include "fuzz/properties.h"
#include "platform/basics/ascii.h"
#include "platform/comm/port_map.h"

namespace fuzz {
namespace {

std::string Folded(std::string text, bool upper) {
    for (char& c : text) {
        if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!upper) c = basics::FoldCase(c);
    }
    return text;
}

}  // namespace

void MakePortMap(const std::filesystem::path& portMapDirectory) {
    namespace fs = std::filesystem;
    fs::create_directories(portMapDirectory);
    // A name of the user's own, a built-in name moved elsewhere (spelt in lower case), and two
    // dangling entries, one of them hiding a built-in name. No two differ in case only.
    const std::pair<const char*, fs::path> entries[] = {
        {"COM5", "/dev/null"},
        {"com40", "/dev/zero"},
        {"Timer", portMapDirectory / "unplugged-adapter"},
        {"COM3", portMapDirectory / "masked"},
    };
    for (const auto& [name, target] : entries) {
        fs::remove(portMapDirectory / name);
        fs::create_symlink(target, portMapDirectory / name);
    }
}

std::string PortNameProperties(std::string_view input) {
    // Names reach the resolver as C text: a NUL ends them.
    const std::string name(input.substr(0, input.find('\0')));
    const std::optional<std::string> device = comm::ResolvePortName(name);
    if (!device) return "";
    const std::filesystem::path path(*device);
    if (!device->starts_with("/dev/") || path.lexically_normal() != path)
        return "a name led outside /dev or to a path that is not plain";
    if (comm::ResolvePortName(*device) != device)
        return "the device a name leads to does not lead to itself";
    if (name.find_first_of("/\\") == std::string::npos) {
        if (comm::ResolvePortName(Folded(name, true)) != device ||
            comm::ResolvePortName(Folded(name, false)) != device)
            return "a name led elsewhere when spelt in another case";
    }
    return "";
}

}  // namespace fuzz
