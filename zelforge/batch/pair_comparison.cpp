/*
 * Decodes a pair's two pictures into frames from the shared pool, compares them and fills in the
 * result. A scoped wrapper gives each frame back to the pool when it leaves scope, unless the new
 * picture is kept for its rectangles. The checks run in order: the old picture decodes, the new
 * one decodes, the sizes match, and only then come detection and the optional review pictures.
 */
#include "zelforge/batch/pair_comparison.h"

#include "imagelib/gra.h"
#include "zelforge/detection/change_detection.h"

namespace zelforge {

namespace {

// A decoded picture whose frame goes back to the pool unless it is kept.
class PooledPicture {
public:
    PooledPicture(const Gra &gra, const std::string &path, FramePool &frames)
        : frames_(frames), picture_(gra.DecodePictureReusing(path, frames.Take())) {}
    // Give ignores null, so a picture that failed to decode gives nothing back.
    ~PooledPicture() { frames_.Give(picture_.release()); }
    PooledPicture(const PooledPicture &) = delete;
    PooledPicture &operator=(const PooledPicture &) = delete;

    NvBitmap *operator->() const { return picture_.get(); }
    NvBitmap &operator*() const { return *picture_; }
    explicit operator bool() const { return picture_ != nullptr; }
    // The picture, no longer given back: the caller's to give back.
    platform::BitmapPtr Keep() { return std::move(picture_); }

private:
    // Declared before picture_, so it is already bound when the constructor's decode hands the
    // pool's frame to picture_.
    FramePool &frames_;
    platform::BitmapPtr picture_;
};

}  // namespace

ComparedPair ComparePair(const Gra &gra, const PicturePair &pair, bool review, FramePool &frames) noexcept {
    ComparedPair result;
    try {
        // The old picture is decoded first: if it fails, the new one is never decoded and no
        // second frame is taken.
        PooledPicture oldPicture(gra, pair.oldPath, frames);
        if (!oldPicture) {
            result.verdict = PairVerdict::OldUnreadable;
            return result;
        }
        PooledPicture newPicture(gra, pair.newPath, frames);
        if (!newPicture) {
            result.verdict = PairVerdict::NewUnreadable;
            return result;
        }
        // Set before the size check, so a SizesDiffer result still carries the old picture's size.
        result.width = oldPicture->width;
        result.height = oldPicture->height;
        if (newPicture->width != oldPicture->width || newPicture->height != oldPicture->height) {
            result.verdict = PairVerdict::SizesDiffer;
            return result;
        }
        result.rectangles = DetectChangesOfFile(gra, *oldPicture, *newPicture, pair.newPath);
        if (review && !result.rectangles.empty())
            result.review = MakePairReview(gra, *oldPicture, *newPicture, result.rectangles);
        // Without rectangles the new picture's frame goes back to the pool with the old one's when
        // both leave scope.
        if (!result.rectangles.empty()) result.newPicture = newPicture.Keep();
    } catch (...) {
        // Only allocations throw here.
        result = ComparedPair();
        // The pooled pictures have already given their frames back while unwinding; the reset
        // above drops any partial rectangles or review.
        result.verdict = PairVerdict::Failed;
    }
    return result;
}

}  // namespace zelforge
