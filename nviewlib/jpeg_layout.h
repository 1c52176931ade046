#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "nviewlib/input_file.h"
#include "nviewlib/jpeg_metadata.h"

namespace nviewlib {

// Walks the JPEG file's segments from its SOI to the EOI of its main picture
// (entropy-coded data is stepped over byte by byte, as a decoder reads it:
// 0xFF 0x00 stuffing, restart markers and fill bytes) and keeps every APPn
// and COM segment and whatever follows that EOI. A file that ends before its
// EOI has no trailer. False when the file does not start with SOI or a
// segment's length runs past its end (the decoder refuses such files too).
[[nodiscard]] bool ReadJpegMetadata(InputFile &file, JpegMetadata &out);
[[nodiscard]] bool ReadJpegMetadata(const uint8_t *bytes, size_t size, JpegMetadata &out);

// Writers put the kept segments right after their SOI, in order: where the
// payload of segment index then starts.
[[nodiscard]] int64_t PayloadOffsetInNewFile(const JpegMetadata &metadata, size_t index);

// The multi-picture (MPF, APP2 "MPF\0") index points at the pictures after
// the main one by offsets from its own position, and gives the main
// picture's length. For a new file that carries metadata's segments right
// after its SOI, its main picture ending at newPictureEnd, followed by the
// old trailer: the index segment's index and its payload with every offset
// into the trailer and the main picture's length corrected. False when the
// file has no MPF index, it needs no change, or it is not one this reads
// (then it is carried as it was).
[[nodiscard]] bool CorrectedMpfIndex(const JpegMetadata &metadata, int64_t newPictureEnd, size_t &index,
                                     std::vector<uint8_t> &payload);

}  // namespace nviewlib
