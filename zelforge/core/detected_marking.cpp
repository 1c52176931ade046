/*
 * Marks detected change rectangles one at a time through the same corner presses as marking by
 * hand. Start decodes the old JPEG again and detects against the update image. It keeps every
 * result in found_, queues them in waiting_ and keeps a private copy of the update image in
 * clean_. After each OK, MarkNext drops the recorded front and restores both pictures from clean_.
 * Once the queue is empty, TakeRecordedLogLine yields the count.
 */
#include "zelforge/core/detected_marking.h"

#include <algorithm>
#include <cstring>

#include "imagelib/gra.h"
#include "platform/pen.h"
#include "zelforge/core/corner_marking.h"
#include "zelforge/core/texts.h"
#include "zelforge/detection/change_detection.h"

namespace zelforge {

namespace {

// Copies width × height 32-bit values as one block; for 640×480 that is 1228800 bytes. Empty when
// allocation fails.
platform::BitmapPtr Copy(const NvBitmap &picture) {
    platform::BitmapPtr copy(platform::AllocBitmap(picture.width, picture.height));
    if (copy)
        std::memcpy(copy->pixels, picture.pixels,
                    sizeof(uint32_t) * static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    return copy;
}

// The two presses of marking by hand.
bool MarkCorners(const ChangeRect &rect, platform::PictureHolder &image1, const platform::PictureHolder &image2,
                 AuthoringVars &vars) {
    (void)MarkingPress(vars, image1, image2, PressedButton::Left, rect.x, rect.y);
    // The right press lands one past the far edges: a 20×20 rectangle at (10,20) puts the
    // bottom-right corner at (30,40). Only this second result counts, since it reflects both
    // corners.
    return MarkingPress(vars, image1, image2, PressedButton::Right, rect.x + rect.width, rect.y + rect.height)
        .value_or(false);
}

}  // namespace

DetectionStart DetectedMarking::Start(const Gra &gra, const std::string &oldPath, const std::string &droppedPath,
                                      platform::PictureHolder &image1, platform::PictureHolder &image2,
                                      AuthoringVars &vars, bool &okEnabled) {
    // Set first so every early return leaves OK disabled.
    okEnabled = false;
    const NvBitmap *update = image2.Picture();
    // Returns before Clear, so an earlier detection survives this refusal.
    if (vars.AuthoringState != AuthoringMode::Marking || update == nullptr) return DetectionStart::NotMarking;
    Clear();
    platform::BitmapPtr old(gra.DecodePicture(oldPath));
    // Detection needs both pictures at one size.
    if (!old || old->width != update->width || old->height != update->height) return DetectionStart::OldUnreadable;
    found_ = droppedPath.empty() ? DetectChanges(*old, *update, NewPictureKind::Jpeg, nullptr)
                                 : DetectChangesOfFile(gra, *old, *update, droppedPath);
    if (found_.empty()) return DetectionStart::NoChange;
    // MarkNext rebuilds both pictures from this copy for the later rectangles.
    clean_ = Copy(*update);
    // Without the copy the later rectangles could not be restored, so the detection is dropped.
    if (!clean_) {
        found_.clear();
        return DetectionStart::OldUnreadable;
    }
    waiting_.assign(found_.begin(), found_.end());
    okEnabled = MarkCorners(waiting_.front(), image1, image2, vars);
    // Drawn after the press, because the press redraws image1 from the clean image and would erase
    // outlines drawn before it.
    DrawOutlines(image1);
    return DetectionStart::Marked;
}

std::optional<bool> DetectedMarking::MarkNext(platform::PictureHolder &image1, platform::PictureHolder &image2,
                                              AuthoringVars &vars) {
    if (!waiting_.empty()) waiting_.pop_front();
    // Leaves found_ in place so TakeRecordedLogLine can still count it.
    if (waiting_.empty() || !clean_) return std::nullopt;
    // Two copies: markers are drawn into image1, while image2 must stay clean.
    platform::BitmapPtr shown = Copy(*clean_), kept = Copy(*clean_);
    if (!shown || !kept) return std::nullopt;
    image1.SetPicture(std::move(shown));
    image2.SetPicture(std::move(kept));
    // Set back explicitly, with both corners unset as BeginMarking leaves them.
    vars.AuthoringState = AuthoringMode::Marking;
    vars.X1 = -1;
    vars.X2 = -1;
    const bool ok = MarkCorners(waiting_.front(), image1, image2, vars);
    DrawOutlines(image1);
    return ok;
}

void DetectedMarking::DrawOutlines(platform::PictureHolder &image1) const {
    NvBitmap *canvas = image1.Canvas();
    if (canvas == nullptr) return;
    const uint32_t pixel = platform::PixelFromColorRef(kOutlineColorRef);
    // Integer division: 2400×1800 gives 1 + 2 = 3.
    const int32_t thickness = OutlineThickness(canvas->width, canvas->height);
    for (const ChangeRect &rect : waiting_) {
        // Ring k lies k pixels outside the rectangle, from the second on: the
        // first ring holds the bottom-right corner marker (the press just past
        // the rectangle). DrawLine leaves out its end point, hence the one
        // pixel more on the far side.
        for (int32_t k = 2; k <= thickness + 1; ++k) {
            // For a 20×20 rectangle at (10,20), ring 2 spans 8..31 across and 18..41 down, clear
            // of the marker at (30,40) on ring 1.
            const int32_t left = rect.x - k, top = rect.y - k;
            const int32_t right = rect.x + rect.width - 1 + k, bottom = rect.y + rect.height - 1 + k;
            platform::DrawLine(*canvas, left, top, right + 1, top, pixel);
            platform::DrawLine(*canvas, left, bottom, right + 1, bottom, pixel);
            platform::DrawLine(*canvas, left, top, left, bottom + 1, pixel);
            platform::DrawLine(*canvas, right, top, right, bottom + 1, pixel);
        }
    }
}

int32_t OutlineThickness(int32_t width, int32_t height) { return 1 + std::max(width, height) / 1000; }

std::optional<std::string> DetectedMarking::TakeRecordedLogLine() {
    // Empty while rectangles are still waiting or when no detection ran; the count covers all of
    // found_.
    if (found_.empty() || !waiting_.empty()) return std::nullopt;
    std::string line = std::to_string(found_.size()) + texts::kDetectedRecordedSuffix;
    // The detection is forgotten here, so the line is produced only once.
    Clear();
    return line;
}

void DetectedMarking::Clear() {
    found_.clear();
    waiting_.clear();
    clean_.reset();
}

// For example, number 2 with a 20×20 rectangle at (10,20) gives the prefix followed by "2: 20x20
// (10,20)".
std::string DetectedRectangleLogLine(int number, const ChangeRect &rect) {
    return texts::kDetectedLogPrefix + std::to_string(number) + ": " + std::to_string(rect.width) + "x" +
           std::to_string(rect.height) + " (" + std::to_string(rect.x) + "," + std::to_string(rect.y) + ")";
}

}  // namespace zelforge
