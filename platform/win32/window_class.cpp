/*
 * Fills a wide window class record from the look flags, with the arrow cursor and no class styles,
 * and registers it without checking the result.
 */
#include "platform/win32/window_class.h"

namespace platform::win32 {

void RegisterWindowClass(HINSTANCE instance, const wchar_t *name, WNDPROC procedure, WindowClassLook look) {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = procedure;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // A system colour index plus one stands for that colour's brush; null leaves all painting to
    // WM_PAINT.
    cls.hbrBackground = look.buttonFace ? reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1) : nullptr;
    if (look.applicationIcon) cls.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
    cls.lpszClassName = name;
    RegisterClassExW(&cls);
}

}  // namespace platform::win32
