#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "nviewlib/nviewlib.h"

namespace nviewlib {

class BlockPool;

// Releases a block: back to its pool when it came from one (the pool keeps
// it for the next picture), else with free().
struct BitmapBlockFree {
    BlockPool *pool = nullptr;
    size_t capacity = 0;  // in pixels; known only for pooled blocks
    void operator()(NvBitmap *bitmap) const;
};
// The handle the ABI hands out: one malloc() block holding the NvBitmap and
// then its pixels, so the caller releases everything with a single free().
// A pooled block is never handed out: its deleter must run.
using BitmapBlock = std::unique_ptr<NvBitmap, BitmapBlockFree>;

// One spare full-size block, kept mapped for the next picture of the same
// thread. First touches of freshly mapped pages cost about 2.5 ms per MB
// here (more than decoding), and glibc maps blocks above 32 MB afresh on
// every malloc, so a frame that is reused is paid for once. Not thread-safe:
// each thread has its own.
class BlockPool {
public:
    BlockPool() = default;
    ~BlockPool();
    BlockPool(const BlockPool &) = delete;
    BlockPool &operator=(const BlockPool &) = delete;

    // The spare when it holds at least pixels (its capacity in capacity),
    // else null and the spare stays.
    [[nodiscard]] NvBitmap *Take(size_t pixels, size_t &capacity);
    // Keeps the larger of bitmap and the current spare; frees the other.
    void Give(NvBitmap *bitmap, size_t capacity);

private:
    NvBitmap *spare_ = nullptr;
    size_t capacity_ = 0;
};

// A block for width x height pixels, pixels left uninitialised (every
// decoder covers them fully). With a pool, the block comes from it when the
// spare is large enough and goes back to it when released. Null when the
// size is not allowed or memory runs out.
[[nodiscard]] BitmapBlock AllocateBitmap(int64_t width, int64_t height, BlockPool *pool = nullptr);

// The pixels a block can hold: its capacity when pooled, else its size.
[[nodiscard]] size_t CapacityOf(const BitmapBlock &block);

[[nodiscard]] inline uint32_t *RowOf(const NvBitmap &bitmap, int64_t y) {
    return bitmap.pixels + static_cast<size_t>(y) * static_cast<size_t>(bitmap.width);
}

}  // namespace nviewlib
