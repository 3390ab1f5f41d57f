#pragma once
// The options of the zelvora program, read before the toolkit starts so that --help and
// --version work without a display. Free of the toolkit's headers.

#include <string>

namespace afx::wx {

struct ProgramOptions {
    bool help = false;
    bool version = false;
    std::string traceFile;  // --trace FILE: where the line's trace goes
    std::string error;      // set when the command line cannot be used
};

ProgramOptions ReadProgramOptions(int argc, char* argv[]);

// The --help text.
std::string ProgramUsage();

}  // namespace afx::wx
