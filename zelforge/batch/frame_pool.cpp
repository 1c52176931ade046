/*
 * Keeps up to keep_ spare frames for reuse across threads, all under one lock. Take hands one
 * back, or nullptr when none is kept. Give keeps a frame or frees it with std::free, and FreeKept
 * empties the pool, also on destruction.
 */
#include "zelforge/batch/frame_pool.h"

#include <cstdlib>

namespace zelforge {

FramePool::~FramePool() { FreeKept(); }

void FramePool::FreeKept() {
    const std::lock_guard<std::mutex> guard(lock_);
    for (HBITMAP frame : frames_) std::free(frame);
    frames_.clear();
}

HBITMAP FramePool::Take() {
    const std::lock_guard<std::mutex> guard(lock_);
    if (frames_.empty()) return nullptr;
    HBITMAP frame = frames_.back();
    frames_.pop_back();
    return frame;
}

void FramePool::Give(HBITMAP frame) {
    if (frame == nullptr) return;
    {
        const std::lock_guard<std::mutex> guard(lock_);
        if (frames_.size() < keep_) {
            frames_.push_back(frame);
            return;
        }
    }
    std::free(frame);
}

}  // namespace zelforge
