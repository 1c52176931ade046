#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support/picture.h"
#include "zelforge/detection/change_rect.h"

class Gra;

// Old and corrected pictures for the change detection tests, made the way
// authors make them: the old JPEG as published, decoded by the image library;
// the corrected picture edited from those pixels and saved as BMP or JPEG.
namespace forge_test {

// Hard-edged graphics: bars and boxes of saturated colours on white, thin
// lines and dots, the case where 4:2:0 chroma noise is worst.
[[nodiscard]] testsupport::Picture MakeGraphics(int width, int height);

// Adds delta to one channel (16 red, 8 green, 0 blue) of the rectangle's
// pixels, clamped to 0..255.
void ShiftChannel(testsupport::Picture &pic, zelforge::ChangeRect area, int shift, int delta);
// Sets the rectangle's pixels to one colour.
void Paint(testsupport::Picture &pic, zelforge::ChangeRect area, uint32_t rgb);
// Three short lines of one-pixel strokes in black, like a word of small
// text, inside the given rectangle (at least 40 x 12).
void WriteStrokes(testsupport::Picture &pic, zelforge::ChangeRect area);

// The picture as a library handle.
[[nodiscard]] platform::BitmapPtr ToBitmap(const testsupport::Picture &pic);
[[nodiscard]] testsupport::Picture FromBitmap(const NvBitmap &bitmap);

// How the corrected picture is stored.
struct NewFormat {
    bool jpeg = false;  // BMP otherwise (PNG with png)
    int quality = 90;
    testsupport::Subsampling subsampling = testsupport::Subsampling::k420;
    bool png = false;
};

// Writes pic to path as BMP, PNG or JPEG.
void SavePicture(const testsupport::Picture &pic, const NewFormat &format, const std::string &path);

// Whether every pixel where before and after differ lies in some rectangle.
[[nodiscard]] bool Covers(const std::vector<zelforge::ChangeRect> &rects, const testsupport::Picture &before,
                          const testsupport::Picture &after);

// The bounding rectangle of the pixels where before and after differ inside
// area, grown out to whole cells of the detection; empty when none differs.
[[nodiscard]] zelforge::ChangeRect EditInCells(const testsupport::Picture &before, const testsupport::Picture &after,
                                               const zelforge::ChangeRect &area);

}  // namespace forge_test
