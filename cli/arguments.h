#pragma once
// The command line of zelvora-cli, read and checked in full before any port is opened: a
// request that cannot be carried out is refused here, so nothing reaches the timer.

#include <string>

#include "link/timer_commands.h"

namespace cli {

enum class Command { Ports, Show, Set };

// One setting to change, the command that changes it, and what the read-back must then show.
struct Change {
    enum class Setting { Timeout, Mode, Lanes };
    Setting setting = Setting::Timeout;
    int timeout = 0;
    timerlink::Mode mode = timerlink::Mode::Finish;
    BOOL flag = 0;
    timerlink::LaneValues lanes{};
    CString command;  // exactly what goes on the wire
};

struct Arguments {
    bool help = false;
    bool version = false;
    bool json = false;
    std::string port;       // empty: the port the window stored
    std::string traceFile;  // empty: no trace
    Command command = Command::Show;
    Change change;      // for Command::Set
    std::string error;  // set when the command line cannot be used
};

Arguments ReadArguments(int argc, char* argv[]);

// The --help text.
std::string Usage();

}  // namespace cli
