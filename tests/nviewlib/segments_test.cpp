// Nothing in the picture file but the picture's coding changes: both patch
// calls keep every APPn and COM segment in order (no JFIF header where the
// file had none), the pictures after the main picture's EOI, and an MPF
// index that still finds them. Compared segment by segment and byte by byte
// with a layout reader of the tests' own. A header claiming more pixels than
// the library reads is refused by both, with a reason, before anything
// sized by it is allocated.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/nviewlib/library_test.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support/jpeg_segments.h"
#include "tests/support/process_memory.h"

namespace nvtest {
namespace {

using Bytes = std::vector<uint8_t>;

enum class Route { Lossless, Default };

struct SegmentCase {
    const char *name;
    Bytes (*make)();
    Route route;
};

void PrintTo(const SegmentCase &c, std::ostream *os) { *os << c.name; }

Bytes ExifFirst() { return testsupport::ExifFirstJpeg(200, 120, 3); }
Bytes ExifFirstProgressive() { return testsupport::ExifFirstJpeg(200, 120, 4, true); }
Bytes Rich() { return testsupport::RichMetadataJpeg(160, 96, 5); }
Bytes MultiPicture() { return testsupport::MultiPictureJpeg(256, 192, 6); }
Bytes MultiPictureBigEndian() { return testsupport::MultiPictureJpeg(256, 192, 7, true); }

const SegmentCase kSegmentCases[] = {
    {"ExifFirstLossless", ExifFirst, Route::Lossless},
    {"ExifFirstDefault", ExifFirst, Route::Default},
    {"ExifFirstProgressiveLossless", ExifFirstProgressive, Route::Lossless},
    {"ExifFirstProgressiveDefault", ExifFirstProgressive, Route::Default},
    {"XmpIptcCommentsDensityLossless", Rich, Route::Lossless},
    {"XmpIptcCommentsDensityDefault", Rich, Route::Default},
    {"MultiPictureLossless", MultiPicture, Route::Lossless},
    {"MultiPictureDefault", MultiPicture, Route::Default},
    {"MultiPictureBigEndianIndexLossless", MultiPictureBigEndian, Route::Lossless},
    {"MultiPictureBigEndianIndexDefault", MultiPictureBigEndian, Route::Default},
};

class Segments : public LibraryTest, public ::testing::WithParamInterface<SegmentCase> {
protected:
    int32_t PatchWith(Route route, const std::string &path, const NvPatch &patch) const {
        return route == Route::Lossless ? lib.Raw().NViewLibPatchLossless(path.c_str(), &patch, 1, 0)
                                        : lib.Raw().NViewLibPatchReencode(path.c_str(), &patch, 1, 94, 0);
    }
};

TEST_P(Segments, KeptInOrderWithTheDataAfterThePicture) {
    const SegmentCase &c = GetParam();
    const Bytes old = c.make();
    const std::string path = Put("photo.jpg", old);
    Bitmap block = lib.Load(Put("block.bmp", testsupport::MakeBmp(testsupport::MakeSolid(24, 20, 0x3366CC),
                                                                   testsupport::BmpLayout{})));
    ASSERT_TRUE(block);
    ASSERT_EQ(PatchWith(c.route, path, NvPatch{30, 17, block.get()}), 0) << lib.Raw().LastError();
    const Bytes patched = testsupport::ReadFile(path);
    ASSERT_NE(patched, old);

    // Every segment in its place (EXIF stays right after SOI, no JFIF
    // header appears), the pictures after the main one where the MPF index
    // says they are.
    EXPECT_EQ(testsupport::CarriedOver(old, patched), "");
    // The main picture decodes, block in place.
    const testsupport::Picture picture = testsupport::DecodeJpeg(patched);
    EXPECT_EQ(picture.width, testsupport::DecodeJpeg(old).width);
    EXPECT_NEAR(static_cast<int>(picture.at(40, 30) & 0xFF), 0xCC, 24);
}

INSTANTIATE_TEST_SUITE_P(Files, Segments, ::testing::ValuesIn(kSegmentCases),
                         [](const auto &info) { return std::string(info.param.name); });

// 22500 x 33300 claimed by a file of a few hundred bytes: refused by both
// calls as unreadable, saying why, the file as it was, and no memory sized by
// the claim (a whole-file coefficient buffer alone would be 2.2 GB).
TEST_F(LibraryTest, PictureOverTheLimitIsRefusedByBothPatchCalls) {
    const Bytes claim = testsupport::OverLimitJpeg();
    const std::string path = Put("huge.jpg", claim);
    Bitmap block = lib.Load(Put("block.bmp", testsupport::MakeBmp(testsupport::MakeSolid(8, 8, 0), testsupport::BmpLayout{})));
    ASSERT_TRUE(block);
    const NvPatch patch{0, 0, block.get()};
    const long peakBefore = testsupport::PeakResidentKiB();
    for (const bool lossless : {true, false}) {
        SCOPED_TRACE(lossless ? "lossless" : "default");
        const int32_t result = lossless ? lib.Raw().NViewLibPatchLossless(path.c_str(), &patch, 1, 0)
                                        : lib.Raw().NViewLibPatchReencode(path.c_str(), &patch, 1, 94, 0);
        EXPECT_EQ(result, -1);
        int32_t kind = NVIEWLIB_ERROR_NONE;
        const std::string reason = lib.Raw().LastError(&kind);
        EXPECT_EQ(kind, NVIEWLIB_ERROR_UNREADABLE);
        EXPECT_NE(reason.find("22500 x 33300"), std::string::npos) << reason;
        EXPECT_EQ(testsupport::ReadFile(path), claim);
        EXPECT_EQ(dir.List(), (std::vector<std::string>{"block.bmp", "huge.jpg"}));
    }
    const long peakAfter = testsupport::PeakResidentKiB();
    if (peakBefore > 0 && peakAfter > 0) {
        EXPECT_LT(peakAfter - peakBefore, 64 * 1024) << "KiB";
    }
}

}  // namespace
}  // namespace nvtest
