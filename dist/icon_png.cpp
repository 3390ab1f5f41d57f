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
#include <fstream>
#include <string>

#include "platform/afx/resources.h"
#include "platform/afx/xpm_image.h"

// Linked in from the program's resources; main uses the first of its images whose size equals
// SIZE.
extern const afx::IconResource kIcon128;

namespace {

// Most significant byte first, as PNG stores every number: 13 becomes the bytes 00 00 00 0D, and
// the char cast keeps only the low eight bits of each shift.
void PutBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// A chunk is its data length, then type and data, then a CRC-32 over type and data but not the
// length, so `typed` is built once and used for both.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = type + data;
    out += typed;
    PutBigEndian(out,
                 static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                  static_cast<uInt>(typed.size()))));
}

// Each row is filter byte 0 followed by its RGBA bytes as they stand, so a 16 px image gives 16
// rows of 1 + 64 bytes, 1040 in all, deflated into one IDAT chunk. An empty result means
// compression failed.
std::string EncodePng(const afx::RgbaImage& image) {
    const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 4;
    std::string rows;
    for (int y = 0; y < image.height; ++y) {
        rows.push_back('\0');  // no filter
        const auto* row = image.rgba.data() + static_cast<std::size_t>(y) * rowBytes;
        rows.append(reinterpret_cast<const char*>(row), rowBytes);
    }
    // compressBound is the most compress2 can need; compress2 then sets packedSize to the length
    // it wrote, which the resize keeps.
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }
    packed.resize(packedSize);

    std::string header;
    PutBigEndian(header, static_cast<std::uint32_t>(image.width));
    PutBigEndian(header, static_cast<std::uint32_t>(image.height));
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
    // atoi gives 0 for text that is no number, so such a SIZE matches only an image of size 0 and
    // otherwise ends with the no-image message.
    const int size = std::atoi(argv[1]);
    for (const afx::IconImage& image : kIcon128.images) {
        if (image.size != size) continue;
        const auto pixels = afx::DecodeXpm(image.xpm);
        if (!pixels) {
            std::fprintf(stderr, "%s: the %d px image of icon 128 cannot be read\n", argv[0], size);
            return 1;
        }
        const std::string png = EncodePng(*pixels);
        std::ofstream out(argv[2], std::ios::binary);
        out << png;
        // Status 1 when encoding failed or the file could not be written.
        return png.empty() || !out.flush() ? 1 : 0;
    }
    std::fprintf(stderr, "%s: icon 128 has no %d px image\n", argv[0], size);
    return 1;
}
