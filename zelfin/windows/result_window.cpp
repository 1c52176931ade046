/*
 * Builds and runs a centred, dialog-framed window that reports an outcome. The constructor
 * registers the class and creates the window hidden, along with a label and a default button that
 * share one font. ShowOutcome measures the report text and resizes the label, the button and the
 * window around it. RunUntilClosed shows the window and pumps messages until Procedure destroys it
 * and posts the quit message. The destructor destroys the window only if it still exists, then
 * deletes the font that both children borrow through WM_SETFONT.
 */
#include "zelfin/windows/result_window.h"

#include <string>

#include "platform/win32/wide_path.h"
#include "platform/win32/window_class.h"
#include "zelfin/engine/result_view.h"

namespace zelfin::win32 {

namespace {

constexpr int kButtonId = 1;  // IDOK: Enter presses it too
// Creation and OuterSize both use these styles, so the outer size computed for a client area
// matches the frame the window really gets.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kExStyle = WS_EX_DLGMODALFRAME;
const wchar_t kClassName[] = L"TForm1";

std::wstring Wide(const char *utf8) { return platform::win32::WidePath(utf8); }

// Window size for a client area of w x h under the dialog frame.
SIZE OuterSize(int w, int h) {
    RECT r{0, 0, w, h};
    // r starts at the origin, so after the call right-left and bottom-top are the whole outer
    // width and height, frame and caption included.
    AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
    return {r.right - r.left, r.bottom - r.top};
}

}  // namespace

ResultWindow::ResultWindow(HINSTANCE instance) {
    platform::win32::RegisterWindowClass(instance, kClassName, Procedure);

    const SIZE outer = OuterSize(result_view::kClientWidth, result_view::kClientHeight);
    // Centring splits the screen's leftover space evenly; e.g. a 1920-pixel screen and a 400-pixel
    // window give x = 760.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - outer.cx) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - outer.cy) / 2;
    // kStyle has no WS_VISIBLE, so the window stays hidden until RunUntilClosed; without a parent
    // it is a top-level window.
    window_ = CreateWindowExW(kExStyle, kClassName, Wide(result_view::kErrorCaption).c_str(), kStyle, x, y, outer.cx,
                              outer.cy, nullptr, nullptr, instance, nullptr);
    // A negative height asks for a character height of kFontPixels rather than a cell height; the
    // handle is owned here and deleted in the destructor.
    font_ = CreateFontW(-result_view::kFontPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                        OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                        Wide(result_view::kFontFace).c_str());
    // The id passed in the menu slot is what WM_COMMAND carries in LOWORD(w), which Procedure
    // compares with kButtonId.
    okButton_ = CreateWindowExW(0, L"BUTTON", Wide(result_view::kButtonText).c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, result_view::kButtonLeft,
                                result_view::kButtonTop, result_view::kButtonWidth, result_view::kButtonHeight, window_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)), instance, nullptr);
    // The label starts 24 pixels tall, inset by kTextLeft on both sides; ShowOutcome resizes it to
    // the measured text, and SS_NOPREFIX keeps any '&' in the text literal.
    label_ = CreateWindowExW(0, L"STATIC", Wide(result_view::kInitialText).c_str(),
                             WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, result_view::kTextLeft,
                             result_view::kTextTop, result_view::kClientWidth - 2 * result_view::kTextLeft, 24, window_,
                             nullptr, instance, nullptr);
    // Both children take the shared font; TRUE asks them to redraw with it.
    for (HWND child : {okButton_, label_}) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

ResultWindow::~ResultWindow() {
    // IsWindow covers the case where Procedure has already destroyed the window on close.
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    if (font_) DeleteObject(font_);
}

void ResultWindow::ShowOutcome(const FailureReport &report) {
    // Only success changes the caption; any failure keeps the error caption set at creation.
    if (report.failure == Failure::None) SetWindowTextW(window_, Wide(result_view::kDoneCaption).c_str());
    const std::wstring text = platform::win32::WidePath(WindowText(report));
    HDC dc = GetDC(label_);
    HGDIOBJ old = SelectObject(dc, font_);
    RECT need{0, 0, 0, 0};
    // DT_CALCRECT draws nothing and only grows need to the text's extent, so the label's font must
    // be selected first or the size would be measured in the default font.
    DrawTextW(dc, text.c_str(), -1, &need, DT_CALCRECT | DT_NOPREFIX);
    // The DC's original font goes back in before the DC is released.
    SelectObject(dc, old);
    ReleaseDC(label_, dc);
    // LayoutFor turns the measured text width and height into the client size and the button
    // position.
    const result_view::Layout layout = result_view::LayoutFor(need.right, need.bottom);
    SetWindowTextW(label_, text.c_str());
    // Moved without repainting, since the whole window is resized right after.
    MoveWindow(label_, result_view::kTextLeft, result_view::kTextTop, layout.clientWidth - 2 * result_view::kTextLeft,
               need.bottom, FALSE);
    MoveWindow(okButton_, layout.buttonLeft, layout.buttonTop, result_view::kButtonWidth, result_view::kButtonHeight,
               FALSE);
    const SIZE outer = OuterSize(layout.clientWidth, layout.clientHeight);
    // Recentres for the new outer size; SWP_NOZORDER keeps the window's place in the stacking
    // order.
    SetWindowPos(window_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - outer.cx) / 2,
                 (GetSystemMetrics(SM_CYSCREEN) - outer.cy) / 2, outer.cx, outer.cy, SWP_NOZORDER);
}

int ResultWindow::RunUntilClosed() {
    ShowWindow(window_, SW_SHOW);
    SetFocus(okButton_);
    MSG message;
    // GetMessageW returns 0 on WM_QUIT and -1 on error, and both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // IsDialogMessageW handles Tab and Enter for the controls; a message it has consumed must
        // not be dispatched again.
        if (IsDialogMessageW(window_, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The quit code is discarded; the result is always 0.
    return 0;
}

LRESULT CALLBACK ResultWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(w) == kButtonId) DestroyWindow(window);  // Button1Click
        return 0;
    case WM_CLOSE: DestroyWindow(window); return 0;
    // The quit message ends RunUntilClosed's loop, whether the window was closed by the button or
    // by WM_CLOSE.
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(window, message, w, l);
    }
}

}  // namespace zelfin::win32
