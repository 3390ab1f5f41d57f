#pragma once
// A template places its buttons and check boxes for a mouse: 14 and 10 dialog units tall, a
// few millimetres on a small panel. On a touch screen each control a finger aims at grows to a
// fingertip's size, and the rows below it move down to make room, so that nothing overlaps and
// the window keeps its template's order and alignment; it scrolls for the height it gained.
//
// Pure arithmetic on pixel rectangles in the template's coordinates: no toolkit here.

#include <vector>

namespace afx::wx {

// The smallest side, in pixels, of anything a finger is to hit (about 8 mm on a 7-inch
// 800x480 panel, the size touch guidelines give).
inline constexpr int kTouchTarget = 32;

struct TouchRect {
    int x, y, width, height;
    int Bottom() const { return y + height; }
    int Right() const { return x + width; }
    bool operator==(const TouchRect&) const = default;
};

// A control's cell and the size it needs at least (0 for a control no finger aims at, such as
// a label or a group box, which only stretches with the rows inside it).
struct TouchItem {
    TouchRect cell;
    int minWidth = 0;
    int minHeight = 0;
};

struct TouchPlacement {
    std::vector<TouchRect> rects;  // one per item, in the items' order
    int addedHeight = 0;           // what the rows gained in all
    int right = 0;                 // the rightmost edge of any rect
};

// Each item too short grows downwards from its cell's bottom edge, which moves that edge and
// everything at or below it down by the growth (the largest growth at one edge counts once, so
// a row of check boxes moves the rows below once). An item spanning such an edge (a group box,
// a two-line label beside a button) stretches with it. A target is centred in the rows it
// spans, at its own height; a label within the height of a row that grew moves down by half
// the growth, level with the row; an item too narrow grows to the right.
TouchPlacement GrowForTouch(const std::vector<TouchItem>& items);

}  // namespace afx::wx
