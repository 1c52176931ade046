#pragma once
#include "platform/win32/windows_api.h"

#include <string>

#include "imagelib/gra.h"

namespace zelfin::win32 {

// The window program in plain Win32: the hidden result window owns the
// folder prompt (titled with header line 0), the run is prepared, verified
// and applied, and the 209 x 88 result window shows "完了" or "ｴﾗｰ" with the
// outcome until OK. A platform failure out of the run (an unreadable control
// list, a missing header line, a line that is not an integer) is shown in the
// exception report instead, and the program ends. With givenFolder (UTF-8,
// '/'-separated: a folder dropped onto the program) there is no prompt and
// that folder is the target. Returns the exit code (0).
int RunWindowProgram(HINSTANCE instance, Gra &gra, const std::string &programFolder,
                     const std::string &givenFolder = {});

}  // namespace zelfin::win32
