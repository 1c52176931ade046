#include "imagelib/library_module.h"

#include <windows.h>

#include "platform/win32/wide_path.h"

namespace imagelib {

void *OpenLibraryFile(const std::string &path) {
    const std::wstring wide = platform::win32::WidePath(path);
    if (wide.empty()) return nullptr;
    // A full path with LOAD_WITH_ALTERED_SEARCH_PATH loads exactly this file
    // and resolves its own imports from its folder first, never from the
    // current folder: a planted copy elsewhere is not taken. The library's
    // failure dialog ("cannot find ...") is suppressed: the caller reports.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryExW(wide.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    SetErrorMode(previous);
    return module;
}

void *FindExport(void *module, const char *name) {
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void CloseLibraryFile(void *module) { FreeLibrary(static_cast<HMODULE>(module)); }

}  // namespace imagelib
