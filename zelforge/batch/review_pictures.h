#pragma once
#include <cstdint>
#include <vector>

#include "nviewlib/nviewlib.h"
#include "zelforge/detection/change_rect.h"

class Gra;

namespace zelforge {

// The small JPEG pictures the review page embeds for one pair, made on the
// worker that compared it while both pictures are decoded.
struct PairReview {
    int32_t thumbnailWidth = 0;
    int32_t thumbnailHeight = 0;
    std::vector<uint8_t> oldThumbnail;
    std::vector<uint8_t> newThumbnail;
    // The old picture dimmed, with every pixel the new one changes in red,
    // brighter the larger the change (a change of 64 levels is full red).
    std::vector<uint8_t> difference;

    struct Crop {
        ChangeRect rect;
        // The size the crops are stored at: the rectangle's own, or smaller
        // with its proportions when its longer side exceeds kMaxCropSide.
        int32_t width = 0;
        int32_t height = 0;
        std::vector<uint8_t> oldPixels;
        std::vector<uint8_t> newPixels;
    };
    std::vector<Crop> crops;  // one per rectangle, in their order
};

// Thumbnails fit into this square, never enlarged.
inline constexpr int32_t kThumbnailSide = 256;
// A rectangle is shown at full resolution up to this side.
inline constexpr int32_t kMaxCropSide = 800;
inline constexpr int kThumbnailQuality = 60;
inline constexpr int kCropQuality = 75;

// Thumbnails of both pictures (same width and height required), their
// difference, and the old and new pixels of every rectangle. A thumbnail
// pixel is the mean of up to 2 x 2 pixels spread over its cell, so the cost
// follows the thumbnail's size, not the picture's. Empty byte
// strings where an encode failed (the page then shows no picture there).
// Safe on several threads.
[[nodiscard]] PairReview MakePairReview(const Gra &gra, const NvBitmap &oldPicture, const NvBitmap &newPicture,
                                        const std::vector<ChangeRect> &rectangles);

}  // namespace zelforge
