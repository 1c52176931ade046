// Change detection on pictures made as authors make them: the old JPEG
// decoded by the image library, an edit (or none), the corrected picture
// saved as BMP or as a JPEG at another quality and sampling, decoded again.
// Re-saving noise must give no rectangle; every edited pixel must be covered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagelib/gra.h"
#include "platform/allocator.h"
#include "tests/support/file_util.h"
#include "tests/support/library_path.h"
#include "tests/support/temp_dir.h"
#include "tests/zelforge/detection_pictures.h"
#include "zelforge/detection/change_detection.h"
#include "zelforge/detection/rectangle_grouping.h"

namespace {

using forge_test::NewFormat;
using testsupport::Picture;
using testsupport::Rgb;
using testsupport::Subsampling;
using zelforge::ChangeRect;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

enum class Scene { Photo, Graphics };

struct DetectionCase {
    const char *name;
    Scene scene;
    void (*edit)(Picture &);
    NewFormat format;
    int minRects;
    int maxRects;
};

void NoEdit(Picture &) {}
// 12 levels in one channel over 20 x 20: the faintest real correction.
void FaintRed(Picture &p) { forge_test::ShiftChannel(p, {150, 100, 20, 20}, 16, -12); }
void FaintBlue(Picture &p) { forge_test::ShiftChannel(p, {60, 170, 20, 20}, 0, -12); }
void TwoFarApart(Picture &p) {
    forge_test::Paint(p, {20, 20, 30, 16}, Rgb(10, 200, 90));
    forge_test::Paint(p, {250, 190, 24, 30}, Rgb(240, 120, 10));
}
void Strokes(Picture &p) { forge_test::WriteStrokes(p, {100, 60, 64, 12}); }
void TouchesEveryEdge(Picture &p) {
    forge_test::Paint(p, {0, 110, 12, 20}, Rgb(0, 90, 255));
    forge_test::Paint(p, {kWidth - 9, 40, 9, 25}, Rgb(255, 90, 0));
    forge_test::Paint(p, {140, 0, 30, 7}, Rgb(30, 30, 30));
    forge_test::Paint(p, {200, kHeight - 5, 40, 5}, Rgb(250, 250, 0));
    forge_test::Paint(p, {kWidth - 6, kHeight - 6, 6, 6}, Rgb(0, 255, 255));
}
// Twenty small spots far enough apart never to be grouped.
void TwentySpots(Picture &p) {
    for (int i = 0; i < 20; ++i)
        forge_test::Paint(p, {10 + (i % 5) * 64, 12 + (i / 5) * 60, 5, 5}, Rgb(255, 255 * (i % 2), 0));
}

constexpr NewFormat kBmp{false, 0, Subsampling::k444};
constexpr NewFormat kQ85_420{true, 85, Subsampling::k420};
constexpr NewFormat kQ95_420{true, 95, Subsampling::k420};
constexpr NewFormat kQ85_444{true, 85, Subsampling::k444};
constexpr NewFormat kQ95_444{true, 95, Subsampling::k444};

const DetectionCase kCases[] = {
    {"PhotoNoEditBmp", Scene::Photo, NoEdit, kBmp, 0, 0},
    {"GraphicsNoEditBmp", Scene::Graphics, NoEdit, kBmp, 0, 0},
    {"PhotoResavedQ85_420", Scene::Photo, NoEdit, kQ85_420, 0, 0},
    {"PhotoResavedQ95_444", Scene::Photo, NoEdit, kQ95_444, 0, 0},
    {"GraphicsResavedQ85_420", Scene::Graphics, NoEdit, kQ85_420, 0, 0},
    {"GraphicsResavedQ95_420", Scene::Graphics, NoEdit, kQ95_420, 0, 0},
    {"GraphicsResavedQ85_444", Scene::Graphics, NoEdit, kQ85_444, 0, 0},
    {"GraphicsResavedQ95_444", Scene::Graphics, NoEdit, kQ95_444, 0, 0},
    {"FaintRedBmp", Scene::Photo, FaintRed, kBmp, 1, 1},
    {"FaintRedOnGraphicsQ85_420", Scene::Graphics, FaintRed, kQ85_420, 1, 1},
    {"FaintBlueOnPhotoQ85_420", Scene::Photo, FaintBlue, kQ85_420, 1, 1},
    {"FaintRedOnPhotoQ95_444", Scene::Photo, FaintRed, kQ95_444, 1, 1},
    {"TwoFarApartBmp", Scene::Photo, TwoFarApart, kBmp, 2, 2},
    {"TwoFarApartQ85_420", Scene::Graphics, TwoFarApart, kQ85_420, 2, 2},
    {"TextStrokesBmp", Scene::Photo, Strokes, kBmp, 1, 1},
    {"TextStrokesQ95_444", Scene::Graphics, Strokes, kQ95_444, 1, 1},
    {"TouchesEveryEdgeBmp", Scene::Photo, TouchesEveryEdge, kBmp, 5, 5},
    {"TouchesEveryEdgeQ85_420", Scene::Graphics, TouchesEveryEdge, kQ85_420, 5, 5},
    {"TwentySpotsBmp", Scene::Photo, TwentySpots, kBmp, 16, 16},
    {"TwentySpotsQ90_420", Scene::Graphics, TwentySpots, {true, 90, Subsampling::k420}, 16, 16},
};

// A published picture, its edit and both as the library decodes them.
struct EditedPair {
    Picture before, after;  // the old picture's pixels, and with the edit
    platform::BitmapPtr oldBitmap, newBitmap;
    std::string newPath;
    std::vector<ChangeRect> rects;  // what the detection finds in the files
};

class WithLibrary : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gra_.LoadFrom(testsupport::DistDir() + "/")); }

    // The published picture is a q90 4:2:0 JPEG; the edit is made on its
    // decoded pixels and saved in format; then the detection runs on the
    // files. Null bitmaps when a file does not decode.
    EditedPair MakePair(Scene scene, void (*edit)(Picture &), const NewFormat &format) {
        const Picture source = scene == Scene::Photo ? testsupport::MakePhotoLike(kWidth, kHeight, 7)
                                                     : forge_test::MakeGraphics(kWidth, kHeight);
        const std::string oldPath = dir_.File("old.jpg");
        testsupport::WriteFile(oldPath, testsupport::EncodeJpeg(source, 90, Subsampling::k420));
        EditedPair pair;
        pair.oldBitmap.reset(gra_.DecodePicture(oldPath));
        if (!pair.oldBitmap) return pair;
        pair.before = forge_test::FromBitmap(*pair.oldBitmap);
        pair.after = pair.before;
        edit(pair.after);
        pair.newPath = dir_.File(format.jpeg ? "new.jpg" : format.png ? "new.png" : "new.bmp");
        forge_test::SavePicture(pair.after, format, pair.newPath);
        pair.newBitmap.reset(gra_.DecodePicture(pair.newPath));
        if (pair.newBitmap)
            pair.rects = zelforge::DetectChangesOfFile(gra_, *pair.oldBitmap, *pair.newBitmap, pair.newPath);
        return pair;
    }

    static Gra gra_;
    testsupport::TempDir dir_;
};
Gra WithLibrary::gra_;

