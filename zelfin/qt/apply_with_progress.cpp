/*
 * Runs a piece of work on a second thread while the UI thread turns a local event loop and polls a
 * relay for progress on a timer. The work thread catches any exception, sets finished, and posts a
 * queued quit to the loop; the UI thread joins it after the loop and rethrows there.
 * ApplyWithProgress wraps FinishRun in this, capturing its outcome by reference.
 */
#include "zelfin/qt/apply_with_progress.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

#include "zelfin/engine/progress_relay.h"
#include "zelfin/qt/progress_window.h"

namespace zelfin {


RunOutcome ApplyWithProgress(const Gra &gra, RunState &state, const ApplySettings &settings,
                             const ProgressOptions &options) {
    RunOutcome outcome;
    RunWithProgress([&](ApplyObserver &observer) { outcome = FinishRun(gra, state, settings, &observer); }, options,
                    progress_view::kCaption);
    return outcome;
}

void RunWithProgress(const std::function<void(ApplyObserver &observer)> &run, const ProgressOptions &options,
                     const char *caption, QWidget *parent) {
    ProgressRelay relay(options.spy);
    QEventLoop loop;
    std::atomic<bool> finished{false};
    std::exception_ptr thrown;

    std::thread work([&] {
        try {
            run(relay);
        } catch (...) {
            thrown = std::current_exception();
        }
        finished.store(true);
        // Queued, so quit runs on the loop's own thread although this call comes from the worker.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    ProgressWindow window(parent, caption);
    QObject::connect(&window, &ProgressWindow::cancelRequested, [&relay] { relay.RequestCancel(); });
    QElapsedTimer clock;
    clock.start();
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, [&] {
        // Once the work has finished, the window is neither shown nor refreshed.
        if (finished.load()) return;
        if (!window.isVisible() && clock.elapsed() >= options.delayMs) window.show();
        if (window.isVisible()) window.ShowProgress(relay.Now());
    });
    refresh.start(progress_view::kRefreshMs);
    // The quit may have been posted before the loop runs: it is queued, so
    // it is still delivered; the check covers a work that ended at once.
    if (!finished.load()) loop.exec();
    // The lambdas hold these locals by reference, so the thread must be joined before they leave
    // scope.
    work.join();
    refresh.stop();
    window.hide();
    if (thrown) std::rethrow_exception(thrown);
}

}  // namespace zelfin
