#include "zelforge/detection/rectangle_grouping.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace zelforge {

namespace {

// Beyond this many groups the pairwise merging gets slow (it is cubic); such
// a picture is grouped again on cells twice as large.
constexpr size_t kMaxGroupsBeforeCoarsening = 256;

ChangeRect Union(const ChangeRect &a, const ChangeRect &b) {
    const int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    const int32_t right = std::max(a.x + a.width, b.x + b.width);
    const int32_t bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

// Each flagged cell and its eight neighbours: the rows around each row
// joined, then the columns, in whole-row loops over the rows near a flag.
std::vector<uint8_t> Dilate(const CellFlags &cells) {
    const int32_t w = cells.columns, h = cells.rows;
    std::vector<uint8_t> out(cells.flags.size(), 0);
    std::vector<uint8_t> joined(static_cast<size_t>(w));
    uint8_t *v = joined.data();
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t *mid = cells.flags.data() + static_cast<size_t>(y) * w;
        const uint8_t *up = y > 0 ? mid - w : mid;
        const uint8_t *down = y + 1 < h ? mid + w : mid;
        // The three rows lie one after the other; most hold nothing.
        const auto span = static_cast<int32_t>(down + w - up);
        if (NextFlagged(up, 0, span) == span) continue;
        for (int32_t x = 0; x < w; ++x) v[x] = static_cast<uint8_t>((up[x] | mid[x] | down[x]) != 0);
        uint8_t *o = out.data() + static_cast<size_t>(y) * w;
        for (int32_t x = 0; x < w; ++x) o[x] = v[x];
        for (int32_t x = 1; x < w; ++x) o[x] |= v[x - 1];
        for (int32_t x = 0; x + 1 < w; ++x) o[x] |= v[x + 1];
    }
    return out;
}

// The cells a group spans: columns left .. right, rows top .. bottom;
// empty while right < left.
struct CellSpan {
    int32_t left = std::numeric_limits<int32_t>::max(), top = std::numeric_limits<int32_t>::max();
    int32_t right = -1, bottom = -1;

