#include "platform/path.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/wide_path.h"

namespace platform {

std::string CurrentFolder() {
    // The first call tells the length the folder needs, terminator included.
    const DWORD need = GetCurrentDirectoryW(0, nullptr);
    if (need == 0) return {};
    std::wstring buffer(need, L'\0');
    const DWORD n = GetCurrentDirectoryW(need, buffer.data());
    if (n == 0 || n >= need) return {};
    buffer.resize(n);
    // Paths inside the programs use '/', which the wide API accepts as well.
    std::replace(buffer.begin(), buffer.end(), L'\\', L'/');
    while (buffer.size() > 3 && buffer.back() == L'/') buffer.pop_back();
    return win32::Utf8Path(buffer);
}

}  // namespace platform
