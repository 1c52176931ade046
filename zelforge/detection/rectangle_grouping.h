#pragma once
#include <cstdint>
#include <vector>

#include "zelforge/detection/change_rect.h"

namespace zelforge {

// A picture holds at most this many detected rectangles: each becomes an
// entry, and the applier re-encodes the picture once per entry.
inline constexpr int kMaxRectanglesPerPicture = 16;

// What storing one more entry costs beside its pixels (the BMP header and the
// six control lines), in pixels of area.
inline constexpr int64_t kEntryOverheadArea = 64;

// A grid of flags, one per cell of cellSize x cellSize pixels of a picture of
// pictureWidth x pictureHeight (the last column and row of cells may be cut
// short by the picture's edge). flags has columns x rows entries, row-major.
struct CellFlags {
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t cellSize = 1;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    std::vector<uint8_t> flags;
};

// The first index in [from, end) of a run of flags that is set; end when none is.
[[nodiscard]] int32_t NextFlagged(const uint8_t *flags, int32_t from, int32_t end);

// The rectangles that cover every flagged cell, and each flagged cell's
// neighbours (so pixels just beside a flagged cell are covered too):
// flagged cells up to two cells apart fall into one rectangle, so strokes of
// text join up. Then MergeRectangles. Sorted by top, then left; empty when
// nothing is flagged.
[[nodiscard]] std::vector<ChangeRect> GroupFlaggedCells(const CellFlags &cells);

// The same groups, each with the rectangle of only those of its cells (the
// flagged ones and their neighbours) that are set in differing, a grid like
// cells.flags: the cells whose own pixels hold a difference. Where nothing
// but the edit differs (a lossless new picture), a neighbour of a flagged
// cell then joins the rectangle only when it holds part of the edit. A group
// with no such cell keeps the neighbours of its flagged cells.
[[nodiscard]] std::vector<ChangeRect> GroupFlaggedCells(const CellFlags &cells, const std::vector<uint8_t> &differing);

// Merges two rectangles whenever their bounding rectangle costs less to store
// than both apart (area plus kEntryOverheadArea each), best saving first;
// then, while more than maxCount remain, the pair whose bounding rectangle
// adds the least area. Every pixel covered before stays covered.
[[nodiscard]] std::vector<ChangeRect> MergeRectangles(std::vector<ChangeRect> rects,
                                                      int maxCount = kMaxRectanglesPerPicture);

}  // namespace zelforge
