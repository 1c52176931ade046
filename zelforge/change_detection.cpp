#include "change_detection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "imagelib/gra.h"
#include "platform/file.h"
#include "rectangle_grouping.h"

namespace zelforge {

namespace {

// The blocks of a JPEG cover up to 32 x 32 pixels (8 x 8 chroma samples at
// the largest sampling factors): a re-saved piece must start on such a
// boundary to be cut into the same blocks as the whole picture was.
constexpr int32_t kBlockSide = 32;
// The old picture is re-saved in tiles of this side, each with a margin of
// one block all round: the decoder blends chroma across block edges, so the
// outer blocks of a piece are not exact.
constexpr int32_t kTileSide = 128;
constexpr int32_t kTileMargin = kBlockSide;

// Per cell: the signed sum of differences of each channel (one plane per
// channel) and the largest absolute difference of any channel.
struct CellSums {
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<int32_t> red, green, blue;
    std::vector<uint8_t> peak;

    CellSums(int32_t width, int32_t height)
        : columns((width + kCellSize - 1) / kCellSize), rows((height + kCellSize - 1) / kCellSize),
          red(static_cast<size_t>(columns) * rows, 0), green(red.size(), 0), blue(red.size(), 0),
          peak(red.size(), 0) {}
};

// A part of the picture: columns [left, right), rows [top, bottom); left and
// top are multiples of the cell size.
struct Area {
    int32_t left, top, right, bottom;
};

// Adds a - b over the area into the cells. b covers the picture from
// (bLeft, bTop) on: a's pixel (x, y) is b's (x - bLeft, y - bTop).
//
// The rows are walked as bytes (B, G, R, 0 per pixel in memory), one row of
// cells at a time: signed differences summed down the cell's rows and their
// largest magnitude kept, per byte position, in plain loops the compiler
// turns into vector code; only then are the 16 bytes of each cell folded.
void Accumulate(const NvBitmap &a, const NvBitmap &b, int32_t bLeft, int32_t bTop, Area area, CellSums &cells) {
    const size_t rowBytes = static_cast<size_t>(area.right - area.left) * 4;
    const int32_t firstCell = area.left / kCellSize;
    const int32_t cellCount = (area.right - area.left + kCellSize - 1) / kCellSize;
    // Padded to whole cells so that the fold needs no edge case; the padding stays 0.
    const size_t paddedBytes = static_cast<size_t>(cellCount) * kCellSize * 4;
    std::vector<int16_t> sum(paddedBytes);
    std::vector<uint8_t> peak(paddedBytes);
    for (int32_t cellTop = area.top; cellTop < area.bottom; cellTop += kCellSize) {
        std::fill(sum.begin(), sum.end(), int16_t{0});
        std::fill(peak.begin(), peak.end(), uint8_t{0});
        const int32_t cellBottom = std::min(area.bottom, cellTop + kCellSize);
        for (int32_t y = cellTop; y < cellBottom; ++y) {
            const auto *pa =
                reinterpret_cast<const uint8_t *>(a.pixels + static_cast<size_t>(y) * a.width + area.left);
            const auto *pb = reinterpret_cast<const uint8_t *>(
                b.pixels + static_cast<size_t>(y - bTop) * b.width + (area.left - bLeft));
            int16_t *s = sum.data();
            uint8_t *p = peak.data();
            for (size_t i = 0; i < rowBytes; ++i) {
                const int d = static_cast<int>(pa[i]) - static_cast<int>(pb[i]);
                s[i] = static_cast<int16_t>(s[i] + d);
                const auto magnitude = static_cast<uint8_t>(d < 0 ? -d : d);
                p[i] = p[i] > magnitude ? p[i] : magnitude;
            }
        }
        const size_t at0 = static_cast<size_t>(cellTop / kCellSize) * cells.columns + firstCell;
        for (int32_t c = 0; c < cellCount; ++c) {
            const int16_t *s = sum.data() + static_cast<size_t>(c) * kCellSize * 4;
            const uint8_t *p = peak.data() + static_cast<size_t>(c) * kCellSize * 4;
            int32_t blue = 0, green = 0, red = 0;
            uint8_t most = 0;
            for (int k = 0; k < kCellSize; ++k) {
                blue += s[4 * k];
                green += s[4 * k + 1];
                red += s[4 * k + 2];
            }
            for (int k = 0; k < kCellSize * 4; ++k) most = most > p[k] ? most : p[k];
            const size_t at = at0 + static_cast<size_t>(c);
            cells.red[at] += red;
            cells.green[at] += green;
            cells.blue[at] += blue;
            cells.peak[at] = std::max(cells.peak[at], most);
        }
    }
}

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

// Sums of each plane over the window of every cell: three across, then
// three down, as whole rows of cells.
struct WindowSums {
    std::vector<int32_t> red, green, blue;
};

void SumAcross(const std::vector<int32_t> &plane, int32_t w, int32_t h, std::vector<int32_t> &out) {
    out.assign(plane.size(), 0);
    for (int32_t y = 0; y < h; ++y) {
        const int32_t *in = plane.data() + static_cast<size_t>(y) * w;
        int32_t *o = out.data() + static_cast<size_t>(y) * w;
        for (int32_t x = 0; x < w; ++x) o[x] = in[x];
        for (int32_t x = 1; x < w; ++x) o[x] += in[x - 1];
        for (int32_t x = 0; x + 1 < w; ++x) o[x] += in[x + 1];
    }
}

void SumDown(const std::vector<int32_t> &across, int32_t w, int32_t h, std::vector<int32_t> &out) {
    out = across;
    for (int32_t y = 0; y < h; ++y) {
        int32_t *o = out.data() + static_cast<size_t>(y) * w;
        if (y > 0) {
            const int32_t *up = across.data() + static_cast<size_t>(y - 1) * w;
            for (int32_t x = 0; x < w; ++x) o[x] += up[x];
        }
        if (y + 1 < h) {
            const int32_t *down = across.data() + static_cast<size_t>(y + 1) * w;
            for (int32_t x = 0; x < w; ++x) o[x] += down[x];
        }
    }
}

// The flags of the measure (see the header) over all cells.
CellFlags Flag(const CellSums &cells, int32_t width, int32_t height, DetectionLevels levels) {
    const int32_t w = cells.columns, h = cells.rows;
    CellFlags out;
    out.columns = w;
    out.rows = h;
    out.cellSize = kCellSize;
    out.pictureWidth = width;
    out.pictureHeight = height;
    out.flags.assign(static_cast<size_t>(w) * h, 0);
    const std::vector<int32_t> columnsIn = WindowExtents(w, width), rowsIn = WindowExtents(h, height);
    std::vector<int32_t> across;
    std::vector<int32_t> window;
    for (const std::vector<int32_t> *plane : {&cells.red, &cells.green, &cells.blue}) {
        SumAcross(*plane, w, h, across);
        SumDown(across, w, h, window);
        for (int32_t y = 0; y < h; ++y) {
            const int32_t *s = window.data() + static_cast<size_t>(y) * w;
            uint8_t *f = out.flags.data() + static_cast<size_t>(y) * w;
            const int32_t perColumn = levels.meanLevels * rowsIn[static_cast<size_t>(y)];
            for (int32_t x = 0; x < w; ++x) {
                const int32_t limit = perColumn * columnsIn[static_cast<size_t>(x)];
                const int32_t magnitude = s[x] < 0 ? -s[x] : s[x];
                f[x] |= static_cast<uint8_t>(magnitude >= limit);
            }
        }
    }
    for (size_t i = 0; i < out.flags.size(); ++i)
        out.flags[i] |= static_cast<uint8_t>(cells.peak[i] >= levels.peakLevels);
    return out;
}

bool AnyFlag(const CellFlags &cells) {
    return std::any_of(cells.flags.begin(), cells.flags.end(), [](uint8_t f) { return f != 0; });
}

// The measure against the old picture re-saved like the new one, tile by
// tile over the tiles that hold candidates. Empty when a tile cannot be
// re-saved.
std::optional<CellFlags> FlagAgainstResaved(const NvBitmap &oldPicture, const NvBitmap &newPicture,
                                            const CellFlags &candidates, const ResaveBand &resave) {
    const int32_t width = newPicture.width, height = newPicture.height;
    CellSums sums(width, height);
    constexpr int32_t cellsPerTile = kTileSide / kCellSize;
    for (int32_t ty = 0; ty * kTileSide < height; ++ty)
        for (int32_t tx = 0; tx * kTileSide < width; ++tx) {
            bool any = false;
            for (int32_t cy = ty * cellsPerTile; cy < std::min(candidates.rows, (ty + 1) * cellsPerTile) && !any; ++cy)
                for (int32_t cx = tx * cellsPerTile; cx < std::min(candidates.columns, (tx + 1) * cellsPerTile); ++cx)
                    if (candidates.flags[static_cast<size_t>(cy) * candidates.columns + cx]) {
                        any = true;
                        break;
                    }
            if (!any) continue;
            const Area tile{tx * kTileSide, ty * kTileSide, std::min(width, (tx + 1) * kTileSide),
                            std::min(height, (ty + 1) * kTileSide)};
            const Area piece{std::max(0, tx * kTileSide - kTileMargin), std::max(0, ty * kTileSide - kTileMargin),
                             std::min(width, (tx + 1) * kTileSide + kTileMargin),
                             std::min(height, (ty + 1) * kTileSide + kTileMargin)};
            const int32_t pw = piece.right - piece.left, ph = piece.bottom - piece.top;
            platform::BitmapPtr slice(platform::AllocBitmap(pw, ph));
            if (!slice) return std::nullopt;
            for (int32_t y = 0; y < ph; ++y)
                std::memcpy(slice->pixels + static_cast<size_t>(y) * pw,
                            oldPicture.pixels + static_cast<size_t>(piece.top + y) * width + piece.left,
                            sizeof(uint32_t) * static_cast<size_t>(pw));
            platform::BitmapPtr resaved = resave(*slice);
            if (!resaved || resaved->width != pw || resaved->height != ph) return std::nullopt;
            Accumulate(newPicture, *resaved, piece.left, piece.top, tile, sums);
        }
    return Flag(sums, width, height, kJpegLevels);
}

}  // namespace

std::vector<ChangeRect> DetectChanges(const NvBitmap &oldPicture, const NvBitmap &newPicture, NewPictureKind kind,
                                      const ResaveBand &resave) {
    const int32_t width = newPicture.width, height = newPicture.height;
    if (width <= 0 || height <= 0 || oldPicture.width != width || oldPicture.height != height) return {};
    CellSums sums(width, height);
    Accumulate(newPicture, oldPicture, 0, 0, {0, 0, width, height}, sums);

    if (kind == NewPictureKind::Lossless) return GroupFlaggedCells(Flag(sums, width, height, kLosslessLevels));

    CellFlags candidates = Flag(sums, width, height, kJpegLevels);
    if (!AnyFlag(candidates)) return {};
    std::optional<CellFlags> confirmed;
    if (resave) confirmed = FlagAgainstResaved(oldPicture, newPicture, candidates, resave);
    if (!confirmed) return GroupFlaggedCells(Flag(sums, width, height, kJpegNoReferenceLevels));
    for (size_t i = 0; i < candidates.flags.size(); ++i) candidates.flags[i] &= confirmed->flags[i];
    return GroupFlaggedCells(candidates);
}

bool FileIsJpeg(const std::string &path) {
    platform::File file = platform::File::OpenRead(path);
    if (!file.IsOpen()) return false;
    uint8_t head[3] = {};
    return file.Read(head, sizeof head) == sizeof head && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

std::vector<ChangeRect> DetectChangesOfFile(const Gra &gra, const NvBitmap &oldPicture, const NvBitmap &newPicture,
                                            const std::string &newPath) {
    if (!FileIsJpeg(newPath)) return DetectChanges(oldPicture, newPicture, NewPictureKind::Lossless, nullptr);
    const ResaveBand resave = [&gra, &newPath](const NvBitmap &band) {
        return platform::BitmapPtr(gra.ResaveLike(newPath, band));
    };
    return DetectChanges(oldPicture, newPicture, NewPictureKind::Jpeg, resave);
}

}  // namespace zelforge
