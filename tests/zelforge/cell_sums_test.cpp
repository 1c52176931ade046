// The passes of change detection held against the plain definition of the
// measure, computed here pixel by pixel: random picture pairs of sizes that
// leave cells cut short at the edges, differences from none through faint
// shifts to single strong pixels, and a fourth byte that must not count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "zelforge/detection/cell_sums.h"
#include "zelforge/detection/change_detection.h"

namespace {

using zelforge::CellArea;
using zelforge::CellFlags;
using zelforge::CellSums;
using zelforge::DetectionLevels;
using zelforge::kCellSize;
using zelforge::PixelArea;

int Channel(uint32_t pixel, int ch) { return static_cast<int>((pixel >> (8 * ch)) & 0xFF); }

uint32_t Pixel(int b, int g, int r, int x) {
    const auto clamp = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return clamp(b) | clamp(g) << 8 | clamp(r) << 16 | clamp(x) << 24;
}

platform::BitmapPtr Random(int32_t width, int32_t height, std::mt19937 &random) {
    platform::BitmapPtr picture(platform::AllocBitmap(width, height));
    std::uniform_int_distribution<uint32_t> any;
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) picture->pixels[i] = any(random);
    return picture;
}

// b: a changed block by block (8 x 8) in one of the ways detection meets:
// unchanged, faint zero-mean noise, a shift of a few levels in one channel,
// one strong pixel, anything. The fourth byte is random throughout.
platform::BitmapPtr Changed(const NvBitmap &a, std::mt19937 &random) {
    platform::BitmapPtr b(platform::AllocBitmap(a.width, a.height));
    std::uniform_int_distribution<int> kind(0, 4), noise(-3, 3), shift(-9, 9), channel(0, 2), level(0, 255);
    for (int32_t by = 0; by < a.height; by += 8)
        for (int32_t bx = 0; bx < a.width; bx += 8) {
            const int k = kind(random), ch = channel(random), s = shift(random);
            const int32_t spotX = bx + level(random) % 8, spotY = by + level(random) % 8;
            for (int32_t y = by; y < std::min(a.height, by + 8); ++y)
                for (int32_t x = bx; x < std::min(a.width, bx + 8); ++x) {
                    const uint32_t p = a.pixels[static_cast<size_t>(y) * a.width + x];
                    int c[3] = {Channel(p, 0), Channel(p, 1), Channel(p, 2)};
                    if (k == 1)
                        for (int &v : c) v += noise(random);
                    if (k == 2) c[ch] += s;
                    if (k == 3 && x == spotX && y == spotY) c[ch] = 255 - c[ch];
                    if (k == 4)
                        for (int &v : c) v = level(random);
                    b->pixels[static_cast<size_t>(y) * a.width + x] = Pixel(c[0], c[1], c[2], level(random));
                }
        }
    return b;
}

struct CellReference {
    int32_t red = 0, green = 0, blue = 0;
    int peak = 0;
};

// Sums of a - b over the pixels [x0, x1) x [y0, y1), b shifted by (bLeft, bTop).
CellReference SumOver(const NvBitmap &a, const NvBitmap &b, int32_t bLeft, int32_t bTop, int32_t x0, int32_t y0,
                      int32_t x1, int32_t y1) {
    CellReference r;
    for (int32_t y = std::max(0, y0); y < std::min(a.height, y1); ++y)
        for (int32_t x = std::max(0, x0); x < std::min(a.width, x1); ++x) {
            const uint32_t pa = a.pixels[static_cast<size_t>(y) * a.width + x];
            const uint32_t pb = b.pixels[static_cast<size_t>(y - bTop) * b.width + (x - bLeft)];
            int d[3];
            for (int ch = 0; ch < 3; ++ch) {
                d[ch] = Channel(pa, ch) - Channel(pb, ch);
                r.peak = std::max(r.peak, std::abs(d[ch]));
            }
            r.blue += d[0];
            r.green += d[1];
            r.red += d[2];
        }
    return r;
}

struct SizeCase {
    const char *name;
    int32_t width;
    int32_t height;
};

