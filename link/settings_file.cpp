#include "link/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <set>

#include "link/json_text.h"
#include "link/timer_settings.h"
#include "platform/basics/read_up_to.h"
#include "platform/basics/shown_text.h"
#include "platform/basics/translation.h"

namespace timerlink {
namespace {

// A settings file is a few hundred bytes; this stops a device or a disk image named by mistake
// from being read for ever.
constexpr size_t kLargestFile = 1 << 20;

// A settings file nests two deep. Far deeper nesting is refused while it is parsed: a problem
// line writes the value out a level at a time, and a file of a megabyte of "[" would run that
// out of stack.
constexpr int kDeepest = 64;
struct TooDeep {};

// The members `show --json` prints that describe the port and the timer, not a setting.
const std::set<std::string> kDescriptions = {"port",   "device", "manufacturer", "product",
                                             "serial", "by_id",  "version",      "setup_confirmed"};

// A key or a value as the file has it, in JSON, cut short when long.
std::string Shown(const Json& value) {
    constexpr size_t kLongest = 40;  // characters
    const std::string text = JsonLine(value);
    size_t at = 0;
    for (size_t characters = 0; at < text.size() && characters < kLongest; ++characters)
        at += std::max<size_t>(basics::ReadUtf8(text, at).length, 1);
    return at < text.size() ? text.substr(0, at) + "..." : text;
}

std::string Key(const std::string& key) {
    return Shown(Json(key));
}

std::optional<Change> ReadTimeout(const Json& value, std::string& problem) {
    if (value.is_number_integer())
        if (std::optional<Change> timeout = TimeoutFrom(value.get<long long>())) return timeout;
    problem = basics::Formatted(_("\"timeout\" must be %s, not %s"), TimeoutRule().c_str(),
                                Shown(value).c_str());
    return std::nullopt;
}

std::optional<Change> ReadMode(const ModeWords& words, const Json& value, std::string& problem) {
    if (value.is_string()) {
        const std::string& word = value.get_ref<const std::string&>();
        if (word == words.whenSet) return ModeChange(words.mode, 1);
        if (word == words.whenClear) return ModeChange(words.mode, 0);
    }
    problem = basics::Formatted(_("%s is %s or %s, not %s"), Key(SettingName(words.mode)).c_str(),
                                Key(std::string(words.whenSet)).c_str(),
                                Key(std::string(words.whenClear)).c_str(), Shown(value).c_str());
    return std::nullopt;
}

// A list of lane numbers, each once: [1, 2, 4]; [] for none.
std::optional<Change> ReadLanes(const Json& value, std::string& problem) {
    std::vector<long long> numbers;
    bool fits = value.is_array();
    for (size_t i = 0; fits && i < value.size(); ++i) {
        fits = value[i].is_number_integer();
        if (fits) numbers.push_back(value[i].get<long long>());
    }
    if (fits)
        if (std::optional<Change> lanes = LanesFrom(numbers)) return lanes;
    problem = basics::Formatted(_("\"lanes\" must be a list of %s like [1, 2, 4], not %s"),
                                LanesRule().c_str(), Shown(value).c_str());
    return std::nullopt;
}

// The change one member asks for: none for a description, a null or a problem.
std::optional<Change> ReadMember(const std::string& key, const Json& value, std::string& problem) {
    if (kDescriptions.contains(key) || value.is_null()) return std::nullopt;
    if (key == "timeout") return ReadTimeout(value, problem);
    if (key == "lanes") return ReadLanes(value, problem);
    if (const ModeWords* words = FindModeWords(key)) return ReadMode(*words, value, problem);
    problem = basics::Formatted(
        _("unknown key %s; the settings are timeout, finish, gate, segment, digit and lanes"),
        Key(key).c_str());
    return std::nullopt;
}

// Where a change comes in the settings read: timeout, finish, gate, segment, digit, lanes.
int Rank(const Change& change) {
    switch (change.setting) {
        case Change::Setting::Timeout:
            return 0;
        case Change::Setting::Mode:
            return 1 + static_cast<int>(change.mode);
        case Change::Setting::Lanes:
            break;
    }
    return 5;
}

// What a parse error says, without the library's own code in front.
std::string ParseProblem(const Json::parse_error& error) {
    std::string what = error.what();
    const size_t at = what.find("parse error ");
    if (at != std::string::npos) what.erase(0, at + std::strlen("parse error "));
    return basics::Formatted(_("not JSON: %s"), basics::ShownText(what).c_str());
}

}  // namespace

SettingsFileReading ReadSettingsText(const std::string& text, const std::string& shownName) {
    SettingsFileReading reading;
    const auto fail = [&](const std::string& problem) {
        reading.problems.push_back(basics::ShownText(shownName) + ": " + problem);
    };
    // The library keeps the last of two members with one key; a file that says a setting
    // twice is more likely a mistake than a wish for the second.
    std::set<std::string> keys;
    std::vector<std::string> twice;
    const auto noteKeys = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (depth > kDeepest) throw TooDeep{};
        if (event == Json::parse_event_t::key && depth == 1) {
            const std::string& key = parsed.get_ref<const std::string&>();
            if (!keys.insert(key).second) twice.push_back(key);
        }
        return true;
    };
    Json file;
    try {
        file = Json::parse(text, noteKeys);
    } catch (const Json::parse_error& error) {
        fail(ParseProblem(error));
        return reading;
    } catch (const Json::out_of_range& error) {
        // JSON that this reader cannot hold, such as a number beyond any double: 1e400.
        std::string what = error.what();
        what.erase(0, what.find("] ") == std::string::npos ? 0 : what.find("] ") + 2);
        fail(basics::Formatted(_("not readable: %s"), basics::ShownText(what).c_str()));
        return reading;
    } catch (const TooDeep&) {
        fail(basics::Formatted(_("nested deeper than %d levels, which no settings file is"),
                               kDeepest));
        return reading;
    }
    if (!file.is_object()) {
        fail(_("not a settings object like the one 'zelvora-cli --json show' prints"));
        return reading;
    }
    for (const std::string& key : twice)
        fail(basics::Formatted(_("%s appears more than once"), Key(key).c_str()));
    for (const auto& [key, value] : file.items()) {
        std::string problem;
        if (const std::optional<Change> change = ReadMember(key, value, problem))
            reading.changes.push_back(*change);
        if (!problem.empty()) fail(problem);
    }
    if (reading.problems.empty() && reading.changes.empty())
        fail(_("none of the settings timeout, finish, gate, segment, digit and lanes is given"));
    // A file with a problem is refused as a whole: none of its settings is to be sent.
    if (!reading.problems.empty()) reading.changes.clear();
    std::stable_sort(reading.changes.begin(), reading.changes.end(),
                     [](const Change& a, const Change& b) { return Rank(a) < Rank(b); });
    return reading;
}

SettingsFileReading ReadSettingsFile(const std::string& name) {
    const bool standardInput = name == "-";
    const std::string shownName = standardInput ? _("standard input") : name;
    const auto cannot = [&](int error) -> SettingsFileReading {
        return {{},
                {basics::Formatted(_("cannot read %s: %s"), basics::ShownText(shownName).c_str(),
                                   std::strerror(error))}};
    };
    const int fd = standardInput ? STDIN_FILENO : open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return cannot(errno);
    std::string text;
    const int error = basics::ReadUpTo(fd, kLargestFile, text);
    if (!standardInput) close(fd);
    if (error != 0) return cannot(error);
    if (text.size() > kLargestFile)
        return {{},
                {basics::ShownText(shownName) + ": larger than 1 MiB, which no settings file is"}};
    return ReadSettingsText(text, shownName);
}

}  // namespace timerlink
