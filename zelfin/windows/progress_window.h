#pragma once
#include "platform/win32/windows_api.h"

#include <functional>

#include "zelfin/engine/applier_run.h"

class Gra;

namespace zelfin::win32 {

// Runs FinishRun on a thread of its own while this (window) thread keeps its
// messages flowing; once the work has taken progress_view::kDelayMs, the
// window "更新中" shows the file worked on, the count and the bar of files
// written, and ｷｬﾝｾﾙ, which (like the close box) asks the work to stop and
// roll everything back. Returns when the work has ended, the window gone. An
// exception out of the work (a line that is not an integer) is thrown again
// here, on this thread.
[[nodiscard]] RunOutcome ApplyWithProgressWindow(HINSTANCE instance, const Gra &gra, RunState &state,
                                                 const ApplySettings &settings);

// The same for any work that reports through an observer, the window
// captioned caption (the authoring tool's finishing has its own).
void RunWithProgressWindow(HINSTANCE instance, const std::function<void(ApplyObserver &observer)> &work,
                           const char *caption);

}  // namespace zelfin::win32
