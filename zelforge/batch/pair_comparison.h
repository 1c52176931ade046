#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "zelforge/batch/batch_pairs.h"
#include "zelforge/batch/frame_pool.h"
#include "zelforge/batch/review_pictures.h"
#include "zelforge/detection/change_rect.h"

class Gra;

namespace zelforge {

enum class PairVerdict {
    Compared,
    OldUnreadable,  // the image library does not decode the old file
    NewUnreadable,  // nor the new one
    SizesDiffer,    // the pictures' widths or heights differ
    Failed,         // memory ran out on the way
};

struct ComparedPair {
    PairVerdict verdict = PairVerdict::Compared;
    int32_t width = 0;
    int32_t height = 0;
    // The corrected picture, kept only when there are rectangles to cut.
    platform::BitmapPtr newPicture;
    std::vector<ChangeRect> rectangles;
    // The review page's pictures, when they were asked for and there are
    // rectangles.
    std::optional<PairReview> review;
};

// Decodes both pictures through the image library (the lock-free decode) and
// finds the changed rectangles. Never throws; safe on several threads.
// With review, the review page's pictures are made too, while both
// pictures are decoded. Both are decoded into frames taken from frames,
// and every frame not kept in the result is given back to it (the caller
// gives back newPicture once done with it).
[[nodiscard]] ComparedPair ComparePair(const Gra &gra, const PicturePair &pair, bool review,
                                       FramePool &frames) noexcept;

}  // namespace zelforge
