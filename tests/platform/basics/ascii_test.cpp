// Case rules that must not follow the user's locale.

#include "platform/basics/ascii.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace {

using basics::CompareNoCase;
using basics::EqualNoCase;
using basics::FoldCase;
using basics::NaturalLess;

TEST(FoldCase, PairsOnlyTheAsciiLetters) {
    for (int c = 0; c < 256; ++c) {
        const char byte = static_cast<char>(c);
        const char expected = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : byte;
        EXPECT_EQ(FoldCase(byte), expected) << "byte " << c;
    }
}

struct TextPair {
    std::string_view a;
    std::string_view b;
    int order;  // CompareNoCase(a, b)
    friend void PrintTo(const TextPair& p, std::ostream* os) {
        *os << '"' << p.a << "\" vs \"" << p.b << '"';
    }
};

class NoCaseTest : public ::testing::TestWithParam<TextPair> {};

TEST_P(NoCaseTest, OrdersAndMatches) {
    const TextPair& p = GetParam();
    EXPECT_EQ(CompareNoCase(p.a, p.b), p.order);
    EXPECT_EQ(CompareNoCase(p.b, p.a), -p.order);
    EXPECT_EQ(EqualNoCase(p.a, p.b), p.order == 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NoCaseTest,
    ::testing::Values(TextPair{"SETUP", "setup", 0}, TextPair{"Com9", "cOM9", 0},
                      TextPair{"", "", 0}, TextPair{"COM1", "com10", -1},
                      TextPair{"COM2", "com10", 1},
                      // '_' (0x5F) lies between the two cases: it sorts before 'B' folded
                      TextPair{"a_", "AB", -1},
                      // bytes above 0x7F are neither folded nor read as negative
                      TextPair{"\xC9t\xC9", "\xE9t\xE9", -1}, TextPair{"\xE9", "z", 1},
                      TextPair{"A\xC4", "a\xC4", 0}));

// Each row in natural order: every name sorts before every later one, never after.
TEST(NaturalLess, NumberedNamesInTheirNumbersOrder) {
    const std::string_view ordered[] = {
        "",
        "COM1",
        "Com1 2",
        "com2",
        "COM7x",
        "COM007y",
        "COM10",
        "COM10a",
        "COM11",
        "COM99",
        "COM100",
        "COM4294967296",
        "COM18446744073709551617",
        "FINISH",
        "finish2",
        "FINISHLINE",
        "ttyUSB0",
    };
    for (size_t i = 0; i < std::size(ordered); ++i) {
        for (size_t j = 0; j < std::size(ordered); ++j) {
            EXPECT_EQ(NaturalLess(ordered[i], ordered[j]), i < j)
                << '"' << ordered[i] << "\" vs \"" << ordered[j] << '"';
        }
    }
}

TEST(NaturalLess, SpellingsOfOneNumberAreToldApartByText) {
    EXPECT_TRUE(NaturalLess("COM07", "COM7"));
    EXPECT_FALSE(NaturalLess("COM7", "COM07"));
    // Letter case alone makes no difference either way.
    EXPECT_FALSE(NaturalLess("com9", "COM9"));
    EXPECT_FALSE(NaturalLess("COM9", "com9"));
}

}  // namespace
