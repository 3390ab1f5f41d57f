#include "platform/afx/wx/touch_layout.h"

#include <algorithm>
#include <map>

namespace afx::wx {

namespace {

// The growth of the row whose target spans the whole height of `cell`, if any.
int RowGrowth(const std::vector<TouchItem>& items, const std::map<int, int>& inserted,
              const TouchRect& cell) {
    int growth = 0;
    for (const TouchItem& item : items) {
        if (item.minHeight <= item.cell.height || item.cell.y > cell.y ||
            item.cell.Bottom() < cell.Bottom())
            continue;
        if (const auto at = inserted.find(item.cell.Bottom()); at != inserted.end())
            growth = std::max(growth, at->second);
    }
    return growth;
}

}  // namespace

TouchPlacement GrowForTouch(const std::vector<TouchItem>& items) {
    // Growth inserted at each bottom edge of a target, the largest per edge.
    std::map<int, int> inserted;
    for (const TouchItem& item : items) {
        const int growth = item.minHeight - item.cell.height;
        if (growth <= 0) continue;
        int& at = inserted[item.cell.Bottom()];
        at = std::max(at, growth);
    }
    // An edge at y moves down by all that was inserted at or above it: a cell whose bottom is an
    // insertion point takes that growth itself, a cell starting there moves below it.
    const auto moved = [&inserted](int y) {
        int shift = 0;
        for (const auto& [edge, growth] : inserted) {
            if (edge > y) break;
            shift += growth;
        }
        return y + shift;
    };

    TouchPlacement placement;
    for (const auto& [edge, growth] : inserted) placement.addedHeight += growth;
    placement.rects.reserve(items.size());
    for (const TouchItem& item : items) {
        const int top = moved(item.cell.y);
        const int band = moved(item.cell.Bottom()) - top;
        TouchRect rect{item.cell.x, top, std::max(item.cell.width, item.minWidth), band};
        if (item.minHeight > 0) {
            rect.height = std::max(item.cell.height, item.minHeight);
            rect.y = top + (band - rect.height) / 2;
        } else if (band == item.cell.height) {
            // A label within a row that grew (the one before a field) stays level with it.
            rect.y += RowGrowth(items, inserted, item.cell) / 2;
        }
        placement.right = std::max(placement.right, rect.Right());
        placement.rects.push_back(rect);
    }
    return placement;
}

}  // namespace afx::wx
