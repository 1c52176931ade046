#pragma once
#include <string>
#include <string_view>

namespace platform::win32 {

// The programs keep paths as UTF-8 on every platform; Windows is reached
// through its wide-character API only, so no name depends on the machine's
// ANSI code page. Empty when utf8 is not valid UTF-8 (a name that would not
// convert is refused, never mangled).
[[nodiscard]] std::wstring WidePath(std::string_view utf8);
// The way back; empty when wide holds an unpaired surrogate.
[[nodiscard]] std::string Utf8Path(std::wstring_view wide);

}  // namespace platform::win32
