/*
 * Turns XPM text into RGBA pixels. ReadHeader parses and bounds the first line, and ReadXpmSize
 * passes on its size. DecodeXpmInto builds a table of the next `colours` lines, then maps each
 * row's pixel keys through it into the caller's buffer. DecodeXpm sizes a vector from the header
 * and hands it to DecodeXpmInto, so the header is read twice.
 */
#include "platform/afx/xpm_image.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace afx {
namespace {

using Colour = std::array<std::uint8_t, 4>;

// Bounds on what the header may declare: a 1024 by 1024 image is at most 4 MiB of RGBA, and a key
// is at most four characters.
constexpr int kMaxSide = 1024;
constexpr int kMaxCharsPerPixel = 4;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "KEY c #RRGGBB" or "KEY c None": the colour after the last "c" key word.
std::optional<Colour> ReadColour(std::string_view colourLine) {
    // Called with the key already cut off, so a key that itself holds " c " is not taken for the
    // colour word. For example "a c #ff0000" arrives as " c #ff0000" and leaves "#ff0000".
    const std::size_t key = colourLine.rfind(" c ");
    if (key == std::string_view::npos) return std::nullopt;
    std::string_view value = colourLine.substr(key + 3);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    // Transparent: alpha 0.
    if (value == "None" || value == "none") return Colour{0, 0, 0, 0};
    if (value.size() != 7 || value[0] != '#') return std::nullopt;
    Colour colour{0, 0, 0, 255};
    for (std::size_t channel = 0; channel < 3; ++channel) {
        const int high = HexDigit(value[1 + 2 * channel]);
        const int low = HexDigit(value[2 + 2 * channel]);
        if (high < 0 || low < 0) return std::nullopt;
        // Bytes go R, G, B, with alpha 255 left in the fourth. For example "1A" gives 1 * 16 + 10
        // = 26.
        colour[channel] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return colour;
}

struct Header {
    XpmSize size;
    int colours;
    int charsPerPixel;
};

std::optional<Header> ReadHeader(const char* const* xpm) {
    if (xpm == nullptr || xpm[0] == nullptr) return std::nullopt;
    Header header{};
    // The header must give all four numbers. Anything after them, such as a hotspot, is not read.
    if (std::sscanf(xpm[0], "%d %d %d %d", &header.size.width, &header.size.height,
                    &header.colours, &header.charsPerPixel) != 4 ||
        header.size.width <= 0 || header.size.height <= 0 || header.size.width > kMaxSide ||
        header.size.height > kMaxSide || header.colours <= 0 || header.charsPerPixel <= 0 ||
        header.charsPerPixel > kMaxCharsPerPixel) {
        return std::nullopt;
    }
    return header;
}

}  // namespace

std::optional<XpmSize> ReadXpmSize(const char* const* xpm) {
    const auto header = ReadHeader(xpm);
    if (!header) return std::nullopt;
    return header->size;
}

bool DecodeXpmInto(const char* const* xpm, std::uint8_t* rgba, std::size_t stride) {
    const auto header = ReadHeader(xpm);
    if (!header) return false;
    const auto [width, height] = header->size;
    const int colours = header->colours;
    const auto cpp = static_cast<std::size_t>(header->charsPerPixel);
    // One character a pixel, as icons mostly are, is looked up by the byte itself.
    std::array<std::optional<Colour>, 256> byByte;
    std::unordered_map<std::string_view, Colour> byKey;
    // Colour lines are xpm[1] to xpm[colours]. A null among them means the array ended early.
    for (int i = 1; i <= colours; ++i) {
        if (xpm[i] == nullptr) return false;
        const std::string_view line = xpm[i];
        // The line must go on past its key, or it has no colour.
        const auto colour = line.size() > cpp ? ReadColour(line.substr(cpp)) : std::nullopt;
        if (!colour) return false;
        if (cpp == 1) {
            // A key listed twice takes the colour of its later line.
            byByte[static_cast<unsigned char>(line[0])] = *colour;
        } else {
            // The keys are views into the caller's strings, which outlive this call.
            byKey[line.substr(0, cpp)] = *colour;
        }
    }
    for (int y = 0; y < height; ++y) {
        // Pixel rows follow the colour lines. With 2 colours, row 0 is xpm[3].
        const char* row = xpm[1 + colours + y];
        // A row must hold width * cpp characters. Any characters after that are not read.
        if (row == nullptr || std::strlen(row) < cpp * static_cast<std::size_t>(width))
            return false;
        // `stride` lets the caller's rows be wider than width * 4 bytes.
        std::uint8_t* out = rgba + static_cast<std::size_t>(y) * stride;
        for (int x = 0; x < width; ++x, out += 4) {
            const Colour* colour = nullptr;
            if (cpp == 1) {
                const auto& found = byByte[static_cast<unsigned char>(row[x])];
                if (found) colour = &*found;
            } else if (const auto found = byKey.find(std::string_view(row + x * cpp, cpp));
                       found != byKey.end()) {
                colour = &found->second;
            }
            // Rows and pixels already written stay in the buffer.
            if (colour == nullptr) return false;
            std::memcpy(out, colour->data(), 4);
        }
    }
    return true;
}

std::optional<RgbaImage> DecodeXpm(const char* const* xpm) {
    const auto size = ReadXpmSize(xpm);
    if (!size) return std::nullopt;
    // Packed rows: a 16 pixel wide image takes 64 bytes per row, and that is also the stride.
    const auto rowBytes = static_cast<std::size_t>(size->width) * 4;
    RgbaImage image{size->width, size->height, {}};
    image.rgba.resize(rowBytes * static_cast<std::size_t>(size->height));
    // On failure the partly written image is dropped.
    if (!DecodeXpmInto(xpm, image.rgba.data(), rowBytes)) return std::nullopt;
    return image;
}

}  // namespace afx
