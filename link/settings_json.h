#pragma once
// A timer as JSON: what `zelvora-cli --json show` prints and the window's Save Setup writes,
// one writer for both, so that a setup saved in the window is the file `apply` reads and the
// other way round (settings_file.h reads it back).

#include <string>

#include "link/json_text.h"
#include "link/port_description.h"
#include "link/timer_settings.h"

namespace timerlink {

// What a conversation that connected learnt of the timer, the settings read last included.
struct TimerReport {
    std::string port;
    PortDescription description;  // as it was when the port was opened
    CString version[2];
    bool setupConfirmed = false;
    TimerSettings settings;
};

// "port" and the members that describe it, as the port box's tooltip does.
void AddPort(Json& json, const std::string& port, const PortDescription& d);
// The port, the version and the setup handshake.
void AddTimer(Json& json, const TimerReport& report);
// The six settings as members: null for one that was not read.
void AddSettings(Json& json, const TimerSettings& settings);

// The timer and its settings as one JSON line, without a line end: a saved setup.
std::string SetupJson(const TimerReport& report);

}  // namespace timerlink
