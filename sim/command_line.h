#pragma once
// The options of zelvora-sim, read into the simulator's Options.

#include <string>

#include "sim/engine.h"

namespace sim {

struct CommandLine {
    Options options;
    std::string portName = "COM9";
    bool replaceEntry = false;  // take the name even from an entry that is not a gone simulator's
    bool portGiven = false;     // --port was on the line
    std::string socketPath;     // when set: serve on this unix socket instead of a terminal
    bool help = false;
    bool version = false;
    std::string error;  // set when the arguments cannot be used
};

CommandLine ParseCommandLine(int argc, char* argv[]);

// The --help text.
std::string Usage(const std::string& program);

}  // namespace sim
