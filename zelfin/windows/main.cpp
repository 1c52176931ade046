// The Windows applier: a GUI-subsystem program. With arguments it is the
// command line (no window at all); without, the folder prompt and the result
// window, in plain Win32.
#include "platform/win32/windows_api.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "imagelib/gra.h"
#include "platform/path.h"
#include "platform/win32/console.h"
#include "platform/win32/process.h"
#include "zelfin/engine/command_line.h"
#include "zelfin/windows/gui_program.h"

namespace {

// The arguments after the program name, as UTF-8. A folder given with '\'
// gets '/', the separator the engine appends and looks for; Windows takes
// either.
std::vector<std::string> Arguments() {
    std::vector<std::string> args = platform::win32::CommandLineArguments();
    for (size_t i = 0; i < args.size(); ++i) {
        // A lone path (dropped onto the program) is a folder value too.
        const bool folderValue = (i > 0 && args[i - 1] == "--folder") || args[i].rfind("--folder=", 0) == 0 ||
                                 (args.size() == 1 && args[i].rfind('-', 0) != 0);
        if (folderValue) std::replace(args[i].begin(), args[i].end(), '\\', '/');
    }
    return args;
}

std::atomic<bool> g_cancel{false};

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    const std::vector<std::string> args = Arguments();
    // A folder or a file dropped onto the program in Explorer arrives as its
    // one argument: the window program on that folder. Options keep the
    // command line.
    zelfin::ProgramStart start = zelfin::DecideStart(args);
    if (start.kind == zelfin::StartKind::CommandLine) {
        platform::win32::ReachParentConsole();
        platform::win32::CancelOnConsoleInterrupt(g_cancel);
        platform::win32::EndProcess(zelfin::RunCommandLine(args, TheGra(), platform::ExecutableFolder(),
                                                           platform::ExtractFileName(platform::ExecutablePath()),
                                                           stdout, stderr, &g_cancel));
    }
    platform::win32::EndProcess(
        zelfin::win32::RunWindowProgram(instance, TheGra(), platform::ExecutableFolder(), start.folder));
}
