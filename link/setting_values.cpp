/*
 * Builds Change records, each carrying its wire command, and gives their values in the words of
 * kModeWords and LanesText. TimeoutFrom and LanesFrom check a value before building a Change.
 * Holds, HeldText and Apply compare a Change with TimerSettings or write it into them. Each switch
 * handles Timeout and Mode in its cases and treats Lanes as the fall-through after the switch.
 */
#include "link/setting_values.h"
#include "platform/basics/translation.h"

namespace timerlink {


Change TimeoutChange(int timeout) {
    Change change;
    change.setting = Change::Setting::Timeout;
    change.timeout = timeout;
    change.command = TimeoutCommand(timeout);
    return change;
}

Change ModeChange(Mode mode, BOOL flag) {
    Change change;
    change.setting = Change::Setting::Mode;
    change.mode = mode;
    change.flag = flag;
    change.command = ModeSetCommand(mode, flag);
    return change;
}

Change LanesChange(const LaneValues& lanes) {
    Change change;
    change.setting = Change::Setting::Lanes;
    change.lanes = lanes;
    change.command = LanesCommand(lanes);
    return change;
}

const ModeWords& WordsOf(Mode mode) {
    for (const ModeWords& words : kModeWords)
        if (words.mode == mode) return words;
    // A mode missing from kModeWords gets the first row's words (Finish: "high"/"low") instead of
    // failing.
    return kModeWords[0];
}

const ModeWords* FindModeWords(std::string_view setting) {
    for (const ModeWords& words : kModeWords)
        if (setting == SettingName(words.mode)) return &words;
    return nullptr;
}

std::string_view ModeWord(Mode mode, BOOL flag) {
    // Only flag 1 gives the set word; any other value, not just 0, gives the clear word.
    return flag == 1 ? WordsOf(mode).whenSet : WordsOf(mode).whenClear;
}

std::string SettingNameOf(const Change& change) {
    switch (change.setting) {
        case Change::Setting::Timeout:
            return "timeout";
        case Change::Setting::Mode:
            return SettingName(change.mode);
        case Change::Setting::Lanes:
            break;
    }
    return "lanes";
}

std::string LanesText(const LaneValues& lanes) {
    std::string text;
    for (size_t i = 0; i < lanes.size(); ++i)
        if (lanes[i] == 1) text += (text.empty() ? "" : ",") + std::to_string(i + 1);
    return text.empty() ? "none" : text;
}

std::string ValueText(const Change& change) {
    switch (change.setting) {
        case Change::Setting::Timeout:
            return std::to_string(change.timeout);
        case Change::Setting::Mode:
            return std::string(ModeWord(change.mode, change.flag));
        case Change::Setting::Lanes:
            break;
    }
    return LanesText(change.lanes);
}

std::optional<std::string> HeldText(const Change& change, const TimerSettings& held) {
    switch (change.setting) {
        case Change::Setting::Timeout:
            // A setting that was not read gives none, so callers can tell "not read" from a value.
            if (!held.timeout) return std::nullopt;
            return std::to_string(*held.timeout);
        case Change::Setting::Mode: {
            const std::optional<BOOL>& flag = held.ModeOf(change.mode).flag;
            if (!flag) return std::nullopt;
            return std::string(ModeWord(change.mode, *flag));
        }
        case Change::Setting::Lanes:
            break;
    }
    if (!held.Lanes()) return std::nullopt;
    return LanesText(*held.Lanes());
}

bool Holds(const Change& change, const TimerSettings& held) {
    switch (change.setting) {
        case Change::Setting::Timeout:
            return held.timeout == change.timeout;
        case Change::Setting::Mode:
            // The held flag is optional, so a flag that was not read never equals the one asked
            // for, and Holds is false.
            return held.ModeOf(change.mode).flag == change.flag;
        case Change::Setting::Lanes:
            break;
    }
    return held.Lanes() == change.lanes;
}

void Apply(const Change& change, TimerSettings& settings) {
    switch (change.setting) {
        case Change::Setting::Timeout:
            settings.timeout = change.timeout;
            return;
        case Change::Setting::Mode:
            // The timer reports a mode in the very words its setter sets it with: "F1".
            settings.ModeOf(change.mode) = ReadModeReply(change.mode, change.command);
            return;
        case Change::Setting::Lanes:
            break;
    }
    // Every lane is overwritten, so a lane the change leaves at 0 ends up inactive.
    for (size_t i = 0; i < settings.lanes.size(); ++i) settings.lanes[i] = change.lanes[i];
}

std::optional<Change> TimeoutFrom(long long seconds) {
    // The range is checked before narrowing to int, so a value like 10000000000 is refused rather
    // than wrapped.
    if (seconds < 0 || seconds > kLongestRaceTimeout) return std::nullopt;
    return TimeoutChange(static_cast<int>(seconds));
}

std::optional<Change> LanesFrom(const std::vector<long long>& numbers) {
    LaneValues lanes{};
    for (const long long number : numbers) {
        // Checked before indexing: 0 or 7 returns none instead of reaching outside lanes; an empty
        // list gives every lane off, shown as "none".
        if (number < 1 || number > kLaneCount) return std::nullopt;
        // A lane given twice is more likely a slip of the finger than a wish.
        BOOL& lane = lanes[static_cast<size_t>(number - 1)];
        // [1, 2, 1] fails at its second 1.
        if (lane == 1) return std::nullopt;
        lane = 1;
    }
    return LanesChange(lanes);
}

std::string LanesRule() {
    return basics::Formatted(_("different lane numbers from 1 to %d"), kLaneCount);
}

std::string TimeoutRule() {
    return basics::Formatted(_("a whole number from 0 to %d"), kLongestRaceTimeout);
}

}  // namespace timerlink
