// Several files at once: the result is byte for byte the one-worker result,
// whatever the number of workers; progress is told per file; a cancel rolls
// everything back.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>

#include "package/data_file.h"
#include "package/package_files.h"
#include "tests/support/file_util.h"
#include "tests/zelfin/package_fixture.h"
#include "zelfin/engine/entry_passes.h"

namespace zelfin_test {
namespace {

namespace fs = std::filesystem;
using zelfin::Failure;

// Eight files of different widths (so different keys), ten entries, two of
// the files patched twice, BMP and JPEG blocks, backups on.
struct EightFiles {
    // Declared first, so `folders` is built before `originals` takes its path from `folders.temp`;
    // the two initializers below depend on this member order.
    Folders folders;
    PackageBuilder builder{"94", true};
    std::string originals = folders.temp.File("originals") + "/";

    EightFiles() {
        fs::create_directories(originals);
        for (int i = 0; i < 8; ++i) {
            // Widths run 96, 104, … 152 (i = 3 gives 120 x 64), with seeds 20 to 27, so no two
            // originals share a size or content.
            WriteJpeg(originals + Name(i), testsupport::MakePhotoLike(96 + 8 * i, 64, 20 + static_cast<uint32_t>(i)));
        }
        int k = 0;
        // Files 2 and 5 appear twice, giving ten entries over eight files; k counts entries, not
        // files.
        for (const int i : {0, 1, 2, 3, 4, 5, 6, 7, 2, 5}) {
            // Entry k sits at (4 + 3k, 6 + k), so the last (k = 9, file 5) is at (31, 15) with its
            // 24 x 16 patch. Even k gives a BMP block and odd k a JPEG block, so file 2 gets two
            // BMP entries (k = 2, 8) and file 5 two JPEG entries (k = 5, 9).
            builder.AddEntry(Name(i), originals + Name(i), 4 + 3 * k, 6 + k, testsupport::MakePhotoLike(24, 16, 90 + k),
                             k % 2 == 0 ? BlobKind::Bmp : BlobKind::Jpeg);
            ++k;
        }
        // The package is written once. Every ApplyInCopy reads this same data file, so runs with
        // different worker counts apply identical input.
        builder.Write(folders.package);
    }
    static std::string Name(int i) { return "p" + std::to_string(i) + ".jpg"; }

    // A fresh copy of the originals, applied with the given workers.
    std::string ApplyInCopy(const std::string &copy, int workers, zelfin::ApplyObserver *observer, Failure &result) {
        // Each run gets its own subfolder named by `copy`, so runs never share files;
        // std::filesystem::copy throws if a destination file already exists, so names must differ
        // within one EightFiles.
        const std::string folder = folders.temp.File(copy) + "/";
        fs::copy(originals, folder);
        package::DataFileReader data(folders.package + package::kDataFileName);
        // The options repeat the builder's 94 and true and add the worker count; the observer may
        // be null.
        result = zelfin::ApplyEntries(builder.List(), data, {folder, 94, true, workers}, TestGra(), observer);
        return folder;
    }
};

TEST(Workers, ManyWorkersGiveTheOneWorkerBytes) {
    EightFiles s;
    // Started at a failure value so that a result left unset cannot pass as success.
    Failure one = Failure::WriteFailed, four = Failure::WriteFailed;
    const std::string single = s.ApplyInCopy("one", 1, nullptr, one);
    const std::string several = s.ApplyInCopy("four", 4, nullptr, four);
    ASSERT_EQ(one, Failure::None);
    ASSERT_EQ(four, Failure::None);
    const FolderSnapshot a = Snapshot(single), b = Snapshot(several);
    EXPECT_EQ(a.size(), 16u);  // eight pictures, eight backups
    EXPECT_TRUE(a == b);
    for (int i = 0; i < 8; ++i) {
        // Each picture must differ from its original, while its ".jp~" backup holds the original
        // bytes unchanged.
        EXPECT_NE(a.at(EightFiles::Name(i)), testsupport::ReadFile(s.originals + EightFiles::Name(i)));
        const std::string backup = "p" + std::to_string(i) + ".jp~";
        EXPECT_EQ(a.at(backup), testsupport::ReadFile(s.originals + EightFiles::Name(i)));
    }
}

// Workers call the observer from several threads, so every hook takes `lock_`. The sets keep
// distinct values only, so repeats of a number do not add to `numbers`.
class Recorder : public zelfin::ApplyObserver {
public:
    explicit Recorder(int cancelAt = 0) : cancelAt_(cancelAt) {}
    void FileStarted(int number, int total, const std::string &name) override {
        const std::lock_guard<std::mutex> guard(lock_);
        numbers.insert(number);
        names.insert(name);
        totals.insert(total);
        latest = number;
    }
    void FileWritten(int done, int) override {
        const std::lock_guard<std::mutex> guard(lock_);
        // Completions from parallel workers can arrive out of order, so only the highest `done`
        // seen is kept.
        written = std::max(written, done);
    }
    bool CancelRequested() override {
        const std::lock_guard<std::mutex> guard(lock_);
        // A cancelAt of 0 never cancels. With 3, cancel is asked for once any file numbered 3 or
        // higher has started.
        return cancelAt_ > 0 && latest >= cancelAt_;
    }
    std::set<int> numbers, totals;
    std::set<std::string> names;
    int written = 0;
    int latest = 0;

private:
    int cancelAt_;
    std::mutex lock_;
};

TEST(Workers, EveryFileIsToldOnceWithItsNumber) {
    EightFiles s;
    Recorder recorder;
    Failure result = Failure::WriteFailed;
    (void)s.ApplyInCopy("told", 3, &recorder, result);
    ASSERT_EQ(result, Failure::None);
    EXPECT_EQ(recorder.numbers, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(recorder.totals, std::set<int>{8});
    EXPECT_EQ(recorder.names.size(), 8u);
    EXPECT_EQ(recorder.written, 8);
}

TEST(Workers, CancelLeavesEverythingAsItWas) {
    for (const int workers : {1, 3}) {
        SCOPED_TRACE(workers);
        EightFiles s;
        Recorder recorder(/*cancelAt=*/3);
        // Started at None so that Cancelled must come from ApplyEntries itself.
        Failure result = Failure::None;
        const std::string folder = s.ApplyInCopy("cancelled", workers, &recorder, result);
        EXPECT_EQ(result, Failure::Cancelled);
        // Rollback must restore every byte and leave no backup behind: the folder must match the
        // originals exactly.
        EXPECT_TRUE(Snapshot(folder) == Snapshot(s.originals));
        EXPECT_EQ(Names(folder), Names(s.originals));
    }
}

}  // namespace
}  // namespace zelfin_test
