// The two passes over packages built with the package module, on JPEGs made
// by an independent encoder.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <mutex>

#include "package/data_file.h"
#include "package/package_files.h"
#include "platform/errors.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/zelfin/package_fixture.h"
#include "zelfin/engine/entry_passes.h"

namespace zelfin_test {
namespace {

using testsupport::MakePhotoLike;
using testsupport::MakeSolid;
using testsupport::Rgb;
using zelfin::Failure;

// JPEG tolerance: a q90 target decoded, patched and saved again at q94.
constexpr double kSameTolerance = 4.0;

struct PassRun {
    Folders folders;

    // VerifyEntries is given only the entry list and the target folder, so no package is written
    // and no blob is read here; the const_cast lets tests pass a builder they hold by const
    // reference to the non-const List().
    Failure Verify(const PackageBuilder &builder) {
        return zelfin::VerifyEntries(const_cast<PackageBuilder &>(builder).List(), folders.target);
    }
    // Writes the package before opening its data file, so the blobs read back match the list as it
    // stands at this moment; later SetLine calls must therefore come before Apply.
    Failure Apply(PackageBuilder &builder, bool backup = false, int quality = 94) {
        builder.Write(folders.package);
        package::DataFileReader data(folders.package + package::kDataFileName);
        // EXPECT rather than ASSERT, because ASSERT only works in functions returning void; a
        // reader that failed to open is still handed on to ApplyEntries.
        EXPECT_TRUE(data.IsOpen());
        // The settings braces fill target folder, quality and backup flag in that order; the
        // worker count and later fields keep their defaults.
        return zelfin::ApplyEntries(builder.List(), data, {folders.target, quality, backup}, TestGra());
    }
    std::string Target(const std::string &name) const { return folders.target + name; }
    // Returns the decoded file rather than the generated picture: JPEG encoding is lossy, so later
    // comparisons are made against what the target really holds on disk.
    Picture AddTarget(const std::string &name, int w, int h, uint32_t seed) {
        const Picture picture = MakePhotoLike(w, h, seed);
        WriteJpeg(Target(name), picture);
        return Decode(Target(name));
    }
};

struct PatchCase {
    const char *label;
    BlobKind kind;
    // All four cases in the instantiation below place the block at 16 or more in both directions,
    // so the margin regions checked in the test keep a positive size.
    int x, y, w, h;  // block position and size in a 64 x 48 picture
};

class PatchTest : public ::testing::TestWithParam<PatchCase> {};

// Inside the rectangle the block's pixels, outside the old picture's, size kept.
TEST_P(PatchTest, PastesBlockAndKeepsTheRest) {
    const PatchCase c = GetParam();
    PassRun run;
    const Picture old = run.AddTarget("a.jpg", 64, 48, 7);
    const uint32_t colour = Rgb(200, 30, 60);
    PackageBuilder builder;
    builder.AddEntry("a.jpg", run.Target("a.jpg"), c.x, c.y, MakeSolid(c.w, c.h, colour), c.kind);

    ASSERT_EQ(run.Verify(builder), Failure::None);
    ASSERT_EQ(run.Apply(builder), Failure::None);

    const Picture after = Decode(run.Target("a.jpg"));
    ASSERT_EQ(after.width, 64);
    ASSERT_EQ(after.height, 48);
    // Paints the colour over the old picture inside the rectangle clipped to 64 x 48; for
    // past_right_and_bottom (48, 40, 32, 24) only columns 48 to 63 and rows 40 to 47 change.
    const Picture expected = [&] {
        Picture p = old;
        for (int y = c.y; y < std::min(c.y + c.h, 48); ++y)
            for (int x = c.x; x < std::min(c.x + c.w, 64); ++x) p.at(x, y) = colour;
        return p;
    }();
    // Away from the rectangle's edges, where JPEG blocks mix both sides.
    EXPECT_LT(RegionDiff(after, expected, c.x + 2, c.y + 2, c.w - 4, c.h - 4), kSameTolerance);
    // Rows above the block, less an 8-pixel margin: for y 16 that is rows 0 to 7, and for y 40
    // rows 0 to 31.
    EXPECT_LT(RegionDiff(after, old, 0, 0, 64, c.y - 8), kSameTolerance);
    // Same check for the columns left of the block; the 8-pixel margin keeps out JPEG blocks that
    // straddle the pasted edge.
    EXPECT_LT(RegionDiff(after, old, 0, 0, c.x - 8, 48), kSameTolerance);
    // The patched file is made in memory, so no working BMP may be left in the target folder.
    EXPECT_FALSE(testsupport::FileExists(run.Target("tmp.bmp")));
    // Exactly the target is left: backup is off and nothing of the run stays behind.
    EXPECT_EQ(Names(run.folders.target), std::vector<std::string>{"a.jpg"});
}

// The lambda turns each case label into the test name, so a failure reads as
// PatchTest/...jpeg_past_edges and so on.
INSTANTIATE_TEST_SUITE_P(
    Blobs, PatchTest,
    ::testing::Values(PatchCase{"bmp", BlobKind::Bmp, 16, 16, 24, 16}, PatchCase{"jpeg", BlobKind::Jpeg, 16, 16, 24, 16},
                      PatchCase{"past_right_and_bottom", BlobKind::Bmp, 48, 40, 32, 24},
                      PatchCase{"jpeg_past_edges", BlobKind::Jpeg, 50, 36, 30, 30}),
    [](const auto &info) { return std::string(info.param.label); });

// Both entries are pasted onto one picture in memory, the second over the
// first, and the file is encoded once.
TEST(ApplyEntries, EntriesOnOneFileArePastedInOrderOntoOnePicture) {
    PassRun run;
    run.AddTarget("same.jpg", 64, 48, 3);
    PackageBuilder builder;
    builder.AddEntry("same.jpg", run.Target("same.jpg"), 0, 0, MakeSolid(24, 24, Rgb(255, 0, 0)));
    builder.AddEntry("same.jpg", run.Target("same.jpg"), 16, 16, MakeSolid(24, 24, Rgb(0, 0, 255)));

    ASSERT_EQ(run.Verify(builder), Failure::None);
    ASSERT_EQ(run.Apply(builder), Failure::None);
    const Picture after = Decode(run.Target("same.jpg"));
    // The red block covers 0 to 23 and the blue one starts at 16, so the square at 2 to 13 holds
    // only red.
    EXPECT_LT(RegionDiff(after, MakeSolid(64, 48, Rgb(255, 0, 0)), 2, 2, 12, 12), kSameTolerance);
    // Where they overlap, the later entry's block.
    EXPECT_LT(RegionDiff(after, MakeSolid(64, 48, Rgb(0, 0, 255)), 18, 18, 20, 20), kSameTolerance);
    // Two entries on one file still leave one file: no backup and no intermediate output.
    EXPECT_EQ(Names(run.folders.target), std::vector<std::string>{"same.jpg"});
}

// Both offset lines are overwritten and bytes are appended after the last blob, yet the run
// succeeds, so blobs must be taken in list order, each by its length line.
TEST(ApplyEntries, ReadsBlobsForwardWhateverTheOffsetLinesSay) {
    PassRun run;
    run.AddTarget("a.jpg", 40, 40, 1);
    run.AddTarget("b.jpg", 72, 40, 2);  // another width: another key
    PackageBuilder builder;
    builder.AddEntry("a.jpg", run.Target("a.jpg"), 8, 8, MakeSolid(16, 16, Rgb(0, 255, 0)));
    builder.AddEntry("b.jpg", run.Target("b.jpg"), 8, 8, MakeSolid(16, 16, Rgb(255, 255, 0)), BlobKind::Jpeg);
    // EntryLine maps an entry number and a field to that entry's line index in the list.
    builder.SetLine(package::EntryLine(1, package::EntryField::Offset), "garbage");
    builder.SetLine(package::EntryLine(2, package::EntryField::Offset), "garbage");
    builder.Data().resize(builder.Data().size() + 100, 0xEE);  // bytes after the last blob: never read

    ASSERT_EQ(run.Apply(builder), Failure::None);
    // b.jpg takes the second blob, which is found only if exactly the first blob's length was
    // consumed before it.
    EXPECT_LT(RegionDiff(Decode(run.Target("b.jpg")), MakeSolid(72, 40, Rgb(255, 255, 0)), 10, 10, 12, 12),
              kSameTolerance);
}

TEST(ApplyEntries, BackupKeepsOldBytesAndReplacesAnEarlierBackup) {
    PassRun run;
    run.AddTarget("photo.jpg", 32, 32, 5);
    const auto oldBytes = testsupport::ReadFile(run.Target("photo.jpg"));
    // A stale backup already sits under the backup name, so the check below proves it is
    // overwritten rather than kept.
    testsupport::WriteFile(run.Target("photo.jp~"), std::string("stale backup"));
    PackageBuilder builder("94", true);
    builder.AddEntry("photo.jpg", run.Target("photo.jpg"), 4, 4, MakeSolid(8, 8, 0));

    ASSERT_EQ(run.Apply(builder, true), Failure::None);
    // The backup name is the target name with its last byte turned into '~': photo.jpg becomes
    // photo.jp~.
    EXPECT_EQ(testsupport::ReadFile(run.Target("photo.jp~")), oldBytes);
    // Backup on still patches the target itself.
    EXPECT_NE(testsupport::ReadFile(run.Target("photo.jpg")), oldBytes);
}

TEST(ApplyEntries, BackupOffMakesNoBackup) {
    PassRun run;
    run.AddTarget("photo.jpg", 32, 32, 5);
    PackageBuilder builder;
    builder.AddEntry("photo.jpg", run.Target("photo.jpg"), 4, 4, MakeSolid(8, 8, 0));
    ASSERT_EQ(run.Apply(builder, false), Failure::None);
    EXPECT_EQ(Names(run.folders.target), std::vector<std::string>{"photo.jpg"});
}

TEST(ApplyEntries, BackupOfDoubleByteNameReplacesOnlyItsLastByte) {
    PassRun run;
    // "写真表" in code page 932: 表 is 0x95 0x5C, so the backup ends in 0x95 '~'.
    const std::string cp932Name = "\x8e\xca\x90\x5e\x95\x5c";
    const std::string utf8Name = "写真表";
    run.AddTarget(utf8Name, 32, 32, 9);
    const auto oldBytes = testsupport::ReadFile(run.Target(utf8Name));
    PackageBuilder builder("94", true);
    builder.AddEntry(cp932Name, run.Target(utf8Name), 0, 0, MakeSolid(8, 8, 0));
    ASSERT_EQ(run.Apply(builder, true), Failure::None);
    // 0x95 0x7E is 敷 in code page 932.
    EXPECT_EQ(testsupport::ReadFile(run.Target("写真敷")), oldBytes);
}

// A name already ending in '~' would be its own backup, so with backups on the run refuses it.
TEST(ApplyEntries, NameEndingInTildeFailsWithBackupsAndChangesNothing) {
    PassRun run;
    run.AddTarget("first.jpg", 32, 32, 1);
    run.AddTarget("odd.jp~", 32, 32, 2);
    PackageBuilder builder("94", true);
    builder.AddEntry("first.jpg", run.Target("first.jpg"), 0, 0, MakeSolid(8, 8, 0));
    builder.AddEntry("odd.jp~", run.Target("odd.jp~"), 0, 0, MakeSolid(8, 8, 0));
    const auto oddBytes = testsupport::ReadFile(run.Target("odd.jp~"));
    const auto firstBytes = testsupport::ReadFile(run.Target("first.jpg"));

    // The failing entry is second, yet the first entry is left unpatched too.
    EXPECT_EQ(run.Apply(builder, true), Failure::WriteFailed);
    EXPECT_EQ(testsupport::ReadFile(run.Target("odd.jp~")), oddBytes);
    // All or nothing: the entry before it is not applied either.
    EXPECT_EQ(testsupport::ReadFile(run.Target("first.jpg")), firstBytes);
    // No backup of first.jpg is left either.
    EXPECT_EQ(Names(run.folders.target), (std::vector<std::string>{"first.jpg", "odd.jp~"}));
}

TEST(VerifyEntries, FailuresLeaveTheFolderByteForByte) {
    struct Case {
        const char *label;
        int sizeDelta;          // added to entry 2's recorded size
        bool removeThird;
        Failure expected;
    };
    // sizeDelta changes the recorded size: -1 records one byte less than the file holds, so the
    // file is one byte longer than the list says; 1 makes it shorter.
    for (const Case c : {Case{"third missing", 0, true, Failure::FileMissing},
                         Case{"one byte longer", -1, false, Failure::SizeMismatch},
                         Case{"one byte shorter", 1, false, Failure::SizeMismatch},
                         Case{"all fine", 0, false, Failure::None}}) {
        SCOPED_TRACE(c.label);
        PassRun run;
        PackageBuilder builder;
        for (const char *name : {"1.jpg", "2.jpg", "3.jpg"}) {
            run.AddTarget(name, 32, 32, 11);
            builder.AddEntry(name, run.Target(name), 0, 0, MakeSolid(8, 8, 0));
        }
        const int sizeLine = package::EntryLine(2, package::EntryField::Size);
        // Reads entry 2's size line, adds the delta and writes it back: a 900-byte file with -1 is
        // recorded as 899.
        builder.SetLine(sizeLine, std::to_string(std::stoi(builder.List()[sizeLine]) + c.sizeDelta));
        if (c.removeThird) std::remove(run.Target("3.jpg").c_str());
        // The snapshot taken before verifying and compared after proves VerifyEntries writes
        // nothing on failure or success.
        const FolderSnapshot before = Snapshot(run.folders.target);
        EXPECT_EQ(run.Verify(builder), c.expected);
        EXPECT_EQ(Snapshot(run.folders.target), before);
    }
}

// The file is opened before its size line is parsed: a missing file reports FileMissing even with
// an unreadable size, while a present file makes the parse throw.
TEST(VerifyEntries, OpenComesBeforeTheSizeLine) {
    PassRun run;
    PackageBuilder builder;
    // AddRawEntry takes name, size, x, y and length lines and the blob bytes; the blob stays empty
    // since verifying never reads it.
    builder.AddRawEntry("absent.jpg", "not a number", "0", "0", "58", {});
    EXPECT_EQ(run.Verify(builder), Failure::FileMissing);

    run.AddTarget("present.jpg", 16, 16, 1);
    PackageBuilder second;
    second.AddRawEntry("present.jpg", "not a number", "0", "0", "58", {});
    EXPECT_THROW((void)run.Verify(second), platform::ConvertError);
}

// Names that would reach outside the target folder, or nowhere, are refused
// before anything is opened.
TEST(VerifyEntries, RefusesNamesThatAreNotPlainFileNames) {
    PassRun run;
    run.AddTarget("inside.jpg", 16, 16, 1);
    // The recorded size is inside.jpg's true size, so only the name can make these entries fail.
    const int64_t size = static_cast<int64_t>(testsupport::ReadFile(run.Target("inside.jpg")).size());
    // A file the ".." name would otherwise reach.
    WriteJpeg(run.folders.temp.File("outside.jpg"), MakePhotoLike(16, 16, 2));
    // Empty and dot names, parent references with either slash, a subfolder, a lone byte 0x81 and
    // a name holding a control byte must all report FileMissing.
    for (const std::string &name : {std::string(""), std::string("."), std::string(".."), std::string("../outside.jpg"),
                                   std::string("sub/inside.jpg"), std::string("..\\outside.jpg"),
                                   std::string("\x81"), std::string("a\x01.jpg")}) {
        SCOPED_TRACE(name);
        PackageBuilder builder;
        builder.AddRawEntry(name, std::to_string(size), "0", "0", "58", {});
        EXPECT_EQ(run.Verify(builder), Failure::FileMissing);
    }
}

// From none to five extra lines are added to a list without entries; the test name counts these as
// six to eleven lines, and both passes must succeed without creating anything.
TEST(EntryCount, ListsOfSixToElevenLinesHaveNoEntries) {
    for (int extra = 0; extra < 6; ++extra) {
        PassRun run;
        PackageBuilder builder;
        for (int i = 0; i < extra; ++i) builder.List().Add("missing.jpg");
        EXPECT_EQ(run.Verify(builder), Failure::None);
        EXPECT_EQ(run.Apply(builder), Failure::None);
        // An empty snapshot: neither pass left a backup, working file or output in the target
        // folder.
        EXPECT_TRUE(Snapshot(run.folders.target).empty());
    }
}

// Each count of stray lines, fewer than one entry's worth after a real entry, must still let the
// real entry be applied.
TEST(EntryCount, LinesAfterTheLastFullGroupAreIgnored) {
    for (int extra = 1; extra < 6; ++extra) {
        SCOPED_TRACE(extra);
        PassRun run;
        run.AddTarget("a.jpg", 32, 32, 4);
        PackageBuilder builder;
        builder.AddEntry("a.jpg", run.Target("a.jpg"), 0, 0, MakeSolid(8, 8, Rgb(0, 0, 255)));
        for (int i = 0; i < extra; ++i) builder.List().Add("missing.jpg");
        EXPECT_EQ(run.Verify(builder), Failure::None);
        EXPECT_EQ(run.Apply(builder), Failure::None);
        EXPECT_LT(RegionDiff(Decode(run.Target("a.jpg")), MakeSolid(32, 32, Rgb(0, 0, 255)), 2, 2, 4, 4),
                  kSameTolerance);
    }
}

TEST(ApplyEntries, LineThatIsNotAnIntegerThrowsBeforeAnythingIsWritten) {
    PassRun run;
    run.AddTarget("1.jpg", 32, 32, 1);
    run.AddTarget("2.jpg", 32, 32, 2);
    PackageBuilder builder;
    builder.AddEntry("1.jpg", run.Target("1.jpg"), 0, 0, MakeSolid(8, 8, 0));
    const auto second = testsupport::ReadFile(run.Target("2.jpg"));
    // The y line "y?" is not an integer; the 58-byte length matches the 58 zero bytes so only the
    // parse can fail.
    builder.AddRawEntry("2.jpg", std::to_string(second.size()), "0", "y?", "58", std::vector<uint8_t>(58));
    const auto first = testsupport::ReadFile(run.Target("1.jpg"));

    // The throw comes before the first entry is written, so neither file changes.
    EXPECT_THROW((void)run.Apply(builder), platform::ConvertError);
    EXPECT_EQ(testsupport::ReadFile(run.Target("1.jpg")), first);
    EXPECT_EQ(testsupport::ReadFile(run.Target("2.jpg")), second);
    EXPECT_EQ(Names(run.folders.target), (std::vector<std::string>{"1.jpg", "2.jpg"}));
}

// Any entry that cannot be done leaves every target as it was.
TEST(ApplyEntries, UnsoundEntryChangesNothing) {
    struct Case {
        const char *label;
        std::string length;           // "" = the blob's true length
        std::vector<uint8_t> blob;    // empty = a proper BMP blob
        bool oldDoesNotDecode;
    };
    const std::vector<uint8_t> garbage(200, 0x33);
    // 2147483647 is the largest 32-bit signed integer and is far past the end of the small data
    // file.
    for (const Case &c : {Case{"zero length", "0", {}, false}, Case{"negative length", "-5", {}, false},
                          Case{"longer than the data file", "2147483647", {}, false},
                          Case{"blob does not decode", "", garbage, false},
                          Case{"old picture does not decode", "", {}, true}}) {
        SCOPED_TRACE(c.label);
        PassRun run;
        run.AddTarget("1.jpg", 32, 32, 1);
        run.AddTarget("2.jpg", 32, 32, 2);
        // Replaces 2.jpg with 500 bytes that are not a JPEG, before its size is recorded, so
        // verification still passes.
        if (c.oldDoesNotDecode) testsupport::WriteFile(run.Target("2.jpg"), std::vector<uint8_t>(500, 0xAB));
        PackageBuilder builder;
        builder.AddEntry("1.jpg", run.Target("1.jpg"), 0, 0, MakeSolid(8, 8, 0));
        std::vector<uint8_t> blob = c.blob.empty() ? PlainBlob(MakeSolid(8, 8, 0), BlobKind::Bmp) : c.blob;
        const auto second = testsupport::ReadFile(run.Target("2.jpg"));
        // The size line carries the file's true size, so Verify succeeds and each failure comes
        // from Apply alone.
        builder.AddRawEntry("2.jpg", std::to_string(second.size()), "0", "0",
                            c.length.empty() ? std::to_string(blob.size()) : c.length, blob);
        const auto first = testsupport::ReadFile(run.Target("1.jpg"));

        EXPECT_EQ(run.Verify(builder), Failure::None);
        EXPECT_EQ(run.Apply(builder), Failure::WriteFailed);
        EXPECT_EQ(testsupport::ReadFile(run.Target("1.jpg")), first);
        EXPECT_EQ(testsupport::ReadFile(run.Target("2.jpg")), second);
        EXPECT_EQ(Names(run.folders.target), (std::vector<std::string>{"1.jpg", "2.jpg"}));
    }
}

// A new picture that does not reach the disk must not replace its target:
// with the flush of the second file failing, nothing changes, on one worker
// and on several, with both kinds of patching.
TEST(ApplyEntries, AFailedFlushChangesNothing) {
    for (const bool lossless : {false, true})
        for (const int workers : {1, 3}) {
            SCOPED_TRACE(std::string(lossless ? "lossless" : "default") + ", workers " + std::to_string(workers));
            PassRun run;
            PackageBuilder builder;
            for (const char *name : {"1.jpg", "2.jpg", "3.jpg"}) {
                run.AddTarget(name, 48, 32, 3);
                builder.AddEntry(name, run.Target(name), 8, 8, MakeSolid(8, 8, 0x20C040));
            }
            builder.Write(run.folders.package);
            const auto before = testsupport::ReadFile(run.Target("2.jpg"));
            package::DataFileReader data(run.folders.package + package::kDataFileName);
            // Backups are on here, so the check at the end also shows that no backup is left after
            // the failure.
            zelfin::ApplySettings settings{run.folders.target, 94, true, workers, lossless};
            std::vector<std::string> flushed;
            std::mutex lock;
            // The hook may run on several workers at once, hence the lock; it reports failure only
            // for the second flush it sees, whichever file that is.
            settings.flushFile = [&](const std::string &path) {
                const std::lock_guard<std::mutex> guard(lock);
                flushed.push_back(path);
                return flushed.size() != 2;
            };
            EXPECT_EQ(zelfin::ApplyEntries(builder.List(), data, settings, TestGra()), Failure::WriteFailed);
            // All three files are flushed even though one failed, on every worker count.
            EXPECT_EQ(flushed.size(), 3u);
            EXPECT_EQ(testsupport::ReadFile(run.Target("2.jpg")), before);
            // Only the three targets remain: no backup and no unflushed new picture.
            EXPECT_EQ(Names(run.folders.target), (std::vector<std::string>{"1.jpg", "2.jpg", "3.jpg"}));
        }
}

TEST(ApplyEntries, UsersTmpBmpIsNeverTouched) {
    PassRun run;
    run.AddTarget("a.jpg", 32, 32, 1);
    const std::string own = "the user's own file";
    // The user's own tmp.bmp must keep its bytes, because the run needs no working file of that
    // name.
    testsupport::WriteFile(run.Target("tmp.bmp"), own);
    PackageBuilder builder;
    builder.AddEntry("a.jpg", run.Target("a.jpg"), 0, 0, MakeSolid(8, 8, 0));
    ASSERT_EQ(run.Apply(builder), Failure::None);
    EXPECT_EQ(testsupport::ReadFile(run.Target("tmp.bmp")), std::vector<uint8_t>(own.begin(), own.end()));
    EXPECT_EQ(Names(run.folders.target), (std::vector<std::string>{"a.jpg", "tmp.bmp"}));
}

// A save the library reports as failed must not end in success.
TEST(ApplyEntries, FailedSaveIsReported) {
    PassRun run;
    run.AddTarget("a.jpg", 32, 32, 1);
    PackageBuilder builder;
    builder.AddEntry("a.jpg", run.Target("a.jpg"), 0, 0, MakeSolid(8, 8, 0));
    builder.Write(run.folders.package);
    const auto oldBytes = testsupport::ReadFile(run.Target("a.jpg"));

    Gra refusing;  // the real decoder, a save that always fails
    // Only the retained and memory loaders are copied; the plain NViewLibLoad entry stays unset.
    refusing.NViewLibLoadRetained = TestGra().NViewLibLoadRetained;
    refusing.NViewLibLoadMemory = TestGra().NViewLibLoadMemory;
    // Returning 0 is taken as a failed save by the library call.
    refusing.NViewLibSaveAsJPG = [](int32_t, const char *) -> int32_t { return 0; };
    package::DataFileReader data(run.folders.package + package::kDataFileName);
    EXPECT_EQ(zelfin::ApplyEntries(builder.List(), data, {run.folders.target, 94, false}, refusing),
              Failure::WriteFailed);
    // The failed save leaves the old bytes and no partial output.
    EXPECT_EQ(testsupport::ReadFile(run.Target("a.jpg")), oldBytes);
    EXPECT_EQ(Names(run.folders.target), std::vector<std::string>{"a.jpg"});
}

// Writes cut short by the file-size limit: the target keeps its bytes and
// nothing of the run stays behind.
TEST(ApplyEntries, WritesCutByFileSizeLimitLeaveTargetWhole) {
    PassRun run;
    run.AddTarget("a.jpg", 128, 128, 1);
    PackageBuilder builder;
    builder.AddEntry("a.jpg", run.Target("a.jpg"), 0, 0, MakeSolid(8, 8, 0));
    builder.Write(run.folders.package);
    const auto oldBytes = testsupport::ReadFile(run.Target("a.jpg"));
    package::DataFileReader data(run.folders.package + package::kDataFileName);

    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the test
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    // The old limit is saved and restored straight after the run, before the checks, so later
    // reads and tests are not limited.
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit limited = old;
    limited.rlim_cur = 4096;  // the 8 x 8 blob fits, the 128 x 128 composite does not
    setrlimit(RLIMIT_FSIZE, &limited);
    // The limit is in force only around this call; an EXPECT or ASSERT failing inside it would not
    // skip the restore below.
    const Failure failure = zelfin::ApplyEntries(builder.List(), data, {run.folders.target, 94, false}, TestGra());
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(failure, Failure::WriteFailed);
    EXPECT_EQ(testsupport::ReadFile(run.Target("a.jpg")), oldBytes);
    EXPECT_EQ(Names(run.folders.target), std::vector<std::string>{"a.jpg"});
}

}  // namespace
}  // namespace zelfin_test

