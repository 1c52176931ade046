#include "zelfin/qt/apply_with_progress.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "zelfin/qt/progress_window.h"

namespace zelfin {

namespace {

// Collects what the work reports, for the UI thread to pick up on its own
// timer; the work never touches a widget.
class ProgressRelay : public ApplyObserver {
public:
    explicit ProgressRelay(ApplyObserver *spy) : spy_(spy) {}

    void FileStarted(int number, int total, const std::string &nameUtf8) override {
        {
            const std::lock_guard<std::mutex> guard(lock_);
            number_ = number;
            total_ = total;
            name_ = nameUtf8;
        }
        if (spy_ != nullptr) spy_->FileStarted(number, total, nameUtf8);
    }
    void FileWritten(int done, int total) override {
        {
            const std::lock_guard<std::mutex> guard(lock_);
            done_ = done;
            total_ = total;
        }
        if (spy_ != nullptr) spy_->FileWritten(done, total);
    }
    bool CancelRequested() override { return cancel_.load(); }

    void RequestCancel() { cancel_.store(true); }
    void ShowIn(ProgressWindow &window) {
        const std::lock_guard<std::mutex> guard(lock_);
        window.ShowProgress(number_, total_, done_, QString::fromStdString(name_));
    }

private:
    ApplyObserver *spy_;
    std::atomic<bool> cancel_{false};
    std::mutex lock_;
    int number_ = 0, total_ = 0, done_ = 0;
    std::string name_;
};

constexpr int kRefreshMs = 50;

}  // namespace

RunOutcome ApplyWithProgress(const Gra &gra, RunState &state, const ApplySettings &settings,
                             const ProgressOptions &options) {
    ProgressRelay relay(options.spy);
    QEventLoop loop;
    std::atomic<bool> finished{false};
    RunOutcome outcome;
    std::exception_ptr thrown;

    std::thread work([&] {
        try {
            outcome = FinishRun(gra, state, settings, &relay);
        } catch (...) {
            thrown = std::current_exception();
        }
        finished.store(true);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    ProgressWindow window;
    QObject::connect(&window, &ProgressWindow::cancelRequested, [&relay] { relay.RequestCancel(); });
    QElapsedTimer clock;
    clock.start();
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, [&] {
        if (finished.load()) return;
        if (!window.isVisible() && clock.elapsed() >= options.delayMs) window.show();
        if (window.isVisible()) relay.ShowIn(window);
    });
    refresh.start(kRefreshMs);
    // The quit may have been posted before the loop runs: it is queued, so
    // it is still delivered; the check covers a work that ended at once.
    if (!finished.load()) loop.exec();
    work.join();
    refresh.stop();
    window.hide();
    if (thrown) std::rethrow_exception(thrown);
    return outcome;
}

}  // namespace zelfin
