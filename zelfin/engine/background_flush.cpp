/*
 * Flushes written files to disk on a worker thread that is started only when the first path is
 * queued. One mutex guards the queue, the finishing flag and a failure flag that, once set, stays
 * set. Finish sets finishing and wakes the worker, which empties the queue before it returns, then
 * joins it. After that, Adds flush on the caller's thread. Any failed flush, queued or inline,
 * makes Finish return false.
 */
#include "zelfin/engine/background_flush.h"

#include <utility>

#include "platform/file.h"

namespace zelfin {

BackgroundFlush::BackgroundFlush(FlushFile flush) : flush_(std::move(flush)) {}

BackgroundFlush::~BackgroundFlush() { (void)Finish(); }

bool BackgroundFlush::FlushToDisk(const std::string &path) {
    platform::File file = platform::File::OpenRead(path);
    return file.IsOpen() && file.Sync() && file.Close();
}

void BackgroundFlush::Add(const std::string &path) {
    std::unique_lock<std::mutex> guard(lock_);
    // Once finishing, the worker is gone or about to return, so the file is flushed inline, with
    // the lock released so the disk wait does not hold up other threads.
    if (finishing_) {
        guard.unlock();
        const bool flushed = flush_(path);
        guard.lock();
        failed_ = failed_ || !flushed;
        return;
    }
    try {
        queue_.push_back(path);
        if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    } catch (...) {
        // No memory or no thread: this file is flushed now instead.
        guard.unlock();
        const bool flushed = flush_(path);
        guard.lock();
        failed_ = failed_ || !flushed;
        return;
    }
    wake_.notify_one();
}

void BackgroundFlush::Run() {
    std::unique_lock<std::mutex> guard(lock_);
    for (;;) {
        wake_.wait(guard, [this] { return finishing_ || !queue_.empty(); });
        // The wait ends only on finishing or on work, so an empty queue here means finishing with
        // nothing left.
        if (queue_.empty()) return;
        const std::string path = std::move(queue_.front());
        queue_.pop_front();
        guard.unlock();
        const bool flushed = flush_(path);
        guard.lock();
        failed_ = failed_ || !flushed;
    }
}

bool BackgroundFlush::Finish() {
    {
        const std::lock_guard<std::mutex> guard(lock_);
        finishing_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    const std::lock_guard<std::mutex> guard(lock_);
    return !failed_;
}

}  // namespace zelfin
