// The library's state per calling thread: a save writes the latest load of
// the thread that saves, so workers that each load and save their own
// pictures at the same time never write one another's.
#include <barrier>
#include <thread>

#include <gtest/gtest.h>

#include "tests/nviewlib/library_test.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/pixel_diff.h"

namespace nvtest {

using testsupport::BmpLayout;
using testsupport::MakeBmp;
namespace {

using testsupport::Picture;

class ThreadState : public LibraryTest {};

TEST_F(ThreadState, EachThreadSavesItsOwnLatestLoad) {
    constexpr int kThreads = 4;
    std::vector<Picture> pictures;
    std::vector<std::string> sources, outputs;
    for (int i = 0; i < kThreads; ++i) {
        pictures.push_back(testsupport::MakeSolid(48 + 8 * i, 32, testsupport::Rgb(40 * i, 200 - 40 * i, 90)));
        sources.push_back(Put("in" + std::to_string(i) + ".bmp", MakeBmp(pictures.back(), BmpLayout{})));
        outputs.push_back(dir.File("out" + std::to_string(i) + ".jpg"));
    }
    // Every thread loads before any saves: with one shared state, all but
    // one would write another thread's picture.
    std::barrier loaded(kThreads);
    std::vector<int> results(kThreads, -1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            const bool ok = lib.Load(sources[i]) != nullptr;
            loaded.arrive_and_wait();
            results[i] = ok ? lib.Save(95, outputs[i]) : -2;
        });
    }
    for (std::thread &t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[i], 1);
        const auto saved = Decode(outputs[i]);
        ASSERT_TRUE(saved.has_value());
        EXPECT_TRUE(SamePicture(pictures[i], *saved, 4));
    }
}

TEST_F(ThreadState, ThreadWithoutALoadHasNothingToSave) {
    ASSERT_TRUE(lib.Load(Put("main.bmp", MakeBmp(testsupport::MakeSolid(8, 8, 0), BmpLayout{}))));
    int fromOtherThread = -1;
    std::thread([&] { fromOtherThread = lib.Save(90, dir.File("other.jpg")); }).join();
    EXPECT_EQ(fromOtherThread, 0);
    // The loading thread still saves its picture.
    EXPECT_EQ(lib.Save(90, dir.File("main.jpg")), 1);
}

}  // namespace
}  // namespace nvtest

namespace nvtest {
namespace {

// The reason of a failed call belongs to the thread that made it: another
// thread's calls, failing or not, neither replace nor clear it, and the
// thread's own next call does. The six calls leave one too.
TEST_F(ThreadState, LastErrorIsPerThread) {
    const std::string missing = dir.File("missing.jpg");
    const std::string good = Put("good.bmp", MakeBmp(testsupport::MakePhotoLike(16, 16, 1), BmpLayout{}));
    EXPECT_FALSE(lib.Load(missing));
    int32_t kind = NVIEWLIB_ERROR_NONE;
    const std::string reason = lib.Raw().LastError(&kind);
    EXPECT_EQ(kind, NVIEWLIB_ERROR_UNREADABLE);
    EXPECT_NE(reason.find("cannot be opened"), std::string::npos) << reason;
    std::thread other([&] {
        EXPECT_TRUE(lib.Load(good));
        EXPECT_EQ(lib.Raw().LastError(), "");
        EXPECT_EQ(lib.Raw().NViewLibSaveAsJPG(90, dir.File("no/such/folder.jpg").c_str()), 0);
        EXPECT_NE(lib.Raw().LastError(), "");
    });
    other.join();
    EXPECT_EQ(lib.Raw().LastError(), reason);
    EXPECT_TRUE(lib.Load(good));
    EXPECT_EQ(lib.Raw().LastError(&kind), "");
    EXPECT_EQ(kind, NVIEWLIB_ERROR_NONE);
}

}  // namespace
}  // namespace nvtest
