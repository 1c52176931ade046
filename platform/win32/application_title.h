#pragma once
#include <string>

namespace platform::win32 {

// The application title of an executable path, as the class library's
// exception report captions it: the file name, cut at the first '.', every
// character after the first in lower case ("C:\x\FIX.EXE" gives "Fix").
[[nodiscard]] std::wstring ApplicationTitle(const std::wstring &executablePath);

}  // namespace platform::win32
