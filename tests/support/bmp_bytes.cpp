/*
 * Builds a complete BMP file in memory from a Picture: first the 14-byte file header, then the
 * information header described by BmpLayout, any separate mask fields, and the colour table, then
 * the pixel rows, each padded to a multiple of four bytes and stored bottom row first unless
 * topDown is set. Fields are appended little-endian by the local helpers, while PutU16 and PutU32
 * overwrite bytes at a given offset so a test can spoil a field afterwards. MakeBmp throws
 * std::logic_error when the bytes it has written do not match the pixel offset it computed, or
 * when an indexed pixel's colour is not in the palette.
 */
#include "tests/support/bmp_bytes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>

namespace testsupport {

namespace {

// Writes the value low byte first and keeps only its low 16 bits.
void Append16(std::vector<uint8_t> &b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void Append32(std::vector<uint8_t> &b, uint32_t v) {
    Append16(b, v & 0xFFFF);
    Append16(b, v >> 16);
}

// Scales a 0–255 channel to the width of the mask and moves it into place. For mask 0x7C00 the
// shift is 10 and top is 31, so channel 128 gives lround(15.56) = 16, which becomes 0x4000. A zero
// mask gives 0, so a channel that is not present adds nothing.
uint32_t Field(int channel, uint32_t mask) {
    if (mask == 0) return 0;
    const int shift = std::countr_zero(mask);
    const uint32_t top = mask >> shift;
    const uint32_t v = static_cast<uint32_t>(std::lround(channel * static_cast<double>(top) / 255.0));
    return (v << shift) & mask;
}

}  // namespace

// bytes.at throws std::out_of_range if either byte lies past the end.
void PutU16(std::vector<uint8_t> &bytes, size_t at, uint16_t value) {
    bytes.at(at) = static_cast<uint8_t>(value);
    bytes.at(at + 1) = static_cast<uint8_t>(value >> 8);
}

void PutU32(std::vector<uint8_t> &bytes, size_t at, uint32_t value) {
    PutU16(bytes, at, static_cast<uint16_t>(value));
    PutU16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

std::vector<uint8_t> MakeBmp(const Picture &pic, const BmpLayout &layout, const std::vector<uint32_t> &palette) {
    // A 12-byte header uses 16-bit width and height fields and 3-byte colour table entries.
    const bool core = layout.header == 12;
    const bool indexed = layout.bits <= 8;
    const bool fields = layout.compression == 3 || layout.compression == 6;
    uint32_t masks[4] = {layout.masks[0], layout.masks[1], layout.masks[2], layout.masks[3]};
    // Without bit fields, 16-bit pixels are written with 5-5-5 masks and no alpha.
    if (!fields && layout.bits == 16) masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F, masks[3] = 0;

    // Only indexed images have a table; a coloursUsed of 0 means the full 2^bits entries, for
    // example 256 at 8 bits.
    const size_t tableEntries = indexed ? (layout.coloursUsed != 0 ? layout.coloursUsed : 1u << layout.bits) : 0;
    const size_t entrySize = core ? 3 : 4;
    size_t extraMasks = 0;
    // A 40-byte header that uses bit fields has its masks after it: 12 bytes for three masks, or
    // 16 with alpha for compression 6. Larger headers hold the masks inside themselves.
    if (layout.header == 40 && fields) extraMasks = layout.compression == 6 ? 16 : 12;
    const size_t offset = 14 + layout.header + extraMasks + tableEntries * entrySize;
    // Rows are padded to 32 bits. Width 3 at 24 bits gives (72+31)/32*4 = 12 bytes: 9 bytes of
    // pixels and 3 bytes of padding.
    const size_t stride = (static_cast<size_t>(pic.width) * layout.bits + 31) / 32 * 4;
    const size_t imageSize = stride * pic.height;

    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Append32(b, static_cast<uint32_t>(offset + imageSize));
    Append32(b, 0);
    Append32(b, static_cast<uint32_t>(offset));
    if (core) {
        Append32(b, 12);
        Append16(b, static_cast<uint32_t>(pic.width));
        Append16(b, static_cast<uint32_t>(pic.height));
        Append16(b, 1);
        Append16(b, static_cast<uint32_t>(layout.bits));
    } else {
        Append32(b, static_cast<uint32_t>(layout.header));
        Append32(b, static_cast<uint32_t>(pic.width));
        // A negative height marks the rows as stored top to bottom.
        Append32(b, static_cast<uint32_t>(layout.topDown ? -pic.height : pic.height));
        Append16(b, 1);
        Append16(b, static_cast<uint32_t>(layout.bits));
        Append32(b, layout.compression);
        Append32(b, static_cast<uint32_t>(imageSize));
        // Horizontal and vertical resolution fields.
        Append32(b, 2835);
        Append32(b, 2835);
        Append32(b, layout.coloursUsed);
        Append32(b, 0);
        // Any header bytes that remain after the masks, as in the 108 and 124-byte headers, are
        // filled with zeros by the loop below.
        if (layout.header >= 52 || extraMasks > 0)
            for (int i = 0; i < 3; ++i) Append32(b, masks[i]);
        if (layout.header >= 56 || extraMasks == 16) Append32(b, masks[3]);
        while (b.size() < 14 + static_cast<size_t>(layout.header) + extraMasks) b.push_back(0);
    }
    for (size_t i = 0; i < tableEntries; ++i) {
        // Palette entries beyond the supplied list are written as 0, so the table always has
        // tableEntries entries.
        const uint32_t c = i < palette.size() ? palette[i] : 0;
        b.push_back(static_cast<uint8_t>(BlueOf(c)));
        b.push_back(static_cast<uint8_t>(GreenOf(c)));
        b.push_back(static_cast<uint8_t>(RedOf(c)));
        if (!core) b.push_back(0);
    }
    if (b.size() != offset) throw std::logic_error("MakeBmp: header size mismatch");

    std::vector<uint8_t> row(stride);
    for (int i = 0; i < pic.height; ++i) {
        // When the file is bottom-up, the first row written is the picture's last row.
        const int y = layout.topDown ? i : pic.height - 1 - i;
        // The whole row, padding included, starts as filler. For indexed pixels the data bytes are
        // then cleared, because pixels are ORed into them; width 5 at 4 bits clears (20+7)/8 = 3
        // bytes.
        std::fill(row.begin(), row.end(), layout.filler);
        if (indexed) std::fill(row.begin(), row.begin() + (pic.width * layout.bits + 7) / 8, 0);
        for (int x = 0; x < pic.width; ++x) {
            const uint32_t p = pic.at(x, y);
            switch (layout.bits) {
            case 24:
                row[3 * x] = static_cast<uint8_t>(BlueOf(p));
                row[3 * x + 1] = static_cast<uint8_t>(GreenOf(p));
                row[3 * x + 2] = static_cast<uint8_t>(RedOf(p));
                break;
            case 32:
                // A 32-bit pixel without bit fields is written as blue, green, red, then the
                // filler byte.
                if (!fields) {
                    row[4 * x] = static_cast<uint8_t>(BlueOf(p));
                    row[4 * x + 1] = static_cast<uint8_t>(GreenOf(p));
                    row[4 * x + 2] = static_cast<uint8_t>(RedOf(p));
                    row[4 * x + 3] = layout.filler;
                    break;
                }
                [[fallthrough]];
            case 16: {
                uint32_t v = Field(RedOf(p), masks[0]) | Field(GreenOf(p), masks[1]) | Field(BlueOf(p), masks[2]);
                // Alpha bits come from a pattern XORed with x, so they change from one column to
                // the next.
                v |= masks[3] & (0xA5A5A5A5u ^ static_cast<uint32_t>(x));
                // Stores the value low byte first: 2 bytes at 16 bits and 4 bytes at 32 bits.
                for (int k = 0; k < layout.bits / 8; ++k) row[x * layout.bits / 8 + k] = static_cast<uint8_t>(v >> (8 * k));
                break;
            }
            default: {
                const auto it = std::find(palette.begin(), palette.end(), p);
                if (it == palette.end()) throw std::logic_error("MakeBmp: colour not in palette");
                // The index is the position of the first matching palette entry.
                const unsigned index = static_cast<unsigned>(it - palette.begin());
                const int perByte = 8 / layout.bits;
                // The leftmost pixel goes in the high bits: at 4 bits x=0 is shifted by 4 and x=1
                // by 0, and at 1 bit x=0 is shifted by 7.
                const int shift = 8 - layout.bits * (x % perByte + 1);
                row[x / perByte] = static_cast<uint8_t>(row[x / perByte] | (index << shift));
            }
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

}  // namespace testsupport
