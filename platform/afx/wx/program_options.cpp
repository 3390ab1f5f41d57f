#include "platform/afx/wx/program_options.h"

#include <getopt.h>

#include "program_info/program_info.h"

namespace afx::wx {
namespace {

enum Option {
    kHelp = 1000,
    kVersion,
    kTrace,
};

const option kLongOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"trace", required_argument, nullptr, kTrace},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

ProgramOptions ReadProgramOptions(int argc, char* argv[]) {
    ProgramOptions options;
    optind = 0;  // 0, not 1: also forgets a bundle of short options left half read
    opterr = 0;
    int code = 0;
    // The leading ':' tells a missing argument (':') from an unknown option ('?').
    while ((code = getopt_long(argc, argv, ":h", kLongOptions, nullptr)) != -1) {
        switch (code) {
            case 'h':
            case kHelp:
                options.help = true;
                break;
            case kVersion:
                options.version = true;
                break;
            case kTrace:
                options.traceFile = optarg;
                break;
            default:  // ':' or '?'
                options.error = program_info::OptionProblem(code, optopt, argv[optind - 1]);
                return options;
        }
    }
    if (optind < argc) options.error = std::string("unexpected argument '") + argv[optind] + "'";
    return options;
}

std::string ProgramUsage() {
    return R"(Usage: zelvora [OPTION]...
Sets up a six-lane race timer over a serial line, in one window: connect on a port,
see the timer's version, read its settings and change them.

      --trace FILE  append a record of every command and reply on the line to FILE
                    (the environment variable ZELVORA_TRACE=FILE does the same)
  -h, --help        show this text and exit
      --version     show the version and exit

Ports are named COM1 to COM128: COM1-COM32 are /dev/ttyS0-31, COM33-COM64 /dev/ttyUSB0-31,
COM65-COM96 /dev/ttyACM0-31, COM97-COM128 /dev/ttyAMA0-31. A symbolic link in
~/.config/zelvora/ports/ (under
$XDG_CONFIG_HOME when set) names a port of your own and comes first. A device path such
as /dev/ttyUSB0 may be typed in place of a name.

Exit status: 0 when the window was closed, 1 when no window could open, 2 for a command
line that cannot be used.
)";
}

}  // namespace afx::wx
