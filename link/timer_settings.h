#pragma once
// The six settings as one read of the timer left them. Kept apart from the session that reads
// them, so that what only names, prints or compares settings (a settings file) needs no line.

#include <optional>
#include <string>
#include <vector>

#include "link/timer_commands.h"

namespace timerlink {

// What one "T?" "F?" "G?" "S?" "D?" "L?" round read. Each setting is read once, by the rules of
// timer_commands.h: the window shows an unrecognised one as 0 or as the mode's error sentence,
// the command line as unknown.
struct TimerSettings {
    std::optional<int> timeout;
    ModeReading finish;
    ModeReading gate;
    ModeReading segment;
    ModeReading digit;
    LaneReading lanes;
    bool anyReply = false;  // at least one of the six queries got a line back

    const ModeReading& ModeOf(Mode mode) const;
    ModeReading& ModeOf(Mode mode);
    // All six lanes, or none when the reply left any of them unknown.
    std::optional<LaneValues> Lanes() const;
    // The settings that were not read, by the names the command line gives them.
    std::vector<std::string> Unread() const;
};

// The command line's name of a mode setting: "finish", "gate", "segment", "digit".
const char* SettingName(Mode mode);

}  // namespace timerlink
