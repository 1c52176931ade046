#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "zelforge/batch/review_pictures.h"
#include "zelforge/detection/change_rect.h"

namespace zelforge {

// A pair whose rectangles went into the package.
struct ReviewedPair {
    std::string name;  // the old file's name, UTF-8
    int32_t width = 0;
    int32_t height = 0;
    std::vector<ChangeRect> rectangles;
    int64_t bytes = 0;  // what its rectangles took in the data file
    PairReview pictures;
};

struct ReviewSummary {
    int comparedPairs = 0;
    int unchangedPairs = 0;
    // The pictures the run left out: its own messages, each naming its picture.
    std::vector<std::string> skipped;
    std::string packageFolder;  // UTF-8, empty when no package was made
    int64_t packageBytes = 0;   // the package's files together
};

// The review page: one self-contained HTML file (pictures embedded as data
// URLs, its own style and script, a policy that lets it load nothing from
// anywhere) with the summary, then per pair the old and new pictures and
// their difference with the rectangles outlined, the list of rectangles,
// and a before/after slider on each rectangle at full resolution. j / k
// (and the arrow keys) move between pairs. Names are escaped: a file name
// is text, never markup.
[[nodiscard]] std::string ReviewPageHtml(const ReviewSummary &summary, const std::vector<ReviewedPair> &pairs);

// RFC 4648 base64 of bytes, with padding.
[[nodiscard]] std::string Base64(const std::vector<uint8_t> &bytes);

}  // namespace zelforge
