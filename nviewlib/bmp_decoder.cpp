/*
 * Decodes an uncompressed BMP into a BitmapBlock of 0x00RRGGBB words. ReadLayout reads the file
 * header and either the 12-byte core header or a 40- to 124-byte info header, checks depth,
 * compression, size and masks, and fills the palette or the channel masks. DecodeBmp then checks
 * that the file holds every row and allocates the picture. It reads the rows in chunks of about
 * one megabyte and converts each row with ConvertRow into its place, flipping bottom-up files.
 */
#include "nviewlib/bmp_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "nviewlib/picture_limits.h"

namespace nviewlib {

namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;

// Rows are converted in chunks of about this many bytes: large reads for
// throughput, small enough to stay in cache while being converted.
constexpr size_t kChunkBytes = 1 << 20;

uint16_t U16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// One colour channel of a bit-field pixel, scaled to 0..255.
class Channel {
public:
    // Rejects an empty mask, a mask with bits above the pixel depth, and one whose set bits are
    // not contiguous.
    bool Set(uint32_t mask, int bitsPerPixel) {
        if (mask == 0) return false;
        if (bitsPerPixel < 32 && (mask >> bitsPerPixel) != 0) return false;
        shift_ = std::countr_zero(mask);
        const uint32_t valueMask = mask >> shift_;
        // Example: mask 0x7C00 shifts down to 0x1F, and 0x1F & 0x20 is 0, so it passes; 0x5 gives
        // 0x5 & 0x6 = 4 and is rejected.
        if ((valueMask & (valueMask + 1)) != 0) return false;  // holes in the mask
        mask_ = mask;
        bits_ = std::popcount(mask);
        // Channels narrower than 8 bits get a rounding table: for 5 bits, 31 maps to 255 and 16
        // maps to (4080 + 15) / 31 = 132.
        if (bits_ < 8) {
            const uint32_t top = valueMask;
            for (uint32_t v = 0; v <= top; ++v) scale_[v] = static_cast<uint8_t>((v * 255 + top / 2) / top);
        }
        return true;
    }
    uint32_t mask() const { return mask_; }
    uint32_t Extract(uint32_t pixel) const {
        const uint32_t v = (pixel & mask_) >> shift_;
        // Channels of 8 bits or more keep their top 8 bits: a 10-bit value of 1023 gives 1023 >> 2
        // = 255.
        return bits_ < 8 ? scale_[v] : v >> (bits_ - 8);
    }

private:
    uint32_t mask_ = 0;
    int shift_ = 0;
    int bits_ = 0;
    uint8_t scale_[128] = {};
};

struct Layout {
    int64_t width = 0;
    int64_t height = 0;  // always positive
    bool topDown = false;
    int bits = 0;
    // File offset at which the pixel rows start, taken from the file header.
    int64_t pixelOffset = 0;
    uint32_t palette[256] = {};  // 0x00RRGGBB; unused entries stay black
    Channel red, green, blue;
};

// Reads and checks everything before the pixel rows.
bool ReadLayout(InputFile &file, Layout &layout) {
    // Room for the 14-byte file header, the largest info header and up to 16 bytes of masks; a
    // shorter file reads fewer bytes, and each branch checks got for what it needs.
    uint8_t header[14 + 124 + 16];
    const size_t got = file.ReadAt(0, header, sizeof header);
    if (got < 14 + 4 || header[0] != 'B' || header[1] != 'M') return false;
    layout.pixelOffset = U32(header + 10);
    const uint32_t infoSize = U32(header + 14);
    const uint8_t *info = header + 14;

    uint32_t compression = kBiRgb;
    uint32_t coloursUsed = 0;
    size_t paletteEntry = 4;
    int64_t masksEnd = 0;  // file offset after the header and any masks
    uint32_t masks[3] = {0, 0, 0};
    bool haveMasks = false;
    // The 12-byte core header has 16-bit unsigned sizes, bottom-up rows only, and 3-byte palette
    // entries.
    if (infoSize == 12) {
        if (got < 14 + 12) return false;
        layout.width = U16(info + 4);
        layout.height = U16(info + 6);
        if (U16(info + 8) != 1) return false;
        layout.bits = U16(info + 10);
        paletteEntry = 3;
        masksEnd = 14 + 12;
    } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124) {
        if (got < 14 + infoSize) return false;
        const int32_t width = static_cast<int32_t>(U32(info + 4));
        const int32_t height = static_cast<int32_t>(U32(info + 8));
        // INT32_MIN has no positive counterpart; any other negative height means the rows are
        // stored top-down.
        if (height == INT32_MIN) return false;
        layout.width = width;
        layout.height = height < 0 ? -static_cast<int64_t>(height) : height;
        layout.topDown = height < 0;
        if (U16(info + 12) != 1) return false;
        layout.bits = U16(info + 14);
        compression = U32(info + 16);
        coloursUsed = U32(info + 32);
        masksEnd = 14 + infoSize;
        if (compression == kBiBitfields || compression == kBiAlphaBitfields) {
            haveMasks = true;
            // Only the 40-byte header has its masks after it; the larger headers hold them inside,
            // at offset 40.
            if (infoSize == 40) {
                // The masks follow a 40-byte header (alpha too for type 6).
                const size_t extra = compression == kBiAlphaBitfields ? 16 : 12;
                if (got < 14 + 40 + extra) return false;
                masksEnd += static_cast<int64_t>(extra);
            }
            for (int i = 0; i < 3; ++i) masks[i] = U32(info + 40 + 4 * i);
        }
    } else {
        return false;
    }

