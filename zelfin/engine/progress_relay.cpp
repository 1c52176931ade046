/*
 * Each report is stored under the mutex for the window's thread, which copies it through Now. The
 * report is then passed to spy outside the lock, so a spy that paces the run never holds up Now.
 */
#include "zelfin/engine/progress_relay.h"

namespace zelfin {

void ProgressRelay::FileStarted(int number, int total, const std::string &nameUtf8) {
    {
        const std::lock_guard<std::mutex> guard(lock_);
        shown_.fileName = nameUtf8;
        shown_.total = total;
    }
    if (spy_ != nullptr) spy_->FileStarted(number, total, nameUtf8);
}

void ProgressRelay::FileWritten(int done, int total) {
    {
        const std::lock_guard<std::mutex> guard(lock_);
        shown_.done = done;
        shown_.total = total;
    }
    if (spy_ != nullptr) spy_->FileWritten(done, total);
}

progress_view::Shown ProgressRelay::Now() const {
    const std::lock_guard<std::mutex> guard(lock_);
    return shown_;
}

}  // namespace zelfin
