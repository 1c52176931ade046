#pragma once
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace zelforge {

// Runs produce(i) for i = 0 .. count-1 on `workers` threads and hands the
// results to consume(i, result) on the calling thread, strictly in order of
// i, so whatever consume writes is the same for any number of workers.
// At most 2 x `workers` results are made ahead of the one being consumed,
// which bounds memory by the pictures of that many pairs; with fewer, a
// worker done before a slower one would wait for it instead of going on to
// the next. consume returns false to
// stop: no further produce starts, and the call returns once the running
// ones are done. produce must not throw (turn failures into results).
template <typename Result>
void RunInOrder(size_t count, int workers, const std::function<Result(size_t)> &produce,
                const std::function<bool(size_t, Result &)> &consume) {
    if (workers < 1) workers = 1;
    const size_t ahead = 2 * static_cast<size_t>(workers);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::optional<Result>> ready(count);
    size_t next = 0;
    size_t consumed = 0;
    bool stop = false;

    auto work = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return stop || next >= count || next < consumed + ahead; });
            if (stop || next >= count) return;
            const size_t i = next++;
            lock.unlock();
            Result result = produce(i);
            lock.lock();
            ready[i].emplace(std::move(result));
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(workers));
    for (int t = 0; t < workers; ++t) threads.emplace_back(work);

    for (size_t i = 0; i < count; ++i) {
        std::optional<Result> result;
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return ready[i].has_value(); });
            result = std::move(ready[i]);
            ready[i].reset();
            consumed = i + 1;
        }
        changed.notify_all();
        if (!consume(i, *result)) break;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
    }
    changed.notify_all();
    for (std::thread &thread : threads) thread.join();
}

}  // namespace zelforge
