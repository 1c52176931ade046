#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/jpeg_codec.h"

// A JPEG file's layout read apart from the image library and from libjpeg,
// to compare old and new files segment by segment and byte by byte outside
// the coded picture; and small files that carry what cameras and editors put
// around their pictures. Functions throw std::runtime_error on files they
// cannot walk.
namespace testsupport {

struct JpegLayout {
    // Every marker up to the first SOS, in order (0xD8 first), as codes.
    std::vector<int> headerMarkers;
    // Every APPn and COM segment in order: code and payload.
    std::vector<JpegMarker> segments;
    size_t pictureEnd = 0;         // just past the main picture's EOI
    std::vector<uint8_t> trailer;  // everything after it
};
[[nodiscard]] JpegLayout LayoutOf(const std::vector<uint8_t> &file);

// One picture of an MPF index: its length and where it starts in the file
// (the index's offsets resolved against its own position).
struct MpfPicture {
    uint32_t length = 0;
    size_t start = 0;
};
// Empty when the file has no MPF index.
[[nodiscard]] std::vector<MpfPicture> MpfPicturesOf(const std::vector<uint8_t> &file);

// A camera-like file: no JFIF header, EXIF (a small TIFF block with a
// thumbnail offset inside it) right after SOI, then an ICC profile.
[[nodiscard]] std::vector<uint8_t> ExifFirstJpeg(int width, int height, uint32_t seed, bool progressive = false);
// An editor-like file: JFIF at 96 dots per inch, EXIF, XMP, Photoshop IPTC
// (APP13), two comments, an Adobe segment naming YCbCr.
[[nodiscard]] std::vector<uint8_t> RichMetadataJpeg(int width, int height, uint32_t seed);
// A multi-picture file: EXIF first, an MPF index of three pictures, the
// second and third (smaller JPEGs) stored after the main picture's EOI; the
// index little-endian, or big-endian.
[[nodiscard]] std::vector<uint8_t> MultiPictureJpeg(int width, int height, uint32_t seed, bool bigEndian = false);
// A small JPEG whose frame header claims 22500 x 33300 pixels: above the
// library's 2^28-pixel limit though each side is allowed.
[[nodiscard]] std::vector<uint8_t> OverLimitJpeg();

// Text of a layout's differences from another, for test messages: "" when
// both have the same segments and trailer.
[[nodiscard]] std::string SegmentDifferences(const JpegLayout &expected, const JpegLayout &actual);

// Whether now, a patched version of old, carries everything of old but the
// main picture's coding: the same segment right after SOI, every APPn and
// COM segment in order and byte for byte (an MPF index aside), the same
// bytes after the main picture, and an MPF index whose main length is the
// new main picture's and whose other pictures are the old ones, found where
// it says. "" when so, else what differs.
[[nodiscard]] std::string CarriedOver(const std::vector<uint8_t> &old, const std::vector<uint8_t> &now);

}  // namespace testsupport