    if (!PictureSizeAllowed(layout.width, layout.height)) return false;
    // The pixel rows may not start inside the headers, the masks or any palette placed before
    // them.
    if (layout.pixelOffset < masksEnd) return false;
    switch (layout.bits) {
    case 1:
    case 4:
    case 8:
    case 24:
        if (compression != kBiRgb) return false;
        break;
    case 16:
    case 32:
        // 16 and 32 bits take either BI_RGB, which uses the default masks below, or a bit-field
        // compression with masks from the file.
        if (compression != kBiRgb && !haveMasks) return false;
        break;
    default:
        return false;
    }

    if (layout.bits <= 8) {
        const uint32_t capacity = 1u << layout.bits;
        // The palette has coloursUsed entries capped at 2^bits, or the full 2^bits when
        // coloursUsed is 0: an 8-bit file stating 300 reads 256.
        const uint32_t count = coloursUsed == 0 ? capacity : std::min(coloursUsed, capacity);
        uint8_t table[256 * 4];
        const size_t bytes = count * paletteEntry;
        // The palette starts directly after the header and any masks.
        if (file.ReadAt(masksEnd, table, bytes) != bytes) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t *e = table + i * paletteEntry;
            layout.palette[i] = (static_cast<uint32_t>(e[2]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[0];
        }
    } else if (layout.bits == 16 || layout.bits == 32) {
        if (!haveMasks) {
            if (layout.bits == 16) {
                // Default masks when the file gives none: 5-5-5 for 16 bits and 8-8-8 for 32 bits.
                masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
            } else {
                masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
            }
        }
        if (!layout.red.Set(masks[0], layout.bits) || !layout.green.Set(masks[1], layout.bits) ||
            !layout.blue.Set(masks[2], layout.bits))
            return false;
        // Two channels may not share any bit.
        if ((masks[0] & masks[1]) != 0 || (masks[0] & masks[2]) != 0 || (masks[1] & masks[2]) != 0)
            return false;
    }
    return true;
}

void ConvertIndexed(const Layout &layout, const uint8_t *in, uint32_t *out) {
    const int bits = layout.bits;
    // Pixels are packed with the high bits first: at 4 bits, x 3 is the low nibble of byte 1,
    // since the shift is 8 - 4 * 2 = 0.
    const int perByte = 8 / bits;
    const unsigned indexMask = (1u << bits) - 1;
    for (int64_t x = 0; x < layout.width; ++x) {
        const uint8_t byte = in[x / perByte];
        const int shift = 8 - bits * (static_cast<int>(x % perByte) + 1);
        out[x] = layout.palette[(byte >> shift) & indexMask];
    }
}

void Convert24(int64_t width, const uint8_t *in, uint32_t *out) {
    for (int64_t x = 0; x < width; ++x, in += 3)
        out[x] = (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[1]) << 8) | in[0];
}

