// Lossless patching in the DCT domain: every block outside the MCU-aligned
// box around a patch keeps its coefficients bit for bit, checked block by
// block with libjpeg's own coefficient reader, across sampling, greyscale,
// progressive and restart-marker files and rectangles on, across and at the
// far edges of MCU boundaries; files it cannot handle are left unchanged.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/nviewlib/library_test.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support/pixel_diff.h"

namespace nvtest {
namespace {

using testsupport::JpegColour;
using testsupport::JpegWriteOptions;
using testsupport::MakePhotoLike;
using testsupport::Picture;
using testsupport::Subsampling;
using Bytes = std::vector<uint8_t>;

struct Rect {
    int x, y, w, h;
};

struct LosslessCase {
    const char *name;
    Subsampling subsampling;
    bool grey;
    bool progressive;
    int restartInterval;
    int width, height;
    std::vector<Rect> rects;
};

void PrintTo(const LosslessCase &c, std::ostream *os) { *os << c.name; }

const LosslessCase kLosslessCases[] = {
    {"Sampling420Across", Subsampling::k420, false, false, 0, 320, 240, {{20, 20, 30, 30}}},
    {"Sampling420OnTheGrid", Subsampling::k420, false, false, 0, 320, 240, {{32, 16, 32, 16}}},
    {"Sampling422Across", Subsampling::k422, false, false, 0, 320, 240, {{10, 5, 40, 20}}},
    {"Sampling444Across", Subsampling::k444, false, false, 0, 320, 240, {{9, 9, 20, 20}}},
    {"Greyscale", Subsampling::k444, true, false, 0, 320, 240, {{17, 3, 10, 50}}},
    {"Progressive420", Subsampling::k420, false, true, 0, 320, 240, {{40, 40, 33, 17}}},
    {"RestartMarkers420", Subsampling::k420, false, false, 2, 320, 240, {{50, 30, 20, 20}}},
    {"FarEdgesOddSize420", Subsampling::k420, false, false, 0, 325, 243, {{300, 220, 40, 40}}},
    {"FarEdgesExact420", Subsampling::k420, false, false, 0, 320, 240, {{304, 224, 16, 16}}},
    {"PastTheLeftAndTop", Subsampling::k420, false, false, 0, 320, 240, {{-10, -7, 30, 30}}},
    {"TwoBlocksInOneCall", Subsampling::k420, false, false, 0, 320, 240, {{5, 5, 20, 20}, {200, 100, 50, 40}}},
};

struct Box {
    int x0, y0, x1, y1;  // pixels, MCU-aligned, clipped to the picture
};

Box BoxOf(const Rect &r, int mcuW, int mcuH, int width, int height) {
    const int left = std::max(r.x, 0), top = std::max(r.y, 0);
    const int right = std::min(r.x + r.w, width), bottom = std::min(r.y + r.h, height);
    return {left / mcuW * mcuW, top / mcuH * mcuH, std::min((right + mcuW - 1) / mcuW * mcuW, width),
            std::min((bottom + mcuH - 1) / mcuH * mcuH, height)};
}

class Lossless : public LibraryTest {
protected:
    int32_t Patch(const std::string &path, const std::vector<std::pair<Rect, Bitmap>> &blocks) const {
        std::vector<NvPatch> patches;
        for (const auto &[rect, bitmap] : blocks) patches.push_back({rect.x, rect.y, bitmap.get()});
        return lib.Raw().NViewLibPatchLossless(path.c_str(), patches.data(), static_cast<int32_t>(patches.size()), 0);
    }
    Bitmap BlockBitmap(const Picture &picture) {
        return lib.Load(Put("block.bmp", testsupport::MakeBmp(picture, testsupport::BmpLayout{})));
    }
};

class LosslessCases : public Lossless, public ::testing::WithParamInterface<LosslessCase> {};

TEST_P(LosslessCases, OnlyTheBoxChanges) {
    const LosslessCase &c = GetParam();
    JpegWriteOptions options;
    options.quality = 90;
    options.subsampling = c.subsampling;
    options.progressive = c.progressive;
    options.restartInterval = c.restartInterval;
    options.colour = c.grey ? JpegColour::kGrey : JpegColour::kYCbCr;
    options.markers.push_back({0xE1, {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8}});
    options.markers.push_back({0xFE, {'n', 'o', 't', 'e'}});
    options.icc = Bytes(700, 0x21);
    const Bytes old = testsupport::EncodeJpeg(MakePhotoLike(c.width, c.height, 11), options);
    const std::string path = Put("old.jpg", old);

    std::vector<std::pair<Rect, Bitmap>> blocks;
    std::vector<Picture> pictures;
    for (size_t i = 0; i < c.rects.size(); ++i) {
        pictures.push_back(MakePhotoLike(c.rects[i].w, c.rects[i].h, 40 + static_cast<uint32_t>(i)));
        blocks.emplace_back(c.rects[i], BlockBitmap(pictures.back()));
        ASSERT_TRUE(blocks.back().second);
    }
    ASSERT_EQ(Patch(path, blocks), 0) << lib.Raw().LastError();
    const Bytes now = testsupport::ReadFile(path);

    const testsupport::JpegCoefficients before = testsupport::ReadCoefficients(old);
    const testsupport::JpegCoefficients after = testsupport::ReadCoefficients(now);
    EXPECT_EQ(after.progressive, c.progressive);
    EXPECT_EQ(after.restartInterval, before.restartInterval);
    for (int q = 0; q < 4; ++q) EXPECT_EQ(after.quantTables[q], before.quantTables[q]) << "table " << q;
    ASSERT_EQ(after.components.size(), before.components.size());
    const int mcuW = before.maxH * 8, mcuH = before.maxV * 8;
    std::vector<Box> boxes;
    for (const Rect &r : c.rects) boxes.push_back(BoxOf(r, mcuW, mcuH, c.width, c.height));

    int changedOutside = 0, kept = 0;
    for (size_t k = 0; k < before.components.size(); ++k) {
        const auto &b = before.components[k];
        const auto &a = after.components[k];
        ASSERT_EQ(a.widthInBlocks, b.widthInBlocks);
        ASSERT_EQ(a.heightInBlocks, b.heightInBlocks);
        for (int by = 0; by < b.heightInBlocks; ++by)
            for (int bx = 0; bx < b.widthInBlocks; ++bx) {
                // The block's pixel area, in full-resolution pixels.
                const int px = bx * 8 * before.maxH / b.h, py = by * 8 * before.maxV / b.v;
                const bool inBox = std::any_of(boxes.begin(), boxes.end(), [&](const Box &box) {
                    return px >= box.x0 && px < box.x1 && py >= box.y0 && py < box.y1;
                });
                if (inBox) continue;
                ++kept;
                if (a.at(bx, by) != b.at(bx, by)) ++changedOutside;
            }
    }
    EXPECT_GT(kept, 0);
    EXPECT_EQ(changedOutside, 0) << "blocks outside the box changed";

    // Pixels outside the boxes, decoded from their own blocks only, are the old ones.
    const Picture oldPixels = testsupport::DecodeJpeg(old, false);
    const Picture newPixels = testsupport::DecodeJpeg(now, false);
    int differentOutside = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const bool inBox = std::any_of(boxes.begin(), boxes.end(), [&](const Box &box) {
                return x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
            });
            if (!inBox && oldPixels.at(x, y) != newPixels.at(x, y)) ++differentOutside;
        }
    EXPECT_EQ(differentOutside, 0);

