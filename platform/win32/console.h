#pragma once
#include <atomic>

namespace platform::win32 {

// A GUI-subsystem program has no console of its own. For the command line it
// writes where its standard handles lead when it was started with them
// redirected (a pipe, a file), else to the console of the program that
// started it (AttachConsole(ATTACH_PARENT_PROCESS)); text goes out as UTF-8.
// Returns false when there is nowhere to write: the run still happens and its
// exit status still tells the outcome.
bool ReachParentConsole();

// Ctrl+C, Ctrl+Break and a closing console set cancel instead of ending the
// process, so an application in progress is rolled back. cancel must outlive
// the program's run.
void CancelOnConsoleInterrupt(std::atomic<bool> &cancel);

}  // namespace platform::win32
