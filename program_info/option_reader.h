#pragma once
// Reading a command line's options the same way in every program of the project: GNU long
// options through getopt_long, -h and --help, --version, and the first problem ending the
// reading with the text UsageErrorText takes. Each program adds its own long options.

#include <getopt.h>

#include <functional>
#include <span>
#include <string>

namespace program_info {

struct OptionsRead {
    bool help = false;
    bool version = false;
    std::string error;  // the first problem; empty when there was none
    int operands = 0;   // where in argv the words that are no options begin
};

// Takes one of the program's own options: its `val` from the table and its argument (nullptr
// when it has none). Returns what is wrong with it, or an empty string.
using OptionTaker = std::function<std::string(int code, const char* argument)>;

// Reads the options of argv: -h, --help and --version, and `own`, the program's long options
// (no terminating entry; `val` from 1000 up, which tells them from short options and from the
// shared ones), each handed to `take` in the order given. Help and version seen before a
// problem are kept, so that a program can still obey them.
OptionsRead ReadOptions(int argc, char* argv[], std::span<const option> own,
                        const OptionTaker& take);

}  // namespace program_info
