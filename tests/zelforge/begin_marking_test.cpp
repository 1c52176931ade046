// Entering the marking state: the size check, the old file's name and size,
// and the refusals that keep a package from recording a broken entry.
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/bitmap.h"
#include "platform/picture_holder.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"
#include "zelforge/core/begin_marking.h"
#include "zelforge/core/corner_marking.h"
#include "zelforge/core/texts.h"

using namespace zelforge;

namespace {

// Each pixel is built from the seed and its index and masked to the low 24 bits, so scenes made
// with seeds 1 and 2 give pictures whose pixels differ, and the fourth byte stays zero.
platform::BitmapPtr Filled(int w, int h, uint32_t seed) {
    platform::BitmapPtr b(platform::AllocBitmap(w, h));
    for (int i = 0; i < w * h; ++i) b->pixels[i] = (seed * 2654435761u + static_cast<uint32_t>(i) * 40503u) & 0xFFFFFF;
    return b;
}

// Starts in the Selecting state with marker values (name, size 11, corners 3 to 6) that no
// successful start would write, so a refusal can be checked by seeing that they all survive.
struct Scene {
    testsupport::TempDir dir;
    platform::PictureHolder image1;  // the old picture
    platform::PictureHolder image2;  // the update image
    AuthoringVars vars;

