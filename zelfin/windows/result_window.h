#pragma once
#include "platform/win32/windows_api.h"

#include "zelfin/engine/failure.h"

namespace zelfin::win32 {

// The result window as result_view.h lays it out, under a dialog frame and
// centred on the screen: caption "ｴﾗｰ" until success makes it "完了", Label1
// with the failure text, Button1 "OK", which closes it; the font in the
// Shift-JIS character set.
// Created hidden at construction so that the folder prompt has an owner.
class ResultWindow {
public:
    explicit ResultWindow(HINSTANCE instance);
    ~ResultWindow();
    ResultWindow(const ResultWindow &) = delete;
    ResultWindow &operator=(const ResultWindow &) = delete;

    [[nodiscard]] HWND Handle() const { return window_; }
    void ShowOutcome(const FailureReport &report);
    // Shows the window and runs the message loop until it is closed.
    int RunUntilClosed();

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);

    HWND window_ = nullptr;
    HWND label_ = nullptr;
    HWND okButton_ = nullptr;
    HFONT font_ = nullptr;
};

}  // namespace zelfin::win32
