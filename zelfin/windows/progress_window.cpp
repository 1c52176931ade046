/*
 * Shows a progress window while a worker thread runs the engine. RunWithProgressWindow builds the
 * window and runs the work on a thread, with the Progress relay as its observer. The calling
 * thread pumps messages until the work sets ended, and a timer redraws the window from what the
 * relay holds. Cancel, Escape and closing only ask the relay to cancel. The window is destroyed
 * only after the thread is joined, and an exception from the work is rethrown on the calling
 * thread after cleanup.
 */
#include "zelfin/windows/progress_window.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <string>
#include <thread>

#include "platform/win32/wide_path.h"
#include "platform/win32/window_class.h"
#include "zelfin/engine/progress_relay.h"
#include "zelfin/engine/result_view.h"

namespace zelfin::win32 {

namespace {

const wchar_t kClassName[] = L"ZelfinProgress";
// This message is posted only to wake the message loop, so Procedure needs no case for it.
constexpr UINT kWorkEnded = WM_APP + 1;
constexpr UINT_PTR kRefreshTimer = 1;
constexpr int kCancelId = 2;  // IDCANCEL: Escape presses it too
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr int kClientWidth = 320;
constexpr int kClientHeight = 112;

std::wstring Wide(const std::string &utf8) { return platform::win32::WidePath(utf8); }

// The window's own state, reached from its procedure through GWLP_USERDATA.
struct Progress {
    ProgressRelay relay;
    std::atomic<bool> ended{false};
    // The time is taken when Progress is constructed, so the delay counts from just before the
    // window is built.
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    HWND window = nullptr, file = nullptr, count = nullptr, bar = nullptr, cancel = nullptr;
    HFONT font = nullptr;

    void Refresh() {
        // kStyle has no WS_VISIBLE, so the window starts hidden and appears on the first refresh
        // after kDelayMs; a shorter run never shows it.
        if (!IsWindowVisible(window)) {
            const auto waited = std::chrono::steady_clock::now() - started;
            if (waited < std::chrono::milliseconds(progress_view::kDelayMs)) return;
            ShowWindow(window, SW_SHOW);
        }
        const progress_view::Shown shown = relay.Now();
        SetWindowTextW(file, Wide(shown.fileName).c_str());
        // Once cancel is disabled, the count label keeps the cancelling text instead of being
        // overwritten.
        if (IsWindowEnabled(cancel)) SetWindowTextW(count, Wide(shown.CountText()).c_str());
        // The range is at least 1, so a total of 0 still gives a valid range.
        SendMessageW(bar, PBM_SETRANGE32, 0, std::max(1, shown.total));
        SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(shown.done), 0);
    }

    void Cancel() {
        // The disabled button marks a cancel already asked for, so every later request does
        // nothing.
        if (!IsWindowEnabled(cancel)) return;
        relay.RequestCancel();
        EnableWindow(cancel, FALSE);
        SetWindowTextW(count, Wide(progress_view::kCancelling).c_str());
    }
};

LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // The pointer is null until Build stores it, and messages sent during CreateWindowExW arrive
    // before then, so each case checks it.
    auto *progress = reinterpret_cast<Progress *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_TIMER:
        if (progress != nullptr && w == kRefreshTimer) progress->Refresh();
        return 0;
    case WM_COMMAND:
        if (progress != nullptr && LOWORD(w) == kCancelId) progress->Cancel();
        return 0;
    case WM_CLOSE:
        // The work cannot be left running behind a closed window: closing
        // asks for the cancel, and the window goes when the work has stopped.
        if (progress != nullptr) progress->Cancel();
        // Returning without DefWindowProcW keeps the window from being destroyed while the work is
        // still running.
        return 0;
    default: return DefWindowProcW(window, message, w, l);
    }
}

HWND Child(const wchar_t *cls, const std::wstring &text, DWORD style, int x, int y, int width, int height,
           HWND parent, int id, HINSTANCE instance) {
    return CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, x, y, width, height, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
}

