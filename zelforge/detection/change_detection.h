#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "zelforge/detection/cell_sums.h"
#include "zelforge/detection/change_rect.h"

class Gra;

namespace zelforge {

// How the corrected picture was stored, which decides what counts as noise.
enum class NewPictureKind {
    Lossless,  // PNG, BMP, GIF: every difference the author did not make is decoder rounding
    Jpeg,      // a JPEG: re-saving noise on top, strongest along hard colour edges
};

// Re-saves a piece of the old picture the way the new JPEG was saved (its
// quantisation tables and chroma sampling) and decodes it again; null when
// that is not possible. The piece's top-left corner lies on multiples of 32
// in the picture, so it is cut into the same blocks as the whole was; only
// pieces around candidate cells are re-saved, in tiles of 128 x 128 with a
// margin of 32 all round.
using ResaveBand = std::function<platform::BitmapPtr(const NvBitmap &band)>;

// The measure. Pixels are compared as signed differences per channel
// (new - reference) in cells of 4 x 4 pixels. A cell changed when, in any
// channel,
//  - the mean signed difference over the 12 x 12 pixels of the cell and its
//    eight neighbours (fewer at the picture's edges) is at least meanLevels: re-encoding noise is close to
//    zero-mean, a real edit shifts the mean, even a faint one; or
//  - one of its own pixels differs by at least peakLevels: thin strokes,
//    which averaging would wash out.
// For a lossless new picture the reference is the old picture. For a JPEG,
// the cells that changed against the old picture are checked again against
// the old picture re-saved like the new one (resave): re-saving noise is then
// on both sides and cancels, so only cells that changed both times count
// (only tiles that hold candidates are re-saved; a window reaching into a
// tile that was not counts its cells there as unchanged).
// Without resave, or when it fails, a JPEG is judged against the old picture
// with the higher kJpegNoReferenceLevels.
//
// Changed cells become rectangles through GroupFlaggedCells (at most 16).
// For a JPEG they cover every changed cell and its neighbours: re-saving
// noise spreads an edit's traces beyond the cells the measure flags. For a
// lossless new picture they cover only the cells (changed ones and their
// neighbours) whose own pixels differ by more than kLosslessRoundingLevels:
// the edit itself out to the cells it touches, not a ring of cells that the
// window's mean flags beside a strong edit or that merely lie next to it.
//
// Cells, levels and the passes over them: cell_sums.h.
//
// Contract: both pictures have the same, non-zero width and height;
// otherwise the result is empty. Deterministic: the same pictures always
// give the same rectangles, in the same order.
inline constexpr DetectionLevels kLosslessLevels{3, 16};
// The largest difference of a lossless new picture's pixel that is still
// taken for the old picture's decoder rounding when it bounds a rectangle.
inline constexpr int kLosslessRoundingLevels = 2;
inline constexpr DetectionLevels kJpegLevels{4, 40};
inline constexpr DetectionLevels kJpegNoReferenceLevels{10, 96};

[[nodiscard]] std::vector<ChangeRect> DetectChanges(const NvBitmap &oldPicture, const NvBitmap &newPicture,
                                                    NewPictureKind kind, const ResaveBand &resave);

// Whether the file's content is a JPEG (its first bytes), as the library
// tells formats: by content, never by name.
[[nodiscard]] bool FileIsJpeg(const std::string &path);

// DetectChanges for a new picture read from newPath, re-saving through the
// image library's NViewLibResaveLike when newPath is a JPEG. Safe to call
// from several threads at once.
[[nodiscard]] std::vector<ChangeRect> DetectChangesOfFile(const Gra &gra, const NvBitmap &oldPicture,
                                                          const NvBitmap &newPicture, const std::string &newPath);

}  // namespace zelforge
