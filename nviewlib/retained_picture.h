#pragma once
#include <cstdint>

#include "nviewlib/bitmap_block.h"
#include "nviewlib/nviewlib.h"

namespace nviewlib {

// The library's own picture of the latest successful load, which a save
// encodes: the caller owns (and may already have freed) any handle it was
// given.
//
// Its blocks are kept mapped and reused. Callers load full frames over and
// over, and first touches of freshly mapped pages cost about 2.5 ms per MB
// here, more than decoding; a buffer that stays mapped is paid for once.
class RetainedPicture {
public:
    // Copies bitmap in, into the current block when it is large enough.
    // When a block must grow and memory runs out, false and the previous
    // picture stays as it was.
    [[nodiscard]] bool Assign(const NvBitmap &bitmap);
    // Makes a decoded block (from Pool(), or not) the picture; the previous
    // block goes back to the pool.
    void Adopt(BitmapBlock block);
    // Where a decoder takes the block for a picture that Adopt will take.
    [[nodiscard]] BlockPool &Pool() { return pool_; }

    [[nodiscard]] bool Empty() const { return !picture_; }
    [[nodiscard]] NvBitmap *Picture() { return picture_.get(); }
    [[nodiscard]] const NvBitmap *Picture() const { return picture_.get(); }

private:
    BlockPool pool_;  // declared first: outlives the block that returns to it
    BitmapBlock picture_;
};

}  // namespace nviewlib
