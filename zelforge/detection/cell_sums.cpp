#include "zelforge/detection/cell_sums.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelforge {

namespace {

// Pixels are 0x00RRGGBB words: B, G, R, X bytes in memory, channel ch in
// bits 8 ch.. 8 ch + 7. The X byte is no channel and never counts.

// The cells [first, end) of one row of cells, one at a time. a and b point at
// the first pixel of the row of cells in each picture; strides in pixels;
// lastColumn ends the row. Serves the cells the vector code leaves (fewer
// than four at a row's end, among them the one a picture's edge cuts short)
// and machines without it.
void SumCellsOneByOne(const uint32_t *a, size_t aStride, const uint32_t *b, size_t bStride, int32_t first,
                      int32_t end, int32_t lastColumn, int32_t pixelRows, int32_t *red, int32_t *green,
                      int32_t *blue, uint8_t *peak) {
    for (int32_t c = first; c < end; ++c) {
        const int32_t x0 = c * kCellSize, x1 = std::min(x0 + kCellSize, lastColumn);
        int32_t sum[3] = {0, 0, 0};
        int most = 0;
        for (int32_t y = 0; y < pixelRows; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const uint32_t pa = a[static_cast<size_t>(y) * aStride + x];
                const uint32_t pb = b[static_cast<size_t>(y) * bStride + x];
                for (int ch = 0; ch < 3; ++ch) {
                    const int d = static_cast<int>((pa >> (8 * ch)) & 0xFF) - static_cast<int>((pb >> (8 * ch)) & 0xFF);
                    sum[ch] += d;
                    most = std::max(most, d < 0 ? -d : d);
                }
            }
        blue[c] = sum[0];
        green[c] = sum[1];
        red[c] = sum[2];
        peak[c] = static_cast<uint8_t>(most);
    }
}

#if defined(__SSE2__)
// Four whole cells side by side (64 bytes of each of their pixel rows), all
// in registers: each pixel row of both pictures is read once, nothing goes
// through memory in between. Returns how many cells it did (a multiple of 4).
//
// Per cell the signed differences are kept as 16-bit lanes B G R X of pixels
// 0 + 2 and of pixels 1 + 3 (at most 8 values of +-255 per lane), the peak as
// the largest byte-wise |a - b| down the rows; both are folded across the
// cell and turned into per-channel planes only once per row of cells.
int32_t SumCellsInFours(const uint32_t *a, size_t aStride, const uint32_t *b, size_t bStride, int32_t cells,
                        int32_t pixelRows, int32_t *red, int32_t *green, int32_t *blue, uint8_t *peak) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i channels = _mm_set1_epi32(0x00FFFFFF);
    const __m128i lowByte = _mm_set1_epi32(0xFF);
    int32_t c = 0;
    for (; c + 4 <= cells; c += 4) {
        __m128i sum[4] = {zero, zero, zero, zero};
        __m128i most[4] = {zero, zero, zero, zero};
        for (int32_t y = 0; y < pixelRows; ++y) {
            const auto *pa = reinterpret_cast<const __m128i *>(a + static_cast<size_t>(y) * aStride + c * kCellSize);
            const auto *pb = reinterpret_cast<const __m128i *>(b + static_cast<size_t>(y) * bStride + c * kCellSize);
            for (int k = 0; k < 4; ++k) {
                const __m128i va = _mm_loadu_si128(pa + k), vb = _mm_loadu_si128(pb + k);
                const __m128i lo = _mm_sub_epi16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero));
                const __m128i hi = _mm_sub_epi16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero));
                sum[k] = _mm_add_epi16(sum[k], _mm_add_epi16(lo, hi));
                most[k] = _mm_max_epu8(most[k], _mm_or_si128(_mm_subs_epu8(va, vb), _mm_subs_epu8(vb, va)));
            }
        }
        // B0 B1 G0 G1 R0 R1 X0 X1 (cells 0 and 1), then the same for cells 2 and 3.
        const __m128i s01 = _mm_add_epi16(_mm_unpacklo_epi16(sum[0], sum[1]), _mm_unpackhi_epi16(sum[0], sum[1]));
        const __m128i s23 = _mm_add_epi16(_mm_unpacklo_epi16(sum[2], sum[3]), _mm_unpackhi_epi16(sum[2], sum[3]));
        const __m128i bg = _mm_unpacklo_epi32(s01, s23);  // B0 B1 B2 B3 G0 G1 G2 G3
        const __m128i rx = _mm_unpackhi_epi32(s01, s23);  // R0 R1 R2 R3 X0 X1 X2 X3
        // Sign extension to 32 bits: each value doubled into both halves, shifted down.
        _mm_storeu_si128(reinterpret_cast<__m128i *>(blue + c), _mm_srai_epi32(_mm_unpacklo_epi16(bg, bg), 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(green + c), _mm_srai_epi32(_mm_unpackhi_epi16(bg, bg), 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(red + c), _mm_srai_epi32(_mm_unpacklo_epi16(rx, rx), 16));

        // Peaks: pixel words of cells 0 and 1 interleaved and folded, likewise
        // 2 and 3, then the halves, leaving one word per cell; then its bytes.
        const __m128i m01 = _mm_max_epu8(_mm_unpacklo_epi32(most[0], most[1]), _mm_unpackhi_epi32(most[0], most[1]));
        const __m128i m23 = _mm_max_epu8(_mm_unpacklo_epi32(most[2], most[3]), _mm_unpackhi_epi32(most[2], most[3]));
        __m128i m = _mm_and_si128(_mm_max_epu8(_mm_unpacklo_epi64(m01, m23), _mm_unpackhi_epi64(m01, m23)), channels);
        m = _mm_max_epu8(m, _mm_srli_epi32(m, 8));
        m = _mm_and_si128(_mm_max_epu8(m, _mm_srli_epi32(m, 16)), lowByte);
        m = _mm_packs_epi32(m, m);
        m = _mm_packus_epi16(m, m);
        const int32_t four = _mm_cvtsi128_si32(m);
        std::memcpy(peak + c, &four, sizeof four);
    }
    return c;
}
#endif

