#pragma once
#include <cstdint>
#include <vector>

namespace nviewlib {

// One APPn or comment segment as the file holds it.
struct JpegSegment {
    uint8_t marker = 0;          // 0xE0 + n for APPn, 0xFE for a comment
    int64_t offset = 0;          // where its payload starts in the old file
    std::vector<uint8_t> data;   // the payload, after the two length bytes
};

// Everything of a JPEG file that is not its main picture's coding: what a
// flag-1 load keeps so that a save to the same path loses none of it, and
// what the patch calls carry into the new file.
struct JpegMetadata {
    // The file was read as a JPEG: its own segments are then all the new
    // file gets (no JFIF or Adobe header of libjpeg's making where it had
    // none). False for other formats, which get libjpeg's JFIF header.
    bool fromJpeg = false;
    // Every APPn and COM segment of the main picture, in file order (EXIF,
    // JFIF, ICC chunks, XMP, Photoshop's IPTC, MPF, comments, ...).
    std::vector<JpegSegment> segments;
    // Where the main picture ended in the old file (just past its EOI), and
    // what followed it there: the further pictures of a multi-picture file,
    // previews, anything an application appended.
    int64_t pictureEnd = 0;
    std::vector<uint8_t> trailer;
};

}  // namespace nviewlib
