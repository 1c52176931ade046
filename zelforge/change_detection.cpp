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

// The chroma of a JPEG is stored in blocks of up to 32 rows (4 x 8 at the
// largest vertical sampling): a re-saved band must start on such a row to
// be cut into the same blocks as the whole picture was.
constexpr int32_t kBlockRows = 32;
// Rows a band reaches beyond the rows it is needed for: the decoder blends
// chroma across block rows, so the outer block row of a band is not exact.
constexpr int32_t kBandMargin = kBlockRows + 2 * kCellSize;

// Per cell: the signed sum of differences of each channel and the largest
// absolute difference of any channel.
struct CellSums {
    int32_t columns = 0;
    int32_t rows = 0;
    std::vector<int32_t> sums;  // 3 per cell: red, green, blue
    std::vector<uint8_t> peak;

    CellSums(int32_t width, int32_t height)
        : columns((width + kCellSize - 1) / kCellSize), rows((height + kCellSize - 1) / kCellSize),
          sums(static_cast<size_t>(columns) * rows * 3, 0), peak(static_cast<size_t>(columns) * rows, 0) {}
};

// Adds rows [top, bottom) of a - b into the cells. top is a multiple of the
// cell size; b's row y is referenceRows[y - referenceTop].
void Accumulate(const NvBitmap &a, const NvBitmap &b, int32_t referenceTop, int32_t top, int32_t bottom,
                CellSums &cells) {
    const int32_t width = a.width;
    std::vector<int16_t> dr(static_cast<size_t>(width)), dg(dr.size()), db(dr.size());
    for (int32_t y = top; y < bottom; ++y) {
        const uint32_t *pa = a.pixels + static_cast<size_t>(y) * width;
        const uint32_t *pb = b.pixels + static_cast<size_t>(y - referenceTop) * width;
        // Plain loops over a row: the compiler turns them into vector code.
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = pa[x], q = pb[x];
            dr[x] = static_cast<int16_t>(static_cast<int>((p >> 16) & 0xFF) - static_cast<int>((q >> 16) & 0xFF));
            dg[x] = static_cast<int16_t>(static_cast<int>((p >> 8) & 0xFF) - static_cast<int>((q >> 8) & 0xFF));
            db[x] = static_cast<int16_t>(static_cast<int>(p & 0xFF) - static_cast<int>(q & 0xFF));
        }
        int32_t *sums = cells.sums.data() + static_cast<size_t>(y / kCellSize) * cells.columns * 3;
        uint8_t *peak = cells.peak.data() + static_cast<size_t>(y / kCellSize) * cells.columns;
        for (int32_t cx = 0; cx < cells.columns; ++cx) {
            const int32_t x0 = cx * kCellSize, x1 = std::min(width, x0 + kCellSize);
            int32_t r = 0, g = 0, bl = 0, m = peak[cx];
            for (int32_t x = x0; x < x1; ++x) {
                r += dr[x];
                g += dg[x];
                bl += db[x];
                m = std::max({m, std::abs(dr[x]), std::abs(dg[x]), std::abs(db[x])});
            }
            sums[3 * cx] += r;
            sums[3 * cx + 1] += g;
            sums[3 * cx + 2] += bl;
            peak[cx] = static_cast<uint8_t>(m);
        }
    }
}

int32_t CellExtent(int32_t cell, int32_t size) { return std::min(kCellSize, size - cell * kCellSize); }

