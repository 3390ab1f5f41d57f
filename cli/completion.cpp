/*
 * Works out what the shell may offer for the word under the cursor. Complete reads the earlier
 * words as getopt would, noting the options given, an option still waiting for its value, and the
 * operands. It then draws candidates from the option table, command words, setting names or mode
 * words, and keeps those that begin with what is typed. PrintCompletion writes the result in the
 * two-part form the completion script reads.
 */
#include "cli/completion.h"

#include <algorithm>
#include <optional>

#include "cli/arguments.h"
#include "link/setting_values.h"

namespace cli {
namespace {

struct OptionWord {
    std::string name;  // without the dashes
    bool takesValue;
};

// Adds help and version, which the program's own table leaves out; only a required argument counts
// as taking a value.
std::vector<OptionWord> AllOptions() {
    std::vector<OptionWord> options;
    for (const option& own : LongOptions())
        options.push_back({own.name, own.has_arg == required_argument});
    options.push_back({"help", false});
    options.push_back({"version", false});
    return options;
}

// Ordered as timeout, then each mode's name in kModeWords order, then lanes.
std::vector<std::string> SettingNames() {
    std::vector<std::string> names = {"timeout"};
    for (const timerlink::ModeWords& mode : timerlink::kModeWords)
        names.push_back(timerlink::SettingName(mode.mode));
    names.push_back("lanes");
    return names;
}

// The values `set` takes that can be offered as words: a timeout is any number, so none.
std::vector<std::string> ValuesOf(std::string_view setting) {
    if (setting == "lanes") return {"all", "none"};
    if (const timerlink::ModeWords* mode = timerlink::FindModeWords(setting))
        return {std::string(mode->whenSet), std::string(mode->whenClear)};
    return {};
}

// Keeps the order of candidates; an empty typed keeps them all.
std::vector<std::string> Starting(std::vector<std::string> candidates, std::string_view typed) {
    std::erase_if(candidates, [&](const std::string& word) { return !word.starts_with(typed); });
    return candidates;
}

}  // namespace

Completion Complete(const std::vector<std::string_view>& words,
                    const std::vector<std::string>& ports) {
    const std::vector<OptionWord> options = AllOptions();
    const std::string_view typed = words.empty() ? std::string_view() : words.back();

    // The words before the cursor, read as getopt reads them: options anywhere until "--",
    // an option's value in the next word unless given with "=".
    std::vector<std::string_view> operands;
    std::vector<std::string> given;
    std::optional<std::string> valueOf;  // the option whose value the next word is
    bool optionsEnded = false;
    // Covers every word but the last, which is the one being completed. A lone "-" and anything
    // after "--" count as operands; other words starting with '-' are neither options nor
    // operands.
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        const std::string_view word = words[i];
        if (valueOf) {
            valueOf.reset();
        } else if (!optionsEnded && word == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && word.starts_with("--")) {
            // The name stops at '='. Without one, find gives npos and substr takes the rest, so
            // "--port=COM9" and "--port" both give "port".
            const std::string name(word.substr(2, word.find('=') - 2));
            given.push_back(name);
            const auto known = std::find_if(options.begin(), options.end(),
                                            [&](const OptionWord& o) { return o.name == name; });
            if (known != options.end() && known->takesValue && word.find('=') == word.npos)
                valueOf = name;
        } else if (optionsEnded || word.size() < 2 || word[0] != '-') {
            operands.push_back(word);
        }
    }

    // After the live ports, the word that asks for a search.
    std::vector<std::string> portWords = ports;
    portWords.push_back(kAutoPort);
    Completion completion;
    if (valueOf) {
        if (*valueOf == "port") completion.words = Starting(portWords, typed);
        else completion.files = true;
        return completion;
    }
    // Only --port has values to offer, each given back whole as "--port=NAME" so the shell
    // replaces the entire word. --trace= asks for files, and any other name gets nothing.
    if (!optionsEnded && typed.starts_with("--") && typed.find('=') != typed.npos) {
        const std::string_view name = typed.substr(2, typed.find('=') - 2);
        if (name != "port") {
            completion.files = name == "trace";
            return completion;
        }
        const std::string_view value = typed.substr(typed.find('=') + 1);
        for (const std::string& port : Starting(portWords, value))
            completion.words.push_back("--port=" + port);
        return completion;
    }
    if (!optionsEnded && typed.starts_with("-")) {
        // Each option is taken once; a second --port would only replace the first.
        for (const OptionWord& option : options)
            if (std::find(given.begin(), given.end(), option.name) == given.end())
                completion.words.push_back("--" + option.name);
        completion.words = Starting(completion.words, typed);
        return completion;
    }
    // With no operand yet, the command is being typed. After set come the setting and then its
    // value; apply's one argument is a file; any other position offers nothing.
    if (operands.empty()) {
        completion.words = Starting({std::begin(kCommandWords), std::end(kCommandWords)}, typed);
    } else if (operands[0] == "set" && operands.size() == 1) {
        completion.words = Starting(SettingNames(), typed);
    } else if (operands[0] == "set" && operands.size() == 2) {
        completion.words = Starting(ValuesOf(operands[1]), typed);
    } else if (operands[0] == "apply" && operands.size() == 1) {
        completion.files = true;
    }
    return completion;
}

void PrintCompletion(std::ostream& out, const Completion& completion) {
    out << (completion.files ? "files" : "words") << '\n';
    for (const std::string& word : completion.words) {
        // Each word takes one line, so a word holding a newline or another control byte is dropped
        // instead of breaking the list.
        const bool printable = std::none_of(word.begin(), word.end(), [](char c) {
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7f;
        });
        if (printable) out << word << '\n';
    }
}

}  // namespace cli
