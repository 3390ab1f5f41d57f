/*
 * Reads the command line through the shared option reader, with --trace as this program's only
 * long option, and turns any leftover operand into an error, all without the toolkit.
 */
#include "platform/afx/wx/program_options.h"

#include "program_info/option_reader.h"
#include "platform/basics/translation.h"

namespace afx::wx {
namespace {

// The code is above any character value, so it cannot clash with a short option letter.
enum Option { kTrace = 1000 };

const option kLongOptions[] = {
    {"trace", required_argument, nullptr, kTrace},
};

}  // namespace

ProgramOptions ReadProgramOptions(int argc, char* argv[]) {
    ProgramOptions options;
    const program_info::OptionsRead read =
        program_info::ReadOptions(argc, argv, kLongOptions, [&](int, const char* value) {
            options.traceFile = value;  // --trace, the only option of the window's own
            return std::string();
        });
    options.help = read.help;
    options.version = read.version;
    options.error = read.error;
    // read.operands is the index of the first operand, and it equals argc when there is none. For
    // "zelvora foo", argc is 2 and operands is 1, so the error names 'foo'. An error from the
    // reader is kept as it is.
    if (options.error.empty() && read.operands < argc)
        options.error = basics::Formatted(basics::Translated("unexpected argument '%s'"),
                                          argv[read.operands]);
    return options;
}

std::string ProgramUsage() {
    // The whole text is one catalog entry.
    return basics::Translated(R"(Usage: zelvora [OPTION]...
Sets up a six-lane race timer over a serial line, in one window: connect on a
port, see the timer's version, read its settings and change them.

      --trace FILE  append a record of every command and reply on the line
                    to FILE (ZELVORA_TRACE=FILE in the environment does the
                    same)
  -h, --help        show this text and exit
      --version     show the version and exit

Ports are named COM1 to COM128: COM1-COM32 are /dev/ttyS0-31, COM33-COM64
/dev/ttyUSB0-31, COM65-COM96 /dev/ttyACM0-31, COM97-COM128 /dev/ttyAMA0-31.
A symbolic link in ~/.config/zelvora/ports/ (under $XDG_CONFIG_HOME when set)
names a port of your own and comes first. A device path such as /dev/ttyUSB0
may be typed in place of a name.

Exit status:
  0  the window was closed (also by SIGTERM, SIGINT or SIGHUP)
  1  no window could open, or the connection to the display was lost
  2  the command line cannot be used, or the trace file cannot be appended to

See also zelvora-cli(1), zelvora-sim(1).
)");
}

}  // namespace afx::wx
