#include "zelforge/batch/pair_comparison.h"

#include "imagelib/gra.h"
#include "zelforge/detection/change_detection.h"

namespace zelforge {

ComparedPair ComparePair(const Gra &gra, const PicturePair &pair, bool review) noexcept {
    ComparedPair result;
    try {
        platform::BitmapPtr oldPicture(gra.DecodePicture(pair.oldPath));
        if (!oldPicture) {
            result.verdict = PairVerdict::OldUnreadable;
            return result;
        }
        platform::BitmapPtr newPicture(gra.DecodePicture(pair.newPath));
        if (!newPicture) {
            result.verdict = PairVerdict::NewUnreadable;
            return result;
        }
        result.width = oldPicture->width;
        result.height = oldPicture->height;
        if (newPicture->width != oldPicture->width || newPicture->height != oldPicture->height) {
            result.verdict = PairVerdict::SizesDiffer;
            return result;
        }
        result.rectangles = DetectChangesOfFile(gra, *oldPicture, *newPicture, pair.newPath);
        if (review && !result.rectangles.empty())
            result.review = MakePairReview(gra, *oldPicture, *newPicture, result.rectangles);
        if (!result.rectangles.empty()) result.newPicture = std::move(newPicture);
    } catch (...) {
        // Only allocations throw here.
        result = ComparedPair();
        result.verdict = PairVerdict::Failed;
    }
    return result;
}

}  // namespace zelforge
