/*
 * Grows the result window to fit measured text. The width keeps kTextLeft on both sides, and the
 * button keeps its designed offsets from the bottom right. For example, a 250-pixel-wide text
 * gives a width of max(209, 282) = 282 and a buttonLeft of 282 − 89 = 193.
 */
#include "zelfin/engine/result_view.h"

#include <algorithm>

namespace zelfin::result_view {

Layout LayoutFor(int textWidth, int textHeight) {
    constexpr int kGapAboveButton = 8;
    constexpr int kRightOfButton = kClientWidth - kButtonLeft;
    constexpr int kBelowButton = kClientHeight - kButtonTop;
    Layout layout;
    layout.clientWidth = std::max(kClientWidth, textWidth + 2 * kTextLeft);
    layout.clientHeight = std::max(kClientHeight, kTextTop + textHeight + kGapAboveButton + kBelowButton);
    layout.buttonLeft = layout.clientWidth - kRightOfButton;
    layout.buttonTop = layout.clientHeight - kBelowButton;
    return layout;
}

}  // namespace zelfin::result_view
