#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "imagelib/gra.h"
#include "platform/allocator.h"
#include "platform/path.h"
#include "platform/ui/application.h"
#include "platform/ui/display_check.h"
#include "zelfin/engine/command_line.h"
#include "zelfin/qt/program.h"

namespace {

std::atomic<bool> g_interrupted{false};

void Interrupt(int) { g_interrupted.store(true); }

// Options mean the command line, decided before any Qt object exists: it
// must run with no display at all (over ssh, in scripts, in CI).
int RunCommandLineProgram(const std::vector<std::string> &args) {
    // Ctrl+C or a kill rolls the application back instead of leaving it half done.
    struct sigaction action {};
    action.sa_handler = Interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return zelfin::RunCommandLine(args, TheGra(), platform::ExecutableFolder(),
                                  platform::ExtractFileName(platform::ExecutablePath()), stdout, stderr,
                                  &g_interrupted);
}

}  // namespace

int main(int argc, char **argv) {
    platform::KeepLargeBlocksForReuse();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const zelfin::ProgramStart start = zelfin::DecideStart(args);
    if (start.kind == zelfin::StartKind::CommandLine) return RunCommandLineProgram(args);
    if (!platform::CanShowWindows()) {
        std::fputs(zelfin::NoDisplayText(platform::ExtractFileName(platform::ExecutablePath())).c_str(), stderr);
        return static_cast<int>(zelfin::ExitStatus::Usage);
    }
    platform::Application app(argc, argv);
    return zelfin::RunZelfinProgram(app.CurrentDialogs(), TheGra(), platform::ExecutableFolder(), app.Title(), {},
                                    start.folder);
}
