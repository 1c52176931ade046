// The batch's workers: results consumed strictly in order whatever the
// number of workers, a stop honoured, and a worker that is done early going
// on to later pairs while an earlier one is still being made.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "zelforge/batch/ordered_parallel.h"

namespace {

using zelforge::RunInOrder;

class InOrder : public testing::TestWithParam<int> {};

TEST_P(InOrder, ConsumesEveryResultInOrder) {
    const int workers = GetParam();
    std::vector<size_t> seen;
    RunInOrder<size_t>(
        50, workers, [](size_t i) { return i * 3; },
        [&seen](size_t i, size_t &result) {
            EXPECT_EQ(result, i * 3);
            seen.push_back(i);
            return true;
        });
    ASSERT_EQ(seen.size(), 50u);
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], i);
}

TEST_P(InOrder, StopsWhenConsumeSaysSo) {
    const int workers = GetParam();
    std::atomic<size_t> made{0};
    size_t consumed = 0;
    RunInOrder<int>(
        100, workers,
        [&made](size_t) {
            ++made;
            return 0;
        },
        [&consumed](size_t i, int &) {
            ++consumed;
            return i < 4;
        });
    EXPECT_EQ(consumed, 5u);
    // Only what was allowed ahead of the stop is made.
    EXPECT_LE(made.load(), 5u + 2u * static_cast<size_t>(workers));
}

INSTANTIATE_TEST_SUITE_P(Workers, InOrder, testing::Values(1, 2, 3, 8));

// Two workers: the first pair is slow (it waits until the third has
// started, or gives up after a few seconds). The second worker, done with
// the second pair, must go on to the third rather than wait for the first.
TEST(InOrderAhead, AWorkerDoneEarlyGoesOnPastASlowPair) {
    std::mutex lock;
    std::condition_variable started;
    bool thirdStarted = false;
    std::vector<bool> sawThird;
    RunInOrder<bool>(
        4, 2,
        [&](size_t i) {
            std::unique_lock<std::mutex> held(lock);
            if (i == 2) {
                thirdStarted = true;
                started.notify_all();
            }
            if (i != 0) return true;
            return started.wait_for(held, std::chrono::seconds(5), [&] { return thirdStarted; });
        },
        [&sawThird](size_t, bool &result) {
            sawThird.push_back(result);
            return true;
        });
    ASSERT_EQ(sawThird.size(), 4u);
    EXPECT_TRUE(sawThird[0]) << "the third pair waited for the first to be consumed";
}

}  // namespace
