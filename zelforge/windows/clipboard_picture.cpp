#include "zelforge/windows/clipboard_picture.h"

#include <cstring>
#include <vector>

#include "imagelib/gra.h"
#include "zelforge/windows/window_parts.h"

namespace zelforge::win32 {

namespace {

// The clipboard's bitmap as 0x00RRGGBB pixels, whatever depth it was made
// at: GetDIBits converts to a 32-bit top-down DIB, whose B, G, R, 0 bytes are
// those words in memory.
platform::BitmapPtr FromClipboardBitmap() {
    auto bitmap = static_cast<WindowsHBITMAP>(GetClipboardData(CF_BITMAP));
    if (bitmap == nullptr) return nullptr;
    BITMAP header{};
    if (GetObjectW(bitmap, sizeof header, &header) == 0) return nullptr;
    if (header.bmWidth <= 0 || header.bmHeight <= 0 ||
        !platform::BitmapSizeAllowed(header.bmWidth, header.bmHeight))
        return nullptr;
    platform::BitmapPtr picture(platform::AllocBitmap(header.bmWidth, header.bmHeight));
    if (!picture) return nullptr;
    BITMAPINFO info = PictureLayout(header.bmWidth, header.bmHeight);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(header.bmHeight), picture->pixels, &info,
                               DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != header.bmHeight) return nullptr;
    const size_t count = static_cast<size_t>(header.bmWidth) * static_cast<size_t>(header.bmHeight);
    // The fourth byte is alpha or nothing; the pictures here have none.
    for (size_t i = 0; i < count; ++i) picture->pixels[i] &= 0x00FFFFFFu;
    return picture;
}

platform::BitmapPtr FromPngFormat(const Gra &gra) {
    const UINT png = RegisterClipboardFormatW(L"PNG");
    if (png == 0 || !IsClipboardFormatAvailable(png)) return nullptr;
    HANDLE data = GetClipboardData(png);
    if (data == nullptr) return nullptr;
    const SIZE_T size = GlobalSize(data);
    const void *bytes = GlobalLock(data);
    if (bytes == nullptr) return nullptr;
    // A copy: the library reads at its own pace, the clipboard is shared.
    std::vector<unsigned char> copy(static_cast<const unsigned char *>(bytes),
                                    static_cast<const unsigned char *>(bytes) + size);
    GlobalUnlock(data);
    return platform::BitmapPtr(gra.LoadFromMemory(copy.data(), copy.size()));
}

std::string FirstCopiedFile() {
    if (!IsClipboardFormatAvailable(CF_HDROP)) return {};
    auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    if (drop == nullptr || DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 0) return {};
    const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    std::wstring name(length + 1, L'\0');
    const UINT got = DragQueryFileW(drop, 0, name.data(), length + 1);
    name.resize(got);
    return CorePath(name);
}

}  // namespace

ClipboardOffer ReadClipboard(HWND owner, const Gra &gra) {
    ClipboardOffer offer;
    // Another program may hold the clipboard for a moment.
    bool open = false;
    for (int attempt = 0; attempt < 20 && !open; ++attempt) {
        open = OpenClipboard(owner) != FALSE;
        if (!open) Sleep(10);
    }
    if (!open) return offer;
    if (IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(CF_DIB) ||
        IsClipboardFormatAvailable(CF_DIBV5))
        offer.picture = FromClipboardBitmap();
    if (!offer.picture) offer.picture = FromPngFormat(gra);
    if (!offer.picture) offer.copiedFile = FirstCopiedFile();
    CloseClipboard();
    return offer;
}

}  // namespace zelforge::win32
