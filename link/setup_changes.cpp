/*
 * Compares wanted changes with what a timer holds, before and after sending, and words the
 * outcome. Differing picks what to send, ChangeLine tells a dry run, and NotTaken with
 * NotTakenLine judge the read-back. All rest on Holds and HeldText, so one test decides both what
 * is sent and what counts as taken.
 */
#include "link/setup_changes.h"
#include "platform/basics/translation.h"

namespace timerlink {

std::vector<Change> Differing(const std::vector<Change>& wanted, const TimerSettings& held) {
    std::vector<Change> differing;
    for (const Change& change : wanted)
        if (!Holds(change, held)) differing.push_back(change);
    return differing;
}

std::string ChangeLine(const Change& change, const TimerSettings& before) {
    // HeldText gives nothing for a setting never read, which prints as "unknown": a timeout not
    // read, wanted as 20, gives "timeout unknown -> 20".
    return SettingNameOf(change) + ' ' + HeldText(change, before).value_or("unknown") + " -> " +
           ValueText(change);
}

std::vector<Change> NotTaken(const std::vector<Change>& wanted, const TimerSettings& after,
                             bool lanesEchoed) {
    std::vector<Change> notTaken;
    for (const Change& change : wanted) {
        const bool held = Holds(change, after);
        // lanesEchoed is one flag for the whole list, so a lanes change the read-back shows as
        // held still counts as not taken when its setter was not echoed.
        if (!held || (change.setting == Change::Setting::Lanes && !lanesEchoed))
            notTaken.push_back(change);
    }
    return notTaken;
}

std::optional<std::string> NotTakenLine(const Change& change, const TimerSettings& after) {
    if (Holds(change, after)) return std::nullopt;
    const std::optional<std::string> held = HeldText(change, after);
    // The setting's name and values are the command line's words, in every language.
    if (held)
        return basics::Formatted(_("The timer did not take %s %s: it holds %s."),
                                 SettingNameOf(change).c_str(), ValueText(change).c_str(),
                                 held->c_str());
    return basics::Formatted(_("The timer did not take %s %s: the read-back gave no valid value."),
                             SettingNameOf(change).c_str(), ValueText(change).c_str());
}

}  // namespace timerlink