class Detection : public WithLibrary, public testing::WithParamInterface<DetectionCase> {};

TEST_P(Detection, FindsEditsAndNothingElse) {
    const DetectionCase &c = GetParam();
    const EditedPair pair = MakePair(c.scene, c.edit, c.format);
    ASSERT_TRUE(pair.oldBitmap && pair.newBitmap);
    const Picture &before = pair.before, &after = pair.after;
    const std::vector<ChangeRect> &rects = pair.rects;
    EXPECT_GE(static_cast<int>(rects.size()), c.minRects);
    EXPECT_LE(static_cast<int>(rects.size()), c.maxRects);
    EXPECT_TRUE(forge_test::Covers(rects, before, after)) << "an edited pixel lies outside every rectangle";
    int64_t edited = 0, covered = 0;
    for (size_t i = 0; i < before.pixels.size(); ++i) edited += before.pixels[i] != after.pixels[i];
    for (const ChangeRect &r : rects) {
        covered += r.Area();
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.width, kWidth);
        EXPECT_LE(r.y + r.height, kHeight);
    }
    // Little else: the margin around an edit is a few pixels, not the
    // picture (past the limit, merging must cover more).
    if (edited > 0 && rects.size() < zelforge::kMaxRectanglesPerPicture) {
        EXPECT_LE(covered, 4 * edited + 2000) << "covered " << covered << " for " << edited;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Detection, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DetectionCase> &info) { return info.param.name; });

