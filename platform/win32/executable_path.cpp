#include "platform/path.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/wide_path.h"

namespace platform {

std::string ExecutablePath() {
    // GetModuleFileNameW truncates silently apart from the returned length:
    // a result that fills the buffer may have been cut, so grow and ask again.
    std::wstring buffer(MAX_PATH, L'\0');
    while (true) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    // Paths inside the programs use '/', which the wide API accepts as well.
    std::replace(buffer.begin(), buffer.end(), L'\\', L'/');
    return win32::Utf8Path(buffer);
}

}  // namespace platform