int32_t CellExtent(int32_t cell, int32_t size) { return std::min(kCellSize, size - cell * kCellSize); }

// Pixels in the window (the cell and its neighbours) along one axis, per cell.
std::vector<int32_t> WindowExtents(int32_t cells, int32_t size) {
    std::vector<int32_t> extent(static_cast<size_t>(cells));
    for (int32_t i = 0; i < cells; ++i) {
        int32_t n = 0;
        for (int32_t j = std::max(0, i - 1); j <= std::min(cells - 1, i + 1); ++j) n += CellExtent(j, size);
        extent[static_cast<size_t>(i)] = n;
    }
    return extent;
}

// Column sums of one plane over rows y - 1 .. y + 1 (those that exist), for
// the columns [from, to); rows are `columns` apart.
void SumDown(const int32_t *plane, int32_t columns, int32_t rows, int32_t y, int32_t from, int32_t to,
             int32_t *out) {
    const int32_t *mid = plane + static_cast<size_t>(y) * columns;
    const int32_t *up = y > 0 ? mid - columns : nullptr;
    const int32_t *down = y + 1 < rows ? mid + columns : nullptr;
    if (up && down)
        for (int32_t x = from; x < to; ++x) out[x] = up[x] + mid[x] + down[x];
    else if (up)
        for (int32_t x = from; x < to; ++x) out[x] = up[x] + mid[x];
    else if (down)
        for (int32_t x = from; x < to; ++x) out[x] = mid[x] + down[x];
    else
        for (int32_t x = from; x < to; ++x) out[x] = mid[x];
}

// One row of cells of the area: the cells from a's pixel row cellTop down.
void SumCellRow(const NvBitmap &a, const NvBitmap &b, int32_t bLeft, int32_t bTop, PixelArea area, int32_t cellTop,
                CellSums &cells) {
    const int32_t firstCell = area.left / kCellSize;
    const int32_t cellCount = (area.right - area.left + kCellSize - 1) / kCellSize;
    const int32_t pixelRows = std::min(area.bottom, cellTop + kCellSize) - cellTop;
    const uint32_t *pa = a.pixels + static_cast<size_t>(cellTop) * a.width + area.left;
    const uint32_t *pb = b.pixels + static_cast<size_t>(cellTop - bTop) * b.width + (area.left - bLeft);
    const size_t at = static_cast<size_t>(cellTop / kCellSize) * cells.columns + firstCell;
    int32_t *red = cells.red.data() + at, *green = cells.green.data() + at, *blue = cells.blue.data() + at;
    uint8_t *peak = cells.peak.data() + at;
    int32_t done = 0;
#if defined(__SSE2__)
    // Cells the picture's edge cuts short are left to the one-by-one loop.
    const int32_t wholeCells = (area.right - area.left) / kCellSize;
    done = SumCellsInFours(pa, static_cast<size_t>(a.width), pb, static_cast<size_t>(b.width), wholeCells, pixelRows,
                           red, green, blue, peak);
#endif
    SumCellsOneByOne(pa, static_cast<size_t>(a.width), pb, static_cast<size_t>(b.width), done, cellCount,
                     area.right - area.left, pixelRows, red, green, blue, peak);
}

// The measure at one set of levels over a grid of sums, a row of cells at a
// time; the row's neighbours above and below must be summed already.
class WindowFlagger {
public:
    WindowFlagger(const CellSums &sums, DetectionLevels levels)
        : sums_(sums), levels_(levels), columnsIn_(WindowExtents(sums.columns, sums.pictureWidth)),
          rowsIn_(WindowExtents(sums.rows, sums.pictureHeight)), downSlots_(static_cast<size_t>(sums.columns) + 2, 0),
          limit_(static_cast<size_t>(sums.columns)) {}

