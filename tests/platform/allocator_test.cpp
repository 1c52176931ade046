#include "platform/allocator.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <sys/resource.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kOwnMalloc = false;  // the sanitizer replaces glibc's allocator
#else
constexpr bool kOwnMalloc = true;
#endif

TEST(Allocator, LargeBlocksStayInTheHeapAfterFree) {
    if (!kOwnMalloc) GTEST_SKIP() << "allocator replaced";
    platform::KeepLargeBlocksForReuse();
    constexpr size_t kFrame = size_t{48} << 20;  // a 4000 x 3000 frame
    const size_t mappedBefore = mallinfo2().hblkhd;
    void *frame = std::malloc(kFrame);
    ASSERT_NE(frame, nullptr);
    std::memset(frame, 1, kFrame);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << "the frame got its own mapping";
    std::free(frame);
    EXPECT_GE(mallinfo2().arena, kFrame) << "the heap was trimmed after free";
}

// Minor page faults of the calling thread so far.
long ThreadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Touches every page of a new frame, frees it, and returns the thread's
// page faults on the way. Through volatile writes: a frame written and
// freed unread is a malloc the compiler may leave out.
long TouchFreshFrame(size_t bytes) {
    const long before = ThreadPageFaults();
    auto *frame = static_cast<volatile char *>(std::malloc(bytes));
    if (frame == nullptr) return -1;
    for (size_t i = 0; i < bytes; i += 4096) frame[i] = 1;
    std::free(const_cast<char *>(frame));
    return ThreadPageFaults() - before;
}

// The batch's workers live side by side and each decodes, compares and
// patches in turn: a block one thread freed must serve another thread's
// next block from pages already touched. Threads with arenas of their own
// would map theirs afresh: glibc gives a thread arena pieces of at most
// 64 MB and unmaps a piece as soon as it is all free. 12 MB fits in such a
// piece (a 1920 x 1080 frame is 8 MB, a picture's coefficients more).
TEST(Allocator, AFrameFreedOnOneThreadServesAnotherThreadWithoutFreshPages) {
    if (!kOwnMalloc) GTEST_SKIP() << "allocator replaced";
    platform::KeepLargeBlocksForReuse();
    constexpr size_t kFrame = size_t{12} << 20;
    std::mutex lock;
    std::condition_variable turn;
    int step = 0;
    long first = 0, second = 0;
    const auto waitFor = [&](int wanted) {
        std::unique_lock<std::mutex> held(lock);
        turn.wait(held, [&] { return step == wanted; });
    };
    const auto next = [&] {
        {
            const std::lock_guard<std::mutex> held(lock);
            ++step;
        }
        turn.notify_all();
    };
    std::thread later([&] {
        // An allocation of its own first, as a worker's first picture makes.
        std::free(std::malloc(64));
        next();
        waitFor(2);
        second = TouchFreshFrame(kFrame);
    });
    std::thread earlier([&] {
        waitFor(1);
        std::free(std::malloc(64));
        first = TouchFreshFrame(kFrame);
        next();
    });
    earlier.join();
    later.join();
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    // Fresh, 12 MB takes thousands of faults (3072 at 4 KB pages).
    EXPECT_LT(second, 1000) << "the second thread's frame came on fresh pages (" << first << " faults the first time)";
}

// Whether the kernel hands out transparent huge pages to memory marked for them.
bool HugePagesOnRequest() {
    std::FILE *file = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (file == nullptr) return false;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    return read && std::strstr(line, "[never]") == nullptr;
}

// The first frames of a run are fresh memory: on huge pages they take a
// fault per 2 MB, not per 4 KB. Two frames at once, so that at least one
// is beyond what earlier tests freed.
TEST(Allocator, FreshFramesComeInHugePages) {
    if (!kOwnMalloc) GTEST_SKIP() << "allocator replaced";
    if (!HugePagesOnRequest()) GTEST_SKIP() << "no transparent huge pages here";
    platform::KeepLargeBlocksForReuse();
    platform::PutFramesOnHugePages();
    constexpr size_t kFrame = size_t{48} << 20;
    const long before = ThreadPageFaults();
    auto *a = static_cast<volatile char *>(std::malloc(kFrame));
    auto *b = static_cast<volatile char *>(std::malloc(kFrame));
    ASSERT_TRUE(a != nullptr && b != nullptr);
    for (size_t i = 0; i < kFrame; i += 4096) {
        a[i] = 1;
        b[i] = 1;
    }
    const long faults = ThreadPageFaults() - before;
    std::free(const_cast<char *>(a));
    std::free(const_cast<char *>(b));
    // 4 KB pages: 12288 for the fresh frame alone; 2 MB pages: 24.
    EXPECT_LT(faults, 2000);
}

}  // namespace
