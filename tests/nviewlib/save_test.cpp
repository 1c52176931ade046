// NViewLibSaveAsJPG: what it writes (quality, chroma subsampling, Huffman
// tables, pixels), which picture it writes, and how it fails: never
// leaving a half-written target or a stray temporary file behind.
#include <csignal>
#include <functional>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/nviewlib/library_test.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support/pixel_diff.h"

namespace nvtest {
namespace {

using testsupport::BmpLayout;
using testsupport::MakeBmp;

using Bytes = std::vector<uint8_t>;
using testsupport::Picture;

class Save : public LibraryTest {
protected:
    // Loads a lossless copy of pic, so that what a save writes can be
    // compared with known pixels.
    void LoadExact(const Picture &pic, const std::string &name = "source.bmp") {
        ASSERT_TRUE(lib.Load(Put(name, MakeBmp(pic, BmpLayout{}))));
    }
};

TEST_F(Save, BeforeAnyLoadWritesNothing) {
    const std::string target = dir.File("out.jpg");
    // With nothing loaded the save returns 0 and creates neither the target nor a temporary file
    // beside it.
    EXPECT_EQ(lib.Save(90, target), 0);
    EXPECT_TRUE(dir.List().empty());
}

struct QualityCase {
    const char *name;
    int quality;
    int effective;     // after clamping to 1..100
    int lumaSampling;  // 1 = 4:4:4, 2 = 4:2:0
};

void PrintTo(const QualityCase &c, std::ostream *os) { *os << c.name; }

// Values straddle both clamps and the 90 threshold: below 90 luma is sampled 2 x 2 against chroma
// (4:2:0), from 90 up all three are 1 x 1 (4:4:4).
const QualityCase kQualityCases[] = {
    {"MinusFive", -5, 1, 2},  {"Zero", 0, 1, 2},       {"One", 1, 1, 2},
    {"EightyNine", 89, 89, 2}, {"Ninety", 90, 90, 1},  {"NinetyFour", 94, 94, 1},
    {"Hundred", 100, 100, 1}, {"HundredOne", 101, 100, 1}, {"Thousand", 1000, 100, 1},
};

class SaveQuality : public Save, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(SaveQuality, ClampsAndPicksSubsampling) {
    const QualityCase &c = GetParam();
    const Picture source = testsupport::MakePhotoLike(160, 96, 5);
    LoadExact(source);
    const std::string target = dir.File("out.jpg");
    ASSERT_EQ(lib.Save(c.quality, target), 1);
    const Bytes written = testsupport::ReadFile(target);

