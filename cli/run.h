#pragma once
// One run of zelvora-cli: the command carried out on the timer, with what it prints and the
// exit status it ends with.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/arguments.h"

namespace cli {

enum ExitStatus {
    kDone = 0,
    kNotTaken = 1,    // the read-back differs, or the lanes echo was wrong
    kUsageError = 2,  // program_info::kUsageError
    kNoSuchPort = 3,
    kPortBusy = 4,
    kPermissionDenied = 5,
    kNoAnswer = 6,
    kLineLost = 7,
    kStopped = -1,  // the stop question said yes; the timer was let go with "X"
};

// The names of the ports there are, as `ports` lists them: COM2 before COM10.
std::vector<std::string> PortNamesInOrder();

// Carries out arguments.command (help, version and errors are the caller's). `stop` is asked
// between exchanges with the timer.
int Run(const Arguments& arguments, std::ostream& out, std::ostream& err,
        const std::function<bool()>& stop);

}  // namespace cli
