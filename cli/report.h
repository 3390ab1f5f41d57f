#pragma once
// What zelvora-cli prints: the settings and the port list, as text for people (the window's
// own sentences, what came from outside escaped, lines within 80 columns) or as JSON for
// scripts, written by the JSON library.

#include <ostream>
#include <string>
#include <vector>

#include "link/port_description.h"
#include "link/setting_values.h"
#include "link/settings_json.h"
#include "link/timer_settings.h"

namespace cli {

using timerlink::TimerReport;

// What apply did: the settings read before (in `timer`) and after, and each setting it sent
// a setter for (in a dry run: would have) and each of those the timer did not take.
struct AppliedReport {
    TimerReport timer;
    timerlink::TimerSettings after;
    std::vector<timerlink::Change> changed;
    std::vector<timerlink::Change> notTaken;
    bool dryRun = false;
};

struct PortEntry {
    std::string port;
    timerlink::PortDescription description;
};

void PrintSettings(std::ostream& out, const TimerReport& report, bool json);
void PrintApplied(std::ostream& out, const AppliedReport& report, bool json);
void PrintPorts(std::ostream& out, const std::vector<PortEntry>& ports, bool json);

// Where a search found a timer: each port with what it leads to and the timer's version.
struct FoundTimer {
    std::string port;
    timerlink::PortDescription description;
    std::string version[2];
};
void PrintFound(std::ostream& out, const std::vector<FoundTimer>& found, bool json);

}  // namespace cli
