// The default path makes no working file: what it writes, streamed through
// the library or through its copy of the whole picture, must be byte for
// byte what the earlier sequence through a working file wrote (blob to the
// working file and loaded, composite saved there as a BMP and loaded again,
// then saved), which this file keeps as the reference, and no working file
// may appear in the target folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "package/data_file.h"
#include "package/package_files.h"
#include "platform/bitmap.h"
#include "tests/support/bmp_bytes.h"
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

struct Block {
    const char *file;  // "a.jpg" or "b.jpg"
    int x, y, w, h;
    BlobKind kind;
};

struct SequenceCase {
    const char *label;
    int quality;
    int workers;
    bool metadata;  // the old files carry an ICC profile and EXIF
    std::vector<Block> blocks;
    bool oldIsBmp = false;  // the old files hold a BMP under their JPEG names
};

void PrintTo(const SequenceCase &c, std::ostream *os) { *os << c.label; }

const SequenceCase kSequenceCases[] = {
    {"OneBmpBlock", 94, 1, false, {{"a.jpg", 16, 8, 40, 24, BlobKind::Bmp}}},
    {"JpegBlockBelowNinety", 80, 1, false, {{"a.jpg", 3, 5, 50, 30, BlobKind::Jpeg}}},
    {"TwoBlocksOnOneFile",
     94,
     1,
     false,
     {{"a.jpg", 0, 0, 48, 40, BlobKind::Bmp}, {"a.jpg", 30, 20, 40, 30, BlobKind::Jpeg}}},
    {"BlockPastTheEdges", 94, 1, false, {{"a.jpg", 100, 70, 64, 64, BlobKind::Bmp}}},
    {"ProfileAndExifKept", 94, 1, true, {{"a.jpg", 8, 8, 32, 32, BlobKind::Bmp}}},
    {"TwoFilesTwoWorkers",
     94,
     2,
     true,
     {{"a.jpg", 8, 8, 32, 32, BlobKind::Bmp},
      {"b.jpg", 1, 2, 60, 33, BlobKind::Jpeg},
      {"a.jpg", 40, 40, 20, 20, BlobKind::Jpeg}}},
    {"BmpUnderAJpegName", 94, 1, false, {{"a.jpg", 8, 8, 32, 32, BlobKind::Bmp}}, true},
};

constexpr int kWidth = 128, kHeight = 96;

Bytes OldFile(const std::string &name, bool metadata, bool bmp = false) {
    if (bmp) return testsupport::MakeBmp(MakePhotoLike(kWidth, kHeight, 5), testsupport::BmpLayout{});
    testsupport::JpegWriteOptions options;
    if (metadata) {
        options.markers.push_back({0xE1, {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8}});
        options.icc = Bytes(600, 0x5A);
    }
    return testsupport::EncodeJpeg(MakePhotoLike(kWidth, kHeight, name == "a.jpg" ? 3 : 4), options);
}

Picture BlockPicture(size_t index, const Block &b) {
    return index % 2 == 0 ? MakePhotoLike(b.w, b.h, 50 + static_cast<uint32_t>(index))
                          : MakeSolid(b.w, b.h, 0x10A0C0u + static_cast<uint32_t>(index));
}

// The sequence through a working file, for one file: old file loaded with
// flag 1 from the name it is saved to, every blob written to the working
// file and loaded from there, the composite written there as a BMP and
// loaded, then saved.
Bytes ThroughWorkingFile(const std::string &scratch, const Bytes &old, const SequenceCase &c, const char *file) {
    const Gra &gra = TestGra();
    const std::string copy = scratch + "copy.jpg";
    const std::string work = scratch + "tmp.bmp";
    testsupport::WriteFile(copy, old);
    platform::BitmapPtr composite(gra.LoadPicture(copy, 1));
    EXPECT_TRUE(composite);
    if (!composite) return {};
    for (size_t i = 0; i < c.blocks.size(); ++i) {
        const Block &b = c.blocks[i];
        if (std::string(b.file) != file) continue;
        testsupport::WriteFile(work, PlainBlob(BlockPicture(i, b), b.kind));
        const platform::BitmapPtr block(gra.LoadPicture(work, 0));
        EXPECT_TRUE(block);
        if (!block) return {};
        platform::BitBlt(*composite, b.x, b.y, block->width, block->height, *block, 0, 0);
    }
    testsupport::WriteFile(work, platform::EncodeBmp24(*composite));
    const platform::BitmapPtr loaded(gra.LoadPicture(work, 0));
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(gra.SaveAsJpeg(c.quality, copy));
    return testsupport::ReadFile(copy);
}

// The library with the streamed call, and one with only the calls of the
// whole-picture route, which must write the same bytes.
enum class Route { Streamed, WholePicture };

