// The application pass with lossless patching asked for: every block of a
// file outside the boxes around its rectangles keeps its coefficients, all
// entries of a file go in at once, and a file that cannot be patched so is
// re-encoded whole and reported.
#include <gtest/gtest.h>

#include <algorithm>

#include "package/data_file.h"
#include "package/package_files.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/zelfin/package_fixture.h"
#include "zelfin/engine/entry_passes.h"

namespace zelfin_test {
namespace {

using testsupport::MakePhotoLike;
using testsupport::MakeSolid;
using zelfin::Failure;
using Bytes = std::vector<uint8_t>;

struct FallBackSpy : zelfin::ApplyObserver {
    std::vector<std::string> fellBack;
    void FileFellBack(const std::string &nameUtf8, const std::string &) override { fellBack.push_back(nameUtf8); }
};

Failure Apply(PackageBuilder &builder, const Folders &folders, bool lossless, FallBackSpy &spy, int workers = 1) {
    builder.Write(folders.package);
    package::DataFileReader data(folders.package + package::kDataFileName);
    zelfin::ApplySettings settings{folders.target, 94, false, workers};
    settings.lossless = lossless;
    return zelfin::ApplyEntries(builder.List(), data, settings, TestGra(), &spy);
}

// Blocks of the luma component whose 16 x 16 MCU lies wholly outside every
// rectangle's MCU box differ in count (0 expected).
int ChangedOutside(const Bytes &old, const Bytes &now, const std::vector<std::array<int, 4>> &rects) {
    const auto before = testsupport::ReadCoefficients(old).components[0];
    const auto after = testsupport::ReadCoefficients(now).components[0];
    int changed = 0;
    for (int by = 0; by < before.heightInBlocks; ++by)
        for (int bx = 0; bx < before.widthInBlocks; ++bx) {
            const int x = bx / 2 * 16, y = by / 2 * 16;  // the MCU's corner (4:2:0)
            const bool inBox = std::any_of(rects.begin(), rects.end(), [&](const std::array<int, 4> &r) {
                return x + 16 > r[0] / 16 * 16 && x < r[0] + r[2] && y + 16 > r[1] / 16 * 16 && y < r[1] + r[3];
            });
            if (!inBox && before.at(bx, by) != after.at(bx, by)) ++changed;
        }
    return changed;
}

TEST(LosslessApply, EntriesOfTwoFilesKeepEveryOtherBlock) {
    for (const int workers : {1, 2}) {
        SCOPED_TRACE(workers);
        Folders folders;
        WriteJpeg(folders.target + "a.jpg", MakePhotoLike(160, 120, 1));
        WriteJpeg(folders.target + "b.jpg", MakePhotoLike(96, 64, 2));
        const Bytes oldA = testsupport::ReadFile(folders.target + "a.jpg");
        const Bytes oldB = testsupport::ReadFile(folders.target + "b.jpg");
        PackageBuilder builder("94", false);
        builder.AddEntry("a.jpg", folders.target + "a.jpg", 10, 10, MakeSolid(20, 20, 0x204080));
        builder.AddEntry("b.jpg", folders.target + "b.jpg", 40, 20, MakeSolid(30, 30, 0x808020), BlobKind::Jpeg);
        builder.AddEntry("a.jpg", folders.target + "a.jpg", 100, 70, MakeSolid(40, 30, 0x10C010));
        FallBackSpy spy;
        ASSERT_EQ(Apply(builder, folders, true, spy, workers), Failure::None);
        EXPECT_TRUE(spy.fellBack.empty());

        const Bytes nowA = testsupport::ReadFile(folders.target + "a.jpg");
        const Bytes nowB = testsupport::ReadFile(folders.target + "b.jpg");
        EXPECT_EQ(ChangedOutside(oldA, nowA, {{10, 10, 20, 20}, {100, 70, 40, 30}}), 0);
        EXPECT_EQ(ChangedOutside(oldB, nowB, {{40, 20, 30, 30}}), 0);
        const Picture a = Decode(folders.target + "a.jpg");
        EXPECT_LT(RegionDiff(a, MakeSolid(160, 120, 0x204080), 12, 12, 16, 16), 3.0);
        EXPECT_LT(RegionDiff(a, MakeSolid(160, 120, 0x10C010), 102, 72, 36, 26), 3.0);
        EXPECT_EQ(Names(folders.target), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    }
}

// A CMYK file cannot be patched losslessly: made the default way, reported;
// the standard file beside it is patched losslessly.
TEST(LosslessApply, CmykFileFallsBackAndIsReported) {
    Folders folders;
    testsupport::JpegWriteOptions cmyk;
    cmyk.colour = testsupport::JpegColour::kCmyk;
    cmyk.subsampling = testsupport::Subsampling::k444;
    testsupport::WriteFile(folders.target + "c.jpg", testsupport::EncodeJpeg(MakePhotoLike(64, 48, 3), cmyk));
    WriteJpeg(folders.target + "a.jpg", MakePhotoLike(64, 48, 4));
    const Bytes oldA = testsupport::ReadFile(folders.target + "a.jpg");
    PackageBuilder builder;
    builder.AddEntry("c.jpg", folders.target + "c.jpg", 8, 8, MakeSolid(24, 24, 0xC02020));
    builder.AddEntry("a.jpg", folders.target + "a.jpg", 8, 8, MakeSolid(8, 8, 0x2020C0));
    FallBackSpy spy;
    ASSERT_EQ(Apply(builder, folders, true, spy), Failure::None);
    EXPECT_EQ(spy.fellBack, std::vector<std::string>{"c.jpg"});
    const Picture c = Decode(folders.target + "c.jpg");
    ASSERT_EQ(c.width, 64);
    EXPECT_LT(RegionDiff(c, MakeSolid(64, 48, 0xC02020), 10, 10, 20, 20), 3.0);
    // Re-encoded the default way: now a YCbCr file.
    EXPECT_EQ(testsupport::ReadJpegInfo(testsupport::ReadFile(folders.target + "c.jpg")).components, 3);
    EXPECT_EQ(ChangedOutside(oldA, testsupport::ReadFile(folders.target + "a.jpg"), {{8, 8, 8, 8}}), 0);
}

// A package with line 3 "lossless" applied the default way, as an applier
// that ignores the line does, still gives the picture with its blocks.
TEST(LosslessApply, IgnoringTheLineStillGivesASoundPicture) {
    Folders folders;
    WriteJpeg(folders.target + "a.jpg", MakePhotoLike(64, 48, 5));
    PackageBuilder builder;
    builder.AddEntry("a.jpg", folders.target + "a.jpg", 16, 8, MakeSolid(32, 24, 0x3060C0));
    builder.SetLine(package::kPatchModeLine, package::kLosslessPatchLine);
    FallBackSpy spy;
    ASSERT_EQ(Apply(builder, folders, false, spy), Failure::None);
    const Picture after = Decode(folders.target + "a.jpg");
    ASSERT_EQ(after.width, 64);
    ASSERT_EQ(after.height, 48);
    EXPECT_LT(RegionDiff(after, MakeSolid(64, 48, 0x3060C0), 18, 10, 28, 20), 3.0);
    EXPECT_TRUE(spy.fellBack.empty());
}

}  // namespace
}  // namespace zelfin_test
