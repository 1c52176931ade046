/*
 * Helpers shared by the windows. They scale designed 96-DPI sizes to the system DPI, create the
 * design font, convert text and paths between UTF-8 and wide strings, and draw library pictures as
 * top-down 32-bit DIBs.
 */
#include "zelforge/windows/window_parts.h"

#include <algorithm>
#include <vector>

#include "nviewlib/nviewlib.h"
#include "platform/win32/wide_path.h"
#include "zelforge/core/texts.h"

namespace zelforge::win32 {

namespace {

int SystemDpi() {
    // Read once and kept for the whole process; falls back to 96 when no screen DC is available or
    // the reading is not positive.
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        const int value = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen) ReleaseDC(nullptr, screen);
        return value > 0 ? value : 96;
    }();
    return dpi;
}

}  // namespace

// MulDiv rounds: at 144 DPI, a designed 12 becomes 12*144/96 = 18.
int Scale(int designed) { return MulDiv(designed, SystemDpi(), 96); }

HFONT MakeDesignFont(int designedHeight) {
    return CreateFontW(Scale(designedHeight), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       Wide(texts::kDesignFontFace).c_str());
}

std::wstring Wide(const std::string &utf8) { return platform::win32::WidePath(utf8); }

std::string TextOf(HWND control) {
    const int length = GetWindowTextLengthW(control);
    // One extra character for the terminator that GetWindowTextW writes; max keeps a negative
    // length from becoming a huge size.
    std::wstring text(static_cast<size_t>(std::max(length, 0)) + 1, L'\0');
    const int got = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
    // Cut to the count actually copied, which can be shorter than the length asked for.
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return platform::win32::Utf8Path(text);
}

void SetText(HWND control, const std::string &utf8) { SetWindowTextW(control, Wide(utf8).c_str()); }

std::string CorePath(const std::wstring &windowsPath) {
    std::string path = platform::win32::Utf8Path(windowsPath);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::wstring WindowsPath(const std::string &corePath) {
    std::wstring path = Wide(corePath);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

BITMAPINFO PictureLayout(int32_t width, int32_t height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

void DrawPicture(HDC dc, const NvBitmap &picture, int x, int y) {
    const BITMAPINFO info = PictureLayout(picture.width, picture.height);
    // Start scan 0 with picture.height lines sends the whole picture in one call.
    SetDIBitsToDevice(dc, x, y, static_cast<DWORD>(picture.width), static_cast<DWORD>(picture.height), 0, 0, 0,
                      static_cast<UINT>(picture.height), picture.pixels, &info, DIB_RGB_COLORS);
}

}  // namespace zelforge::win32
