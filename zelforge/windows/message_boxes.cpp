/*
 * Wraps MessageBoxW for UTF-8 callers: both boxes widen their texts through WidePath, and
 * Reporting runs a handler so that any exception it throws becomes a stop-icon report instead of
 * leaving the caller.
 */
#include "zelforge/windows/message_boxes.h"

#include <exception>

#include "platform/path.h"
#include "platform/win32/application_title.h"
#include "platform/win32/wide_path.h"

namespace zelforge::win32 {

int ShowMessage(HWND owner, const std::string &textUtf8, const std::string &captionUtf8, int flags) {
    const std::wstring text = platform::win32::WidePath(textUtf8);
    const std::wstring caption = platform::win32::WidePath(captionUtf8);
    return MessageBoxW(owner, text.c_str(), caption.c_str(), static_cast<UINT>(flags));
}

void ShowExceptionReport(HWND owner, const std::string &messageUtf8) {
    const std::wstring text = platform::win32::WidePath(messageUtf8 + ".");
    const std::wstring title = platform::win32::ApplicationTitle(platform::win32::WidePath(platform::ExecutablePath()));
    MessageBoxW(owner, text.c_str(), title.c_str(), MB_OK | MB_ICONSTOP);
}

void Reporting(HWND owner, const std::function<void()> &handler) {
    try {
        handler();
    } catch (const std::exception &e) {
        ShowExceptionReport(owner, e.what());
    } catch (...) {
        // An exception of no std::exception type carries no message, so the report reads only a
        // question mark and the full stop.
        ShowExceptionReport(owner, "?");
    }
}

}  // namespace zelforge::win32
