#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "imagelib/gra.h"
#include "platform/allocator.h"
#include "platform/path.h"
#include "platform/ui/application.h"
#include "zelfin/engine/command_line.h"
#include "zelfin/qt/program.h"

namespace {

std::atomic<bool> g_interrupted{false};

void Interrupt(int) { g_interrupted.store(true); }

// Any argument means the command line, decided before any Qt object exists:
// it must run with no display at all (over ssh, in scripts, in CI).
int RunCommandLineProgram(int argc, char **argv) {
    // Ctrl+C or a kill rolls the application back instead of leaving it half done.
    struct sigaction action {};
    action.sa_handler = Interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    const std::vector<std::string> args(argv + 1, argv + argc);
    return zelfin::RunCommandLine(args, TheGra(), platform::ExecutableFolder(), stdout, stderr, &g_interrupted);
}

}  // namespace

int main(int argc, char **argv) {
    platform::KeepLargeBlocksForReuse();
    if (argc > 1) return RunCommandLineProgram(argc, argv);
    platform::Application app(argc, argv);
    return zelfin::RunZelfinProgram(app.CurrentDialogs(), TheGra(), platform::ExecutableFolder(), app.Title());
}
