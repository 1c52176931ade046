#pragma once
#include <cstdlib>

namespace platform {

// Whether Qt can be expected to open a window. Asked before any Qt object
// exists: without a display and without a platform plugin chosen
// (QT_QPA_PLATFORM, e.g. "offscreen"), creating the application aborts the
// process with Qt's own English message (status 134), which tells a user
// nothing; the programs say what to do instead.
[[nodiscard]] inline bool CanShowWindows() {
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char *value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace platform