    Scene(int oldW, int oldH, int newW, int newH) {
        image1.SetPicture(Filled(oldW, oldH, 1));
        image2.SetPicture(Filled(newW, newH, 2));
        vars.AuthoringState = AuthoringMode::Selecting;
        vars.OldFileName = "before.jpg";
        vars.OldFileSize = 11;
        vars.X1 = 3;
        vars.Y1 = 4;
        vars.X2 = 5;
        vars.Y2 = 6;
    }
    // Writes a file of the given number of bytes in the temporary directory and returns its path.
    // The default 1234 differs from the preset size 11, so a stored size shows that the file was
    // read.
    std::string Old(const std::string &name, size_t bytes = 1234) {
        const std::string path = dir.File(name);
        testsupport::WriteFile(path, std::string(bytes, 'j'));
        return path;
    }
    // The caller reads the first pixel before calling BeginMarking. If that pixel is unchanged
    // afterwards, a refusal did not put the update image's pixels into image1.
    void ExpectUnchanged(uint32_t oldFirstPixel) const {
        EXPECT_EQ(vars.AuthoringState, AuthoringMode::Selecting);
        EXPECT_EQ(vars.OldFileName, "before.jpg");
        EXPECT_EQ(vars.OldFileSize, 11);
        EXPECT_EQ(vars.X1, 3);
        EXPECT_EQ(vars.X2, 5);
        EXPECT_EQ(image1.Picture()->pixels[0], oldFirstPixel);
    }
};

TEST(BeginMarking, SameSizeEntersMarking) {
    Scene s(40, 30, 40, 30);
    const std::string path = s.Old("photo 1.jpg", 5000);
    ASSERT_EQ(BeginMarking(s.image1, s.image2, path, s.vars), MarkingStart::Started);
    EXPECT_EQ(s.vars.AuthoringState, AuthoringMode::Marking);
    EXPECT_EQ(s.vars.OldFileName, "photo 1.jpg");
    EXPECT_EQ(s.vars.OldFileSize, 5000);
    // Both X corners become -1, which counts as "no corner set".
    EXPECT_EQ(s.vars.X1, -1);
    EXPECT_EQ(s.vars.X2, -1);
    // Y1 and Y2 are left as they were: nothing reads them while X is -1.
    EXPECT_EQ(s.vars.Y1, 4);
    EXPECT_EQ(s.vars.Y2, 6);
    // 40 × 30 pixels at 4 bytes each is 4800 bytes. After the start, image1 must hold exactly the
    // update image's pixels.
    EXPECT_EQ(0, std::memcmp(s.image1.Picture()->pixels, s.image2.Picture()->pixels, 40 * 30 * 4));
}

TEST(BeginMarking, OneExtraPixelEitherWayIsRefused) {
    // Each size is one pixel off 40×30 in a single dimension, wider or narrower. Every one must be
    // refused without changing anything.
    for (auto [w, h] : {std::pair{41, 30}, std::pair{40, 31}, std::pair{39, 30}, std::pair{40, 29}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        Scene s(40, 30, w, h);
        const uint32_t first = s.image1.Picture()->pixels[0];
        EXPECT_EQ(BeginMarking(s.image1, s.image2, s.Old("a.jpg"), s.vars), MarkingStart::SizeDiffers);
        s.ExpectUnchanged(first);
    }
}

// An old picture that did not decode leaves Image1 at its previous size;
// the update image is compared with that size.
TEST(BeginMarking, EmptyOldPictureComparesThePreviousSize) {
    Scene s(40, 30, 40, 30);
    // Image1 now has no picture, but its previous size of 40×30 is what the update image is
    // compared with.
    s.image1.SetPicture(nullptr);
    ASSERT_FALSE(s.image1.HasPicture());
    ASSERT_EQ(BeginMarking(s.image1, s.image2, s.Old("a.jpg"), s.vars), MarkingStart::Started);
    ASSERT_TRUE(s.image1.HasPicture());
    // Pixel 17 is an arbitrary index. It shows that image1 was filled from the update image after
    // the start.
    EXPECT_EQ(s.image1.Picture()->pixels[17], s.image2.Picture()->pixels[17]);
}

TEST(BeginMarking, NameIsStoredAsCodePage932) {
    Scene s(8, 8, 8, 8);
    ASSERT_EQ(BeginMarking(s.image1, s.image2, s.Old("表①.jpg"), s.vars), MarkingStart::Started);
    // The expected value is compared byte for byte, so the stored name need not equal the UTF-8
    // path that was given.
    EXPECT_EQ(s.vars.OldFileName, std::string("\x95\x5C\x87\x40.jpg"));
}

TEST(BeginMarking, OldFileGoneSinceListed) {
    Scene s(8, 8, 8, 8);
    const uint32_t first = s.image1.Picture()->pixels[0];
    // This file was never created, so the name and size cannot be read and the state must stay as
    // it was.
    EXPECT_EQ(BeginMarking(s.image1, s.image2, s.dir.File("gone.jpg"), s.vars), MarkingStart::OldFileUnreadable);
    s.ExpectUnchanged(first);
}

TEST(BeginMarking, OldFileReplacedByAFolder) {
    Scene s(8, 8, 8, 8);
    // A directory under a .jpg name is refused in the same way as a missing file.
    ASSERT_EQ(mkdir(s.dir.File("dir.jpg").c_str(), 0700), 0);
    EXPECT_EQ(BeginMarking(s.image1, s.image2, s.dir.File("dir.jpg"), s.vars), MarkingStart::OldFileUnreadable);
}

TEST(BeginMarking, NamesThePackageCannotCarry) {
    // Each name is expected to be refused as one the package cannot record. The names are an
    // emoji, a Hangul syllable, a tab and a backslash, and every case must leave the scene
    // untouched.
    for (const char *name : {"smile😀.jpg", "한.jpg", "tab\there.jpg", "back\\slash.jpg"}) {
        SCOPED_TRACE(name);
        Scene s(8, 8, 8, 8);
        const uint32_t first = s.image1.Picture()->pixels[0];
        EXPECT_EQ(BeginMarking(s.image1, s.image2, s.Old(name), s.vars), MarkingStart::NameNotRecordable);
        s.ExpectUnchanged(first);
    }
}

// ftruncate sets the file's length without writing data, so files of about 2 GiB are made cheaply.
// A failed ASSERT here only returns from this helper.
void MakeSparse(const std::string &path, off_t size) {
    const int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
}

TEST(BeginMarking, SizeMustFitTheSignedLine) {
    Scene s(8, 8, 8, 8);
    const std::string largest = s.dir.File("largest.jpg");
    // 2147483647 is the largest value a signed 32-bit integer holds, and it is still accepted. One
    // byte more is refused as too large.
    MakeSparse(largest, 2147483647);
    ASSERT_EQ(BeginMarking(s.image1, s.image2, largest, s.vars), MarkingStart::Started);
    EXPECT_EQ(s.vars.OldFileSize, 2147483647);

    Scene t(8, 8, 8, 8);
    const uint32_t first = t.image1.Picture()->pixels[0];
    const std::string huge = t.dir.File("huge.jpg");
    MakeSparse(huge, 2147483648LL);
    EXPECT_EQ(BeginMarking(t.image1, t.image2, huge, t.vars), MarkingStart::OldFileTooLarge);
    t.ExpectUnchanged(first);
}

TEST(MarkingRefusalText, NamesTheFileExceptForTheSizeMessage) {
    // The plain size message names no file.
    EXPECT_EQ(MarkingRefusalText(MarkingStart::SizeDiffers, "a.jpg"), "元画像と幅・高さが違います。");
    platform::PictureHolder old, update;
    old.SetPicture(platform::BitmapPtr(platform::AllocBitmap(640, 480)));
    update.SetPicture(platform::BitmapPtr(platform::AllocBitmap(640, 481)));
    // The longer text adds both sizes, the old picture's first and then the update image's.
    EXPECT_EQ(SizeDiffersText(old, update), "元画像と幅・高さが違います。\n元画像 640×480、更新画像 640×481");
    // rfind with position 0 tests for a prefix, so each of these messages must begin with the file
    // name.
    for (auto v : {MarkingStart::NameNotRecordable, MarkingStart::OldFileUnreadable, MarkingStart::OldFileTooLarge})
        EXPECT_EQ(MarkingRefusalText(v, "a.jpg").rfind("a.jpg", 0), 0u);
}

}  // namespace

// The instruction line while marking: the corners set so far, the size of a
// proper rectangle, then the designed text.
TEST(MarkingStatus, NamesTheCornersAndTheSize) {
    const std::string marking = zelforge::texts::kMarkingText;
    // A corner is shown only when its X is not -1. The size appears only when the second corner
    // lies right of and below the first; for example, (10,20) to (30,40) gives 20×20, while equal
    // X or reversed corners give none.
    const struct {
        int32_t x1, y1, x2, y2;
        std::string shown;
    } rows[] = {
        {-1, 5, -1, 5, marking},
        {10, 20, -1, 0, "[左上(10,20)] " + marking},
        {-1, 0, 30, 40, "[右下(30,40)] " + marking},
        {10, 20, 30, 40, "[左上(10,20) 右下(30,40) 20×20] " + marking},
        {10, 20, 10, 40, "[左上(10,20) 右下(10,40)] " + marking},
        {30, 40, 10, 20, "[左上(30,40) 右下(10,20)] " + marking},
    };
    for (const auto &row : rows) {
        zelforge::AuthoringVars vars;
        vars.X1 = row.x1;
        vars.Y1 = row.y1;
        vars.X2 = row.x2;
        vars.Y2 = row.y2;
        // On failure, the streamed values show which row did not match.
        EXPECT_EQ(zelforge::MarkingStatusText(vars), row.shown) << row.x1 << "," << row.y1 << " " << row.x2;
    }
}
