#include "zelforge/detection/change_detection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "imagelib/gra.h"
#include "platform/file.h"
#include "zelforge/detection/cell_sums.h"
#include "zelforge/detection/rectangle_grouping.h"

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

// The cells whose own pixels differ by more than decoder rounding.
std::vector<uint8_t> CellsBeyondRounding(const CellSums &sums) {
    std::vector<uint8_t> differing(sums.peak.size());
    for (size_t i = 0; i < differing.size(); ++i)
        differing[i] = static_cast<uint8_t>(sums.peak[i] > kLosslessRoundingLevels);
    return differing;
}

bool AnyFlag(const CellFlags &cells) {
    const auto end = static_cast<int32_t>(cells.flags.size());
    return NextFlagged(cells.flags.data(), 0, end) < end;
}

// Which tiles hold a candidate cell, row by row of tiles.
std::vector<uint8_t> TilesWithCandidates(const CellFlags &candidates, int32_t tileColumns, int32_t tileRows) {
    constexpr int32_t cellsPerTile = kTileSide / kCellSize;
    std::vector<uint8_t> tiles(static_cast<size_t>(tileColumns) * tileRows, 0);
    for (int32_t cy = 0; cy < candidates.rows; ++cy) {
        const uint8_t *row = candidates.flags.data() + static_cast<size_t>(cy) * candidates.columns;
        uint8_t *tileRow = tiles.data() + static_cast<size_t>(cy / cellsPerTile) * tileColumns;
        for (int32_t cx = NextFlagged(row, 0, candidates.columns); cx < candidates.columns;
             cx = NextFlagged(row, cx + 1, candidates.columns))
            tileRow[cx / cellsPerTile] = 1;
    }
    return tiles;
}

// The measure against the old picture re-saved like the new one, tile by
// tile over the tiles that hold candidates; the flags of other cells stay 0,
// and their sums 0 where a tile's windows reach into them. Empty when a tile
// cannot be re-saved.
std::optional<CellFlags> FlagAgainstResaved(const NvBitmap &oldPicture, const NvBitmap &newPicture,
                                            const CellFlags &candidates, const ResaveBand &resave) {
    const int32_t width = newPicture.width, height = newPicture.height;
    constexpr int32_t cellsPerTile = kTileSide / kCellSize;
    const int32_t tileColumns = (width + kTileSide - 1) / kTileSide, tileRows = (height + kTileSide - 1) / kTileSide;
    const std::vector<uint8_t> tiles = TilesWithCandidates(candidates, tileColumns, tileRows);
    const auto cellsOf = [&](int32_t tx, int32_t ty) {
        return CellArea{tx * cellsPerTile, ty * cellsPerTile, std::min(candidates.columns, (tx + 1) * cellsPerTile),
                        std::min(candidates.rows, (ty + 1) * cellsPerTile)};
    };
    // Only the tiles' cells are summed, and read with the ring around each:
    // those start at 0, the rest of the grid is never set.
    CellSums sums(width, height, CellStart::Unset);
    for (int32_t ty = 0; ty < tileRows; ++ty)
        for (int32_t tx = 0; tx < tileColumns; ++tx)
            if (tiles[static_cast<size_t>(ty) * tileColumns + tx]) {
                const CellArea cells = cellsOf(tx, ty);
                sums.Clear({cells.left - 1, cells.top - 1, cells.right + 1, cells.bottom + 1});
            }
    for (int32_t ty = 0; ty < tileRows; ++ty)
        for (int32_t tx = 0; tx < tileColumns; ++tx) {
            if (!tiles[static_cast<size_t>(ty) * tileColumns + tx]) continue;
            const PixelArea tile{tx * kTileSide, ty * kTileSide, std::min(width, (tx + 1) * kTileSide),
                                 std::min(height, (ty + 1) * kTileSide)};
            const PixelArea piece{std::max(0, tx * kTileSide - kTileMargin), std::max(0, ty * kTileSide - kTileMargin),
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
            SumCellDifferences(newPicture, *resaved, piece.left, piece.top, tile, sums);
        }
    // Flagged only once every tile is summed: a window at a tile's edge takes
    // in the next tile's cells.
    CellFlags flags = NoFlags(sums);
    for (int32_t ty = 0; ty < tileRows; ++ty)
        for (int32_t tx = 0; tx < tileColumns; ++tx)
            if (tiles[static_cast<size_t>(ty) * tileColumns + tx]) FlagCells(sums, kJpegLevels, cellsOf(tx, ty), flags);
    return flags;
}

}  // namespace

std::vector<ChangeRect> DetectChanges(const NvBitmap &oldPicture, const NvBitmap &newPicture, NewPictureKind kind,
                                      const ResaveBand &resave) {
    const int32_t width = newPicture.width, height = newPicture.height;
    if (width <= 0 || height <= 0 || oldPicture.width != width || oldPicture.height != height) return {};
    CellSums sums(width, height, CellStart::Unset);
    const bool lossless = kind == NewPictureKind::Lossless;
    CellFlags candidates = SumAndFlagAllCells(newPicture, oldPicture, lossless ? kLosslessLevels : kJpegLevels, sums);
    if (!AnyFlag(candidates)) return {};
    // No re-saving noise spreads around a lossless edit: a rectangle needs
    // only the cells that hold part of it.
    if (lossless) return GroupFlaggedCells(candidates, CellsBeyondRounding(sums));

    std::optional<CellFlags> confirmed;
    if (resave) confirmed = FlagAgainstResaved(oldPicture, newPicture, candidates, resave);
    if (!confirmed) return GroupFlaggedCells(FlagAllCells(sums, kJpegNoReferenceLevels));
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
