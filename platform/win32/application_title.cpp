#include "platform/win32/application_title.h"

#include <windows.h>

namespace platform::win32 {

std::wstring ApplicationTitle(const std::wstring &executablePath) {
    const size_t slash = executablePath.find_last_of(L"\\/:");
    std::wstring name = slash == std::wstring::npos ? executablePath : executablePath.substr(slash + 1);
    const size_t dot = name.find(L'.');
    if (dot != std::wstring::npos) name.resize(dot);
    // The system's own case mapping, as the class library's title uses.
    if (name.size() > 1) CharLowerBuffW(name.data() + 1, static_cast<DWORD>(name.size() - 1));
    return name;
}

}  // namespace platform::win32
