#include "zelfin/windows/result_window.h"

#include <algorithm>
#include <string>

#include "platform/win32/wide_path.h"

namespace zelfin::win32 {

namespace {

constexpr int kClientWidth = 209;
constexpr int kClientHeight = 88;
constexpr int kMargin = 16;
constexpr int kButtonId = 1;  // IDOK: Enter presses it too
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
const wchar_t kClassName[] = L"TForm1";

// Window size for a client area of w x h under the dialog frame.
SIZE OuterSize(int w, int h) {
    RECT r{0, 0, w, h};
    AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
    return {r.right - r.left, r.bottom - r.top};
}

}  // namespace

ResultWindow::ResultWindow(HINSTANCE instance) {
    WNDCLASSEXW cls{};
    cls.cbSize = sizeof cls;
    cls.lpfnWndProc = Procedure;
    cls.hInstance = instance;
    cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    cls.lpszClassName = kClassName;
    RegisterClassExW(&cls);

    const SIZE outer = OuterSize(kClientWidth, kClientHeight);
    const int x = (GetSystemMetrics(SM_CXSCREEN) - outer.cx) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - outer.cy) / 2;
    window_ = CreateWindowExW(kExStyle, kClassName, L"ｴﾗｰ", kStyle, x, y, outer.cx, outer.cy, nullptr, nullptr,
                              instance, nullptr);
    font_ = CreateFontW(-12, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"ＭＳ Ｐゴシック");
    okButton_ = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 120, 48,
                                75, 25, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), instance,
                                nullptr);
    label_ = CreateWindowExW(0, L"STATIC", L"更新しました。", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, kMargin,
                             kMargin, kClientWidth - 2 * kMargin, 24, window_, nullptr, instance, nullptr);
    SetWindowTextW(okButton_, L"OK");
    for (HWND child : {okButton_, label_}) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

ResultWindow::~ResultWindow() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    if (font_) DeleteObject(font_);
}

void ResultWindow::ShowOutcome(const FailureReport &report) {
    if (report.failure == Failure::None) {
        SetWindowTextW(window_, L"完了");
        return;
    }
    const std::wstring text = platform::win32::WidePath(WindowText(report));
    // The designed texts fit the window; a longer one (a second line, a file
    // name) widens and deepens it rather than being cut, OK kept at the same
    // distance from the bottom right corner.
    HDC dc = GetDC(label_);
    HGDIOBJ old = SelectObject(dc, font_);
    RECT need{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(label_, dc);
    const int width = std::max<int>(kClientWidth, need.right + 2 * kMargin);
    const int height = std::max<int>(kClientHeight, need.bottom + kMargin + (kClientHeight - kMargin - 25) + 8);
    SetWindowTextW(label_, text.c_str());
    MoveWindow(label_, kMargin, kMargin, width - 2 * kMargin, need.bottom + 4, FALSE);
    MoveWindow(okButton_, width - (kClientWidth - 120), height - (kClientHeight - 48), 75, 25, FALSE);
    const SIZE outer = OuterSize(width, height);
    SetWindowPos(window_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - outer.cx) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - outer.cy) / 2, outer.cx, outer.cy, SWP_NOZORDER);
}

int ResultWindow::RunUntilClosed() {
    ShowWindow(window_, SW_SHOW);
    SetFocus(okButton_);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

LRESULT CALLBACK ResultWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(w) == kButtonId) DestroyWindow(window);  // Button1Click
        return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, w, l);
    }
}

}  // namespace zelfin::win32
