#include "zelforge/batch/review_pictures.h"

#include <algorithm>
#include <cstdlib>

#include "imagelib/gra.h"
#include "platform/bitmap.h"

namespace zelforge {

namespace {

struct Area {
    int32_t x, y, width, height;
};

int32_t ScaledSide(int32_t side, double scale) { return std::max(1, static_cast<int32_t>(side * scale + 0.5)); }

// Where a reduced picture takes its samples: for each of its columns (rows)
// `per` source columns (rows) spread evenly over the column's cell, worked
// out once so that the pixel loops do no arithmetic of their own. Two a side
// are enough for a picture to look right at a glance; more cost more than
// the rest of the page.
struct SamplePoints {
    std::vector<int32_t> at;  // [out * per + k]
    int per = 1;
};

SamplePoints Points(int32_t start, int32_t length, int32_t out, int32_t limit) {
    SamplePoints points;
    const double cell = static_cast<double>(length) / out;
    points.per = std::clamp(static_cast<int>(cell), 1, 2);
    points.at.resize(static_cast<size_t>(out) * points.per);
    for (int32_t o = 0; o < out; ++o)
        for (int k = 0; k < points.per; ++k)
            points.at[static_cast<size_t>(o) * points.per + k] =
                std::min(limit - 1, static_cast<int32_t>(start + (o + (k + 0.5) / points.per) * cell));
    return points;
}

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

// The old and new pictures reduced to width x height over area, and their
// difference: the old one dimmed to a quarter of its luminance, with the
// largest channel difference among the samples added in red, four times
// over. One pass over the samples of both pictures. dif may be null.
void Reduce(const NvBitmap &oldPicture, const NvBitmap &newPicture, const Area &area, NvBitmap &oldOut,
            NvBitmap &newOut, NvBitmap *difOut) {
    const int32_t width = oldOut.width, height = oldOut.height;
    const SamplePoints xs = Points(area.x, area.width, width, oldPicture.width);
    const SamplePoints ys = Points(area.y, area.height, height, oldPicture.height);
    const uint32_t n = static_cast<uint32_t>(xs.per * ys.per);
    for (int32_t ty = 0; ty < height; ++ty) {
        for (int32_t tx = 0; tx < width; ++tx) {
            uint32_t oldSum[3] = {}, newSum[3] = {};
            int largest = 0;
            for (int sy = 0; sy < ys.per; ++sy) {
                const size_t row = static_cast<size_t>(ys.at[static_cast<size_t>(ty) * ys.per + sy]) * oldPicture.width;
                for (int sx = 0; sx < xs.per; ++sx) {
                    const size_t at = row + xs.at[static_cast<size_t>(tx) * xs.per + sx];
                    const uint32_t a = oldPicture.pixels[at], b = newPicture.pixels[at];
                    for (int c = 0; c < 3; ++c) {
                        const int av = static_cast<int>((a >> (16 - 8 * c)) & 0xFF);
                        const int bv = static_cast<int>((b >> (16 - 8 * c)) & 0xFF);
                        oldSum[c] += static_cast<uint32_t>(av);
                        newSum[c] += static_cast<uint32_t>(bv);
                        largest = std::max(largest, std::abs(av - bv));
                    }
                }
            }
            const size_t out = static_cast<size_t>(ty) * width + tx;
            oldOut.pixels[out] = Rgb(oldSum[0] / n, oldSum[1] / n, oldSum[2] / n);
            newOut.pixels[out] = Rgb(newSum[0] / n, newSum[1] / n, newSum[2] / n);
            if (difOut == nullptr) continue;
            const uint32_t grey = (oldSum[0] / n * 77 + oldSum[1] / n * 150 + oldSum[2] / n * 29) >> 10;
            difOut->pixels[out] = Rgb(std::min<uint32_t>(255, grey + static_cast<uint32_t>(largest) * 4), grey, grey);
        }
    }
}

std::vector<uint8_t> Encoded(const Gra &gra, const platform::BitmapPtr &picture, int quality) {
    return picture ? gra.EncodeJpeg(*picture, quality) : std::vector<uint8_t>();
}

}  // namespace

PairReview MakePairReview(const Gra &gra, const NvBitmap &oldPicture, const NvBitmap &newPicture,
                          const std::vector<ChangeRect> &rectangles) {
    PairReview review;
    const double scale = std::min({1.0, static_cast<double>(kThumbnailSide) / oldPicture.width,
                                   static_cast<double>(kThumbnailSide) / oldPicture.height});
    review.thumbnailWidth = ScaledSide(oldPicture.width, scale);
    review.thumbnailHeight = ScaledSide(oldPicture.height, scale);
    {
        platform::BitmapPtr oldThumbnail(platform::AllocBitmap(review.thumbnailWidth, review.thumbnailHeight));
        platform::BitmapPtr newThumbnail(platform::AllocBitmap(review.thumbnailWidth, review.thumbnailHeight));
        platform::BitmapPtr difference(platform::AllocBitmap(review.thumbnailWidth, review.thumbnailHeight));
        if (oldThumbnail && newThumbnail && difference) {
            Reduce(oldPicture, newPicture, {0, 0, oldPicture.width, oldPicture.height}, *oldThumbnail, *newThumbnail,
                   difference.get());
            review.oldThumbnail = Encoded(gra, oldThumbnail, kThumbnailQuality);
            review.newThumbnail = Encoded(gra, newThumbnail, kThumbnailQuality);
            review.difference = Encoded(gra, difference, kThumbnailQuality);
        }
    }
    for (const ChangeRect &rect : rectangles) {
        PairReview::Crop crop;
        crop.rect = rect;
        const double cropScale = std::min(1.0, static_cast<double>(kMaxCropSide) / std::max(rect.width, rect.height));
        crop.width = ScaledSide(rect.width, cropScale);
        crop.height = ScaledSide(rect.height, cropScale);
        platform::BitmapPtr oldCrop(platform::AllocBitmap(crop.width, crop.height));
        platform::BitmapPtr newCrop(platform::AllocBitmap(crop.width, crop.height));
        if (oldCrop && newCrop) {
            if (cropScale == 1.0) {
                platform::BitBlt(*oldCrop, 0, 0, crop.width, crop.height, oldPicture, rect.x, rect.y);
                platform::BitBlt(*newCrop, 0, 0, crop.width, crop.height, newPicture, rect.x, rect.y);
            } else {
                Reduce(oldPicture, newPicture, {rect.x, rect.y, rect.width, rect.height}, *oldCrop, *newCrop, nullptr);
            }
            crop.oldPixels = Encoded(gra, oldCrop, kCropQuality);
            crop.newPixels = Encoded(gra, newCrop, kCropQuality);
        }
        review.crops.push_back(std::move(crop));
    }
    return review;
}

}  // namespace zelforge
