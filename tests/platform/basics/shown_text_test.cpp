// Text from outside as a terminal or a log is given it: valid UTF-8 stays itself, each byte a
// terminal could act on or that is no UTF-8 becomes \xHH, and the bytes can be read back.

#include "platform/basics/shown_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// One row: the raw text, ShownText's output, and ValidUtf8's output. ValidUtf8 keeps control
// characters as they are but escapes bytes that are not UTF-8. name becomes the instance's suffix.
struct ShownCase {
    const char* name;
    std::string text;
    std::string shown;      // ShownText
    std::string validUtf8;  // ValidUtf8
    friend void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }
};

class ShownTextTest : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownTextTest, ShowsEachByteATerminalWouldActOnAsItsHexEscape) {
    EXPECT_EQ(basics::ShownText(GetParam().text), GetParam().shown);
    EXPECT_EQ(basics::ValidUtf8(GetParam().text), GetParam().validUtf8);
}

// The bytes back from the shown text: \\ is a backslash, \xHH a byte, all else itself.
std::string ReadBack(const std::string& shown) {
    // Undoes ShownText's escaping. A backslash followed by a backslash is one backslash; any other
    // backslash starts \xHH, whose two hex digits are the byte. For example, "a\\\\b" gives a, \,
    // b. The loop relies on each backslash in shown text starting a complete escape.
    std::string bytes;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != '\\') {
            bytes += shown[i];
        } else if (shown[i + 1] == '\\') {
            bytes += '\\';
            ++i;
        } else {
            // Base 16 reads "c4" as 196, which the cast turns into byte 0xC4. The i += 3 plus the
            // loop's ++i steps over all four characters of \xHH.
            bytes += static_cast<char>(std::stoi(shown.substr(i + 2, 2), nullptr, 16));
            i += 3;
        }
    }
    return bytes;
}

// A round trip over every row shows that the escaping loses nothing. A shown backslash becomes two
// characters, so it cannot be mistaken for the start of an escape.
TEST_P(ShownTextTest, TheBytesCanBeReadBack) {
    EXPECT_EQ(ReadBack(basics::ShownText(GetParam().text)), GetParam().text);
}

// C1 controls are escaped by ShownText even when written as valid UTF-8 (\xc2\x9b), while U+00A0,
// just after them, stays as it is. Overlong forms, surrogates, code points past U+10FFFF,
// cut-short sequences and stray continuation bytes are not UTF-8, so both functions escape them.
// The lambda names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShownTextTest,
    testing::Values(
        ShownCase{"PlainAscii", "COM9 (/dev/ttyUSB0)", "COM9 (/dev/ttyUSB0)",
                  "COM9 (/dev/ttyUSB0)"},
        ShownCase{"Utf8StaysItself", "\xc3\x84rger \xe2\x82\xac \xf0\x9f\x8f\x81",
                  "\xc3\x84rger \xe2\x82\xac \xf0\x9f\x8f\x81",
                  "\xc3\x84rger \xe2\x82\xac \xf0\x9f\x8f\x81"},
        ShownCase{"Backslash", "a\\b", "a\\\\b", "a\\b"},
        ShownCase{"TitleSequence", "4\x1b]0;owned\a5", "4\\x1b]0;owned\\x075", "4\x1b]0;owned\a5"},
        ShownCase{"NewlineCarriageReturnTab", "b\n9\r\t", "b\\x0a9\\x0d\\x09", "b\n9\r\t"},
        ShownCase{"Nul", std::string("a\0b", 3), "a\\x00b", std::string("a\0b", 3)},
        ShownCase{"Delete", "a\x7f", "a\\x7f", "a\x7f"},
        ShownCase{"C1ControlAsUtf8",
                  "a\xc2\x9b"
                  "31m",
                  "a\\xc2\\x9b31m",
                  "a\xc2\x9b"
                  "31m"},
        ShownCase{"FirstPrintableAfterC1", "\xc2\xa0", "\xc2\xa0", "\xc2\xa0"},
        ShownCase{"C1ControlAsALoneByte",
                  "\x9b"
                  "2J",
                  "\\x9b2J", "\\x9b2J"},
        ShownCase{"Latin1Byte", "\xc4rger", "\\xc4rger", "\\xc4rger"},
        ShownCase{"OverlongSlash", "\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf"},
        ShownCase{"Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},
        ShownCase{"BeyondUnicode", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80",
                  "\\xf4\\x90\\x80\\x80"},
        ShownCase{"CutShort", "ab\xe2\x82", "ab\\xe2\\x82", "ab\\xe2\\x82"},
        ShownCase{"StrayContinuation", "\x80z", "\\x80z", "\\x80z"},
        ShownCase{"Empty", "", "", ""}),
    [](const testing::TestParamInfo<ShownCase>& info) { return info.param.name; });

}  // namespace
