#pragma once
// The pixels of an icon image as the program's resources hold it (XPM text), for whatever shows
// them: the window's icons and the launcher's PNG files.

#include <cstdint>
#include <optional>
#include <vector>

namespace afx {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // four bytes a pixel, row by row from the top
};

// Reads XPM images whose colours are "#RRGGBB" or "None" (transparent), with any number of
// characters a pixel. Nothing for text not of that form, or a pixel of no listed colour.
std::optional<RgbaImage> DecodeXpm(const char* const* xpm);

}  // namespace afx