void Build(Progress &p, HINSTANCE instance, const char *caption) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    platform::win32::RegisterWindowClass(instance, kClassName, Procedure);

    RECT outer{0, 0, kClientWidth, kClientHeight};
    // The client rectangle is grown to the outer size this style and frame need, so the client
    // area is exactly 320x112.
    AdjustWindowRectEx(&outer, kStyle, FALSE, WS_EX_DLGMODALFRAME);
    const int w = outer.right - outer.left, h = outer.bottom - outer.top;
    // The window is centred on the primary screen.
    p.window = CreateWindowExW(WS_EX_DLGMODALFRAME, kClassName, Wide(caption).c_str(), kStyle,
                               (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w,
                               h, nullptr, nullptr, instance, nullptr);
    SetWindowLongPtrW(p.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&p));
    // A negative height asks for a character height in pixels rather than a cell height.
    p.font = CreateFontW(-result_view::kFontPixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                         Wide(result_view::kFontFace).c_str());
    p.file = Child(L"STATIC", L"", SS_LEFT | SS_NOPREFIX | SS_PATHELLIPSIS, 12, 10, 296, 16, p.window, 0, instance);
    p.count = Child(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, 12, 30, 296, 16, p.window, 0, instance);
    p.bar = Child(PROGRESS_CLASSW, L"", 0, 12, 50, 296, 16, p.window, 0, instance);
    p.cancel = Child(L"BUTTON", Wide(progress_view::kCancelButton), WS_TABSTOP | BS_PUSHBUTTON, 233, 76, 75, 25,
                     p.window, kCancelId, instance);
    // The bar shows no text, so only the two labels and the button get the font.
    for (HWND child : {p.file, p.count, p.cancel})
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(p.font), TRUE);
    SetTimer(p.window, kRefreshTimer, progress_view::kRefreshMs, nullptr);
}

}  // namespace

RunOutcome ApplyWithProgressWindow(HINSTANCE instance, const Gra &gra, RunState &state,
                                   const ApplySettings &settings) {
    RunOutcome outcome;
    // outcome is assigned on the work thread; the join inside RunWithProgressWindow makes the
    // value visible before it is returned.
    RunWithProgressWindow(
        instance, [&](ApplyObserver &observer) { outcome = FinishRun(gra, state, settings, &observer); },
        progress_view::kCaption);
    return outcome;
}

void RunWithProgressWindow(HINSTANCE instance, const std::function<void(ApplyObserver &observer)> &run,
                           const char *caption) {
    Progress progress;
    Build(progress, instance, caption);
    std::exception_ptr thrown;
    // The lambda captures progress and thrown by reference; both outlive the thread, because the
    // join comes before either leaves scope.
    std::thread work([&] {
        try {
            run(progress.relay);
        } catch (...) {
            thrown = std::current_exception();
        }
        // ended is stored before the post, so when the posted message wakes GetMessageW, the loop
        // test sees true and stops.
        progress.ended.store(true);
        PostMessageW(progress.window, kWorkEnded, 0, 0);
    });
    MSG message;
    // The loop also stops when GetMessageW returns 0 for WM_QUIT or -1 on error, and the join
    // below then waits for the work in every case.
    while (!progress.ended.load() && GetMessageW(&message, nullptr, 0, 0) > 0) {
        // IsDialogMessageW gives the window dialog keys: Tab moves focus, and Escape sends
        // IDCANCEL, which is kCancelId.
        if (IsDialogMessageW(progress.window, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    work.join();
    KillTimer(progress.window, kRefreshTimer);
    DestroyWindow(progress.window);
    if (progress.font) DeleteObject(progress.font);
    // The work's exception is rethrown only after the timer, window and font are gone, so nothing
    // is left behind when the caller sees it.
    if (thrown) std::rethrow_exception(thrown);
}

}  // namespace zelfin::win32
