#include "program_info/program_info.h"

namespace program_info {

const char* Version() {
    return ZELVORA_VERSION;
}

std::string VersionText(std::string_view program) {
    return std::string(program) + " " + Version() + "\n";
}

std::string UsageErrorText(std::string_view program, std::string_view problem) {
    std::string text(program);
    text += ": ";
    text += problem;
    text += "\nTry '";
    text += program;
    text += " --help'.\n";
    return text;
}

std::string OptionProblem(int code, int optopt, const char* word) {
    const bool isShort = optopt > 0 && optopt < 256;
    // A short option's word may hold others bundled with it, or be the word before it.
    const std::string option = isShort ? std::string{'-', static_cast<char>(optopt)}
                                       : std::string(word).substr(0, std::string(word).find('='));
    if (code == ':') return "option '" + option + "' needs an argument";
    if (isShort || optopt == 0) return "unknown option '" + (isShort ? option : word) + "'";
    return "option '" + option + "' takes no argument";
}

}  // namespace program_info
