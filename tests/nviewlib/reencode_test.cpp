// The streamed re-encode writes, byte for byte, what loading the file with
// flag 1, pasting the blocks and saving to the same path writes, across the
// kinds of JPEG the library reads and the segments and trailing pictures
// files carry; other files are refused untouched.
#include <gtest/gtest.h>

#include <utility>

#include "platform/bitmap.h"
#include "tests/nviewlib/library_test.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support/jpeg_segments.h"

namespace nvtest {
namespace {

using testsupport::JpegColour;
using testsupport::JpegWriteOptions;
using testsupport::MakePhotoLike;
using testsupport::Subsampling;
using Bytes = std::vector<uint8_t>;

struct Placed {
    int x, y, w, h;
};

struct ReencodeCase {
    const char *name;
    JpegColour colour;
    Subsampling subsampling;
    bool progressive;
    bool metadata;
    int quality;
    std::vector<Placed> blocks;
    // A file of the tests' fixtures instead of one encoded from the fields.
    Bytes (*file)() = nullptr;
};

void PrintTo(const ReencodeCase &c, std::ostream *os) { *os << c.name; }

const ReencodeCase kReencodeCases[] = {
    {"ProfileAndExif420", JpegColour::kYCbCr, Subsampling::k420, false, true, 94, {{10, 12, 40, 30}}},
    {"BelowNinety", JpegColour::kYCbCr, Subsampling::k420, false, false, 75, {{0, 0, 17, 17}}},
    {"OverlappingAndPastEveryEdge",
     JpegColour::kYCbCr,
     Subsampling::k444,
     false,
     false,
     94,
     {{-9, -5, 50, 40}, {20, 15, 50, 40}, {100, 60, 64, 64}}},
    {"Greyscale", JpegColour::kGrey, Subsampling::k444, false, false, 94, {{33, 20, 20, 60}}},
    {"Progressive", JpegColour::kYCbCr, Subsampling::k422, true, true, 94, {{5, 70, 90, 16}}},
    {"AdobeCmyk", JpegColour::kAdobeCmyk, Subsampling::k444, false, false, 94, {{40, 40, 10, 10}}},
    {"NoBlocks", JpegColour::kYCbCr, Subsampling::k420, false, true, 90, {}},
    {"MultiPictureFile", JpegColour::kYCbCr, Subsampling::k420, false, true, 94, {{10, 12, 40, 30}},
     [] { return testsupport::MultiPictureJpeg(131, 97, 8); }},
    {"EditorSegments", JpegColour::kYCbCr, Subsampling::k420, false, true, 94, {{10, 12, 40, 30}},
     [] { return testsupport::RichMetadataJpeg(131, 97, 9); }},
};

constexpr int kWidth = 131, kHeight = 97;

class Reencode : public LibraryTest, public ::testing::WithParamInterface<ReencodeCase> {};

TEST_P(Reencode, WritesWhatLoadPasteAndSaveWrite) {
    const ReencodeCase &c = GetParam();
    JpegWriteOptions options;
    options.colour = c.colour;
    options.subsampling = c.subsampling;
    options.progressive = c.progressive;
    if (c.metadata) {
        options.markers.push_back({0xE1, {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8}});
        options.icc = Bytes(900, 0x3C);
    }
    const Bytes old = c.file != nullptr ? c.file() : testsupport::EncodeJpeg(MakePhotoLike(kWidth, kHeight, 21), options);
    std::vector<Bitmap> blocks;
    std::vector<NvPatch> patches;
    for (size_t i = 0; i < c.blocks.size(); ++i) {
        const Placed &b = c.blocks[i];
        blocks.push_back(lib.Load(Put("block.bmp", testsupport::MakeBmp(MakePhotoLike(b.w, b.h, 60 + i),
                                                                        testsupport::BmpLayout{}))));
        ASSERT_TRUE(blocks.back());
        patches.push_back({b.x, b.y, blocks.back().get()});
    }

    const std::string expectedPath = Put("expected.jpg", old);
    {
        Bitmap picture = lib.Load(expectedPath, 1);
        ASSERT_TRUE(picture);
        for (const NvPatch &p : patches)
            platform::BitBlt(*picture, p.x, p.y, p.block->width, p.block->height, *p.block, 0, 0);
        // The save writes the library's copy: put the pasted picture there.
        const std::string pasted = Put("pasted.bmp", platform::EncodeBmp24(*picture));
        ASSERT_TRUE(lib.Load(pasted, 0));
        ASSERT_EQ(lib.Raw().NViewLibSaveAsJPG(c.quality, expectedPath.c_str()), 1);
    }
    const std::string path = Put("photo.jpg", old);
    ASSERT_EQ(lib.Raw().NViewLibPatchReencode(path.c_str(), patches.data(), static_cast<int32_t>(patches.size()),
                                              c.quality, 0),
              0);
    EXPECT_EQ(testsupport::ReadFile(path), testsupport::ReadFile(expectedPath));
}

INSTANTIATE_TEST_SUITE_P(Files, Reencode, ::testing::ValuesIn(kReencodeCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Every refusal is -1 with its kind: not a JPEG (a BMP under a JPEG's name)
// is left to the whole-picture route; one that does not decode, or is
// missing, cannot be read; a missing block is an argument. Either way the file is as it
// was, nothing is left beside it, and the library's loaded picture is the
// one it had.
TEST_F(LibraryTest, ReencodeRefusesWhatItCannotWrite) {
    const Bytes bmp = testsupport::MakeBmp(MakePhotoLike(40, 30, 1), testsupport::BmpLayout{});
    Bytes cut = testsupport::EncodeJpeg(MakePhotoLike(40, 30, 2), 90, Subsampling::k420);
    cut.resize(cut.size() / 2);
    const Bytes loaded = testsupport::EncodeJpeg(MakePhotoLike(40, 30, 3), 90, Subsampling::k420);
    Bitmap block = lib.Load(Put("block.bmp", testsupport::MakeBmp(MakePhotoLike(8, 8, 4), testsupport::BmpLayout{})));
    ASSERT_TRUE(block);
    const std::string keptPath = Put("kept.jpg", loaded);
    ASSERT_TRUE(lib.Load(keptPath, 1));
    const NvPatch patch{2, 2, block.get()};

    const std::string bmpPath = Put("bmp.jpg", bmp), cutPath = Put("cut.jpg", cut);
    const auto kind = [this] {
        int32_t k = NVIEWLIB_ERROR_NONE;
        EXPECT_NE(lib.Raw().LastError(&k), "");
        return k;
    };
    EXPECT_EQ(lib.Raw().NViewLibPatchReencode(bmpPath.c_str(), &patch, 1, 94, 0), -1);
    EXPECT_EQ(kind(), NVIEWLIB_ERROR_UNSUPPORTED);
    EXPECT_EQ(lib.Raw().NViewLibPatchReencode(cutPath.c_str(), &patch, 1, 94, 0), -1);
    EXPECT_EQ(kind(), NVIEWLIB_ERROR_UNREADABLE);
    EXPECT_EQ(lib.Raw().NViewLibPatchReencode(dir.File("missing.jpg").c_str(), &patch, 1, 94, 0), -1);
    EXPECT_EQ(kind(), NVIEWLIB_ERROR_UNREADABLE);
    EXPECT_EQ(lib.Raw().NViewLibPatchReencode(keptPath.c_str(), nullptr, 1, 94, 0), -1);
    EXPECT_EQ(kind(), NVIEWLIB_ERROR_ARGUMENT);
    const NvPatch empty{0, 0, nullptr};
    EXPECT_EQ(lib.Raw().NViewLibPatchReencode(keptPath.c_str(), &empty, 1, 94, 0), -1);
    EXPECT_EQ(kind(), NVIEWLIB_ERROR_ARGUMENT);
    EXPECT_EQ(testsupport::ReadFile(bmpPath), bmp);
    EXPECT_EQ(testsupport::ReadFile(cutPath), cut);
    EXPECT_EQ(testsupport::ReadFile(keptPath), loaded);
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"block.bmp", "bmp.jpg", "cut.jpg", "kept.jpg"}));

    // The loaded picture (and its metadata) still saves as before.
    const std::string again = Put("again.jpg", {});
    EXPECT_EQ(lib.Raw().NViewLibSaveAsJPG(94, again.c_str()), 1);
    const std::optional<testsupport::Picture> saved = Decode(again);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width, 40);
}

}  // namespace
}  // namespace nvtest