class SameAsWorkingFile : public ::testing::TestWithParam<SequenceCase> {
protected:
    void Apply(Route route, const SequenceCase &c) {
        Folders folders;
        std::vector<std::string> files;
        for (const Block &b : c.blocks)
            if (std::find(files.begin(), files.end(), b.file) == files.end()) files.push_back(b.file);
        std::map<std::string, Bytes> olds;
        for (const std::string &f : files) {
            olds[f] = OldFile(f, c.metadata, c.oldIsBmp);
            testsupport::WriteFile(folders.target + f, olds[f]);
        }
        PackageBuilder builder(std::to_string(c.quality));
        for (size_t i = 0; i < c.blocks.size(); ++i) {
            const Block &b = c.blocks[i];
            builder.AddEntry(b.file, folders.target + b.file, b.x, b.y, BlockPicture(i, b), b.kind);
        }
        builder.Write(folders.package);
        Gra whole;
        whole.NViewLibLoad = TestGra().NViewLibLoad;
        whole.NViewLibLoadRetained = TestGra().NViewLibLoadRetained;
        whole.NViewLibLoadMemory = TestGra().NViewLibLoadMemory;
        whole.NViewLibSaveAsJPG = TestGra().NViewLibSaveAsJPG;
        const Gra &gra = route == Route::Streamed ? TestGra() : whole;
        package::DataFileReader data(folders.package + package::kDataFileName);
        ASSERT_EQ(zelfin::ApplyEntries(builder.List(), data, {folders.target, c.quality, false, c.workers}, gra),
                  Failure::None);

        const std::string scratch = folders.temp.File("reference") + "/";
        std::filesystem::create_directory(scratch);
        for (const std::string &f : files) {
            const Bytes expected = ThroughWorkingFile(scratch, olds[f], c, f.c_str());
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(testsupport::ReadFile(folders.target + f), expected) << f;
            if (c.metadata) {
                const testsupport::JpegInfo info = testsupport::ReadJpegInfo(testsupport::ReadFile(folders.target + f));
                EXPECT_EQ(info.icc, Bytes(600, 0x5A)) << f;
            }
        }
    }
};

TEST_P(SameAsWorkingFile, WritesTheSameBytes) {
    for (Route route : {Route::Streamed, Route::WholePicture}) {
        SCOPED_TRACE(route == Route::Streamed ? "streamed" : "whole picture");
        Apply(route, GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Sequences, SameAsWorkingFile, ::testing::ValuesIn(kSequenceCases),
                         [](const auto &info) { return std::string(info.param.label); });

// What the target folder holds while the library saves: set in the save
// hook below, which then calls the real save.
std::vector<std::string> g_namesAtSave;
std::string g_folderAtSave;
NViewLibSaveAsJPGFn g_realSave = nullptr;

int32_t SaveLookingAtTheFolder(int32_t quality, const char *path) {
    const std::vector<std::string> names = Names(g_folderAtSave);
    g_namesAtSave.insert(g_namesAtSave.end(), names.begin(), names.end());
    return g_realSave(quality, path);
}

TEST(DefaultPath, NoWorkingFileAppearsInTheTargetFolder) {
    Folders folders;
    testsupport::WriteFile(folders.target + "a.jpg", OldFile("a.jpg", false));
    PackageBuilder builder;
    builder.AddEntry("a.jpg", folders.target + "a.jpg", 4, 4, MakeSolid(20, 20, 0x123456), BlobKind::Bmp);
    builder.AddEntry("a.jpg", folders.target + "a.jpg", 30, 30, MakeSolid(20, 20, 0x654321), BlobKind::Jpeg);
    builder.Write(folders.package);

    Gra hooked;
    hooked.NViewLibLoad = TestGra().NViewLibLoad;
    hooked.NViewLibLoadRetained = TestGra().NViewLibLoadRetained;
    hooked.NViewLibLoadMemory = TestGra().NViewLibLoadMemory;
    g_realSave = TestGra().NViewLibSaveAsJPG;
    hooked.NViewLibSaveAsJPG = SaveLookingAtTheFolder;
    g_folderAtSave = folders.target;
    g_namesAtSave.clear();
    package::DataFileReader data(folders.package + package::kDataFileName);
    ASSERT_EQ(zelfin::ApplyEntries(builder.List(), data, {folders.target, 94, false, 1}, hooked), Failure::None);

    ASSERT_FALSE(g_namesAtSave.empty()) << "the save was not called";
    for (const std::string &name : g_namesAtSave) {
        EXPECT_FALSE(name.rfind("tmp", 0) == 0 && name.size() >= 4 && name.substr(name.size() - 4) == ".bmp")
            << name;
    }
    EXPECT_EQ(Names(folders.target), std::vector<std::string>{"a.jpg"});
}

// A library that has only the six original names cannot do the default
// path: the run fails and nothing changes.
TEST(DefaultPath, LibraryWithoutTheExtensionsChangesNothing) {
    Folders folders;
    const Bytes old = OldFile("a.jpg", false);
    testsupport::WriteFile(folders.target + "a.jpg", old);
    PackageBuilder builder;
    builder.AddEntry("a.jpg", folders.target + "a.jpg", 4, 4, MakeSolid(20, 20, 0x123456), BlobKind::Bmp);
    builder.Write(folders.package);

    Gra original;
    original.NViewLibLoad = TestGra().NViewLibLoad;
    original.NViewLibSaveAsJPG = TestGra().NViewLibSaveAsJPG;
    package::DataFileReader data(folders.package + package::kDataFileName);
    EXPECT_EQ(zelfin::ApplyEntries(builder.List(), data, {folders.target, 94, false, 1}, original),
              Failure::WriteFailed);
    EXPECT_EQ(testsupport::ReadFile(folders.target + "a.jpg"), old);
    EXPECT_EQ(Names(folders.target), std::vector<std::string>{"a.jpg"});
}

}  // namespace
}  // namespace zelfin_test
