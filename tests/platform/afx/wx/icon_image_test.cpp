// The window's icons read by our XPM reader look exactly as the toolkit's own reader makes them.

#include "platform/afx/wx/icon_image.h"

#include <gtest/gtest.h>

#include "platform/afx/resources.h"
// wx after the framework's types: it defines TRUE and FALSE as macros.
#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>

extern const afx::IconResource kIcon128;

namespace afx_test {
namespace {

bool Transparent(const wxImage& image, int x, int y) {
    if (image.HasAlpha()) return image.GetAlpha(x, y) == 0;
    return image.HasMask() && image.GetRed(x, y) == image.GetMaskRed() &&
           image.GetGreen(x, y) == image.GetMaskGreen() &&
           image.GetBlue(x, y) == image.GetMaskBlue();
}

// Pixels that differ (a transparent pixel matches any transparent pixel).
int Differences(const wxImage& ours, const wxImage& toolkits) {
    int differences = 0;
    for (int y = 0; y < ours.GetHeight(); ++y) {
        for (int x = 0; x < ours.GetWidth(); ++x) {
            const bool clear = Transparent(ours, x, y);
            if (clear != Transparent(toolkits, x, y)) {
                ++differences;
            } else if (!clear && (ours.GetRed(x, y) != toolkits.GetRed(x, y) ||
                                  ours.GetGreen(x, y) != toolkits.GetGreen(x, y) ||
                                  ours.GetBlue(x, y) != toolkits.GetBlue(x, y))) {
                ++differences;
            }
        }
    }
    return differences;
}

TEST(IconFromXpm, EveryImageOfTheWindowIconAsTheToolkitReadsIt) {
    for (const afx::IconImage& image : kIcon128.images) {
        const wxIcon icon = afx::wx::IconFromXpm(image.xpm);
        ASSERT_TRUE(icon.IsOk()) << image.size;
        const wxImage ours = wxBitmap(icon).ConvertToImage();
        const wxImage toolkits(image.xpm);
        ASSERT_EQ(ours.GetSize(), toolkits.GetSize()) << image.size;
        EXPECT_EQ(ours.GetWidth(), image.size);
        EXPECT_EQ(Differences(ours, toolkits), 0) << image.size;
    }
}

// A colour by name is beyond our reader: the toolkit's reads it.
TEST(IconFromXpm, LeavesOtherImagesToTheToolkitsReader) {
    const char* const named[] = {"2 1 2 1", "r c red", ". c None", "r."};
    const wxIcon icon = afx::wx::IconFromXpm(named);
    ASSERT_TRUE(icon.IsOk());
    const wxImage ours = wxBitmap(icon).ConvertToImage();
    ASSERT_EQ(ours.GetSize(), wxSize(2, 1));
    EXPECT_FALSE(Transparent(ours, 0, 0));
    EXPECT_EQ(ours.GetRed(0, 0), 255);
    EXPECT_TRUE(Transparent(ours, 1, 0));
}

}  // namespace
}  // namespace afx_test
