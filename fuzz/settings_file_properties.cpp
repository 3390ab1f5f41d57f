// The settings file zelvora-cli apply reads, against any bytes a user or a script may hand it:
// what it asks of the timer must be something the timer takes, and what it says about a bad
// file goes to a terminal.

#include <sstream>
#include <string>

#include "cli/report.h"
#include "link/setting_values.h"
#include "link/settings_file.h"
#include "fuzz/properties.h"
#include "link/timer_commands.h"
#include "sim/engine.h"

namespace fuzz {
namespace {

using timerlink::Mode;

// The next character of UTF-8 text from `at`, moving `at` past it; none when the bytes there
// are no well-formed UTF-8 (overlong forms, surrogates and code points past U+10FFFF included).
std::optional<char32_t> NextCharacter(std::string_view text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xe0) == 0xc0) {
        length = 2, code = lead & 0x1f, least = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3, code = lead & 0x0f, least = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() - at < length) return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) return std::nullopt;
        code = (code << 6) | (byte(at + i) & 0x3f);
    }
    if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return std::nullopt;
    at += length;
    return code;
}

// A line a terminal shows as it stands: UTF-8 without a control character, C0, DEL or C1 (the
// 8-bit CSI among them), and without a line break of its own.
std::string LineFault(std::string_view line) {
    for (size_t at = 0; at < line.size();) {
        const std::optional<char32_t> c = NextCharacter(line, at);
        if (!c) return "a problem line has bytes that are not UTF-8";
        if (*c < 0x20 || (*c >= 0x7f && *c < 0xa0)) return "a problem line has a control byte";
    }
    return "";
}

bool& FlagOf(sim::TimerState& state, Mode mode) {
    switch (mode) {
        case Mode::Finish:
            return state.finishMode;
        case Mode::Gate:
            return state.gateMode;
        case Mode::Segment:
            return state.segmentMode;
        case Mode::Digit:
            break;
    }
    return state.digitMode;
}

// The simulated timer, in setup mode and holding another value of the setting, is sent the
// change's command: it must take it as that one setter and hold the value asked for, and its
// answer must read, by the program's own reply readers, as that value.
std::string TimerFault(const timerlink::Change& change) {
    sim::TimerState state;
    state.setupMode = true;
    switch (change.setting) {
        case timerlink::Change::Setting::Timeout:
            state.timeout = change.timeout == 0 ? timerlink::kLongestRaceTimeout : 0;
            break;
        case timerlink::Change::Setting::Mode:
            FlagOf(state, change.mode) = change.flag != 1;
            break;
        case timerlink::Change::Setting::Lanes:
            for (size_t i = 0; i < state.lanes.size(); ++i) state.lanes[i] = change.lanes[i] != 1;
            break;
    }
    sim::Engine timer(state);
    std::string reply;
    for (const char c : std::string(change.command.Text())) reply += timer.Receive(c);
    if (timer.Commands() != std::vector<std::string>{std::string(change.command.Text())})
        return "the timer did not take a change's command as one setter";
    if (!reply.ends_with("\r\n")) return "the timer did not answer a change's command";
    const CString echo(reply.substr(0, reply.size() - 2));
    sim::TimerState held = timer.State();
    switch (change.setting) {
        case timerlink::Change::Setting::Timeout:
            if (held.timeout != change.timeout ||
                timerlink::ReadTimeoutReply(echo) != change.timeout)
                return "the timer did not take a timeout change's value";
            return "";
        case timerlink::Change::Setting::Mode:
            if (FlagOf(held, change.mode) != (change.flag == 1) ||
                timerlink::ReadModeReply(change.mode, echo).flag != change.flag)
                return "the timer did not take a mode change's flag";
            return "";
        case timerlink::Change::Setting::Lanes:
            break;
    }
    const timerlink::LaneReading read = timerlink::ReadLanesReply(echo);
    for (size_t i = 0; i < read.size(); ++i)
        if (held.lanes[i] != (change.lanes[i] == 1) || read[i] != change.lanes[i])
            return "the timer did not take a lanes change's lanes";
    return "";
}

// A change in range, its command the one the link builds for that value.
std::string CommandFault(const timerlink::Change& change) {
    switch (change.setting) {
        case timerlink::Change::Setting::Timeout:
            if (change.timeout < 0 || change.timeout > timerlink::kLongestRaceTimeout)
                return "a timeout change is out of range";
            if (change.command != timerlink::TimeoutCommand(change.timeout))
                return "a timeout change's command is not the timeout setter";
            break;
        case timerlink::Change::Setting::Mode:
            if (change.flag != 0 && change.flag != 1) return "a mode change's flag is not 0 or 1";
            if (change.command != timerlink::ModeSetCommand(change.mode, change.flag))
                return "a mode change's command is not the mode's setter";
            break;
        case timerlink::Change::Setting::Lanes:
            for (const BOOL lane : change.lanes)
                if (lane != 0 && lane != 1) return "a lanes change has a lane not 0 or 1";
            if (change.command != timerlink::LanesCommand(change.lanes))
                return "a lanes change's command is not the lanes setter";
            break;
    }
    return TimerFault(change);
}

bool Same(const timerlink::Change& a, const timerlink::Change& b) {
    if (a.setting != b.setting || a.command != b.command) return false;
    switch (a.setting) {
        case timerlink::Change::Setting::Timeout:
            return a.timeout == b.timeout;
        case timerlink::Change::Setting::Mode:
            return a.mode == b.mode && a.flag == b.flag;
        case timerlink::Change::Setting::Lanes:
            break;
    }
    return a.lanes == b.lanes;
}

// The changes as settings the timer holds, printed as `zelvora-cli --json show` prints them
// (the ones not asked for as not read), and read again.
std::string RoundTripFault(const std::vector<timerlink::Change>& changes) {
    cli::TimerReport report;
    for (const timerlink::Change& change : changes) timerlink::Apply(change, report.settings);
    std::ostringstream shown;
    cli::PrintSettings(shown, report, /*json=*/true);
    const timerlink::SettingsFileReading again = timerlink::ReadSettingsText(shown.str(), "shown");
    if (!again.problems.empty()) return "what show --json prints of a reading was refused";
    if (again.changes.size() != changes.size())
        return "what show --json prints of a reading reads as other settings";
    for (size_t i = 0; i < changes.size(); ++i)
        if (!Same(changes[i], again.changes[i]))
            return "what show --json prints of a reading reads as other changes";
    return "";
}

}  // namespace

std::string SettingsFileProperties(std::string_view input) {
    const timerlink::SettingsFileReading reading =
        timerlink::ReadSettingsText(std::string(input), "settings.json");
    if (!reading.changes.empty() && !reading.problems.empty())
        return "a reading gave both changes and problems";
    if (reading.changes.empty() && reading.problems.empty())
        return "a reading gave neither changes nor problems";
    for (const std::string& problem : reading.problems)
        if (std::string fault = LineFault(problem); !fault.empty()) return fault;
    for (const timerlink::Change& change : reading.changes)
        if (std::string fault = CommandFault(change); !fault.empty()) return fault;
    if (!reading.problems.empty()) return "";
    return RoundTripFault(reading.changes);
}

}  // namespace fuzz
