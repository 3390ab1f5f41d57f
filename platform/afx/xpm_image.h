#pragma once
// The pixels of an icon image as the program's resources hold it (XPM text), for whatever shows
// them: the window's icons and the launcher's PNG files.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace afx {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // four bytes a pixel, row by row from the top
};

struct XpmSize {
    int width = 0;
    int height = 0;
};

// Reads XPM images whose colours are "#RRGGBB" or "None" (transparent), with any number of
// characters a pixel. Nothing for text not of that form, or a pixel of no listed colour.
std::optional<RgbaImage> DecodeXpm(const char* const* xpm);

// The same in two steps, for a caller that has its own pixel buffer: the size the image
// declares, then its pixels written row by row, `stride` bytes apart. False when the image is
// not of the form read here; the buffer may then hold part of it.
std::optional<XpmSize> ReadXpmSize(const char* const* xpm);
bool DecodeXpmInto(const char* const* xpm, std::uint8_t* rgba, std::size_t stride);

}  // namespace afx
