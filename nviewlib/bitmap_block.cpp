/*
 * Allocates pictures as one malloc block that holds the NvBitmap header followed by its pixels, so
 * a single free() releases both. A BlockPool may keep one spare block: AllocateBitmap takes the
 * spare when it is large enough, and the deleter it attaches hands the block back to the pool. On
 * return, the pool keeps whichever of the two blocks is larger.
 */
#include "nviewlib/bitmap_block.h"

#include "nviewlib/picture_limits.h"

namespace nviewlib {

namespace {

// Pixels start on a 16-byte boundary (what malloc guarantees for the block)
// so SIMD row loops in the callers never straddle a misaligned start.
constexpr size_t kPixelOffset = (sizeof(NvBitmap) + 15) & ~size_t{15};

}  // namespace

void BitmapBlockFree::operator()(NvBitmap *bitmap) const {
    if (pool != nullptr)
        pool->Give(bitmap, capacity);
    else
        std::free(bitmap);
}

BlockPool::~BlockPool() { std::free(spare_); }

NvBitmap *BlockPool::Take(size_t pixels, size_t &capacity) {
    // A spare that is too small stays in the pool, and the caller allocates afresh.
    if (spare_ == nullptr || capacity_ < pixels) return nullptr;
    NvBitmap *taken = spare_;
    capacity = capacity_;
    spare_ = nullptr;
    capacity_ = 0;
    return taken;
}

void BlockPool::Give(NvBitmap *bitmap, size_t capacity) {
    if (bitmap == nullptr) return;
    // The incoming block is freed if the spare is at least as large; otherwise the old spare is
    // freed and replaced.
    if (spare_ != nullptr && capacity_ >= capacity) {
        std::free(bitmap);
        return;
    }
    std::free(spare_);
    spare_ = bitmap;
    capacity_ = capacity;
}

BitmapBlock AllocateBitmap(int64_t width, int64_t height, BlockPool *pool) {
    if (!PictureSizeAllowed(width, height)) return nullptr;
    // The product is computed only after PictureSizeAllowed has accepted the size.
    const size_t pixels = static_cast<size_t>(width * height);
    size_t capacity = pixels;
    NvBitmap *bitmap = pool != nullptr ? pool->Take(pixels, capacity) : nullptr;
    if (bitmap == nullptr) {
        // A fresh block's capacity is exactly its pixel count; a pooled spare may be larger.
        capacity = pixels;
        auto *raw = static_cast<unsigned char *>(std::malloc(kPixelOffset + pixels * sizeof(uint32_t)));
        if (raw == nullptr) return nullptr;
        bitmap = reinterpret_cast<NvBitmap *>(raw);
        bitmap->pixels = reinterpret_cast<uint32_t *>(raw + kPixelOffset);
    }
    bitmap->width = static_cast<int32_t>(width);
    bitmap->height = static_cast<int32_t>(height);
    // Without a pool, capacity is stored as 0, and CapacityOf then uses width times height.
    return BitmapBlock(bitmap, BitmapBlockFree{pool, pool != nullptr ? capacity : 0});
}

size_t CapacityOf(const BitmapBlock &block) {
    if (!block) return 0;
    if (block.get_deleter().pool != nullptr) return block.get_deleter().capacity;
    return static_cast<size_t>(block->width) * static_cast<size_t>(block->height);
}

}  // namespace nviewlib