    // In the boxes but away from every rectangle (by more than chroma
    // sampling and upsampling mix), the old pixels re-encoded with their own
    // tables: within a few levels of the old decode. A box whose pixels were
    // taken from the wrong place would be far off on this picture.
    constexpr int kMixing = 4;
    double keptError = 0;
    int keptCount = 0;
    for (const Box &box : boxes)
        for (int y = box.y0; y < box.y1; ++y)
            for (int x = box.x0; x < box.x1; ++x) {
                const bool nearRect = std::any_of(c.rects.begin(), c.rects.end(), [&](const Rect &r) {
                    return x >= r.x - kMixing && x < r.x + r.w + kMixing && y >= r.y - kMixing &&
                           y < r.y + r.h + kMixing;
                });
                if (nearRect) continue;
                const uint32_t was = oldPixels.at(x, y), is = newPixels.at(x, y);
                keptError += testsupport::MeanAbsDiff(&was, &is, 1);
                ++keptCount;
            }
    if (keptCount > 0) {
        EXPECT_LE(keptError / keptCount, 6.0) << "box pixels around the rectangles";
    }

    // Inside each rectangle, less a 2-pixel ring, about as close to the block
    // as the block encoded alone with the same tables and sampling.
    for (size_t i = 0; i < c.rects.size(); ++i) {
        const Rect &r = c.rects[i];
        JpegWriteOptions alone = options;
        alone.markers.clear();
        alone.icc.clear();
        alone.progressive = false;
        alone.restartInterval = 0;
        const Picture aloneDecoded = testsupport::DecodeJpeg(testsupport::EncodeJpeg(pictures[i], alone));
        double patchedError = 0, aloneError = 0;
        int counted = 0;
        for (int y = 2; y < r.h - 2; ++y)
            for (int x = 2; x < r.w - 2; ++x) {
                const int fx = r.x + x, fy = r.y + y;
                if (fx < 0 || fy < 0 || fx >= c.width || fy >= c.height) continue;
                const Picture one = testsupport::MakeSolid(1, 1, pictures[i].at(x, y));
                patchedError += testsupport::MeanAbsDiff(one, testsupport::MakeSolid(1, 1, newPixels.at(fx, fy)));
                aloneError += testsupport::MeanAbsDiff(one, testsupport::MakeSolid(1, 1, aloneDecoded.at(x, y)));
                ++counted;
            }
        ASSERT_GT(counted, 0);
        EXPECT_LE(patchedError / counted, aloneError / counted * 1.5 + 1.0) << "rectangle " << i;
    }

