/*
 * Builds the --version line and the two-line usage error. The problem passes through ShownText
 * before it is printed, and the hint is translated first, then gets the program name put in.
 */
#include "program_info/program_info.h"

#include "platform/basics/shown_text.h"
#include "platform/basics/translation.h"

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
    text += basics::ShownText(problem);
    text += "\n";
    text += basics::Formatted(_("Try '%s --help'."), std::string(program).c_str());
    text += "\n";
    return text;
}

}  // namespace program_info
