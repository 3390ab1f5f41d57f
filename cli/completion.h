#pragma once
// What a shell may offer where the cursor is on a zelvora-cli command line. The shell's
// completion script asks the program itself (zelvora-cli --complete WORD...), so that the words
// offered are always the ones this very program takes, and the ports the ones it would list.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct Completion {
    bool files = false;              // the word is a file name: the shell's own file completion
    std::vector<std::string> words;  // otherwise the words that fit, in the order to offer them
};

// `words` are the command line's words after the program's name, up to and including the one
// being completed (empty when the cursor stands after a space). `ports` are the port names in
// the order `ports` lists them.
Completion Complete(const std::vector<std::string_view>& words,
                    const std::vector<std::string>& ports);

// What --complete prints: "files" or "words" on the first line, then one word a line. A word
// that no line can carry (one with a control character) is left out.
void PrintCompletion(std::ostream& out, const Completion& completion);

}  // namespace cli
