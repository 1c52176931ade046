/*
 * Builds and compares pictures for the change detection tests. MakeGraphics draws a hard-edged
 * base picture. ShiftChannel, Paint and WriteStrokes edit rectangles of a picture in place.
 * ToBitmap and FromBitmap copy pixels between the test Picture and the library bitmap, and
 * SavePicture writes the edited copy as JPEG, PNG or BMP. Covers and EditInCells judge a detection
 * result against the true edit, and EditInCells rounds out to the detector's cell grid. None of
 * these functions clips a rectangle to the picture, so callers pass areas that lie inside it.
 */
#include "tests/zelforge/detection_pictures.h"

#include <algorithm>
#include <cstring>

#include "tests/support/file_util.h"
#include "tests/support/png_gif_files.h"
#include "zelforge/detection/cell_sums.h"

namespace forge_test {

using testsupport::Picture;
using testsupport::Rgb;
using zelforge::ChangeRect;

// Draws in layers: each later rule overwrites what an earlier one set on the same pixel.
Picture MakeGraphics(int width, int height) {
    Picture pic = testsupport::MakeSolid(width, height, Rgb(255, 255, 255));
    const uint32_t colours[] = {Rgb(255, 0, 0), Rgb(0, 0, 255), Rgb(0, 160, 0), Rgb(255, 220, 0),
                                Rgb(200, 0, 200), Rgb(0, 0, 0)};
    // Vertical and horizontal bars, boxes on a grid, thin lines and dots.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The picture is split into 23 x 17 cells. Where (bx + by) % 3 == 0, a 15 x 11 box
            // fills the cell's top-left corner. For example, cell bx=1, by=2 gets a box of
            // colours[(7 + 2) % 6], the yellow Rgb(255, 220, 0).
            const int bx = x / 23, by = y / 17;
            if ((bx + by) % 3 == 0 && x % 23 < 15 && y % 17 < 11) pic.at(x, y) = colours[(bx * 7 + by) % 6];
            // One-pixel lines run every 41 columns and every 37 rows, across boxes too. At x=82,
            // y=0 the colour is colours[(2 + 0) % 6], the green.
            if (x % 41 == 0 || y % 37 == 0) pic.at(x, y) = colours[(x / 41 + y / 37) % 6];
            // Isolated dots go where 13x + 7y is a multiple of 97, and they overwrite both lines
            // and boxes.
            if ((x * 13 + y * 7) % 97 == 0) pic.at(x, y) = colours[(x + y) % 6];
        }
    return pic;
}

// Reads the 8-bit channel at shift, adds delta, clamps and writes only that byte back. For
// example, green 200 with delta +100 becomes 255, and the other bytes keep their values.
void ShiftChannel(Picture &pic, ChangeRect area, int shift, int delta) {
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) {
            uint32_t &p = pic.at(x, y);
            const int v = std::clamp(static_cast<int>((p >> shift) & 0xFF) + delta, 0, 255);
            // The mask clears just the shifted byte, so the remaining bytes, including the top
            // one, are kept.
            p = (p & ~(0xFFu << shift)) | (static_cast<uint32_t>(v) << shift);
        }
}

void Paint(Picture &pic, ChangeRect area, uint32_t rgb) {
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x) pic.at(x, y) = rgb;
}

void WriteStrokes(Picture &pic, ChangeRect area) {
    // Letters 5 pixels wide with 3 pixels between them, on three lines.
    for (int line = 0; line < 3 && line * 4 + 3 <= area.height; ++line)
        for (int letter = 0; (letter + 1) * 8 <= area.width; ++letter) {
            const int x0 = area.x + letter * 8, y0 = area.y + line * 4;
            // The row offset (letter + i) % 3 zig-zags the stroke. Letter 0 uses rows 0,1,2,0,1
            // and letter 1 uses rows 1,2,0,1,2, so neighbouring letters differ.
            for (int i = 0; i < 5; ++i) pic.at(x0 + i, y0 + (letter + i) % 3) = Rgb(0, 0, 0);
            pic.at(x0 + 2, y0 + 1) = Rgb(0, 0, 0);
        }
}

platform::BitmapPtr ToBitmap(const Picture &pic) {
    platform::BitmapPtr bitmap(platform::AllocBitmap(pic.width, pic.height));
    // Copies width * height words in row order, the same layout FromBitmap reads back.
    std::memcpy(bitmap->pixels, pic.pixels.data(), pic.pixels.size() * sizeof(uint32_t));
    return bitmap;
}

Picture FromBitmap(const NvBitmap &bitmap) {
    Picture pic;
    pic.width = bitmap.width;
    pic.height = bitmap.height;
    pic.pixels.assign(bitmap.pixels, bitmap.pixels + static_cast<size_t>(bitmap.width) * bitmap.height);
    return pic;
}

// jpeg is checked before png, so a format with both set is written as JPEG. BMP is the fallback
// and goes through the library's encoder.
void SavePicture(const Picture &pic, const NewFormat &format, const std::string &path) {
    if (format.jpeg) {
        testsupport::WriteFile(path, testsupport::EncodeJpeg(pic, format.quality, format.subsampling));
        return;
    }
    if (format.png) {
        testsupport::WriteFile(path, testsupport::MakeRgbPng(pic));
        return;
    }
    platform::BitmapPtr bitmap = ToBitmap(pic);
    testsupport::WriteFile(path, platform::EncodeBmp24(*bitmap));
}

// Scans with before's size, so after must be at least as large. It returns false at the first
// differing pixel outside every rectangle; an empty list passes only for identical pictures.
bool Covers(const std::vector<ChangeRect> &rects, const Picture &before, const Picture &after) {
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < before.width; ++x) {
            if (before.at(x, y) == after.at(x, y)) continue;
            const bool inside = std::any_of(rects.begin(), rects.end(), [x, y](const ChangeRect &r) {
                return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
            });
            if (!inside) return false;
        }
    return true;
}

ChangeRect EditInCells(const Picture &before, const Picture &after, const ChangeRect &area) {
    // The minimums start at the far edge and the maximums at the near edge, so the first differing
    // pixel sets all four.
    int left = area.x + area.width, top = area.y + area.height, right = area.x, bottom = area.y;
    for (int y = area.y; y < area.y + area.height; ++y)
        for (int x = area.x; x < area.x + area.width; ++x)
            if (before.at(x, y) != after.at(x, y)) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    // Nothing differed, or the area was empty: the bounds never crossed.
    if (right <= left) return {};
    constexpr int kCell = zelforge::kCellSize;
    // Left and top are floored and right and bottom ceiled to cell multiples, then clipped to the
    // picture. With 8-pixel cells, for instance, columns 50..79 (right 80) would become 48..80.
    left = left / kCell * kCell;
    top = top / kCell * kCell;
    right = std::min(before.width, (right + kCell - 1) / kCell * kCell);
    bottom = std::min(before.height, (bottom + kCell - 1) / kCell * kCell);
    return {left, top, right - left, bottom - top};
}

}  // namespace forge_test
