#pragma once
// The settings file `zelvora-cli apply` and the window's Open Setup read: the JSON object
// `zelvora-cli --json show` prints and Save Setup writes. It is read and checked in full
// before anything is sent, so that a file that cannot be used is refused with nothing sent.

#include <string>
#include <vector>

#include "link/setting_values.h"

namespace timerlink {

// The changes the file asks for, in the order the settings are read (timeout, the four modes,
// lanes), or the problems that make it unusable, one a line, each naming its key.
struct SettingsFileReading {
    std::vector<Change> changes;
    std::vector<std::string> problems;
};

// Reads the file `name`, or standard input when the name is "-".
SettingsFileReading ReadSettingsFile(const std::string& name);

// The same from the text itself; `shownName` is what the problems call the file.
SettingsFileReading ReadSettingsText(const std::string& text, const std::string& shownName);

}  // namespace timerlink