const SizeCase kSizes[] = {
    {"OnePixel", 1, 1},
    {"NarrowerThanACell", 3, 41},
    {"OneRowOfPixels", 45, 1},
    {"WholeCells", 64, 32},
    {"OddBothWays", 37, 23},
    {"WideOdd", 131, 77},
    {"FourCellsAndThreePixels", 19, 18},
};

class CellPasses : public testing::TestWithParam<SizeCase> {
protected:
    void SetUp() override {
        std::mt19937 random(static_cast<uint32_t>(GetParam().width * 1000 + GetParam().height));
        a_ = Random(GetParam().width, GetParam().height, random);
        b_ = Changed(*a_, random);
    }
    platform::BitmapPtr a_, b_;
};

TEST_P(CellPasses, SumsEqualThePixelByPixelSums) {
    const NvBitmap &a = *a_, &b = *b_;
    CellSums sums(a.width, a.height);
    zelforge::SumCellDifferences(a, b, 0, 0, {0, 0, a.width, a.height}, sums);
    ASSERT_EQ(sums.columns, (a.width + 3) / 4);
    ASSERT_EQ(sums.rows, (a.height + 3) / 4);
    for (int32_t cy = 0; cy < sums.rows; ++cy)
        for (int32_t cx = 0; cx < sums.columns; ++cx) {
            const size_t i = static_cast<size_t>(cy) * sums.columns + cx;
            const CellReference r = SumOver(a, b, 0, 0, cx * kCellSize, cy * kCellSize, (cx + 1) * kCellSize,
                                            (cy + 1) * kCellSize);
            ASSERT_EQ(sums.red[i], r.red) << "cell " << cx << "," << cy;
            ASSERT_EQ(sums.green[i], r.green) << "cell " << cx << "," << cy;
            ASSERT_EQ(sums.blue[i], r.blue) << "cell " << cx << "," << cy;
            ASSERT_EQ(sums.peak[i], r.peak) << "cell " << cx << "," << cy;
        }
}

// A part of the picture against a reference that starts elsewhere (as a
// re-saved piece does): the part's cells are set, the others left alone.
TEST_P(CellPasses, PartAgainstAShiftedReferenceSetsOnlyItsCells) {
    const NvBitmap &a = *a_;
    const int32_t cellsAcross = (a.width + 3) / 4, cellsDown = (a.height + 3) / 4;
    const PixelArea part{(cellsAcross / 3) * kCellSize, (cellsDown / 2) * kCellSize,
                         std::min(a.width, (cellsAcross * 2 / 3 + 1) * kCellSize), a.height};
    // The reference holds the part and a margin of 5 pixels, 7 above.
    const int32_t bLeft = std::max(0, part.left - 5), bTop = std::max(0, part.top - 7);
    std::mt19937 random(99);
    platform::BitmapPtr piece(platform::AllocBitmap(part.right - bLeft, part.bottom - bTop));
    for (int32_t y = 0; y < piece->height; ++y)
        for (int32_t x = 0; x < piece->width; ++x)
            piece->pixels[static_cast<size_t>(y) * piece->width + x] =
                b_->pixels[static_cast<size_t>(y + bTop) * a.width + x + bLeft];
    const platform::BitmapPtr changed = Changed(*piece, random);

    CellSums sums(a.width, a.height);
    std::fill(sums.red.begin(), sums.red.end(), -7777);
    std::fill(sums.peak.begin(), sums.peak.end(), uint8_t{201});
    zelforge::SumCellDifferences(a, *changed, bLeft, bTop, part, sums);
    for (int32_t cy = 0; cy < sums.rows; ++cy)
        for (int32_t cx = 0; cx < sums.columns; ++cx) {
            const size_t i = static_cast<size_t>(cy) * sums.columns + cx;
            const bool inside = cx * kCellSize >= part.left && cx * kCellSize < part.right &&
                                cy * kCellSize >= part.top && cy * kCellSize < part.bottom;
            if (!inside) {
                ASSERT_EQ(sums.red[i], -7777) << "cell " << cx << "," << cy << " outside the part changed";
                ASSERT_EQ(sums.peak[i], 201) << "cell " << cx << "," << cy << " outside the part changed";
                continue;
            }
            const CellReference r = SumOver(a, *changed, bLeft, bTop, cx * kCellSize, cy * kCellSize,
                                            (cx + 1) * kCellSize, (cy + 1) * kCellSize);
            ASSERT_EQ(sums.red[i], r.red) << "cell " << cx << "," << cy;
            ASSERT_EQ(sums.green[i], r.green) << "cell " << cx << "," << cy;
            ASSERT_EQ(sums.blue[i], r.blue) << "cell " << cx << "," << cy;
            ASSERT_EQ(sums.peak[i], r.peak) << "cell " << cx << "," << cy;
        }
}

