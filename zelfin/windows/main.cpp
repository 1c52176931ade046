// The Windows applier: a GUI-subsystem program. With arguments it is the
// command line (no window at all); without, the folder prompt and the result
// window, in plain Win32.
#include "platform/win32/windows_api.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "imagelib/gra.h"
#include "platform/path.h"
#include "platform/win32/wide_path.h"
#include "zelfin/engine/command_line.h"
#include "platform/win32/console.h"
#include "zelfin/windows/gui_program.h"

namespace {

// The arguments after the program name, as UTF-8. A folder given with '\'
// gets '/', the separator the engine appends and looks for; Windows takes
// either.
std::vector<std::string> Arguments() {
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; wide && i < count; ++i) args.push_back(platform::win32::Utf8Path(wide[i]));
    if (wide) LocalFree(wide);
    for (size_t i = 0; i < args.size(); ++i) {
        const bool folderValue = (i > 0 && args[i - 1] == "--folder") || args[i].rfind("--folder=", 0) == 0;
        if (folderValue) std::replace(args[i].begin(), args[i].end(), '\\', '/');
    }
    return args;
}

std::atomic<bool> g_cancel{false};

// Ends the process at once, with everything already written and closed: the
// ordinary exit would run the image library's detach and the destructors of
// the picture state it keeps per thread, the code that was seen to crash now
// and then under Wine at thread exit (a crash there starts Wine's debugger,
// and the finished run then never ends). Nothing of ours is pending by then.
[[noreturn]] void EndProcess(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    ExitProcess(static_cast<UINT>(status));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    const std::vector<std::string> args = Arguments();
    if (!args.empty()) {
        platform::win32::ReachParentConsole();
        platform::win32::CancelOnConsoleInterrupt(g_cancel);
        EndProcess(zelfin::RunCommandLine(args, TheGra(), platform::ExecutableFolder(), stdout, stderr, &g_cancel));
    }
    EndProcess(zelfin::win32::RunWindowProgram(instance, TheGra(), platform::ExecutableFolder()));
}