    // Markers copied, size close to the old file's.
    const testsupport::JpegInfo oldInfo = testsupport::ReadJpegInfo(old);
    const testsupport::JpegInfo newInfo = testsupport::ReadJpegInfo(now);
    EXPECT_EQ(newInfo.icc, options.icc);
    ASSERT_EQ(newInfo.appMarkers.size(), oldInfo.appMarkers.size());
    for (size_t m = 0; m < oldInfo.appMarkers.size(); ++m) {
        EXPECT_EQ(newInfo.appMarkers[m].code, oldInfo.appMarkers[m].code) << m;
        EXPECT_EQ(newInfo.appMarkers[m].data, oldInfo.appMarkers[m].data) << m;
    }
    // Only the boxes hold new content: the size may move by their share of
    // the picture, plus 2 %.
    double boxShare = 0;
    for (const Box &box : boxes)
        boxShare += static_cast<double>(box.x1 - box.x0) * (box.y1 - box.y0) / (static_cast<double>(c.width) * c.height);
    EXPECT_NEAR(static_cast<double>(now.size()), static_cast<double>(old.size()), old.size() * (0.02 + boxShare));
}

INSTANTIATE_TEST_SUITE_P(Files, LosslessCases, ::testing::ValuesIn(kLosslessCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct RefusedCase {
    const char *name;
    Bytes (*make)();
};

void PrintTo(const RefusedCase &c, std::ostream *os) { *os << c.name; }

const RefusedCase kRefusedCases[] = {
    {"Cmyk",
     [] {
         JpegWriteOptions o;
         o.colour = JpegColour::kCmyk;
         o.subsampling = Subsampling::k444;
         return testsupport::EncodeJpeg(MakePhotoLike(64, 48, 1), o);
     }},
    {"AdobeCmyk",
     [] {
         JpegWriteOptions o;
         o.colour = JpegColour::kAdobeCmyk;
         o.subsampling = Subsampling::k444;
         return testsupport::EncodeJpeg(MakePhotoLike(64, 48, 1), o);
     }},
    {"Bmp", [] { return testsupport::MakeBmp(MakePhotoLike(64, 48, 1), testsupport::BmpLayout{}); }},
    {"Truncated",
     [] {
         Bytes b = testsupport::EncodeJpeg(MakePhotoLike(64, 48, 1), 90, Subsampling::k420);
         b.resize(b.size() / 2);
         return b;
     }},
    {"Garbage", [] { return Bytes(500, 0x37); }},
};

class LosslessRefused : public Lossless, public ::testing::WithParamInterface<RefusedCase> {};

// Files this path cannot handle: -1 with the kind that sends the caller to
// the default way, a reason, and the file untouched, nothing left beside it.
TEST_P(LosslessRefused, LeavesTheFileAsItWas) {
    const Bytes bytes = GetParam().make();
    const std::string path = Put("old.jpg", bytes);
    std::vector<std::pair<Rect, Bitmap>> blocks;
    blocks.emplace_back(Rect{8, 8, 16, 16}, BlockBitmap(MakePhotoLike(16, 16, 2)));
    EXPECT_EQ(Patch(path, blocks), -1);
    int32_t kind = NVIEWLIB_ERROR_NONE;
    EXPECT_NE(lib.Raw().LastError(&kind), "");
    EXPECT_EQ(kind, NVIEWLIB_ERROR_UNSUPPORTED);
    EXPECT_EQ(testsupport::ReadFile(path), bytes);
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"block.bmp", "old.jpg"}));
}

