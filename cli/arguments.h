#pragma once
// The command line of zelvora-cli, read and checked in full before any port is opened: a
// request that cannot be carried out is refused here, so nothing reaches the timer.

#include <getopt.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "link/setting_values.h"

namespace cli {

enum class Command { Ports, Find, Show, Set, Apply };

// The --port word that asks for the one port a search finds a timer on.
inline constexpr const char* kAutoPort = "auto";

// The commands by the words that name them, in the order --help gives them.
inline constexpr std::string_view kCommandWords[] = {"ports", "find", "show", "set", "apply"};

struct Arguments {
    bool help = false;
    bool version = false;
    bool json = false;
    bool dryRun = false;    // apply: say what would change, send no setter
    std::string port;       // empty: the port the window stored; kAutoPort: the one found
    std::string traceFile;  // empty: no trace
    Command command = Command::Show;
    std::string settingsFile;     // for Command::Apply; "-" is standard input
    std::vector<timerlink::Change> changes;  // set: its one change; apply: the file's, once read
    std::string error;            // set when the command line cannot be used
};

Arguments ReadArguments(int argc, char* argv[]);

// The program's own long options, beside -h, --help and --version that every program takes.
std::span<const option> LongOptions();

// The --help text.
std::string Usage();

}  // namespace cli