    void Add(int32_t x, int32_t y) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    [[nodiscard]] bool Empty() const { return right < left; }
};

// Bounding rectangles, in pixels, of the 8-connected groups of set cells;
// with differing, of only the group's cells set there (the whole group when
// none is).
std::vector<ChangeRect> ConnectedGroups(const CellFlags &cells, std::vector<uint8_t> grid,
                                        const std::vector<uint8_t> *differing) {
    const int32_t w = cells.columns, h = cells.rows;
    std::vector<ChangeRect> groups;
    std::vector<int32_t> stack;
    for (int32_t y0 = 0; y0 < h; ++y0) {
        const uint8_t *row = grid.data() + static_cast<size_t>(y0) * w;
        for (int32_t x0 = NextFlagged(row, 0, w); x0 < w; x0 = NextFlagged(row, x0 + 1, w)) {
            CellSpan whole, differs;
            grid[static_cast<size_t>(y0) * w + x0] = 0;
            stack.assign(1, y0 * w + x0);
            while (!stack.empty()) {
                const int32_t at = stack.back();
                stack.pop_back();
                const int32_t x = at % w, y = at / w;
                whole.Add(x, y);
                if (differing != nullptr && (*differing)[static_cast<size_t>(at)]) differs.Add(x, y);
                for (int32_t yy = std::max(0, y - 1); yy <= std::min(h - 1, y + 1); ++yy)
                    for (int32_t xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx) {
                        uint8_t &cell = grid[static_cast<size_t>(yy) * w + xx];
                        if (!cell) continue;
                        cell = 0;
                        stack.push_back(yy * w + xx);
                    }
            }
            const CellSpan &span = differs.Empty() ? whole : differs;
            const int32_t s = cells.cellSize;
            const int32_t px = span.left * s, py = span.top * s;
            const int32_t pr = std::min(cells.pictureWidth, (span.right + 1) * s);
            const int32_t pb = std::min(cells.pictureHeight, (span.bottom + 1) * s);
            groups.push_back({px, py, pr - px, pb - py});
        }
    }
    return groups;
}

// A grid of cells' flags on cells twice as large: set where any of the four is.
std::vector<uint8_t> CoarsenGrid(const CellFlags &cells, const std::vector<uint8_t> &grid) {
    const int32_t columns = (cells.columns + 1) / 2, rows = (cells.rows + 1) / 2;
    std::vector<uint8_t> out(static_cast<size_t>(columns) * rows, 0);
    for (int32_t y = 0; y < cells.rows; ++y)
        for (int32_t x = 0; x < cells.columns; ++x)
            if (grid[static_cast<size_t>(y) * cells.columns + x]) out[static_cast<size_t>(y / 2) * columns + x / 2] = 1;
    return out;
}

CellFlags Coarsen(const CellFlags &cells) {
    CellFlags out;
    out.columns = (cells.columns + 1) / 2;
    out.rows = (cells.rows + 1) / 2;
    out.cellSize = cells.cellSize * 2;
    out.pictureWidth = cells.pictureWidth;
    out.pictureHeight = cells.pictureHeight;
    out.flags = CoarsenGrid(cells, cells.flags);
    return out;
}

std::vector<ChangeRect> Group(const CellFlags &cells, const std::vector<uint8_t> *differing) {
    std::vector<ChangeRect> groups = ConnectedGroups(cells, Dilate(cells), differing);
    if (groups.size() > kMaxGroupsBeforeCoarsening && cells.columns > 1 && cells.rows > 1) {
        if (differing == nullptr) return Group(Coarsen(cells), nullptr);
        const std::vector<uint8_t> coarseDiffering = CoarsenGrid(cells, *differing);
        return Group(Coarsen(cells), &coarseDiffering);
    }
    return MergeRectangles(std::move(groups));
}

bool TopThenLeft(const ChangeRect &a, const ChangeRect &b) {
    return a.y != b.y ? a.y < b.y : a.x != b.x ? a.x < b.x : a.Area() < b.Area();
}

}  // namespace

int32_t NextFlagged(const uint8_t *flags, int32_t from, int32_t end) {
    int32_t i = from;
    // Eight flags at a time: a picture's flags are mostly 0.
    for (; i + 8 <= end; i += 8) {
        uint64_t word;
        std::memcpy(&word, flags + i, sizeof word);
        if (word != 0) break;
    }
    for (; i < end; ++i)
        if (flags[i]) return i;
    return end;
}

std::vector<ChangeRect> GroupFlaggedCells(const CellFlags &cells) { return Group(cells, nullptr); }

std::vector<ChangeRect> GroupFlaggedCells(const CellFlags &cells, const std::vector<uint8_t> &differing) {
    return Group(cells, &differing);
}

std::vector<ChangeRect> MergeRectangles(std::vector<ChangeRect> rects, int maxCount) {
    // Two passes of one loop: first only merges that save storage, then, past
    // the limit, the cheapest ones.
    for (bool forced : {false, true}) {
        while (rects.size() > 1 && (!forced || rects.size() > static_cast<size_t>(std::max(1, maxCount)))) {
            int64_t bestExtra = std::numeric_limits<int64_t>::max();
            size_t bestI = 0, bestJ = 0;
            for (size_t i = 0; i < rects.size(); ++i)
                for (size_t j = i + 1; j < rects.size(); ++j) {
                    const int64_t extra = Union(rects[i], rects[j]).Area() - rects[i].Area() - rects[j].Area();
                    if (extra < bestExtra) {
                        bestExtra = extra;
                        bestI = i;
                        bestJ = j;
                    }
                }
            // Apart they cost area + overhead each; together area + one overhead.
            if (!forced && bestExtra >= kEntryOverheadArea) break;
            rects[bestI] = Union(rects[bestI], rects[bestJ]);
            rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bestJ));
        }
    }
    std::sort(rects.begin(), rects.end(), TopThenLeft);
    return rects;
}

}  // namespace zelforge
