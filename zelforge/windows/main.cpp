// The Windows authoring tool: a GUI-subsystem program. "--auto ..." is the
// batch command on the console of the program that started it (no window at
// all), as are -h, --help and --version; no words open the settings dialog
// and the authoring window.
#include "platform/win32/windows_api.h"

#include <io.h>

#include <atomic>
#include <string>
#include <vector>

#include "imagelib/gra.h"
#include "platform/allocator.h"
#include "platform/path.h"
#include "platform/win32/console.h"
#include "platform/win32/process.h"
#include "zelforge/batch/batch_run.h"
#include "zelforge/windows/window_program.h"

namespace {

// The arguments after the program name, as UTF-8. Folders and files given
// with '\' get '/', the separator the core appends and looks for; Windows
// takes either.
std::vector<std::string> Arguments() {
    std::vector<std::string> args = platform::win32::CommandLineArguments();
    // Only the three paths; an option's value (the prompt text) keeps its
    // bytes.
    for (size_t i = 1, paths = 0; i < args.size() && paths < 3; ++i) {
        if (args[i].rfind("--", 0) == 0) {
            if (args[i] == "--quality" || args[i] == "--block-jpeg" || args[i] == "--title") ++i;
            continue;
        }
        for (char &c : args[i])
            if (c == '\\') c = '/';
        ++paths;
    }
    return args;
}

std::atomic<bool> g_interrupted{false};

int RunBatchProgram(const std::vector<std::string> &args) {
    const bool console = platform::win32::ReachParentConsole();
    platform::win32::CancelOnConsoleInterrupt(g_interrupted);
    zelforge::BatchIo io;
    io.progressOnTerminal = console && _isatty(_fileno(stderr)) != 0;
    io.cancel = &g_interrupted;
    io.programName = platform::ExtractFileName(platform::ExecutablePath());
    return zelforge::RunBatchCommand(args, TheGra(), platform::ExecutableFolder(), io);
}

// Every other word (help, version, a typing error) is answered on the
// console too, as on this system's other side: no window opens for it.
int RunToolOptions(const std::vector<std::string> &args) {
    platform::win32::ReachParentConsole();
    zelforge::BatchIo io;
    io.programName = platform::ExtractFileName(platform::ExecutablePath());
    return zelforge::RunToolOptions(args, io);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    platform::KeepLargeBlocksForReuse();
    const std::vector<std::string> args = Arguments();
    if (!args.empty() && args[0] == "--auto") platform::win32::EndProcess(RunBatchProgram(args));
    if (!args.empty()) platform::win32::EndProcess(RunToolOptions(args));
    // The same direct end as the batch: by then the package is finished or
    // cancelled and every file is closed.
    platform::win32::EndProcess(
        zelforge::win32::RunWindowProgram(instance, TheGra(), platform::ExecutableFolder()));
}