    // Sets the flags of row y's cells [left, right).
    void FlagRow(int32_t y, int32_t left, int32_t right, CellFlags &flags) {
        const int32_t w = sums_.columns;
        // |window sum| >= levels x pixels in the window: the mean, without a
        // division. The limits change only with the rows in the window.
        const int32_t perColumn = levels_.meanLevels * rowsIn_[static_cast<size_t>(y)];
        if (perColumn != limitPerColumn_) {
            for (int32_t x = 0; x < w; ++x)
                limit_[static_cast<size_t>(x)] = perColumn * columnsIn_[static_cast<size_t>(x)];
            limitPerColumn_ = perColumn;
        }
        const size_t rowAt = static_cast<size_t>(y) * w;
        uint8_t *f = flags.flags.data() + rowAt;
        const uint8_t *peak = sums_.peak.data() + rowAt;
        const int32_t peakLevels = levels_.peakLevels;
        for (int32_t x = left; x < right; ++x) f[x] = static_cast<uint8_t>(peak[x] >= peakLevels);
        // Column sums of the window's three rows, one slot either side of
        // the grid that stays 0: the window across is then always three.
        int32_t *down = downSlots_.data() + 1;
        const int32_t *limit = limit_.data();
        for (const CellPlane<int32_t> *plane : {&sums_.red, &sums_.green, &sums_.blue}) {
            SumDown(plane->data(), w, sums_.rows, y, std::max(0, left - 1), std::min(w, right + 1), down);
            for (int32_t x = left; x < right; ++x) {
                const int32_t s = down[x - 1] + down[x] + down[x + 1];
                f[x] |= static_cast<uint8_t>((s >= limit[x]) | (-s >= limit[x]));
            }
        }
    }

private:
    const CellSums &sums_;
    DetectionLevels levels_;
    std::vector<int32_t> columnsIn_, rowsIn_, downSlots_, limit_;
    int32_t limitPerColumn_ = -1;
};

}  // namespace

CellSums::CellSums(int32_t width, int32_t height, CellStart start)
    : pictureWidth(width), pictureHeight(height), columns((width + kCellSize - 1) / kCellSize),
      rows((height + kCellSize - 1) / kCellSize) {
    const size_t count = static_cast<size_t>(columns) * rows;
    if (start == CellStart::Zero) {
        red.assign(count, 0);
        green.assign(count, 0);
        blue.assign(count, 0);
        peak.assign(count, 0);
    } else {
        red.resize(count);
        green.resize(count);
        blue.resize(count);
        peak.resize(count);
    }
}

void CellSums::Clear(CellArea area) {
    const int32_t left = std::max(0, area.left), right = std::min(columns, area.right);
    if (left >= right) return;
    for (int32_t y = std::max(0, area.top); y < std::min(rows, area.bottom); ++y) {
        const size_t at = static_cast<size_t>(y) * columns + left, n = static_cast<size_t>(right - left);
        std::fill_n(red.begin() + at, n, 0);
        std::fill_n(green.begin() + at, n, 0);
        std::fill_n(blue.begin() + at, n, 0);
        std::fill_n(peak.begin() + at, n, uint8_t{0});
    }
}

void SumCellDifferences(const NvBitmap &a, const NvBitmap &b, int32_t bLeft, int32_t bTop, PixelArea area,
                        CellSums &cells) {
    for (int32_t cellTop = area.top; cellTop < area.bottom; cellTop += kCellSize)
        SumCellRow(a, b, bLeft, bTop, area, cellTop, cells);
}

CellFlags NoFlags(const CellSums &sums) {
    CellFlags out;
    out.columns = sums.columns;
    out.rows = sums.rows;
    out.cellSize = kCellSize;
    out.pictureWidth = sums.pictureWidth;
    out.pictureHeight = sums.pictureHeight;
    out.flags.assign(static_cast<size_t>(sums.columns) * sums.rows, 0);
    return out;
}

void FlagCells(const CellSums &sums, DetectionLevels levels, CellArea area, CellFlags &flags) {
    if (area.left >= area.right) return;
    WindowFlagger flagger(sums, levels);
    for (int32_t y = area.top; y < area.bottom; ++y) flagger.FlagRow(y, area.left, area.right, flags);
}

CellFlags FlagAllCells(const CellSums &sums, DetectionLevels levels) {
    CellFlags out = NoFlags(sums);
    FlagCells(sums, levels, {0, 0, sums.columns, sums.rows}, out);
    return out;
}

CellFlags SumAndFlagAllCells(const NvBitmap &a, const NvBitmap &b, DetectionLevels levels, CellSums &sums) {
    CellFlags flags = NoFlags(sums);
    WindowFlagger flagger(sums, levels);
    const PixelArea whole{0, 0, a.width, a.height};
    for (int32_t y = 0; y < sums.rows; ++y) {
        SumCellRow(a, b, 0, 0, whole, y * kCellSize, sums);
        if (y > 0) flagger.FlagRow(y - 1, 0, sums.columns, flags);
    }
    if (sums.rows > 0) flagger.FlagRow(sums.rows - 1, 0, sums.columns, flags);
    return flags;
}

}  // namespace zelforge
