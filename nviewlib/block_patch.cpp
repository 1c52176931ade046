/*
 * Copies the overlap of a patch picture with a window of a larger picture, one memcpy per row,
 * clipping the patch at the window's edges.
 */
#include "nviewlib/block_patch.h"

#include <algorithm>
#include <cstring>

namespace nviewlib {

void PasteInto(NvBitmap &window, int64_t left, int64_t top, const BlockPatch &patch) {
    const NvBitmap &block = *patch.block;
    const int64_t px = int64_t{patch.x} - left, py = int64_t{patch.y} - top;  // patch corner in the window
    // Clip example: a 4-wide patch at x 10 with left 12 gives px -2, so window columns 0 up to 2
    // are copied from patch column 2 onward.
    const int64_t x0 = std::max<int64_t>(px, 0), y0 = std::max<int64_t>(py, 0);
    const int64_t x1 = std::min<int64_t>(px + block.width, window.width);
    const int64_t y1 = std::min<int64_t>(py + block.height, window.height);
    // No horizontal overlap means nothing to copy; an empty vertical range simply skips the loop.
    if (x0 >= x1) return;
    for (int64_t y = y0; y < y1; ++y)
        std::memcpy(window.pixels + static_cast<size_t>(y) * static_cast<size_t>(window.width) + x0,
                    block.pixels + static_cast<size_t>(y - py) * static_cast<size_t>(block.width) + (x0 - px),
                    static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
}

}  // namespace nviewlib
