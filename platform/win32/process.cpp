/*
 * Reads the program's arguments from the wide command line as UTF-8, and ends the process at once
 * after flushing standard output and error.
 */
#include "platform/win32/process.h"

#include <windows.h>

#include <cstdio>

#include "platform/win32/wide_path.h"

namespace platform::win32 {

std::vector<std::string> CommandLineArguments() {
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    // Index 0, the program's name, is skipped; if the split fails, no arguments are returned.
    for (int i = 1; wide && i < count; ++i) args.push_back(Utf8Path(wide[i]));
    if (wide) LocalFree(wide);
    return args;
}

void EndProcess(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    ExitProcess(static_cast<UINT>(status));
}

}  // namespace platform::win32
