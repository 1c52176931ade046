#pragma once
#include "platform/win32/windows_api.h"

#include <cstdint>
#include <string>

struct NvBitmap;

namespace zelforge::win32 {

// Designed sizes are pixels at 96 dots per inch; the program declares itself
// DPI-aware (its manifest), so Windows does not stretch it and every size is
// scaled here by the system's DPI instead.
[[nodiscard]] int Scale(int designed);

// The designed font "ＭＳ Ｐゴシック" of the given designed height (negative:
// character height), Shift-JIS character set. The caller deletes it.
[[nodiscard]] HFONT MakeDesignFont(int designedHeight);

[[nodiscard]] std::wstring Wide(const std::string &utf8);
// A control's text as UTF-8.
[[nodiscard]] std::string TextOf(HWND control);
void SetText(HWND control, const std::string &utf8);

// A Windows path as the core takes it: UTF-8 with '/' between folders (the
// separator the core looks for; Windows accepts either).
[[nodiscard]] std::string CorePath(const std::wstring &windowsPath);
// And back, with '\' as Windows users read paths.
[[nodiscard]] std::wstring WindowsPath(const std::string &corePath);

// Draws a picture unscaled with its top-left pixel at (x, y) of dc.
void DrawPicture(HDC dc, const NvBitmap &picture, int x, int y);

// The layout of the library's pixels as a DIB: 0x00RRGGBB words, rows top to
// bottom, are in memory B, G, R, 0, a 32-bit BI_RGB DIB; a negative height
// says top-down.
[[nodiscard]] BITMAPINFO PictureLayout(int32_t width, int32_t height);

}  // namespace zelforge::win32
