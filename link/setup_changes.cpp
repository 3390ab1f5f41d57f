#include "link/setup_changes.h"

namespace timerlink {

std::vector<Change> Differing(const std::vector<Change>& wanted, const TimerSettings& held) {
    std::vector<Change> differing;
    for (const Change& change : wanted)
        if (!Holds(change, held)) differing.push_back(change);
    return differing;
}

std::string ChangeLine(const Change& change, const TimerSettings& before) {
    return SettingNameOf(change) + ' ' + HeldText(change, before).value_or("unknown") + " -> " +
           ValueText(change);
}

std::vector<Change> NotTaken(const std::vector<Change>& wanted, const TimerSettings& after,
                             bool lanesEchoed) {
    std::vector<Change> notTaken;
    for (const Change& change : wanted) {
        const bool held = Holds(change, after);
        if (!held || (change.setting == Change::Setting::Lanes && !lanesEchoed))
            notTaken.push_back(change);
    }
    return notTaken;
}

std::optional<std::string> NotTakenLine(const Change& change, const TimerSettings& after) {
    if (Holds(change, after)) return std::nullopt;
    const std::optional<std::string> held = HeldText(change, after);
    return "The timer did not take " + SettingNameOf(change) + " " + ValueText(change) + ": " +
           (held ? "it holds " + *held : "the read-back gave no valid value") + ".";
}

}  // namespace timerlink
