/*
 * Places the top strip's controls, each position derived from the strip's size and the values
 * already set.
 */
#include "zelforge/core/top_strip_layout.h"

namespace zelforge {

void FormResizeLayout(TopStrip &s) {
    s.fileList.height = s.height;
    s.dirList.height = s.height - s.driveBox.height;
    s.dirList.left = s.fileList.width;
    s.driveBox.left = s.dirList.left;
    s.driveBox.top = s.dirList.height;
    s.memo.left = s.fileList.width + s.dirList.width;
    // Example: strip 645 wide, lists 105 and 118 wide, gives memo left 223 and width 422.
    s.memo.width = s.width - s.memo.left;
    s.memo.height = s.dirList.height;
    s.button.top = s.memo.height;
    s.button.left = s.memo.left;
}

}  // namespace zelforge