namespace zelfin_test {
namespace {

// The new picture is written under another name and renamed over the
// target: the target's camera data and permission bits must survive that.
TEST(ApplyEntries, KeepsTheTargetsExifAndPermissions) {
    PassRun run;
    const Picture picture = MakePhotoLike(48, 32, 4);
    // Quality 90 with 4:2:0 subsampling, made by the test's own encoder.
    std::vector<uint8_t> jpeg = testsupport::EncodeJpeg(picture, 90, testsupport::Subsampling::k420);
    // An APP1 "Exif" segment right after SOI, with a payload no encoder makes.
    const std::string payload = std::string("Exif\0\0", 6) + "MM zelfin camera data";
    // The two length bytes count themselves and the payload: 27 payload bytes give 29, under 256,
    // so the high byte is 0.
    std::vector<uint8_t> segment = {0xFF, 0xE1, 0, static_cast<uint8_t>(payload.size() + 2)};
    segment.insert(segment.end(), payload.begin(), payload.end());
    // Inserted after the two SOI bytes, so the Exif segment comes first.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    testsupport::WriteFile(run.Target("exif.jpg"), jpeg);
    // Permission bits that differ from a usual default, so keeping them is visible after the
    // rename.
    ASSERT_EQ(chmod(run.Target("exif.jpg").c_str(), 0640), 0);
    PackageBuilder builder("94", true);
    builder.AddEntry("exif.jpg", run.Target("exif.jpg"), 4, 4, MakeSolid(8, 8, 0));

    ASSERT_EQ(run.Apply(builder, true), Failure::None);
    const auto after = testsupport::ReadFile(run.Target("exif.jpg"));
    // The picture was patched, so the file's bytes changed.
    EXPECT_NE(after, jpeg);
    const std::string text(after.begin(), after.end());
    // The Exif payload, which no encoder writes, still appears in the new file.
    EXPECT_NE(text.find(payload), std::string::npos);
    struct stat st{};
    ASSERT_EQ(stat(run.Target("exif.jpg").c_str(), &st), 0);
    // Mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(stat(run.Target("exif.jp~").c_str(), &st), 0);
    // The backup holds the old bytes with the same permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace zelfin_test
