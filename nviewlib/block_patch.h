#pragma once
#include <cstdint>

#include "nviewlib/nviewlib.h"

namespace nviewlib {

// One picture to put into a file, its top-left corner at (x, y); parts
// outside the picture are dropped.
struct BlockPatch {
    int32_t x = 0;
    int32_t y = 0;
    const NvBitmap *block = nullptr;
};

enum class PatchOutcome {
    Patched,        // the file was replaced by the patched one
    NotApplicable,  // this file cannot be patched so; it is unchanged
    Failed,         // writing failed; the file is unchanged
};

// Whether a patch call waits for the disk before replacing the file.
enum class PatchFlush {
    Now,       // the file is flushed before it replaces the old one
    ByCaller,  // replaced at once; the caller flushes it
};

// Copies the part of patch that falls into window, a piece of the picture
// whose top-left pixel is the picture's (left, top).
void PasteInto(NvBitmap &window, int64_t left, int64_t top, const BlockPatch &patch);

}  // namespace nviewlib
