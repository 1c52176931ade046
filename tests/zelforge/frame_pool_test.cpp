// The batch's pool of decoded frames: what it keeps comes back, what is
// beyond its size is not kept, and from several threads at once none is
// handed out twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "platform/bitmap.h"
#include "zelforge/batch/frame_pool.h"

namespace {

TEST(FramePool, GivesBackWhatItKeptUpToItsSize) {
    zelforge::FramePool pool(2);
    EXPECT_EQ(pool.Take(), nullptr);
    std::set<HBITMAP> given;
    for (int i = 0; i < 3; ++i) {
        HBITMAP frame = platform::AllocBitmap(4, 4);
        ASSERT_NE(frame, nullptr);
        given.insert(frame);
        pool.Give(frame);
    }
    pool.Give(nullptr);
    platform::BitmapPtr a(pool.Take()), b(pool.Take());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    EXPECT_TRUE(given.count(a.get()) == 1 && given.count(b.get()) == 1);
    EXPECT_EQ(pool.Take(), nullptr) << "kept more than its size";
    pool.Give(a.release());
    pool.FreeKept();
    EXPECT_EQ(pool.Take(), nullptr) << "kept a frame after freeing them all";
}

TEST(FramePool, NoFrameGoesToTwoThreadsAtOnce) {
    constexpr int kThreads = 4, kRounds = 2000;
    zelforge::FramePool pool(kThreads);
    for (int i = 0; i < kThreads; ++i) pool.Give(platform::AllocBitmap(2, 2));
    std::vector<std::thread> threads;
    std::vector<int> clashes(kThreads, 0);
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&pool, &clashes, t] {
            for (int r = 0; r < kRounds; ++r) {
                HBITMAP frame = pool.Take();
                if (frame == nullptr) frame = platform::AllocBitmap(2, 2);
                // Marked as this thread's while held: another holder would overwrite it.
                frame->pixels[0] = static_cast<uint32_t>(t);
                std::this_thread::yield();
                if (frame->pixels[0] != static_cast<uint32_t>(t)) ++clashes[static_cast<size_t>(t)];
                pool.Give(frame);
            }
        });
    for (std::thread &thread : threads) thread.join();
    EXPECT_EQ(std::count(clashes.begin(), clashes.end(), 0), kThreads);
}

}  // namespace