// How closely the rectangles fit the edits. The ring of cells around a
// JPEG's changed cells holds re-saving noise of the edit; a lossless new
// picture has none, so its rectangles stay within the cells the edits touch
// (the edits' bounding rectangles grown out to whole cells), with 20 % to
// spare. A JPEG must still have every changed pixel inside a rectangle.
struct TightnessCase {
    const char *name;
    Scene scene;
    void (*edit)(Picture &);
    std::vector<ChangeRect> areas;  // each edit lies inside one of these
    NewFormat format;
};

void Block(Picture &p) { forge_test::Paint(p, {40, 40, 40, 40}, Rgb(250, 20, 20)); }
void OffGridBlock(Picture &p) { forge_test::Paint(p, {37, 41, 90, 70}, Rgb(20, 20, 250)); }

constexpr NewFormat kPng{false, 0, Subsampling::k444, true};
const std::vector<ChangeRect> kEdgeAreas{
    {0, 110, 12, 20}, {kWidth - 9, 40, 9, 25}, {140, 0, 30, 7}, {200, kHeight - 5, 40, 5}, {kWidth - 6, kHeight - 6, 6, 6}};

const TightnessCase kTightnessCases[] = {
    {"BlockOnGridBmp", Scene::Photo, Block, {{40, 40, 40, 40}}, kBmp},
    {"BlockOffGridPng", Scene::Photo, OffGridBlock, {{37, 41, 90, 70}}, kPng},
    {"FaintRedPng", Scene::Graphics, FaintRed, {{150, 100, 20, 20}}, kPng},
    {"FaintBlueBmp", Scene::Photo, FaintBlue, {{60, 170, 20, 20}}, kBmp},
    {"TwoFarApartPng", Scene::Graphics, TwoFarApart, {{20, 20, 30, 16}, {250, 190, 24, 30}}, kPng},
    {"TextStrokesBmp", Scene::Photo, Strokes, {{100, 60, 64, 12}}, kBmp},
    {"TouchesEveryEdgePng", Scene::Photo, TouchesEveryEdge, kEdgeAreas, kPng},
    {"BlockOnGridQ85_420", Scene::Photo, Block, {{40, 40, 40, 40}}, kQ85_420},
    {"OffGridBlockQ95_444", Scene::Graphics, OffGridBlock, {{37, 41, 90, 70}}, kQ95_444},
    {"FaintRedQ85_420", Scene::Graphics, FaintRed, {{150, 100, 20, 20}}, kQ85_420},
    {"TextStrokesQ85_420", Scene::Graphics, Strokes, {{100, 60, 64, 12}}, kQ85_420},
    {"TouchesEveryEdgeQ95_444", Scene::Photo, TouchesEveryEdge, kEdgeAreas, kQ95_444},
};

class Tightness : public WithLibrary, public testing::WithParamInterface<TightnessCase> {};

