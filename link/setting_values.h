#pragma once
// The six settings by the names a race setup file and zelvora-cli give them, and the values
// each takes: one table for `set` on the command line, for the setup file that `apply` and the
// window's Open Setup read and for what `--json` and Save Setup write, so that a value one of
// them takes the others take and write alike.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/timer_commands.h"
#include "link/timer_settings.h"

namespace timerlink {

// One setting to change, the command that changes it, and what the read-back must then show.
struct Change {
    enum class Setting { Timeout, Mode, Lanes };
    Setting setting = Setting::Timeout;
    int timeout = 0;
    Mode mode = Mode::Finish;
    BOOL flag = 0;
    LaneValues lanes{};
    CString command;  // exactly what goes on the wire
};

Change TimeoutChange(int timeout);
Change ModeChange(Mode mode, BOOL flag);
Change LanesChange(const LaneValues& lanes);

// A mode setting's words for flag 1 and flag 0 (its name is SettingName).
struct ModeWords {
    Mode mode;
    std::string_view whenSet;
    std::string_view whenClear;
};

inline constexpr ModeWords kModeWords[] = {
    {Mode::Finish, "high", "low"},
    {Mode::Gate, "closed-on", "closed-off"},
    {Mode::Segment, "high", "low"},
    {Mode::Digit, "high", "low"},
};

const ModeWords& WordsOf(Mode mode);
// The words of the mode setting of that name, or none.
const ModeWords* FindModeWords(std::string_view setting);
std::string_view ModeWord(Mode mode, BOOL flag);

// "timeout", "finish", "gate", "segment", "digit" or "lanes".
std::string SettingNameOf(const Change& change);

// The value asked for in the words `set` takes: "20", "high", "closed-on", "1,2,4", "none".
std::string ValueText(const Change& change);
// The value the timer holds of the same setting, in the same words; none when it was not read.
std::optional<std::string> HeldText(const Change& change, const TimerSettings& held);
// Whether the timer holds the value asked for.
bool Holds(const Change& change, const TimerSettings& held);
// The settings as they are once the timer has taken the change.
void Apply(const Change& change, TimerSettings& settings);

// The rules a value must meet, the same for `set` and for a settings file, which only write
// the values differently ("1,2,4" on the command line, [1, 2, 4] in the file).
// A timeout from 0 to the longest race timeout.
std::optional<Change> TimeoutFrom(long long seconds);
// Lane numbers from 1 to 6, each at most once; none for no lane.
std::optional<Change> LanesFrom(const std::vector<long long>& numbers);
// "a whole number from 0 to 255", as both the command line and a settings file say it.
std::string TimeoutRule();
// "different lane numbers from 1 to 6", likewise.
std::string LanesRule();

// The active lanes as `set` takes them and everything prints them: "1,2,4", or "none".
std::string LanesText(const LaneValues& lanes);

}  // namespace timerlink
