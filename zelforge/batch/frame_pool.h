#pragma once
#include <cstddef>
#include <mutex>
#include <vector>

#include "nviewlib/nviewlib.h"

namespace zelforge {

// Decoded pictures' blocks, handed back once a pair is done with them and
// decoded into again for the next pairs. A 4000 x 3000 frame is 48 MB: a
// fresh block means fresh pages, and their first touch costs the kernel
// more than the decode; the heap frees a block that large back to the
// system more often than not. The workers share one pool, so a frame the
// recording thread hands back serves whichever worker decodes next.
// Safe on several threads.
class FramePool {
public:
    // Keeps at most `keep` frames; more given back are freed.
    explicit FramePool(size_t keep) : keep_(keep) {}
    ~FramePool();
    FramePool(const FramePool &) = delete;
    FramePool &operator=(const FramePool &) = delete;

    // A kept frame (its width and height those of its last picture), or
    // null when none is kept. The caller owns it.
    [[nodiscard]] HBITMAP Take();
    // Takes frame over (null is ignored): kept for Take, or freed.
    void Give(HBITMAP frame);
    // Frees every kept frame, so that what comes after the pictures (the
    // patches worked out while finishing) is served from their pages.
    void FreeKept();

private:
    std::mutex lock_;
    std::vector<HBITMAP> frames_;
    size_t keep_;
};

}  // namespace zelforge
