#pragma once
#include "platform/win32/windows_api.h"

#include <string>

#include "platform/bitmap.h"

class Gra;

namespace zelforge::win32 {

// What the clipboard offers as an update image: a picture, or the first
// file copied in Explorer (to be taken as if it had been dropped), or
// neither.
struct ClipboardOffer {
    platform::BitmapPtr picture;
    std::string copiedFile;  // UTF-8 with '/' separators; empty when none
};

// Reads the clipboard in the order Windows programs offer pictures: a bitmap
// (CF_BITMAP, which Windows also makes from CF_DIB and CF_DIBV5), then the
// registered "PNG" format (what many programs, and Wine for image/png, put
// there alone), decoded by the image library, then CF_HDROP.
[[nodiscard]] ClipboardOffer ReadClipboard(HWND owner, const Gra &gra);

}  // namespace zelforge::win32
