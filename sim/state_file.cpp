/*
 * Keeps the timer's settings as key=value text. FormatState writes all six keys and ParseState
 * applies those it recognises to a state the caller has already filled, so a partial or damaged
 * file leaves the other fields as they were. LoadStateFile and SaveStateFile wrap these with file
 * access. WhyStateFileIsUnusable checks ahead of time the two things a save needs: a readable
 * target and a folder where a file can be made.
 */
#include "sim/state_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/basics/number_text.h"
#include "platform/basics/translation.h"

namespace sim {
namespace {

// Only "0" and "1" count; anything else, "true" or an empty value included, leaves the flag
// untouched.
bool ParseFlag(const std::string& value, bool& flag) {
    if (value != "0" && value != "1") return false;
    flag = value == "1";
    return true;
}

}  // namespace

std::string FormatState(const TimerState& state) {
    std::ostringstream out;
    // bool streams as 0 or 1 by default, which ParseFlag reads back.
    out << "timeout=" << state.timeout << '\n'
        << "finish=" << state.finishMode << '\n'
        << "gate=" << state.gateMode << '\n'
        << "segment=" << state.segmentMode << '\n'
        << "digit=" << state.digitMode << '\n'
        << "lanes=" << LanesText(state) << '\n';
    return out.str();
}

void ParseState(const std::string& text, TimerState& state) {
    std::istringstream in(text);
    std::string line;
    // Lines are applied in turn, so a later line for the same key wins. Keys are not trimmed, so "
    // timeout" is not recognised.
    while (std::getline(in, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "timeout") {
            const auto seconds = basics::ReadDigits(value);
            // A value over 255, or one ReadDigits does not accept, keeps the current timeout.
            if (seconds && *seconds <= 255) state.timeout = *seconds;
        } else if (key == "finish") {
            ParseFlag(value, state.finishMode);
        } else if (key == "gate") {
            ParseFlag(value, state.gateMode);
        } else if (key == "segment") {
            ParseFlag(value, state.segmentMode);
        } else if (key == "digit") {
            ParseFlag(value, state.digitMode);
        } else if (key == "lanes") {
            if (value.size() != 6 || value.find_first_not_of("01") != std::string::npos) continue;
            // The first character is lane 6: "000011" turns on lanes 1 and 2 and turns the rest
            // off.
            for (int lane = 1; lane <= 6; ++lane) state.lanes[lane - 1] = value[6 - lane] == '1';
        }
    }
}

bool LoadStateFile(const std::string& path, TimerState& state) {
    std::ifstream in(path);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    ParseState(text.str(), state);
    // True whenever the file could be read, even if no line in it was applied.
    return true;
}

std::string WhyStateFileIsUnusable(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code form does not throw; a missing file is fine, since a save creates it.
    const fs::file_status status = fs::status(path, ec);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status)) return _("it is not a regular file");
        // Without blocking, should a FIFO have taken its place meanwhile.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) return std::strerror(errno);
        ::close(fd);
    } else if (ec && ec != std::errc::no_such_file_or_directory) {
        return ec.message();
    }
    // A save writes a file beside it and renames it into place: try making one.
    const fs::path folder = fs::path(path).has_parent_path() ? fs::path(path).parent_path() : ".";
    std::string probe = (folder / ".zelvora-sim-state.XXXXXX").string();
    // mkostemp fills in the X's with a unique name; the probe is removed straight away.
    const int fd = ::mkostemp(probe.data(), O_CLOEXEC);
    if (fd < 0)
        return basics::Formatted(_("no file can be made in %s: %s"), folder.c_str(),
                                 std::strerror(errno));
    ::close(fd);
    ::unlink(probe.c_str());
    return "";
}

bool SaveStateFile(const std::string& path, const TimerState& state) {
    // The temporary sits beside the target, so the rename stays within one file system and
    // replaces it in one step; the pid suffix keeps two processes apart.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) return false;
        out << FormatState(state);
        // Flushing before the check makes a write error show while the temporary can still be
        // removed.
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            return false;
        }
    }
    // On failure the target is left as it was.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace sim
