#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace zelfin {

// Flushes written files to disk on a thread of its own, so that a worker
// starts on its next file instead of waiting for the disk (on a USB stick or
// a network share that wait can take longer than the picture's work). The
// transaction calls Finish before its first rename: a new picture must be
// on disk before it replaces the old one.
class BackgroundFlush {
public:
    // flush: what one file takes, true when it is on disk; by default the
    // file opened anew and flushed.
    using FlushFile = std::function<bool(const std::string &path)>;
    explicit BackgroundFlush(FlushFile flush = FlushToDisk);
    ~BackgroundFlush();  // waits, as Finish does
    BackgroundFlush(const BackgroundFlush &) = delete;
    BackgroundFlush &operator=(const BackgroundFlush &) = delete;

    // Queues path; safe from any thread. The thread starts with the first.
    void Add(const std::string &path);
    // Waits until every queued file is flushed; false when any failed (or a
    // file could not be queued). Further Adds after Finish are flushed at once.
    [[nodiscard]] bool Finish();

    [[nodiscard]] static bool FlushToDisk(const std::string &path);

private:
    void Run();

    FlushFile flush_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::string> queue_;
    bool finishing_ = false;
    bool failed_ = false;
    std::thread thread_;
};

}  // namespace zelfin
