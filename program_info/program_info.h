#pragma once
// What each program prints about itself, the same way in every program of the project:
// `NAME --version` and the two lines for a command line that cannot be used.

#include <string>
#include <string_view>

namespace program_info {

// The project's version, as set in the top CMakeLists.txt (e.g. "1.23").
const char* Version();

// The --version text: "NAME VERSION" and a line feed.
std::string VersionText(std::string_view program);

// What a program prints to stderr before exiting with kUsageError: the problem on one line,
// then where to read the usage, e.g. "zelvora: unknown option '--bogus'" and
// "Try 'zelvora --help'.". The problem quotes what the user typed, so it is shown escaped: a
// control byte in an argument can neither act on the terminal nor start a line of its own.
std::string UsageErrorText(std::string_view program, std::string_view problem);

// Exit statuses shared by the programs' command lines.
inline constexpr int kUsageError = 2;

}  // namespace program_info