// The measure as stated: the mean over the window's pixels (the cell and
// its neighbours inside the picture) reaches the level in some channel, or
// one pixel of the cell differs by the peak level.
bool ChangedByDefinition(const NvBitmap &a, const NvBitmap &b, int32_t cx, int32_t cy, DetectionLevels levels) {
    const int32_t x0 = std::max(0, (cx - 1) * kCellSize), y0 = std::max(0, (cy - 1) * kCellSize);
    const int32_t x1 = std::min(a.width, (cx + 2) * kCellSize), y1 = std::min(a.height, (cy + 2) * kCellSize);
    const CellReference window = SumOver(a, b, 0, 0, x0, y0, x1, y1);
    const double pixels = static_cast<double>(x1 - x0) * (y1 - y0);
    for (const int32_t sum : {window.red, window.green, window.blue})
        if (std::abs(sum) / pixels >= levels.meanLevels) return true;
    const CellReference own = SumOver(a, b, 0, 0, cx * kCellSize, cy * kCellSize, (cx + 1) * kCellSize,
                                      (cy + 1) * kCellSize);
    return own.peak >= levels.peakLevels;
}

TEST_P(CellPasses, FlagsFollowTheDefinitionAtEveryLevel) {
    const NvBitmap &a = *a_, &b = *b_;
    CellSums sums(a.width, a.height);
    zelforge::SumCellDifferences(a, b, 0, 0, {0, 0, a.width, a.height}, sums);
    for (const DetectionLevels levels : {zelforge::kLosslessLevels, zelforge::kJpegLevels,
                                         zelforge::kJpegNoReferenceLevels, DetectionLevels{1, 8}}) {
        const CellFlags flags = zelforge::FlagAllCells(sums, levels);
        ASSERT_EQ(flags.columns, sums.columns);
        ASSERT_EQ(flags.rows, sums.rows);
        int flagged = 0, unflagged = 0;
        for (int32_t cy = 0; cy < flags.rows; ++cy)
            for (int32_t cx = 0; cx < flags.columns; ++cx) {
                const bool flag = flags.flags[static_cast<size_t>(cy) * flags.columns + cx] != 0;
                flagged += flag;
                unflagged += !flag;
                ASSERT_EQ(flag, ChangedByDefinition(a, b, cx, cy, levels))
                    << "cell " << cx << "," << cy << " at levels " << levels.meanLevels << "/" << levels.peakLevels;
            }
        // The pictures must decide both ways, or the comparison shows nothing.
        if (flags.columns * flags.rows >= 40) {
            EXPECT_GT(flagged, 0) << "levels " << levels.meanLevels << "/" << levels.peakLevels;
            EXPECT_GT(unflagged, 0) << "levels " << levels.meanLevels << "/" << levels.peakLevels;
        }
    }
}

// Flagging a part takes in the neighbours' sums outside it and writes
// nothing outside it.
TEST_P(CellPasses, FlaggingAPartMatchesTheWholeThereAndLeavesTheRest) {
    const NvBitmap &a = *a_, &b = *b_;
    CellSums sums(a.width, a.height);
    zelforge::SumCellDifferences(a, b, 0, 0, {0, 0, a.width, a.height}, sums);
    const CellFlags whole = zelforge::FlagAllCells(sums, zelforge::kJpegLevels);
    const CellArea part{sums.columns / 4, sums.rows / 3, std::max(sums.columns / 4 + 1, sums.columns * 3 / 4),
                        sums.rows};
    CellFlags flags = zelforge::NoFlags(sums);
    std::fill(flags.flags.begin(), flags.flags.end(), uint8_t{5});
    zelforge::FlagCells(sums, zelforge::kJpegLevels, part, flags);
    for (int32_t cy = 0; cy < sums.rows; ++cy)
        for (int32_t cx = 0; cx < sums.columns; ++cx) {
            const size_t i = static_cast<size_t>(cy) * sums.columns + cx;
            const bool inside = cx >= part.left && cx < part.right && cy >= part.top && cy < part.bottom;
            ASSERT_EQ(flags.flags[i], inside ? whole.flags[i] : 5) << "cell " << cx << "," << cy;
        }
}

