/*
 * Maps each Mode to its field and its command-line name, and derives two things from one settings
 * read: all six lanes as one value, and the list of settings that came back unread.
 */
#include "link/timer_settings.h"

#include <utility>

namespace timerlink {

const char* SettingName(Mode mode) {
    switch (mode) {
        case Mode::Finish:
            return "finish";
        case Mode::Gate:
            return "gate";
        case Mode::Segment:
            return "segment";
        case Mode::Digit:
            break;
    }
    // Digit breaks out of the switch rather than returning inside it, so any value the cases do
    // not match also yields "digit" and the function always returns a name.
    return "digit";
}

const ModeReading& TimerSettings::ModeOf(Mode mode) const {
    switch (mode) {
        case Mode::Finish:
            return finish;
        case Mode::Gate:
            return gate;
        case Mode::Segment:
            return segment;
        case Mode::Digit:
            break;
    }
    return digit;
}

ModeReading& TimerSettings::ModeOf(Mode mode) {
    // The non-const overload reuses the const one; casting the constness away is sound because the
    // object reached through *this is itself non-const here.
    return const_cast<ModeReading&>(std::as_const(*this).ModeOf(mode));
}

std::optional<LaneValues> TimerSettings::Lanes() const {
    LaneValues values{};
    for (size_t i = 0; i < lanes.size(); ++i) {
        // A single unknown lane empties the whole result, so a partial set of lanes is never
        // returned.
        if (!lanes[i]) return std::nullopt;
        values[i] = *lanes[i];
    }
    return values;
}

std::vector<std::string> TimerSettings::Unread() const {
    std::vector<std::string> unread;
    if (!timeout) unread.emplace_back("timeout");
    for (const Mode mode : {Mode::Finish, Mode::Gate, Mode::Segment, Mode::Digit})
        if (!ModeOf(mode).flag) unread.emplace_back(SettingName(mode));
    if (!Lanes()) unread.emplace_back("lanes");
    return unread;
}

}  // namespace timerlink
