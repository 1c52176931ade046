#pragma once
#include <cstdint>
#include <string>

#include "zelforge/core/authoring_vars.h"
#include "zelforge/detection/change_rect.h"

namespace zelforge {

// The old JPEG an entry patches, as it was when its marking began.
struct OldFileNote {
    std::string name;  // without folder, code page 932: the entry's name line
    int32_t size = 0;  // in bytes: the entry's size line
    std::string hash;  // SHA-256, lower-case hex: its "zelfin.sum" line
    std::string path;  // where it lies, in the file system's encoding: finishing works out its result from it
};

// One rectangle to record, everything said: the window fills it from its
// marking state, the batch command from a detected rectangle.
struct RecordRequest {
    OldFileNote oldFile;
    // The old picture's width and height: the scramble key and the bounds
    // the rectangle must keep to.
    int32_t oldWidth = 0;
    int32_t oldHeight = 0;
    // Columns x .. x + width - 1, rows y .. y + height - 1 of the update
    // image; the entry's position lines are x and y.
    ChangeRect rectangle;
    RecordSettings settings;
};

}  // namespace zelforge