// The flags of the measure (see the header) over all cells.
CellFlags Flag(const CellSums &cells, int32_t width, int32_t height, DetectionLevels levels) {
    const int32_t w = cells.columns, h = cells.rows;
    // Sums over three cells across, then three cells down.
    std::vector<int32_t> across(cells.sums.size());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                int32_t s = 0;
                for (int32_t xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx)
                    s += cells.sums[(static_cast<size_t>(y) * w + xx) * 3 + c];
                across[(static_cast<size_t>(y) * w + x) * 3 + c] = s;
            }
    CellFlags out;
    out.columns = w;
    out.rows = h;
    out.cellSize = kCellSize;
    out.pictureWidth = width;
    out.pictureHeight = height;
    out.flags.assign(static_cast<size_t>(w) * h, 0);
    for (int32_t y = 0; y < h; ++y) {
        const int32_t y0 = std::max(0, y - 1), y1 = std::min(h - 1, y + 1);
        int32_t windowRows = 0;
        for (int32_t yy = y0; yy <= y1; ++yy) windowRows += CellExtent(yy, height);
        for (int32_t x = 0; x < w; ++x) {
            const size_t at = static_cast<size_t>(y) * w + x;
            if (cells.peak[at] >= levels.peakLevels) {
                out.flags[at] = 1;
                continue;
            }
            int32_t windowColumns = 0;
            for (int32_t xx = std::max(0, x - 1); xx <= std::min(w - 1, x + 1); ++xx)
                windowColumns += CellExtent(xx, width);
            const int64_t limit = int64_t{levels.meanLevels} * windowRows * windowColumns;
            for (int c = 0; c < 3 && !out.flags[at]; ++c) {
                int64_t s = 0;
                for (int32_t yy = y0; yy <= y1; ++yy) s += across[(static_cast<size_t>(yy) * w + x) * 3 + c];
                if (std::llabs(s) >= limit) out.flags[at] = 1;
            }
        }
    }
    return out;
}

bool AnyFlag(const CellFlags &cells) {
    return std::any_of(cells.flags.begin(), cells.flags.end(), [](uint8_t f) { return f != 0; });
}

struct RowBand {
    int32_t top;
    int32_t bottom;
};

// Bands of rows, on block-row boundaries, around every row of flagged cells.
std::vector<RowBand> BandsAround(const CellFlags &cells) {
    std::vector<RowBand> bands;
    for (int32_t cy = 0; cy < cells.rows; ++cy) {
        const uint8_t *row = cells.flags.data() + static_cast<size_t>(cy) * cells.columns;
        if (std::find(row, row + cells.columns, uint8_t{1}) == row + cells.columns) continue;
        const int32_t needTop = cy * kCellSize - kBandMargin;
        const int32_t needBottom = (cy + 1) * kCellSize + kBandMargin;
        const int32_t top = std::max(0, needTop / kBlockRows * kBlockRows);
        const int32_t bottom =
            std::min(cells.pictureHeight, (needBottom + kBlockRows - 1) / kBlockRows * kBlockRows);
        if (!bands.empty() && top <= bands.back().bottom)
            bands.back().bottom = std::max(bands.back().bottom, bottom);
        else
            bands.push_back({top, bottom});
    }
    return bands;
}

// The measure against the old picture re-saved like the new one, band by
// band. Empty when a band cannot be re-saved.
std::optional<CellFlags> FlagAgainstResaved(const NvBitmap &oldPicture, const NvBitmap &newPicture,
                                            const CellFlags &candidates, const ResaveBand &resave) {
    const int32_t width = newPicture.width, height = newPicture.height;
    CellSums sums(width, height);
    for (const RowBand &band : BandsAround(candidates)) {
        const int32_t rows = band.bottom - band.top;
        platform::BitmapPtr slice(platform::AllocBitmap(width, rows));
        if (!slice) return std::nullopt;
        std::memcpy(slice->pixels, oldPicture.pixels + static_cast<size_t>(band.top) * width,
                    sizeof(uint32_t) * static_cast<size_t>(width) * rows);
        platform::BitmapPtr resaved = resave(*slice);
        if (!resaved || resaved->width != width || resaved->height != rows) return std::nullopt;
        Accumulate(newPicture, *resaved, band.top, band.top, band.bottom, sums);
    }
    return Flag(sums, width, height, kJpegLevels);
}

}  // namespace

std::vector<ChangeRect> DetectChanges(const NvBitmap &oldPicture, const NvBitmap &newPicture, NewPictureKind kind,
                                      const ResaveBand &resave) {
    const int32_t width = newPicture.width, height = newPicture.height;
    if (width <= 0 || height <= 0 || oldPicture.width != width || oldPicture.height != height) return {};
    CellSums sums(width, height);
    Accumulate(newPicture, oldPicture, 0, 0, height, sums);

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
