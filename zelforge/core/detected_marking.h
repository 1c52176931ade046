#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture_holder.h"
#include "zelforge/core/authoring_vars.h"
#include "zelforge/detection/change_rect.h"

class Gra;

namespace zelforge {

enum class DetectionStart {
    NotMarking,     // no update image is being marked: nothing happened
    OldUnreadable,  // the old JPEG no longer decodes to the update image's size
    NoChange,       // nothing marked
    Marked,         // the first rectangle is marked; Rectangles() lists all
};

// "差分を検出": the rectangles detection finds for the current intake, marked
// one after the other as if the author had clicked their corners (left on the
// top-left corner, right just past the bottom-right one), so markers, OK and
// manual clicks behave exactly as in marking by hand.
class DetectedMarking {
public:
    // Detection for the intake in Marking: the old JPEG at oldPath, decoded
    // again (the shown picture already carries the update image), against
    // the clean update image in image2. droppedPath is the file the update
    // image came from, empty for a paste: a JPEG file is compared with the
    // old picture re-saved like it; a pasted picture, whose history is
    // unknown, is judged at the levels for a JPEG without that reference.
    // On Marked the first rectangle's corners are set and drawn; okEnabled
    // receives whether OK is to be enabled.
    [[nodiscard]] DetectionStart Start(const Gra &gra, const std::string &oldPath, const std::string &droppedPath,
                                       platform::PictureHolder &image1, platform::PictureHolder &image2,
                                       AuthoringVars &vars, bool &okEnabled);

    // After OK recorded a rectangle: when more are waiting, the intake goes
    // back to Marking on the same update image (image1 shows it again, image2
    // holds it clean) with the next rectangle marked; the result says whether
    // OK is to be enabled. Empty when none is waiting.
    [[nodiscard]] std::optional<bool> MarkNext(platform::PictureHolder &image1, platform::PictureHolder &image2,
                                               AuthoringVars &vars);

    // Forgets the waiting rectangles (another old JPEG, another update image).
    void Clear();

    // Outlines every rectangle still to be recorded on the shown picture,
    // from two pixels outside its edges (the recorded pixels come from the clean
    // update image, never from image1), thick enough to stay visible when a
    // large picture is shown scaled down. Start and MarkNext draw them; the
    // windows call it again after a manual press, which redraws the picture
    // from the clean copy.
    void DrawOutlines(platform::PictureHolder &image1) const;

    // After MarkNext found none waiting: the log line counting the detected
    // rectangles now recorded, and the detection forgotten; empty when no
    // detection was under way.
    [[nodiscard]] std::optional<std::string> TakeRecordedLogLine();

    [[nodiscard]] const std::vector<ChangeRect> &Rectangles() const { return found_; }
    [[nodiscard]] size_t Waiting() const { return waiting_.size(); }

private:
    std::vector<ChangeRect> found_;
    std::deque<ChangeRect> waiting_;  // the marked one first
    platform::BitmapPtr clean_;       // the update image, for the next rectangles
};

// The colour of those outlines (0x00BBGGRR), apart from the red corner
// markers.
inline constexpr uint32_t kOutlineColorRef = 0x00FFFF;

// The thickness of those outlines on a picture of that size: one pixel, and
// one more for every 1000 pixels of its longer side.
[[nodiscard]] int32_t OutlineThickness(int32_t width, int32_t height);

// The log line for rectangle number (from 1) of a detection.
[[nodiscard]] std::string DetectedRectangleLogLine(int number, const ChangeRect &rect);

}  // namespace zelforge