INSTANTIATE_TEST_SUITE_P(Files, LosslessRefused, ::testing::ValuesIn(kRefusedCases),
                         [](const auto &info) { return std::string(info.param.name); });

// Huffman tables: a file keeps its own (optimised) tables when they code
// every symbol the patched file needs, so its coding, and its size, stay;
// when they lack one, the file gets tables made for it (never a code its
// tables do not have). Either way it decodes to the patch.
TEST_F(Lossless, OldHuffmanTablesKeptWhereTheyCodeEverything) {
    struct Scene {
        const char *name;
        Picture old;
        Picture block;
        int x, y;
        bool tablesKept;
    };
    const Scene scenes[] = {
        {"CalmBlockInAPhoto", MakePhotoLike(160, 96, 31), testsupport::MakeSolid(16, 16, 0x808080), 48, 32, true},
        {"PhotoBlockInAFlatPicture", testsupport::MakeSolid(160, 96, 0x406080), MakePhotoLike(48, 32, 32), 48, 32,
         false},
        // Flat on flat: only the DC differences at the box's edges are new.
        {"FlatBlockOfAnotherColour", testsupport::MakeSolid(160, 96, 0x406080),
         testsupport::MakeSolid(16, 16, 0xF0E0D0), 48, 32, false},
        // Partial MCUs at the right and bottom edges, whose dummy blocks the
        // written file makes afresh: the box reaches into the corner one,
        // and its own colour needs no new code.
        {"SameColourInTheCornerOfAnOddSize", testsupport::MakeSolid(165, 99, 0x406080),
         testsupport::MakeSolid(12, 10, 0x406080), 150, 88, true},
    };
    for (const Scene &scene : scenes) {
        SCOPED_TRACE(scene.name);
        JpegWriteOptions options;
        options.optimizeHuffman = true;
        options.subsampling = Subsampling::k420;
        const Bytes old = testsupport::EncodeJpeg(scene.old, options);
        const std::string path = Put("old.jpg", old);
        std::vector<std::pair<Rect, Bitmap>> blocks;
        blocks.emplace_back(Rect{scene.x, scene.y, scene.block.width, scene.block.height}, BlockBitmap(scene.block));
        ASSERT_TRUE(blocks.back().second);
        ASSERT_EQ(Patch(path, blocks), 0) << lib.Raw().LastError();
        const Bytes now = testsupport::ReadFile(path);
        const testsupport::JpegInfo before = testsupport::ReadJpegInfo(old), after = testsupport::ReadJpegInfo(now);
        EXPECT_FALSE(before.standardHuffmanTables);
        EXPECT_EQ(after.huffmanTables == before.huffmanTables, scene.tablesKept);
        EXPECT_FALSE(after.standardHuffmanTables);
        const Picture decoded = testsupport::DecodeJpeg(now);
        double error = 0;
        for (int y = 2; y < scene.block.height - 2; ++y)
            for (int x = 2; x < scene.block.width - 2; ++x) {
                const uint32_t want = scene.block.at(x, y), got = decoded.at(scene.x + x, scene.y + y);
                error += testsupport::MeanAbsDiff(&want, &got, 1);
            }
        EXPECT_LT(error / ((scene.block.width - 4) * (scene.block.height - 4)), 8.0);
    }
}