// The one-pass form flags as it sums: it must give the same sums and flags
// as the two passes one after the other.
TEST_P(CellPasses, OnePassEqualsSumsThenFlags) {
    const NvBitmap &a = *a_, &b = *b_;
    CellSums apart(a.width, a.height);
    zelforge::SumCellDifferences(a, b, 0, 0, {0, 0, a.width, a.height}, apart);
    for (const DetectionLevels levels : {zelforge::kLosslessLevels, zelforge::kJpegLevels}) {
        CellSums together(a.width, a.height);
        const CellFlags flags = zelforge::SumAndFlagAllCells(a, b, levels, together);
        EXPECT_EQ(together.red, apart.red);
        EXPECT_EQ(together.green, apart.green);
        EXPECT_EQ(together.blue, apart.blue);
        EXPECT_EQ(together.peak, apart.peak);
        EXPECT_EQ(flags.flags, zelforge::FlagAllCells(apart, levels).flags);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CellPasses, testing::ValuesIn(kSizes),
                         [](const testing::TestParamInfo<SizeCase> &info) { return info.param.name; });

// Differences beyond what 16 bits hold for a whole cell row at once: every
// pixel at 255 against 0, and the other way round.
TEST(CellSumsExtremes, FullScaleDifferencesBothWays) {
    for (const bool up : {true, false}) {
        platform::BitmapPtr a(platform::AllocBitmap(23, 9)), b(platform::AllocBitmap(23, 9));
        std::fill(a->pixels, a->pixels + 23 * 9, up ? 0x00FFFFFFu : 0u);
        std::fill(b->pixels, b->pixels + 23 * 9, up ? 0u : 0x00FFFFFFu);
        CellSums sums(23, 9);
        zelforge::SumCellDifferences(*a, *b, 0, 0, {0, 0, 23, 9}, sums);
        const int sign = up ? 1 : -1;
        for (int32_t cy = 0; cy < sums.rows; ++cy)
            for (int32_t cx = 0; cx < sums.columns; ++cx) {
                const int32_t pixels = std::min(4, 23 - cx * 4) * std::min(4, 9 - cy * 4);
                const size_t i = static_cast<size_t>(cy) * sums.columns + cx;
                EXPECT_EQ(sums.red[i], sign * 255 * pixels);
                EXPECT_EQ(sums.green[i], sign * 255 * pixels);
                EXPECT_EQ(sums.blue[i], sign * 255 * pixels);
                EXPECT_EQ(sums.peak[i], 255);
            }
    }
}

// Clearing an area that reaches past the grid (a tile's ring at the
// picture's edge) zeroes its cells inside the grid and nothing else.
TEST(CellSumsClear, ZeroesTheAreaClippedToTheGrid) {
    CellSums sums(37, 23, zelforge::CellStart::Unset);  // 10 x 6 cells
    std::fill(sums.red.begin(), sums.red.end(), 3);
    std::fill(sums.green.begin(), sums.green.end(), -4);
    std::fill(sums.blue.begin(), sums.blue.end(), 5);
    std::fill(sums.peak.begin(), sums.peak.end(), uint8_t{6});
    const CellArea area{-1, 2, 4, 9};
    sums.Clear(area);
    for (int32_t cy = 0; cy < sums.rows; ++cy)
        for (int32_t cx = 0; cx < sums.columns; ++cx) {
            const size_t i = static_cast<size_t>(cy) * sums.columns + cx;
            const bool inside = cx < area.right && cy >= area.top;
            EXPECT_EQ(sums.red[i], inside ? 0 : 3) << cx << "," << cy;
            EXPECT_EQ(sums.green[i], inside ? 0 : -4) << cx << "," << cy;
            EXPECT_EQ(sums.blue[i], inside ? 0 : 5) << cx << "," << cy;
            EXPECT_EQ(sums.peak[i], inside ? 0 : 6) << cx << "," << cy;
        }
}

}  // namespace
