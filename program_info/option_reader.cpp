#include "program_info/option_reader.h"

#include <vector>

#include "program_info/program_info.h"
#include "platform/basics/translation.h"

namespace program_info {
namespace {

// Above 255, as long options must be, and below the programs' own.
enum SharedOption { kHelp = 256, kVersion };

// The problem getopt_long reported (':' or '?'), with argv[optind - 1] as the word.
std::string OptionProblem(int code, int optopt, const char* word) {
    const bool isShort = optopt > 0 && optopt < 256;
    // A short option's word may hold others bundled with it, or be the word before it.
    const std::string name = isShort ? std::string{'-', static_cast<char>(optopt)}
                                     : std::string(word).substr(0, std::string(word).find('='));
    if (code == ':') return basics::Formatted(_("option '%s' needs an argument"), name.c_str());
    if (isShort || optopt == 0)
        return basics::Formatted(_("unknown option '%s'"), isShort ? name.c_str() : word);
    return basics::Formatted(_("option '%s' takes no argument"), name.c_str());
}

}  // namespace

OptionsRead ReadOptions(int argc, char* argv[], std::span<const option> own,
                        const OptionTaker& take) {
    std::vector<option> table = {
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
    };
    table.insert(table.end(), own.begin(), own.end());
    table.push_back({nullptr, 0, nullptr, 0});

    OptionsRead read;
    optind = 0;  // 0, not 1: also forgets a bundle of short options left half read
    opterr = 0;
    int code = 0;
    // The leading ':' tells a missing argument (':') from an unknown option ('?').
    while (read.error.empty() &&
           (code = getopt_long(argc, argv, ":h", table.data(), nullptr)) != -1) {
        switch (code) {
            case 'h':
            case kHelp:
                read.help = true;
                break;
            case kVersion:
                read.version = true;
                break;
            case ':':
            case '?':
                read.error = OptionProblem(code, optopt, argv[optind - 1]);
                break;
            default:
                read.error = take(code, optarg);
                break;
        }
    }
    read.operands = optind;
    return read;
}

}  // namespace program_info
