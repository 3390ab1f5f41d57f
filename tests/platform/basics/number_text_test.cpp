// Whole numbers read from text: all of the text, within int's range, or nothing.

#include "platform/basics/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <ostream>
#include <string>

namespace {

using basics::ReadDigits;
using basics::ReadInt;

// One input text with what each reader should give; nullopt means the reader refuses the text.
struct NumberCase {
    std::string text;
    std::optional<int> digitsOnly;  // ReadDigits
    std::optional<int> withSign;  // ReadInt
    friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class NumberTextTest : public ::testing::TestWithParam<NumberCase> {};

// Both readers see the same text, so each row shows where they differ. For example, "+7" gives 7
// from ReadInt and nothing from ReadDigits, which takes digits only.
TEST_P(NumberTextTest, ReadsTheWholeTextOrNothing) {
    EXPECT_EQ(ReadDigits(GetParam().text), GetParam().digitsOnly);
    EXPECT_EQ(ReadInt(GetParam().text), GetParam().withSign);
}

// The range ends are built as decimal text from the limits themselves. kMin carries a minus sign,
// so ReadDigits refuses it.
const std::string kMax = std::to_string(INT_MAX);
const std::string kMin = std::to_string(INT_MIN);

// Leading zeros are accepted ("030" is 30). Spaces, a second sign, hex prefixes, exponents, an
// embedded NUL or non-ASCII digits make the whole text refused. The one-past rows are written for
// a 32-bit int, where INT_MAX is 2147483647. The NUL row splits its literal because "\02" would be
// read as a single octal escape.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberTextTest,
    ::testing::Values(NumberCase{"0", 0, 0}, NumberCase{"030", 30, 30},
                      NumberCase{"255", 255, 255}, NumberCase{"+7", std::nullopt, 7},
                      NumberCase{"-7", std::nullopt, -7}, NumberCase{kMax, INT_MAX, INT_MAX},
                      NumberCase{kMin, std::nullopt, INT_MIN},
                      // one past either end is refused, not wrapped or clamped
                      NumberCase{"2147483648", std::nullopt, std::nullopt},
                      NumberCase{"-2147483649", std::nullopt, std::nullopt},
                      NumberCase{"99999999999999999999", std::nullopt, std::nullopt},
                      NumberCase{"", std::nullopt, std::nullopt},
                      NumberCase{"+", std::nullopt, std::nullopt},
                      NumberCase{"-", std::nullopt, std::nullopt},
                      NumberCase{"+-1", std::nullopt, std::nullopt},
                      NumberCase{"--1", std::nullopt, std::nullopt},
                      NumberCase{" 1", std::nullopt, std::nullopt},
                      NumberCase{"1 ", std::nullopt, std::nullopt},
                      NumberCase{"12a", std::nullopt, std::nullopt},
                      NumberCase{"0x10", std::nullopt, std::nullopt},
                      NumberCase{"1e3", std::nullopt, std::nullopt},
                      NumberCase{std::string("1\0" "2", 3), std::nullopt, std::nullopt},
                      // digits of other scripts are not ASCII digits
                      NumberCase{"\xD9\xA1", std::nullopt, std::nullopt}));

}  // namespace
