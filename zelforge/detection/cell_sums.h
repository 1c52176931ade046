#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "zelforge/detection/rectangle_grouping.h"

namespace zelforge {

// The two passes of change detection over whole pictures: per-cell sums of
// the differences, then the flags of the measure (change_detection.h says
// what they mean). Kept apart so that tests can hold them against the plain
// definition.

// Side of a cell in pixels.
inline constexpr int kCellSize = 4;

// The two levels of the measure, in steps of a 0..255 channel.
struct DetectionLevels {
    int meanLevels;
    int peakLevels;
};

// A part of a picture in pixels: columns [left, right), rows [top, bottom).
struct PixelArea {
    int32_t left, top, right, bottom;
};

// A part of a grid of cells: columns [left, right), rows [top, bottom).
struct CellArea {
    int32_t left, top, right, bottom;
};

// A vector whose new elements are left unset on resize: a pass that writes
// every cell should not first pay for zeroing 10 MB of them.
template <typename T>
struct UnsetOnResize : std::allocator<T> {
    UnsetOnResize() = default;
    template <typename U>
    UnsetOnResize(const UnsetOnResize<U> &) {}
    template <typename U>
    void construct(U *at) {
        ::new (static_cast<void *>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U *at, Args &&...args) {
        ::new (static_cast<void *>(at)) U(std::forward<Args>(args)...);
    }
};
template <typename T>
using CellPlane = std::vector<T, UnsetOnResize<T>>;

// Whether a new CellSums starts at 0 or leaves its cells for a pass to set.
enum class CellStart { Zero, Unset };

// Per cell of a picture of pictureWidth x pictureHeight pixels (the last
// column and row of cells may be cut short by the picture's edge): the signed
// sum of the differences of each channel over the cell's pixels (one plane
// per channel, row-major) and the largest absolute difference of any of the
// three channels.
struct CellSums {
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    CellPlane<int32_t> red, green, blue;
    CellPlane<uint8_t> peak;

    CellSums(int32_t width, int32_t height, CellStart start = CellStart::Zero);

    // Sets the cells of the area (clipped to the grid) to 0.
    void Clear(CellArea area);
};

// Sets the cells of the area to the sums of a - b over their pixels. a is
// cells' picture; b covers it from (bLeft, bTop) on: a's pixel (x, y) is b's
// (x - bLeft, y - bTop), and b must hold every pixel of the area.
// Contract: left and top are multiples of kCellSize, right and bottom are
// multiples of it or the picture's edge; cells outside the area are left as
// they are. Only the channels count: the fourth byte of a pixel is ignored.
void SumCellDifferences(const NvBitmap &a, const NvBitmap &b, int32_t bLeft, int32_t bTop, PixelArea area,
                        CellSums &cells);

// Sets the flags of the area's cells by the measure at the given levels;
// the window of a cell takes in its neighbours' sums even outside the area.
// Contract: flags has the grid of sums; flags outside the area stay as they are.
void FlagCells(const CellSums &sums, DetectionLevels levels, CellArea area, CellFlags &flags);

// An empty grid of flags for sums' picture: every flag 0.
[[nodiscard]] CellFlags NoFlags(const CellSums &sums);

// FlagCells over every cell.
[[nodiscard]] CellFlags FlagAllCells(const CellSums &sums, DetectionLevels levels);

// SumCellDifferences of a - b over the whole picture, then FlagAllCells, in
// one pass: each row of cells is flagged as soon as the rows around it are
// summed, while their sums are still in cache.
// Contract: a, b and sums are of the same picture size.
[[nodiscard]] CellFlags SumAndFlagAllCells(const NvBitmap &a, const NvBitmap &b, DetectionLevels levels,
                                           CellSums &sums);

}  // namespace zelforge
