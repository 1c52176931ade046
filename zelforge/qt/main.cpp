#include <atomic>
#include <csignal>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "imagelib/gra.h"
#include "platform/allocator.h"
#include "platform/path.h"
#include "platform/ui/application.h"
#include "zelforge/batch/batch_run.h"
#include "zelforge/qt/program.h"

namespace {

std::atomic<bool> g_interrupted{false};

void Interrupt(int) { g_interrupted.store(true); }

// The batch command is decided before any Qt object exists: it must run with
// no display at all (over ssh, in scripts, in CI).
int RunBatchProgram(int argc, char **argv) {
    // Ctrl+C or a kill stops the batch and removes what it had written.
    struct sigaction action {};
    action.sa_handler = Interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    zelforge::BatchIo io;
    io.progressOnTerminal = isatty(STDERR_FILENO) == 1;
    io.cancel = &g_interrupted;
    const std::vector<std::string> args(argv + 1, argv + argc);
    return zelforge::RunBatchCommand(args, TheGra(), platform::ExecutableFolder(), io);
}

}  // namespace

int main(int argc, char **argv) {
    platform::KeepLargeBlocksForReuse();
    if (argc > 1 && std::strcmp(argv[1], "--auto") == 0) return RunBatchProgram(argc, argv);
    platform::Application app(argc, argv);
    return zelforge::RunZelforge(app.CurrentDialogs(), TheGra(), platform::ExecutableFolder());
}