// Another encoder may fill the dummy blocks of the MCUs at the right and
// bottom edges with picture (here: a larger picture whose header was then
// cut to 21 by 13 luma blocks, leaving partial MCUs); the written file makes
// them afresh, which changes DC differences far from any box. The file must
// still decode, every pixel outside the box as before.
TEST_F(Lossless, FilesWithForeignDummyBlocksStaySound) {
    // A flat grey per row of MCUs, white beyond the cut: the old tables code
    // no difference between one row's grey and the next, which the dummy
    // blocks libjpeg makes bring next to each other.
    Picture wide = testsupport::MakeSolid(176, 112, 0);
    for (int y = 0; y < 112; ++y)
        for (int x = 0; x < 176; ++x) {
            const uint32_t grey = 40 + 20 * static_cast<uint32_t>(y / 16);
            wide.at(x, y) = x >= 168 || y >= 104 ? 0xF8F8F8 : grey * 0x010101;
        }
    JpegWriteOptions options;
    options.optimizeHuffman = true;
    options.subsampling = Subsampling::k420;
    Bytes old = testsupport::EncodeJpeg(wide, options);
    size_t sof = 0;
    while (sof + 9 < old.size() && !(old[sof] == 0xFF && old[sof + 1] == 0xC0)) ++sof;
    ASSERT_LT(sof + 9, old.size());
    old[sof + 5] = 0;
    old[sof + 6] = 104;
    old[sof + 7] = 0;
    old[sof + 8] = 168;
    const std::string path = Put("old.jpg", old);
    std::vector<std::pair<Rect, Bitmap>> blocks;
    blocks.emplace_back(Rect{48, 32, 16, 16}, BlockBitmap(testsupport::MakeSolid(16, 16, 0x505050)));
    ASSERT_TRUE(blocks.back().second);
    ASSERT_EQ(Patch(path, blocks), 0) << lib.Raw().LastError();

    const Picture before = testsupport::DecodeJpeg(old, false);
    const Picture after = testsupport::DecodeJpeg(testsupport::ReadFile(path), false);
    ASSERT_EQ(after.width, 168);
    ASSERT_EQ(after.height, 104);
    int different = 0;
    for (int y = 0; y < 104; ++y)
        for (int x = 0; x < 168; ++x) {
            const bool inBox = x >= 48 && x < 64 && y >= 32 && y < 48;
            if (!inBox && before.at(x, y) != after.at(x, y)) ++different;
        }
    EXPECT_EQ(different, 0);
}

TEST_F(Lossless, MissingFileAndBadArgumentsAreRefused) {
    const auto kind = [this] {
        int32_t k = NVIEWLIB_ERROR_NONE;
        (void)lib.Raw().LastError(&k);
        return k;
    };
    std::vector<std::pair<Rect, Bitmap>> none;
    EXPECT_EQ(Patch(dir.File("missing.jpg"), none), -1);
    EXPECT_EQ(lib.Raw().NViewLibPatchLossless(nullptr, nullptr, 0, 0), -1);
    EXPECT_EQ(kind(), NVIEWLIB_ERROR_ARGUMENT);
    EXPECT_EQ(lib.Raw().NViewLibPatchLossless(dir.File("x.jpg").c_str(), nullptr, 3, 0), -1);
    EXPECT_EQ(kind(), NVIEWLIB_ERROR_ARGUMENT);
    int32_t w = 0, h = 0;
    EXPECT_EQ(lib.Raw().NViewLibJpegSize(dir.File("missing.jpg").c_str(), &w, &h), -1);
    EXPECT_EQ(kind(), NVIEWLIB_ERROR_UNREADABLE);
    const std::string jpeg = Put("a.jpg", testsupport::EncodeJpeg(MakePhotoLike(77, 33, 1), 90, Subsampling::k420));
    EXPECT_EQ(lib.Raw().NViewLibJpegSize(jpeg.c_str(), &w, &h), 0);
    EXPECT_EQ(kind(), NVIEWLIB_ERROR_NONE);
    EXPECT_EQ(lib.Raw().LastError(), "");
    EXPECT_EQ(w, 77);
    EXPECT_EQ(h, 33);
    EXPECT_EQ(lib.Raw().NViewLibJpegSize(jpeg.c_str(), nullptr, &h), -1);

    // A colour profile of 200 KB puts the frame header far into the file.
    JpegWriteOptions withProfile;
    withProfile.icc = Bytes(200 * 1024, 0x5A);
    const std::string far = Put("far.jpg", testsupport::EncodeJpeg(MakePhotoLike(61, 19, 2), withProfile));
    EXPECT_EQ(lib.Raw().NViewLibJpegSize(far.c_str(), &w, &h), 0);
    EXPECT_EQ(w, 61);
    EXPECT_EQ(h, 19);
}

}  // namespace
}  // namespace nvtest
