// zelvora-icon-png: writes each image of the window's icon 128 as a PNG file, so that the
// launcher's icons are the very pixels the window shows, with no second drawing to drift.
//
//   zelvora-icon-png SIZE OUT.png
//
// Build-time tool; not installed.

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/afx/resources.h"

extern const afx::IconResource kIcon128;

namespace {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

// The XPM images here use "#RRGGBB" colours and "None" for what is not painted.
std::vector<Rgba> DecodeXpm(const char* const* xpm, int& width, int& height) {
    int colours = 0, charsPerPixel = 0;
    std::istringstream header(xpm[0]);
    header >> width >> height >> colours >> charsPerPixel;
    std::map<std::string, Rgba> palette;
    for (int i = 1; i <= colours; ++i) {
        const std::string line = xpm[i];
        const std::string key = line.substr(0, charsPerPixel);
        const std::string value = line.substr(line.rfind(' ') + 1);
        Rgba colour;
        if (value.size() == 7 && value[0] == '#') {
            const unsigned long rgb = std::strtoul(value.c_str() + 1, nullptr, 16);
            colour = {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                      static_cast<std::uint8_t>(rgb), 255};
        }
        palette[key] = colour;
    }
    std::vector<Rgba> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const std::string row = xpm[1 + colours + y];
        for (int x = 0; x < width; ++x)
            pixels.push_back(palette.at(row.substr(x * charsPerPixel, charsPerPixel)));
    }
    return pixels;
}

void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = type + data;
    out += typed;
    PutBigEndian(out,
                 static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                  static_cast<uInt>(typed.size()))));
}

std::string EncodePng(const std::vector<Rgba>& pixels, int width, int height) {
    std::string rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back('\0');  // no filter
        for (int x = 0; x < width; ++x) {
            const Rgba& p = pixels[static_cast<std::size_t>(y) * width + x];
            rows += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b),
                     static_cast<char>(p.a)};
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);

    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header += {8, 6, 0, 0, 0};  // 8 bits a channel, RGBA, deflate, no filter set, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: %s SIZE OUT.png\n", argv[0]);
        return 2;
    }
    const int size = std::atoi(argv[1]);
    for (const afx::IconImage& image : kIcon128.images) {
        if (image.size != size) continue;
        int width = 0, height = 0;
        const std::vector<Rgba> pixels = DecodeXpm(image.xpm, width, height);
        const std::string png = EncodePng(pixels, width, height);
        std::ofstream out(argv[2], std::ios::binary);
        out << png;
        return png.empty() || !out.flush() ? 1 : 0;
    }
    std::fprintf(stderr, "%s: icon 128 has no %d px image\n", argv[0], size);
    return 1;
}
