#pragma once
// What zelvora-cli prints: the settings and the port list, as text for people (the window's
// own sentences) or as JSON for scripts.

#include <ostream>
#include <string>
#include <vector>

#include "link/timer_session.h"

namespace cli {

struct TimerReport {
    std::string port;
    std::string device;
    CString version[2];
    bool setupConfirmed = false;
    timerlink::TimerSettings settings;
};

struct PortEntry {
    std::string port;
    std::string device;
    std::string description;
};

void PrintSettings(std::ostream& out, const TimerReport& report, bool json);
void PrintPorts(std::ostream& out, const std::vector<PortEntry>& ports, bool json);

// The lanes as numbers: "1 2 4", or "none".
std::string LaneList(const timerlink::LaneValues& lanes);

}  // namespace cli
