#include <QIcon>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "imagelib/gra.h"
#include "platform/allocator.h"
#include "platform/path.h"
#include "platform/ui/application.h"
#include "platform/ui/display_check.h"
#include "zelforge/batch/batch_run.h"
#include "zelforge/core/tool_folder.h"
#include "zelforge/qt/program.h"

namespace {

std::atomic<bool> g_interrupted{false};

void Interrupt(int) { g_interrupted.store(true); }

// The batch command is decided before any Qt object exists: it must run with
// no display at all (over ssh, in scripts, in CI).
int RunBatchProgram(int argc, char **argv) {
    platform::PutFramesOnHugePages();
    // Ctrl+C or a kill stops the batch and removes what it had written.
    struct sigaction action {};
    action.sa_handler = Interrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    zelforge::BatchIo io;
    io.progressOnTerminal = isatty(STDERR_FILENO) == 1;
    io.cancel = &g_interrupted;
    io.programName = platform::ExtractFileName(platform::ExecutablePath());
    const std::vector<std::string> args(argv + 1, argv + argc);
    return zelforge::RunBatchCommand(args, TheGra(), zelforge::ToolFolder(), io);
}

}  // namespace

int main(int argc, char **argv) {
    platform::KeepLargeBlocksForReuse();
    if (argc > 1 && std::strcmp(argv[1], "--auto") == 0) return RunBatchProgram(argc, argv);
    // Every other word (help, version, a typing error) is answered before
    // Qt exists, like the batch command: it needs no display.
    const std::string programName = platform::ExtractFileName(platform::ExecutablePath());
    if (argc > 1) {
        zelforge::BatchIo io;
        io.programName = programName;
        return zelforge::RunToolOptions(std::vector<std::string>(argv + 1, argv + argc), io);
    }
    if (!platform::CanShowWindows()) {
        std::fputs(zelforge::NoDisplayText(programName).c_str(), stderr);
        return static_cast<int>(zelforge::BatchExit::Usage);
    }
    platform::Application app(argc, argv);
    // An installed desktop matches the windows to the menu entry and shows
    // its icon in the task bar; run from the build the theme has no icon and
    // the windows keep Qt's.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZEL_DESKTOP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(ZEL_ICON_NAME)));
    return zelforge::RunZelforge(app.CurrentDialogs(), TheGra(), zelforge::ToolFolder());
}
