#pragma once
#include "platform/win32/windows_api.h"

#include <functional>
#include <string>

namespace zelforge::win32 {

// Windows' own message box with UTF-8 text and caption. flags are the
// designed values, which are MessageBox's own: 0 OK, 16 OK with the stop
// icon, 33 OK/Cancel with the question icon, 36 Yes/No with the question
// icon, 64 OK with the information icon. Returns the answer (IDOK 1,
// IDCANCEL 2, IDYES 6, IDNO 7).
int ShowMessage(HWND owner, const std::string &textUtf8, const std::string &captionUtf8, int flags);

// The platform's exception report: the message and a full stop, the stop
// icon, the application title (the program's file name) as caption.
void ShowExceptionReport(HWND owner, const std::string &messageUtf8);

// Runs one handler; a failure it raises is shown as the exception report and
// ends that handler there, as the class library's message loop does. No
// exception ever unwinds through a window procedure.
void Reporting(HWND owner, const std::function<void()> &handler);

}  // namespace zelforge::win32