    const testsupport::JpegInfo info = testsupport::ReadJpegInfo(written);
    EXPECT_EQ(info.width, 160);
    EXPECT_EQ(info.height, 96);
    EXPECT_FALSE(info.progressive);
    // The standard tables: optimising them costs more than the encode itself.
    EXPECT_TRUE(info.standardHuffmanTables) << "Huffman tables optimised";
    ASSERT_EQ(info.components, 3);
    // Every case requires chroma at 1 x 1, so luma's factor alone separates 4:4:4 (1) from 4:2:0
    // (2, halving chroma both ways).
    EXPECT_EQ(info.sampling[0].h, c.lumaSampling);
    EXPECT_EQ(info.sampling[0].v, c.lumaSampling);
    for (int k = 1; k < 3; ++k) {
        EXPECT_EQ(info.sampling[k].h, 1);
        EXPECT_EQ(info.sampling[k].v, 1);
    }
    // A clamped quality writes exactly what the clamped value writes.
    if (c.quality != c.effective) {
        const std::string reference = dir.File("reference.jpg");
        ASSERT_EQ(lib.Save(c.effective, reference), 1);
        EXPECT_EQ(testsupport::ReadFile(reference), written);
    }
    const Picture decoded = testsupport::DecodeJpeg(written);
    // The mean error bound applies only to the high qualities; below 90 only the header and
    // sampling are checked.
    if (c.effective >= 90) {
        EXPECT_LT(testsupport::MeanAbsDiff(source, decoded), 3.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Qualities, SaveQuality, ::testing::ValuesIn(kQualityCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Save, QualityOrdersFileSizeAndFidelity) {
    const Picture source = testsupport::MakePhotoLike(320, 240, 8);
    LoadExact(source);
    double previousError = 1e9;
    size_t previousSize = 0;
    for (int quality : {10, 50, 75, 94, 100}) {
        const std::string target = dir.File("q" + std::to_string(quality) + ".jpg");
        ASSERT_EQ(lib.Save(quality, target), 1);
        const Bytes bytes = testsupport::ReadFile(target);
        const double error = testsupport::MeanAbsDiff(source, testsupport::DecodeJpeg(bytes));
        // Both comparisons are strict: from 10 to 100 each higher quality must write a larger file
        // that decodes closer to the source.
        EXPECT_GT(bytes.size(), previousSize) << "quality " << quality;
        EXPECT_LT(error, previousError) << "quality " << quality;
        previousSize = bytes.size();
        previousError = error;
    }
}

// The applier's path: a q90 4:2:0 JPEG in, loaded, saved at q94, read back
// by libjpeg.
TEST_F(Save, JpegRoundTripStaysCloseToTheLoadedPicture) {
    const Picture source = testsupport::MakePhotoLike(640, 480, 9);
    // The input is encoded outside the library, by the test's own codec, at quality 90 with 4:2:0.
    const std::string in = Put("in.jpg", testsupport::EncodeJpeg(source, 90, testsupport::Subsampling::k420));
    // Decode reads the file through the library, which also makes it the picture the following
    // Save writes.
    const auto loaded = Decode(in);
    ASSERT_TRUE(loaded.has_value());
    const std::string out = dir.File("out.jpg");
    ASSERT_EQ(lib.Save(94, out), 1);
    const Picture saved = testsupport::DecodeJpeg(testsupport::ReadFile(out));
    ASSERT_EQ(saved.width, 640);
    ASSERT_EQ(saved.height, 480);
    // Against the loaded picture only the second generation of loss counts; against the source
    // both do, hence the looser 3.0.
    EXPECT_LT(testsupport::MeanAbsDiff(*loaded, saved), 1.5);
    EXPECT_LT(testsupport::MeanAbsDiff(source, saved), 3.0);
}

TEST_F(Save, ReplacesTheTargetKeepingItsPermissions) {
    const Picture source = testsupport::MakePhotoLike(64, 48, 10);
    LoadExact(source);
    // An existing three-byte file that the save must replace, its content gone and its mode kept.
    const std::string target = Put("target.jpg", Bytes{'o', 'l', 'd'});
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    ASSERT_EQ(lib.Save(95, target), 1);
    EXPECT_LT(testsupport::MeanAbsDiff(source, testsupport::DecodeJpeg(testsupport::ReadFile(target))), 2.0);
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // Only the source and the target remain: the temporary file used for the save is gone.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"source.bmp", "target.jpg"}));
}

// The temporary file is named after the process. Whatever already holds that
// name, a link to one of the user's files or a dangling one, is skipped:
// neither followed, emptied nor removed.
TEST_F(Save, TemporaryNameHeldByLinksIsSkipped) {
    const Picture source = testsupport::MakePhotoLike(40, 30, 12);
    LoadExact(source);
    const std::string victim = Put("victim.jpg", Bytes{'k', 'e', 'e', 'p'});
    // Holds the names stem + ".tmp" and stem + "-1.tmp" with links, so the save has to write its
    // temporary file under some other name.
    const std::string stem = ".nvsave-" + std::to_string(static_cast<long>(getpid()));
    ASSERT_EQ(symlink(victim.c_str(), dir.File(stem + ".tmp").c_str()), 0);
    // A dangling link: following it would create "nowhere", which the check below rules out.
    ASSERT_EQ(symlink(dir.File("nowhere").c_str(), dir.File(stem + "-1.tmp").c_str()), 0);
    const std::string target = dir.File("target.jpg");

    ASSERT_EQ(lib.Save(90, target), 1);
    // The link's target keeps its four bytes, so the save neither wrote through the link nor
    // truncated it.
    EXPECT_EQ(testsupport::ReadFile(victim), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_FALSE(testsupport::FileExists(dir.File("nowhere")));
    EXPECT_LT(testsupport::MeanAbsDiff(source, testsupport::DecodeJpeg(testsupport::ReadFile(target))), 3.0);
    // Both links are still there and no other temporary file is left.
    EXPECT_EQ(dir.List(), (std::vector<std::string>{stem + "-1.tmp", stem + ".tmp", "source.bmp", "target.jpg",
                                                    "victim.jpg"}));
}

TEST_F(Save, RelativePathGoesToTheCurrentFolder) {
    LoadExact(testsupport::MakePhotoLike(16, 16, 1));
    char *previous = getcwd(nullptr, 0);
    ASSERT_NE(previous, nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    const int32_t result = lib.Save(90, "relative.jpg");
    // The old folder is restored before the result is checked, so a failed save cannot leave later
    // tests in the scratch folder.
    ASSERT_EQ(chdir(previous), 0);
    std::free(previous);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"relative.jpg", "source.bmp"}));
}

// Each case prepares the scratch folder and names a target that cannot be
// written. The folder must look the same after the failed save.
struct FailingTarget {
    const char *name;
    // Builds whatever the case needs inside the scratch folder and returns the target path to save
    // to.
    std::function<std::string(const testsupport::TempDir &)> prepare;
};

void PrintTo(const FailingTarget &c, std::ostream *os) { *os << c.name; }

const FailingTarget kFailingTargets[] = {
    {"MissingFolder", [](const testsupport::TempDir &d) { return d.File("missing/out.jpg"); }},
    {"FileWhereFolderShouldBe",
     [](const testsupport::TempDir &d) {
         // A plain file named plain makes plain/out.jpg a path through something that is not a
         // folder.
         testsupport::WriteFile(d.File("plain"), std::string("x"));
         return d.File("plain/out.jpg");
     }},
    {"TargetIsAFolder",
     [](const testsupport::TempDir &d) {
         // The target is an existing folder with a file in it; the save must neither replace the
         // folder nor touch what is inside.
         mkdir(d.File("folder").c_str(), 0755);
         testsupport::WriteFile(d.File("folder/inside"), std::string("keep"));
         return d.File("folder");
     }},
    {"EmptyPath", [](const testsupport::TempDir &) { return std::string(); }},
};

class SaveFailure : public Save, public ::testing::WithParamInterface<FailingTarget> {};

TEST_P(SaveFailure, ReturnsZeroAndLeavesTheFolderAlone) {
    LoadExact(testsupport::MakePhotoLike(32, 32, 2));
    const std::string target = GetParam().prepare(dir);
    const std::vector<std::string> before = dir.List();
    EXPECT_EQ(lib.Save(90, target), 0);
    EXPECT_EQ(dir.List(), before);
    // Present only in the TargetIsAFolder case; its content must survive as written.
    if (testsupport::FileExists(dir.File("folder/inside"))) {
        EXPECT_EQ(testsupport::ReadFile(dir.File("folder/inside")), (Bytes{'k', 'e', 'e', 'p'}));
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, SaveFailure, ::testing::ValuesIn(kFailingTargets),
                         [](const auto &info) { return std::string(info.param.name); });

// Written from the signal handler, hence volatile sig_atomic_t; the test reads it after the
// limit's scope ends.
volatile sig_atomic_t g_sizeSignals = 0;
void CountSizeSignal(int) { g_sizeSignals = g_sizeSignals + 1; }

// Sets RLIMIT_FSIZE for the scope and counts SIGXFSZ instead of dying of it.
class FileSizeLimit {
public:
    // Saves the current limit and SIGXFSZ action first so the destructor can restore both; only
    // the soft limit is lowered, the hard one is kept, and the counter is reset before the limit
    // applies.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        struct sigaction count {};
        count.sa_handler = CountSizeSignal;
        sigaction(SIGXFSZ, &count, &savedAction_);
        g_sizeSignals = 0;
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the saved limit, then the saved SIGXFSZ action, so later tests run with neither the
    // limit nor the counting handler.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        sigaction(SIGXFSZ, &savedAction_, nullptr);
    }

private:
    rlimit saved_{};
    struct sigaction savedAction_ {};
};

TEST_F(Save, FileSizeLimitReachedMidWriteKeepsTheOldFile) {
    const Bytes old = testsupport::EncodeJpeg(testsupport::MakePhotoLike(64, 64, 3), 80, testsupport::Subsampling::k420);
    const std::string target = Put("target.jpg", old);
    // Loaded after the old target is written, so the folder holds exactly source.bmp and
    // target.jpg.
    LoadExact(testsupport::MakePhotoLike(800, 600, 4));
    int32_t result = -1;
    {
        // Far below the new file (about 100 KB), above anything before it.
        FileSizeLimit limit(20000);
        // Writes past 20000 bytes are refused inside this scope; the save must return 0 and leave
        // the old target in place.
        result = lib.Save(94, target);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(testsupport::ReadFile(target), old);
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"source.bmp", "target.jpg"}));
    // The library stops short of the limit instead of tripping it.
    EXPECT_EQ(g_sizeSignals, 0);
}

TEST_F(Save, FileSizeLimitAboveTheFileDoesNotStopIt) {
    LoadExact(testsupport::MakePhotoLike(200, 100, 4));
    const std::string target = dir.File("out.jpg");
    int32_t result = -1;
    {
        FileSizeLimit limit(8 << 20);
        result = lib.Save(94, target);
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(testsupport::ReadJpegInfo(testsupport::ReadFile(target)).width, 200);
}

// Three kinds of failed load: a truncated JPEG, garbage under a BMP name with flag 1, and a
// missing file; none may replace the picture saved afterwards.
TEST_F(Save, FailedLoadsKeepThePreviousPicture) {
    const Picture first = testsupport::MakePhotoLike(120, 80, 12);
    LoadExact(first);
    // Fails only near its end, after most rows were decoded.
    Bytes cut = testsupport::EncodeJpeg(testsupport::MakePhotoLike(200, 150, 13), 90, testsupport::Subsampling::k420);
    // Dropping the last 60 bytes removes the EOI and the end of the scan data.
    cut.resize(cut.size() - 60);
    EXPECT_FALSE(lib.Load(Put("cut.jpg", cut), 0));
    EXPECT_FALSE(lib.Load(Put("garbage.bmp", Bytes(300, 0x42)), 1));
    EXPECT_FALSE(lib.Load(dir.File("missing.jpg"), 0));
    const std::string target = dir.File("out.jpg");
    ASSERT_EQ(lib.Save(95, target), 1);
    const Picture saved = testsupport::DecodeJpeg(testsupport::ReadFile(target));
    ASSERT_EQ(saved.width, 120);
    EXPECT_LT(testsupport::MeanAbsDiff(first, saved), 2.0);
}

// The retained buffer grows and is reused: each save must carry exactly the
// latest picture, whatever size came before.
TEST_F(Save, EachSaveWritesTheLatestLoad) {
    const Picture big = testsupport::MakePhotoLike(400, 300, 14);
    const Picture small = testsupport::MakePhotoLike(37, 21, 15);
    const std::string bigFile = Put("big.bmp", MakeBmp(big, BmpLayout{}));
    const std::string smallFile = Put("small.bmp", MakeBmp(small, BmpLayout{}));
    const std::string target = dir.File("out.jpg");
    // Alternating sizes makes each load either grow the retained buffer or reuse a larger one, so
    // a stale size or leftover rows would fail the checks.
    for (const Picture *pic : {&small, &big, &small, &big}) {
        ASSERT_TRUE(lib.Load(pic == &big ? bigFile : smallFile));
        ASSERT_EQ(lib.Save(95, target), 1);
        const Picture saved = testsupport::DecodeJpeg(testsupport::ReadFile(target));
        // Width and height must match the latest picture exactly, not the largest seen.
        ASSERT_EQ(saved.width, pic->width);
        ASSERT_EQ(saved.height, pic->height);
        EXPECT_LT(testsupport::MeanAbsDiff(*pic, saved), 3.0);
    }
}

TEST_F(Save, SingleFormatLoadsLeaveTheSavedPictureAlone) {
    const Picture first = testsupport::MakePhotoLike(50, 40, 16);
    LoadExact(first);
    const std::string other = Put("other.jpg", testsupport::EncodeJpeg(testsupport::MakePhotoLike(30, 20, 17), 90,
                                                                       testsupport::Subsampling::k420));
    // LoadJpg loads a 30 x 20 JPEG, yet the save must still write the 50-wide picture from
    // LoadExact.
    ASSERT_TRUE(lib.LoadJpg(other));
    const std::string target = dir.File("out.jpg");
    ASSERT_EQ(lib.Save(95, target), 1);
    EXPECT_EQ(testsupport::ReadJpegInfo(testsupport::ReadFile(target)).width, 50);
}

// The programs release a handle with one free(): struct and pixels share a block.
TEST_F(Save, HandleIsOneMallocBlock) {
    // 33 x 17 pixels, so the pixel area is 4 x 561 = 2244 bytes.
    Bitmap bitmap = lib.Load(Put("p.bmp", MakeBmp(testsupport::MakePhotoLike(33, 17, 1), BmpLayout{})));
    ASSERT_TRUE(bitmap);
    const auto *start = reinterpret_cast<const unsigned char *>(bitmap.get());
    const auto *pixels = reinterpret_cast<const unsigned char *>(bitmap->pixels);
    // The end of the pixel area, taking one 32-bit word per pixel with no row padding.
    const auto *end = pixels + sizeof(uint32_t) * 33 * 17;
    EXPECT_GE(pixels, start + sizeof(NvBitmap));
    // The whole area must fit in the block that begins at the handle, so one free releases both.
    EXPECT_LE(static_cast<size_t>(end - start), malloc_usable_size(bitmap.get()));
}

}  // namespace
}  // namespace nvtest
