#include "platform/win32/console.h"

#include <windows.h>

#include <atomic>
#include <cstdio>

namespace platform::win32 {

namespace {

bool Usable(DWORD which) {
    const HANDLE h = GetStdHandle(which);
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

std::atomic<bool> *g_cancel = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD) {
    if (g_cancel) g_cancel->store(true);
    return TRUE;  // handled: the run ends by itself, rolled back
}

}  // namespace

void CancelOnConsoleInterrupt(std::atomic<bool> &cancel) {
    g_cancel = &cancel;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool ReachParentConsole() {
    const bool redirected = Usable(STD_OUTPUT_HANDLE) || Usable(STD_ERROR_HANDLE);
    if (!redirected) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
        // The C runtime's streams were set up before the console existed.
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    // The texts are UTF-8 in the program: a console shows them as such.
    SetConsoleOutputCP(CP_UTF8);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    return true;
}

}  // namespace platform::win32
