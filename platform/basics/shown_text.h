#pragma once
// Text from outside the program (a timer's replies, the words and file names a user passed,
// port names, environment values, the command names of other processes) as a terminal or a
// log may be given it. Valid UTF-8 stays itself, so that "Ärger" reads as it was written;
// every byte a terminal could act on is written as \xHH: the C0 controls (newline and tab
// included), DEL, the C1 controls (U+0080 to U+009F, whose UTF-8 bytes are shown), and every
// byte that is no part of a well-formed UTF-8 sequence. A backslash is written \\, so that
// each \xHH stands for one byte and the bytes can be read back from the text.

#include <cstddef>
#include <string>
#include <string_view>

namespace basics {

// The well-formed UTF-8 sequence that starts at text[at]: its length and code point. The length
// is 0 where none starts: a continuation byte, an overlong form, a surrogate, a code point
// beyond U+10FFFF or a sequence cut short.
struct Utf8Char {
    size_t length = 0;
    char32_t code = 0;
};
Utf8Char ReadUtf8(std::string_view text, size_t at);

std::string ShownText(std::string_view text);

// The same text for a JSON string: valid UTF-8 as it is (the JSON writer escapes what JSON
// needs), each byte that is no part of it as the four characters \xHH.
std::string ValidUtf8(std::string_view text);

}  // namespace basics
