#include "platform/afx/xpm_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace afx_test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// clang-format off
const char* const kOneCharPerPixel[] = {
    "3 2 3 1",
    "  c None",
    "# c #1E2630",
    "b c #4f86D9",
    "# b",
    "bb#",
};

const char* const kTwoCharsPerPixel[] = {
    "2 1 2 2",
    "ab c #FF0000",
    "ba c None",
    "baab",
};

// Keys of several words, as drawing programs write them: the colour follows "c".
const char* const kSymbolicKey[] = {
    "1 1 1 1",
    "x s edge c #010203",
    "x",
};
// clang-format on

TEST(DecodeXpm, ReadsColoursAndTransparencyRowByRow) {
    const auto image = afx::DecodeXpm(kOneCharPerPixel);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 3);
    EXPECT_EQ(image->height, 2);
    const Bytes dark{0x1E, 0x26, 0x30, 255}, blue{0x4F, 0x86, 0xD9, 255}, none{0, 0, 0, 0};
    Bytes expected;
    for (const Bytes* pixel : {&dark, &none, &blue, &blue, &blue, &dark})
        expected.insert(expected.end(), pixel->begin(), pixel->end());
    EXPECT_EQ(image->rgba, expected);
}

TEST(DecodeXpm, ReadsKeysOfSeveralCharacters) {
    const auto image = afx::DecodeXpm(kTwoCharsPerPixel);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->rgba, (Bytes{0, 0, 0, 0, 0xFF, 0, 0, 255}));
}

TEST(DecodeXpm, TakesTheColourAfterTheColourKeyWord) {
    const auto image = afx::DecodeXpm(kSymbolicKey);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->rgba, (Bytes{1, 2, 3, 255}));
}

// Into a buffer of the caller's, whose rows may be longer than the image's: the rest of each
// row is left as it was.
TEST(DecodeXpm, WritesRowsStrideApartIntoTheCallersBuffer) {
    const auto size = afx::ReadXpmSize(kTwoCharsPerPixel);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 2);
    EXPECT_EQ(size->height, 1);
    Bytes buffer(12, 0xAA);
    ASSERT_TRUE(afx::DecodeXpmInto(kTwoCharsPerPixel, buffer.data(), 12));
    EXPECT_EQ(buffer, (Bytes{0, 0, 0, 0, 0xFF, 0, 0, 255, 0xAA, 0xAA, 0xAA, 0xAA}));
}

// What it cannot read it leaves alone, so the caller can hand it to a fuller reader.
TEST(DecodeXpm, RefusesWhatIsNotOfItsForm) {
    const char* const namedColour[] = {"1 1 1 1", "x c red", "x"};
    const char* const badHex[] = {"1 1 1 1", "x c #12345G", "x"};
    const char* const unlistedPixel[] = {"2 1 1 1", "x c #000000", "xy"};
    const char* const shortRow[] = {"3 1 1 1", "x c #000000", "xx"};
    const char* const noSize[] = {"a b 1 1", "x c #000000", "x"};
    const char* const zeroWidth[] = {"0 1 1 1", "x c #000000", ""};
    const char* const* cases[] = {namedColour, badHex, unlistedPixel, shortRow, noSize,
                                  zeroWidth};
    for (const char* const* xpm : cases) {
        EXPECT_FALSE(afx::DecodeXpm(xpm).has_value()) << xpm[0] << " / " << xpm[1];
    }
    EXPECT_FALSE(afx::DecodeXpm(nullptr).has_value());
}

}  // namespace
}  // namespace afx_test