TEST_P(Tightness, RectanglesCoverTheEditsAndLittleMoreWhenLossless) {
    const TightnessCase &c = GetParam();
    const EditedPair pair = MakePair(c.scene, c.edit, c.format);
    ASSERT_TRUE(pair.oldBitmap && pair.newBitmap);
    const Picture &before = pair.before, &after = pair.after;
    const std::vector<ChangeRect> &rects = pair.rects;
    ASSERT_FALSE(rects.empty());
    EXPECT_TRUE(forge_test::Covers(rects, before, after)) << "an edited pixel lies outside every rectangle";
    int64_t edits = 0, covered = 0;
    for (const ChangeRect &area : c.areas) edits += forge_test::EditInCells(before, after, area).Area();
    for (const ChangeRect &r : rects) covered += r.Area();
    ASSERT_GT(edits, 0);
    const double ratio = static_cast<double>(covered) / static_cast<double>(edits);
    RecordProperty("coveredToEditCells", std::to_string(ratio));
    if (!c.format.jpeg) {
        EXPECT_LE(ratio, 1.2) << "covered " << covered << " for edits in " << edits << " pixels of cells";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Tightness, testing::ValuesIn(kTightnessCases),
                         [](const testing::TestParamInfo<TightnessCase> &info) { return info.param.name; });

// The graphics fixture is hard enough: judged as if it were lossless (the old
// picture as the reference), its re-saving noise alone gives rectangles. The
// re-saved reference is what makes the table's "no rectangle" rows pass.
TEST_F(WithLibrary, GraphicsResavingNoiseShowsWithoutTheReference) {
    const EditedPair pair = MakePair(Scene::Graphics, NoEdit, kQ85_420);
    ASSERT_TRUE(pair.oldBitmap && pair.newBitmap);
    EXPECT_FALSE(
        zelforge::DetectChanges(*pair.oldBitmap, *pair.newBitmap, zelforge::NewPictureKind::Lossless, nullptr).empty());
    EXPECT_TRUE(pair.rects.empty());
}

// Re-saving noise reproduced exactly by a stand-in for the library: one
// colour turns into another in the new picture and in every re-saved piece.
// The noise lies in cells at the right and bottom edges of the first tile, so
// their windows reach into tiles that hold no candidate and are never
// re-saved; those cells count as 0 there. The detection leaves most of its
// grids unset: whatever memory they reuse held before, the noise must cancel
// and only the real edit be found.
TEST(DetectionContract, NoiseAtATileEdgeCancelsWhateverReusedMemoryHeld) {
    platform::KeepLargeBlocksForReuse();
    constexpr uint32_t kGrey = 0x808080, kMarked = 0x8080FF, kResaved = 0x8080C8;
    Picture before = testsupport::MakeSolid(512, 256, kGrey);
    for (int y = 40; y < 80; ++y)
        for (int x = 120; x < 124; ++x) before.at(x, y) = kMarked;  // cells of column 30
    for (int y = 120; y < 124; ++y)
        for (int x = 40; x < 80; ++x) before.at(x, y) = kMarked;  // cells of row 30
    Picture noisy = before;
    for (uint32_t &p : noisy.pixels) p = p == kMarked ? kResaved : p;
    Picture after = noisy;
    forge_test::Paint(after, {300, 150, 20, 20}, Rgb(10, 200, 90));
    platform::BitmapPtr a = forge_test::ToBitmap(before), b = forge_test::ToBitmap(after);
    const auto resave = [](const NvBitmap &band) {
        platform::BitmapPtr out(platform::AllocBitmap(band.width, band.height));
        for (size_t i = 0; i < static_cast<size_t>(band.width) * band.height; ++i)
            out->pixels[i] = band.pixels[i] == kMarked ? kResaved : band.pixels[i];
        return out;
    };
    for (const int fill : {0x00, 0x7F, 0xA5, 0xFF}) {
        // A block larger than the detection's grids together, filled and
        // handed back: the detection's blocks are cut from it.
        constexpr size_t kBlock = size_t{4} << 20;
        auto *block = static_cast<volatile uint8_t *>(std::malloc(kBlock));
        ASSERT_NE(block, nullptr);
        for (size_t i = 0; i < kBlock; i += 16) block[i] = static_cast<uint8_t>(fill);
        std::free(const_cast<uint8_t *>(block));
        const auto rects = zelforge::DetectChanges(*a, *b, zelforge::NewPictureKind::Jpeg, resave);
        ASSERT_EQ(rects.size(), 1u) << "memory filled with " << fill;
        EXPECT_TRUE(forge_test::Covers(rects, noisy, after)) << "memory filled with " << fill;
        EXPECT_LE(rects[0].Area(), 40 * 40) << "memory filled with " << fill;
    }
}

TEST(DetectionContract, PicturesOfDifferentSizesGiveNothing) {
    platform::BitmapPtr a = forge_test::ToBitmap(testsupport::MakeSolid(10, 10, 0));
    platform::BitmapPtr b = forge_test::ToBitmap(testsupport::MakeSolid(11, 10, 0xFFFFFF));
    EXPECT_TRUE(zelforge::DetectChanges(*a, *b, zelforge::NewPictureKind::Lossless, nullptr).empty());
}

// A JPEG whose re-saved copy cannot be made is still judged, at the higher
// levels: a strong edit is found.
TEST(DetectionContract, JpegWithoutReferenceStillFindsAStrongEdit) {
    Picture before = testsupport::MakePhotoLike(128, 96, 3);
    Picture after = before;
    forge_test::Paint(after, {40, 30, 20, 20}, Rgb(255, 0, 255));
    platform::BitmapPtr a = forge_test::ToBitmap(before), b = forge_test::ToBitmap(after);
    const auto failing = [](const NvBitmap &) { return platform::BitmapPtr(); };
    const auto rects = zelforge::DetectChanges(*a, *b, zelforge::NewPictureKind::Jpeg, failing);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(forge_test::Covers(rects, before, after));
}

struct MergeCase {
    const char *name;
    std::vector<ChangeRect> in;
    std::vector<ChangeRect> out;
};

const MergeCase kMergeCases[] = {
    {"OverlappingBecomeOne", {{0, 0, 10, 10}, {5, 5, 10, 10}}, {{0, 0, 15, 15}}},
    {"NeighboursCheaperTogether", {{0, 0, 10, 10}, {0, 11, 10, 10}}, {{0, 0, 10, 21}}},
    {"FarApartStayApart", {{0, 0, 10, 10}, {100, 100, 10, 10}}, {{0, 0, 10, 10}, {100, 100, 10, 10}}},
    {"DiagonalStaysApartWhenUnionCostsMore", {{0, 0, 20, 20}, {30, 30, 20, 20}},
     {{0, 0, 20, 20}, {30, 30, 20, 20}}},
};

class Merge : public testing::TestWithParam<MergeCase> {};

TEST_P(Merge, MergesWhenCheaper) { EXPECT_EQ(zelforge::MergeRectangles(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(Table, Merge, testing::ValuesIn(kMergeCases),
                         [](const testing::TestParamInfo<MergeCase> &info) { return info.param.name; });

TEST(MergeLimit, SeventeenFarApartBecomeSixteenCoveringAll) {
    std::vector<ChangeRect> in;
    for (int i = 0; i < 17; ++i) in.push_back({i * 100, (i % 3) * 100, 8, 8});
    const auto out = zelforge::MergeRectangles(in);
    ASSERT_EQ(out.size(), 16u);
    for (const ChangeRect &r : in) {
        const bool inside = std::any_of(out.begin(), out.end(), [&r](const ChangeRect &o) {
            return r.x >= o.x && r.y >= o.y && r.x + r.width <= o.x + o.width && r.y + r.height <= o.y + o.height;
        });
        EXPECT_TRUE(inside) << r.x << "," << r.y;
    }
}

}  // namespace