void ConvertFields(const Layout &layout, const uint8_t *in, uint32_t *out) {
    const int step = layout.bits / 8;
    for (int64_t x = 0; x < layout.width; ++x, in += step) {
        // A 16-bit pixel reads two bytes and a 32-bit pixel four, both little-endian.
        const uint32_t p = step == 2 ? U16(in) : U32(in);
        out[x] = (layout.red.Extract(p) << 16) | (layout.green.Extract(p) << 8) | layout.blue.Extract(p);
    }
}

void ConvertRow(const Layout &layout, const uint8_t *in, uint32_t *out) {
    switch (layout.bits) {
    case 24:
        Convert24(layout.width, in, out);
        return;
    case 32:
        // The common layout: B, G, R, unused. Same bytes as our word, top
        // byte cleared.
        if (layout.red.mask() == 0xFF0000 && layout.green.mask() == 0xFF00 && layout.blue.mask() == 0xFF) {
            std::memcpy(out, in, static_cast<size_t>(layout.width) * 4);
            for (int64_t x = 0; x < layout.width; ++x) out[x] &= 0x00FFFFFFu;
            return;
        }
        [[fallthrough]];
    case 16:
        ConvertFields(layout, in, out);
        return;
    default:
        ConvertIndexed(layout, in, out);
        return;
    }
}

}  // namespace

BitmapBlock DecodeBmp(InputFile &file, BlockPool *pool) {
    // Allocated with nothrow new, so a failed allocation returns null instead of throwing.
    auto layout = std::unique_ptr<Layout>(new (std::nothrow) Layout());
    if (!layout || !ReadLayout(file, *layout)) return nullptr;
    const int64_t width = layout->width, height = layout->height;
    // The stride rounds each row up to 4 bytes: width 5 at 24 bits gives (120 + 31) / 32 * 4 = 16
    // bytes, of which rowBytes = 15 hold pixels.
    const int64_t stride = (width * layout->bits + 31) / 32 * 4;
    const int64_t rowBytes = (width * layout->bits + 7) / 8;
    // The last row needs only its pixel bytes, not its padding.
    const int64_t needed = stride * (height - 1) + rowBytes;
    // A file too short to hold every row fails before any picture memory is allocated.
    if (file.Size() - layout->pixelOffset < needed) return nullptr;

    BitmapBlock bitmap = AllocateBitmap(width, height, pool);
    if (!bitmap) return nullptr;
    // Example: a stride of 3000 gives 349 rows per chunk; a stride above 1 MB still reads one row
    // at a time.
    const int64_t rowsPerChunk = std::max<int64_t>(1, static_cast<int64_t>(kChunkBytes) / stride);
    const size_t chunkCapacity = static_cast<size_t>(rowsPerChunk * stride);
    auto chunk = std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[chunkCapacity]);
    if (!chunk) return nullptr;

    for (int64_t first = 0; first < height; first += rowsPerChunk) {
        const int64_t rows = std::min(rowsPerChunk, height - first);
        const int64_t offset = layout->pixelOffset + first * stride;
        // The final chunk stops at needed, so the padding after the last row need not be present
        // in the file.
        const size_t bytes = static_cast<size_t>(std::min(rows * stride, needed - first * stride));
        if (file.ReadAt(offset, chunk.get(), bytes) != bytes) return nullptr;
        for (int64_t i = 0; i < rows; ++i) {
            const int64_t fileRow = first + i;
            // Bottom-up files store the picture's last row first.
            const int64_t y = layout->topDown ? fileRow : height - 1 - fileRow;
            ConvertRow(*layout, chunk.get() + i * stride, RowOf(*bitmap, y));
        }
    }
    return bitmap;
}

}  // namespace nviewlib
