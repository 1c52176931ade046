#pragma once
#include "nviewlib/bitmap_block.h"
#include "nviewlib/input_file.h"
#include "nviewlib/jpeg_metadata.h"

namespace nviewlib {

// Decodes a JPEG file (baseline, progressive, greyscale, colour, CMYK and
// YCCK, Adobe-inverted or plain) from the start of file into a new bitmap.
// EXIF orientation is not applied: pixels come out as stored.
//
// Null for anything malformed. A file cut short fails, with one exception: a
// single-scan file whose entropy data is complete but whose EOI marker (or
// whatever followed) is missing still decodes, because every pixel is there.
// A multi-scan (progressive) file cut anywhere fails, even between scans,
// where libjpeg itself would quietly show a blurrier picture.
//
// When keep is not null, the file's APPn and COM segments and what follows
// its main picture are stored there (see jpeg_layout.h).
//
// With a pool, the picture's block comes from it (see AllocateBitmap).
// Where DecodeJpegRows puts the picture, a band of rows at a time.
class RowSink {
public:
    static constexpr uint32_t kMaxBand = 16;
    // The picture's size, once the header is read (and any metadata kept);
    // false stops the decode.
    virtual bool Start(uint32_t width, uint32_t height) = 0;
    // Room for rows first .. first + count - 1 (count <= kMaxBand), one
    // after the other, width words each.
    virtual uint32_t *Band(uint32_t first, uint32_t count) = 0;
    // Those rows now hold their pixels, 0x00RRGGBB (but see IgnoresTopBytes);
    // false stops the decode.
    virtual bool Filled(uint32_t first, uint32_t count) = 0;
    // True when nothing reads the top byte of the pixels (an encoder), so
    // it may be left as libjpeg wrote it instead of 0.
    [[nodiscard]] virtual bool IgnoresTopBytes() const { return false; }

protected:
    ~RowSink() = default;
};

// DecodeJpeg's decode, handing the rows to sink in order instead of keeping
// the whole picture. False when the file does not decode (or sink stopped
// it); sink may then have been given some rows.
[[nodiscard]] bool DecodeJpegRows(InputFile &file, JpegMetadata *keep, RowSink &sink);

[[nodiscard]] BitmapBlock DecodeJpeg(InputFile &file, JpegMetadata *keep, BlockPool *pool = nullptr);

}  // namespace nviewlib
