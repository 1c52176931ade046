#pragma once
#include <functional>

#include "zelfin/engine/applier_run.h"
#include "zelfin/engine/progress_relay.h"

class QWidget;

namespace zelfin {

struct ProgressOptions {
    // How long the application may take before the progress window shows.
    int delayMs = progress_view::kDelayMs;
    // Also told of every file started and written, from the work's thread
    // (tests watch and pace the run with it). May be null.
    ApplyObserver *spy = nullptr;
};

// Runs work on a thread of its own while the calling (UI) thread keeps its
// event loop turning; once it has taken options.delayMs, the progress window
// captioned caption shows which file is worked on and lets the user cancel
// (the work hears it through the observer it is given). Returns when the
// work has ended, the window gone; an exception out of the work is thrown
// again here, on the calling thread.
void RunWithProgress(const std::function<void(ApplyObserver &observer)> &work, const ProgressOptions &options,
                     const char *caption, QWidget *parent = nullptr);

// Runs FinishRun on a thread of its own while the calling (UI) thread keeps
// its event loop turning; once the work has taken delayMs, the progress
// window "更新中" shows which file is worked on and lets the user cancel,
// which rolls everything back. Returns when the work has ended, the window
// gone. An exception out of the work (a line that is not an integer) is
// thrown again here, on the calling thread.
[[nodiscard]] RunOutcome ApplyWithProgress(const Gra &gra, RunState &state, const ApplySettings &settings,
                                           const ProgressOptions &options = {});

}  // namespace zelfin
