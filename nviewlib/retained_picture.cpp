/*
 * Keeps one copy of the current picture, reusing its block when a new picture fits and taking a
 * larger block from the pool only when it does not.
 */
#include "nviewlib/retained_picture.h"

#include <cstring>

namespace nviewlib {

bool RetainedPicture::Assign(const NvBitmap &bitmap) {
    const size_t count = static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height);
    // Capacity is counted in pixels, not by shape: a 100x50 block can hold a 70x70 picture (4900
    // of 5000).
    if (count > CapacityOf(picture_)) {
        BitmapBlock bigger = AllocateBitmap(bitmap.width, bitmap.height, &pool_);
        if (!bigger) return false;
        std::memcpy(bigger->pixels, bitmap.pixels, count * sizeof(uint32_t));
        Adopt(std::move(bigger));
        return true;
    }
    std::memcpy(picture_->pixels, bitmap.pixels, count * sizeof(uint32_t));
    picture_->width = bitmap.width;
    picture_->height = bitmap.height;
    return true;
}

void RetainedPicture::Adopt(BitmapBlock block) { picture_ = std::move(block); }

}  // namespace nviewlib
