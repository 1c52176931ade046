#pragma once
#include <cstddef>
#include <cstdint>

#include "nviewlib/block_patch.h"

namespace nviewlib {

// The JPEG file at path, decoded, with the patches pasted on in order and
// saved over it at quality, byte for byte as loading it with flag 1, pasting
// the blocks and saving to the same path would write it (every APPn and
// comment segment and the data after the picture kept). The picture streams through a band of rows at a time:
// the whole picture is never held, and every row is still in cache when it
// is encoded. NotApplicable, unchanged, when the file is not a JPEG; Failed,
// unchanged, when it does not decode or writing fails. The file is replaced
// atomically. Neither reads nor changes the library's loaded picture.
[[nodiscard]] PatchOutcome ReencodeWithPatches(const char *path, const BlockPatch *patches, size_t count,
                                               int quality, PatchFlush flush = PatchFlush::Now);

}  // namespace nviewlib
