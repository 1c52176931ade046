// Files handed to the background flush are each flushed once, whichever
// thread hands them over, and Finish reports any that did not make it.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"
#include "zelfin/engine/background_flush.h"

namespace zelfin_test {
namespace {

using zelfin::BackgroundFlush;

// Records what it was asked to flush; paths starting "bad" fail.
struct Recorder {
    std::mutex lock;
    std::vector<std::string> flushed;
    BackgroundFlush::FlushFile Function() {
        return [this](const std::string &path) {
            const std::lock_guard<std::mutex> guard(lock);
            flushed.push_back(path);
            return path.rfind("bad", 0) != 0;
        };
    }
};

TEST(BackgroundFlush, FlushesEveryFileOnceFromAnyThread) {
    Recorder recorder;
    std::vector<std::string> expected;
    {
        BackgroundFlush flush(recorder.Function());
        std::vector<std::thread> workers;
        for (int w = 0; w < 3; ++w)
            workers.emplace_back([&flush, w] {
                for (int i = 0; i < 50; ++i) flush.Add("w" + std::to_string(w) + "-" + std::to_string(i));
            });
        for (std::thread &t : workers) t.join();
        EXPECT_TRUE(flush.Finish());
    }
    for (int w = 0; w < 3; ++w)
        for (int i = 0; i < 50; ++i) expected.push_back("w" + std::to_string(w) + "-" + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    std::sort(recorder.flushed.begin(), recorder.flushed.end());
    EXPECT_EQ(recorder.flushed, expected);
}

TEST(BackgroundFlush, OneFailureFailsTheFinishAndTheRestAreStillFlushed) {
    Recorder recorder;
    BackgroundFlush flush(recorder.Function());
    flush.Add("a");
    flush.Add("bad");
    flush.Add("c");
    EXPECT_FALSE(flush.Finish());
    EXPECT_EQ(recorder.flushed, (std::vector<std::string>{"a", "bad", "c"}));
    // Late files are flushed at once, and still counted.
    BackgroundFlush late(recorder.Function());
    EXPECT_TRUE(late.Finish());
    late.Add("d");
    EXPECT_TRUE(late.Finish());
    late.Add("bad-late");
    EXPECT_FALSE(late.Finish());
    EXPECT_EQ(recorder.flushed.back(), "bad-late");
}

TEST(BackgroundFlush, FlushToDiskNeedsTheFile) {
    testsupport::TempDir dir;
    const std::string path = dir.File("picture.jpg");
    testsupport::WriteFile(path, std::string("bytes"));
    EXPECT_TRUE(BackgroundFlush::FlushToDisk(path));
    EXPECT_FALSE(BackgroundFlush::FlushToDisk(dir.File("missing.jpg")));
}

}  // namespace
}  // namespace zelfin_test
