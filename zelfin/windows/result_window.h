#pragma once
#include "platform/win32/windows_api.h"

#include "zelfin/engine/failure.h"

namespace zelfin::win32 {

// The result window: dialog frame, client area 209 x 88 centred on the
// screen, caption "ｴﾗｰ" until success makes it "完了"; Label1 at (16, 16)
// "更新しました。" or the failure text, Button1 "OK" at (120, 48), 75 x 25,
// which closes it; font "ＭＳ Ｐゴシック", height -12, Shift-JIS character set.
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
