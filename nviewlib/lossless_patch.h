#pragma once
#include <cstddef>
#include <cstdint>

#include "nviewlib/block_patch.h"

namespace nviewlib {

// Patches the JPEG file at path in the DCT domain: only the blocks of the
// MCU-aligned box around each patch are re-encoded (from the decoded picture
// with the patches pasted in, with the file's own quantisation tables and
// sampling); every other block keeps its coefficients bit for bit. Markers
// (APPn, comments) are copied; progressive stays progressive and the restart
// interval is kept. The file's own Huffman tables are kept when they are the
// standard ones, which code every symbol; other tables are replaced by
// tables made for the new file, which code every symbol it has.
// NotApplicable for files that are no greyscale or YCbCr JPEG, arithmetic-
// coded ones, and anything libjpeg will not read as coefficients. The file
// is replaced atomically.
// The width and height in a JPEG file's header; false when it has none.
[[nodiscard]] bool JpegPictureSize(const char *path, int32_t &width, int32_t &height);

[[nodiscard]] PatchOutcome PatchLossless(const char *path, const BlockPatch *patches, size_t count,
                                         PatchFlush flush = PatchFlush::Now);

}  // namespace nviewlib
