// Growing a template's controls to a fingertip's size: rows move down, never overlap.

#include "platform/afx/wx/touch_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace afx_test {
namespace {

using afx::wx::GrowForTouch;
using afx::wx::kTouchTarget;
using afx::wx::TouchItem;
using afx::wx::TouchRect;

// In the items, the two values after the rectangle are the least width and the least height to
// reach. An item given none never grows.
constexpr int T = kTouchTarget;

// Holds the items given to GrowForTouch, the rectangles expected back in the same order, and how
// much taller the whole layout gets.
struct Case {
    std::string what;
    std::vector<TouchItem> items;
    std::vector<TouchRect> placed;
    int addedHeight;
};

TEST(TouchLayout, RowsGrowForTheirTargetsAndMoveWhatLiesBelow) {
    // In the arrows case, the tallest target is 2*T, so that row grows by 2*T - 20. The field of
    // height T is centred at 10 + (2*T - T) / 2 = 10 + T/2. The label moves down by half the
    // growth.
    const std::vector<Case> cases = {
        {"a target of its size already stays as it is",
         {{{10, 10, 80, 40}, T, T}},
         {{10, 10, 80, 40}},
         0},
        {"nothing to reach grows nothing",
         {{{0, 0, 100, 8}}, {{0, 10, 100, 8}}},
         {{0, 0, 100, 8}, {0, 10, 100, 8}},
         0},
        {"a short button grows down and pushes the row below by its growth",
         {{{10, 10, 60, 20}, T, T}, {{10, 40, 60, 20}}},
         {{10, 10, 60, T}, {10, 40 + T - 20, 60, 20}},
         T - 20},
        {"a row of check boxes moves the rows below once",
         {{{0, 0, 50, 16}, T, T}, {{60, 0, 50, 16}, T, T}, {{0, 20, 110, 10}}},
         {{0, 0, 50, T}, {60, 0, 50, T}, {0, 20 + T - 16, 110, 10}},
         T - 16},
        {"rows one below the other each add their growth",
         {{{0, 0, 50, 20}, T, T}, {{0, 30, 50, 20}, T, T}},
         {{0, 0, 50, T}, {0, 30 + T - 20, 50, T}},
         2 * (T - 20)},
        {"a group box around a row stretches with it",
         {{{0, 0, 200, 50}}, {{10, 20, 60, 20}, T, T}},
         {{0, 0, 200, 50 + T - 20}, {10, 20, 60, T}},
         T - 20},
        {"a field beside taller arrows is centred in their row, and its label stays level",
         {{{0, 12, 30, 8}}, {{30, 10, 40, 20}, 0, T}, {{70, 10, 20, 20}, T, 2 * T}},
         {{0, 12 + (2 * T - 20) / 2, 30, 8}, {30, 10 + T / 2, 40, T}, {70, 10, T, 2 * T}},
         2 * T - 20},
        {"a label spanning a grown edge stretches, top kept",
         {{{0, 5, 40, 30}}, {{50, 10, 40, 20}, T, T}},
         {{0, 5, 40, 30 + T - 20}, {50, 10, 40, T}},
         T - 20},
    };
    // The trace puts the case's sentence on every failure, because the cases share one test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto placement = GrowForTouch(c.items);
        // The size is asserted first so that indexing placement.rects stays in range.
        ASSERT_EQ(placement.rects.size(), c.placed.size());
        for (std::size_t i = 0; i < c.placed.size(); ++i) {
            EXPECT_EQ(placement.rects[i], c.placed[i]) << "item " << i;
        }
        EXPECT_EQ(placement.addedHeight, c.addedHeight);
    }
}

// The width 19 is below T, so it grows to T with x kept. The right edge then reads 100 + T, while
// the height goes from 28 to 2*T.
TEST(TouchLayout, ANarrowTargetGrowsToTheRightAndCountsInTheWidth) {
    const auto placement = GrowForTouch({{{100, 0, 19, 28}, T, 2 * T}});
    EXPECT_EQ(placement.rects.at(0), (TouchRect{100, 0, T, 2 * T}));
    EXPECT_EQ(placement.right, 100 + T);
}

}  // namespace
}  // namespace afx_test
