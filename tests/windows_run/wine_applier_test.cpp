// The Windows applier (zelfin.exe from the MinGW build) run under Wine on
// packages made by the package module here: a renamed copy of the program
// and the Windows NVIEWLIB.DLL beside zelfin.ini and zelfin.dat, the target
// folder given as a Z:\ path. The Wine prefix has code page 1252, so code page
// 932 names only work when the program converts them itself.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "package/content_sums.h"
#include "package/package_files.h"
#include "package/scramble.h"
#include "package/seal.h"
#include "platform/cp932.h"
#include "platform/file.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_segments.h"
#include "tests/support/picture.h"
#include "tests/zelfin/package_fixture.h"
#include "zelfin/engine/command_line.h"
#include "zelfin/engine/entry_paths.h"
#include "zelforge/core/finish_package.h"
#include "zelforge/core/result_hashes.h"

namespace zelfin_test {
namespace {

using zelfin::ExitStatus;

const std::string kWindowsDist = ZEL_WINDOWS_DIST;  // zelfin.exe and NVIEWLIB.DLL
const std::string kWineRun = ZEL_WINE_RUN;
// The authoring tool's folder, with windows/ from the Windows build.
const std::string kWindowsToolFolder = ZEL_TOOL_FOLDER;

// The Windows form of a path on this machine: Wine's drive Z: is "/".
std::string WindowsPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
}

struct WineResult {
    int status = -1;
    std::string said;  // standard output and error together
};

WineResult RunUnderWine(const std::string &program, const std::vector<std::string> &args,
                        const std::string &logPath) {
    std::string command = "'" + kWineRun + "' '" + program + "'";
    for (const std::string &a : args) command += " '" + a + "'";
    command += " >'" + logPath + "' 2>&1";
    const int raw = std::system(command.c_str());
    WineResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.said = testsupport::ReadFileString(logPath);
    platform::DeleteFile(logPath);
    return result;
}

// A package of two pictures for Windows recipients: the program under the
// distribution file's name "fix.exe", backups on, a content list. names are
// code page 932.
struct WindowsPackage {
    Folders folders;
    std::vector<std::string> names;
    std::vector<std::vector<uint8_t>> old;

    explicit WindowsPackage(std::vector<std::string> cp932Names = {"a.jpg", "b.jpg"})
        : names(std::move(cp932Names)) {
        EXPECT_TRUE(platform::CopyFileOverwrite(kWindowsDist + "/zelfin.exe", folders.package + "fix.exe"));
        EXPECT_TRUE(platform::CopyFileOverwrite(kWindowsDist + "/NVIEWLIB.DLL", folders.package + "NVIEWLIB.DLL"));
        PackageBuilder builder("94", true);
        package::ContentList sums;
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string path = Target(names[i]);
            WriteJpeg(path, testsupport::MakePhotoLike(48 + 8 * static_cast<int>(i), 32, static_cast<uint32_t>(i)));
            old.push_back(testsupport::ReadFile(path));
            builder.AddEntry(names[i], path, 4, 4, testsupport::MakeSolid(16, 16, i == 0 ? 0xFF0000 : 0x0000FF));
            package::AddContentSum(sums, names[i], *package::Sha256OfFile(path));
        }
        builder.Write(folders.package);
        testsupport::WriteFile(folders.package + package::kContentListName, package::FormatContentList(sums));
    }
    // The file-system path of a target named in code page 932.
    std::string Target(const std::string &cp932Name) const {
        return folders.target + platform::Cp932ToUtf8(cp932Name).value_or("?");
    }
    WineResult Run(std::vector<std::string> args = {}) const {
        if (args.empty()) args = {"--folder", WindowsPath(folders.target)};
        return RunUnderWine(folders.package + "fix.exe", args, folders.temp.path() + "/wine.log");
    }
};

// The patched square is the block's colour; the rest of the picture is close
// to the old one (one more JPEG generation).
void ExpectPatched(const std::string &path, const std::vector<uint8_t> &oldBytes, uint32_t rgb) {
    const Picture now = Decode(path);
    ASSERT_GT(now.width, 0) << path;
    const std::string oldPath = path + ".old-for-test";
    testsupport::WriteFile(oldPath, oldBytes);
    const Picture before = Decode(oldPath);
    platform::DeleteFile(oldPath);
    const Picture block = testsupport::MakeSolid(16, 16, rgb);
    Picture expected = before;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) expected.pixels[(4 + y) * expected.width + 4 + x] = block.pixels[y * 16 + x];
    EXPECT_LT(RegionDiff(now, expected, 4, 4, 16, 16), 6.0) << "patched square of " << path;
    EXPECT_LT(RegionDiff(now, before, 24, 0, now.width - 24, now.height), 6.0) << "rest of " << path;
}

TEST(WineApplier, AppliesWithPixelsAndBackups) {
    const WindowsPackage pkg;
    const WineResult result = pkg.Run();
    ASSERT_EQ(result.status, static_cast<int>(ExitStatus::Done)) << result.said;
    EXPECT_NE(result.said.find("更新しました。2 個のﾌｧｲﾙを更新しました"), std::string::npos) << result.said;
    EXPECT_NE(result.said.find("done: 2 files updated; the old files are kept beside them with a last \"~\" "
                               "(a.jp~); to undo, run with --restore --folder"),
              std::string::npos)
        << result.said;
    ExpectPatched(pkg.Target("a.jpg"), pkg.old[0], 0xFF0000);
    ExpectPatched(pkg.Target("b.jpg"), pkg.old[1], 0x0000FF);
    EXPECT_EQ(testsupport::ReadFile(pkg.Target("a.jp~")), pkg.old[0]);
    EXPECT_EQ(testsupport::ReadFile(pkg.Target("b.jp~")), pkg.old[1]);
    EXPECT_EQ(Names(pkg.folders.target), (std::vector<std::string>{"a.jpg", "a.jp~", "b.jpg", "b.jp~"}));
}

// The Windows library is built from the same sources: both patch routes keep
// every segment of camera-like, editor-like and multi-picture files and the
// pictures after the main one; a file it cannot read is named with the
// library's reason.
TEST(WineApplier, BothRoutesKeepEverythingButThePicture) {
    for (const bool lossless : {true, false}) {
        SCOPED_TRACE(lossless ? "lossless" : "default");
        Folders folders;
        ASSERT_TRUE(platform::CopyFileOverwrite(kWindowsDist + "/zelfin.exe", folders.package + "fix.exe"));
        ASSERT_TRUE(platform::CopyFileOverwrite(kWindowsDist + "/NVIEWLIB.DLL", folders.package + "NVIEWLIB.DLL"));
        const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
            {"exif.jpg", testsupport::ExifFirstJpeg(160, 96, 1)},
            {"rich.jpg", testsupport::RichMetadataJpeg(160, 96, 2)},
            {"multi.jpg", testsupport::MultiPictureJpeg(192, 128, 3)},
        };
        PackageBuilder builder("94", false);
        for (const auto &[name, bytes] : files) {
            testsupport::WriteFile(folders.target + name, bytes);
            builder.AddEntry(name, folders.target + name, 20, 12, testsupport::MakeSolid(24, 24, 0x00FF00));
        }
        if (lossless) builder.SetLine(package::kPatchModeLine, package::kLosslessPatchLine);
        builder.Write(folders.package);
        const WineResult result = RunUnderWine(folders.package + "fix.exe", {"--folder", WindowsPath(folders.target)},
                                               folders.temp.path() + "/wine.log");
        ASSERT_EQ(result.status, static_cast<int>(ExitStatus::Done)) << result.said;
        EXPECT_EQ(result.said.find("re-encoded whole"), std::string::npos) << result.said;
        for (const auto &[name, bytes] : files) {
            const std::vector<uint8_t> now = testsupport::ReadFile(folders.target + name);
            EXPECT_NE(now, bytes) << name;
            EXPECT_EQ(testsupport::CarriedOver(bytes, now), "") << name;
        }
    }
}

// A target that is no picture, and one over the library's limits in a
// lossless package (refused before anything sized by its header is
// allocated): named with the Windows library's reason, nothing changed.
TEST(WineApplier, UnreadableTargetIsNamedWithTheReason) {
    struct Row {
        const char *label;
        bool lossless;
        const char *said;
    };
    const Row rows[] = {
        {"NotAPicture", false, "a.jpg cannot be read as a picture: the file is not a JPEG, BMP, PNG or GIF picture"},
        {"OverTheLimit", true, "a.jpg cannot be read as a picture: the picture is 22500 x 33300 pixels"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        Folders folders;
        ASSERT_TRUE(platform::CopyFileOverwrite(kWindowsDist + "/zelfin.exe", folders.package + "fix.exe"));
        ASSERT_TRUE(platform::CopyFileOverwrite(kWindowsDist + "/NVIEWLIB.DLL", folders.package + "NVIEWLIB.DLL"));
        const std::string target = folders.target + "a.jpg";
        if (row.lossless)
            testsupport::WriteFile(target, testsupport::OverLimitJpeg());
        else
            WriteJpeg(target, testsupport::MakePhotoLike(40, 30, 1));
        PackageBuilder builder("94", false);
        if (row.lossless) {
            // The header's width gives the key; the picture itself cannot be read.
            std::vector<uint8_t> blob = PlainBlob(testsupport::MakeSolid(8, 8, 0), BlobKind::Bmp);
            package::ScrambleBlob(blob.data(), blob.size(), package::ScrambleKey(22500));
            builder.AddRawEntry("a.jpg", std::to_string(testsupport::ReadFile(target).size()), "2", "2",
                                std::to_string(blob.size()), blob);
        } else {
            builder.AddEntry("a.jpg", target, 2, 2, testsupport::MakeSolid(8, 8, 0));
        }
        if (row.lossless) builder.SetLine(package::kPatchModeLine, package::kLosslessPatchLine);
        builder.Write(folders.package);
        if (!row.lossless) testsupport::WriteFile(target, std::vector<uint8_t>(testsupport::ReadFile(target).size(), 0x37));
        const std::vector<uint8_t> before = testsupport::ReadFile(target);
        const WineResult result = RunUnderWine(folders.package + "fix.exe", {"--folder", WindowsPath(folders.target)},
                                               folders.temp.path() + "/wine.log");
        EXPECT_EQ(result.status, static_cast<int>(ExitStatus::ApplicationFailed)) << result.said;
        EXPECT_NE(result.said.find(row.said), std::string::npos) << result.said;
        EXPECT_EQ(testsupport::ReadFile(target), before);
        EXPECT_EQ(Names(folders.target), std::vector<std::string>{"a.jpg"});
    }
}

// 表 is 0x95 0x5C: its trail byte is the other system's separator. A name
// ending in a double-byte character gets its "~" backup by BackupName's rule.
TEST(WineApplier, CodePage932NamesOnAMachineWhoseCodePageIs1252) {
    const std::string hyou = "\x95\x5C";                       // 表
    const std::string photoName = "\x8E\xCA\x90\x5E" + hyou;  // 写真表, no extension
    const WindowsPackage pkg({hyou + ".jpg", photoName});
    const WineResult result = pkg.Run();
    ASSERT_EQ(result.status, static_cast<int>(ExitStatus::Done)) << result.said;
    ExpectPatched(pkg.Target(hyou + ".jpg"), pkg.old[0], 0xFF0000);
    ExpectPatched(pkg.Target(photoName), pkg.old[1], 0x0000FF);
    EXPECT_EQ(testsupport::ReadFile(pkg.Target(zelfin::BackupName(hyou + ".jpg"))), pkg.old[0]);
    const std::string doubleByteBackup = zelfin::BackupName(photoName);
    ASSERT_FALSE(doubleByteBackup.empty());
    EXPECT_EQ(doubleByteBackup.back(), '~');
    EXPECT_EQ(testsupport::ReadFile(pkg.Target(doubleByteBackup)), pkg.old[1]);
    EXPECT_EQ(Names(pkg.folders.target).size(), 4u);
}

struct WineCase {
    const char *label;
    void (*spoil)(WindowsPackage &);
    ExitStatus status;
};

void PrintTo(const WineCase &c, std::ostream *os) { *os << c.label; }

const WineCase kFailures[] = {
    {"TargetMissing", [](WindowsPackage &p) { platform::DeleteFile(p.Target("b.jpg")); },
     ExitStatus::VerificationFailed},
    {"SameSizeOtherContent",
     [](WindowsPackage &p) {
         auto bytes = testsupport::ReadFile(p.Target("b.jpg"));
         bytes[bytes.size() / 2] ^= 0x10;
         testsupport::WriteFile(p.Target("b.jpg"), bytes);
     },
     ExitStatus::VerificationFailed},
    // The second file's block (the second half of the data file) does not
    // decode: whatever was written for the first file is undone (the
    // transaction).
    {"SecondBlobDoesNotDecode",
     [](WindowsPackage &p) {
         auto data = testsupport::ReadFile(p.folders.package + "zelfin.dat");
         for (size_t i = data.size() / 2; i < data.size(); ++i) data[i] = 0x33;
         testsupport::WriteFile(p.folders.package + "zelfin.dat", data);
     },
     ExitStatus::ApplicationFailed},
    {"NoLibrary", [](WindowsPackage &p) { platform::DeleteFile(p.folders.package + "NVIEWLIB.DLL"); },
     ExitStatus::BadPackage},
    // A Linux library under the Windows name is no loadable library there.
    {"LibraryNotForWindows",
     [](WindowsPackage &p) {
         testsupport::WriteFile(p.folders.package + "NVIEWLIB.DLL", std::string("\x7F" "ELF not a DLL"));
     },
     ExitStatus::BadPackage},
};

class WineApplierFailure : public ::testing::TestWithParam<WineCase> {};

TEST_P(WineApplierFailure, HasItsStatusAndChangesNothing) {
    const WineCase &c = GetParam();
    WindowsPackage pkg;
    c.spoil(pkg);
    const FolderSnapshot before = Snapshot(pkg.folders.target);
    const WineResult result = pkg.Run();
    EXPECT_EQ(result.status, static_cast<int>(c.status)) << result.said;
    EXPECT_EQ(Snapshot(pkg.folders.target), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, WineApplierFailure, ::testing::ValuesIn(kFailures),
                         [](const auto &info) { return std::string(info.param.label); });

// Names that would leave the target folder: "..\" and a drive-relative name
// are refused before anything is written, inside or beside the folder.
TEST(WineApplier, TraversalNamesAreRefused) {
    for (const std::string &name : {std::string("..\\a.jpg"), std::string("C:a.jpg"), std::string("sub/../a.jpg")}) {
        SCOPED_TRACE(name);
        WindowsPackage pkg;
        PackageBuilder builder("94", true);
        builder.AddRawEntry(name, std::to_string(pkg.old[0].size()), "0", "0", "4", {1, 2, 3, 4});
        builder.Write(pkg.folders.package);
        platform::DeleteFile(pkg.folders.package + package::kContentListName);
        const FolderSnapshot before = Snapshot(pkg.folders.temp.path());
        const WineResult result = pkg.Run();
        EXPECT_NE(result.status, static_cast<int>(ExitStatus::Done)) << result.said;
        EXPECT_EQ(Snapshot(pkg.folders.temp.path()), before);
    }
}

// --check lists every file with its state on Windows too, and a failed
// verification names the file and the way out.
TEST(WineApplier, CheckListsEveryFileAndFailuresNameTheFile) {
    WindowsPackage pkg;
    platform::DeleteFile(pkg.Target("b.jpg"));
    const WineResult check = pkg.Run({"--check", "--folder", WindowsPath(pkg.folders.target)});
    EXPECT_EQ(check.status, static_cast<int>(ExitStatus::VerificationFailed)) << check.said;
    EXPECT_NE(check.said.find("a.jpg: 一致 / ok"), std::string::npos) << check.said;
    EXPECT_NE(check.said.find("b.jpg: ありません / missing"), std::string::npos) << check.said;
    const WineResult apply = pkg.Run();
    EXPECT_EQ(apply.status, static_cast<int>(ExitStatus::VerificationFailed)) << apply.said;
    EXPECT_NE(apply.said.find("b.jpg がありません。正しいﾌｫﾙﾀﾞを選ぶか、ﾌｧｲﾙを戻してください"), std::string::npos)
        << apply.said;
}

// Only the three designed header lines: a package without entries, in every
// mode, and no list-index report.
TEST(WineApplier, ThreeLineListHasNoEntries) {
    const WindowsPackage pkg;
    platform::TStringList list;
    for (const char *line : {"t", "94", "1"}) list.Add(line);
    list.SaveToFile(pkg.folders.package + package::kControlListName);
    platform::DeleteFile(pkg.folders.package + package::kContentListName);
    const FolderSnapshot before = Snapshot(pkg.folders.target);
    for (const char *mode : {"--check", "--restore", "--folder"}) {
        std::vector<std::string> args = {"--folder", WindowsPath(pkg.folders.target)};
        if (std::string(mode) != "--folder") args.insert(args.begin(), mode);
        const WineResult result = pkg.Run(args);
        EXPECT_EQ(result.status, static_cast<int>(ExitStatus::Done)) << mode << ": " << result.said;
    }
    EXPECT_EQ(Snapshot(pkg.folders.target), before);
}

TEST(WineApplier, CheckAndRestoreAndHelp) {
    const WindowsPackage pkg;
    const WineResult check = pkg.Run({"--check", "--folder", WindowsPath(pkg.folders.target)});
    EXPECT_EQ(check.status, static_cast<int>(ExitStatus::Done)) << check.said;
    ASSERT_EQ(pkg.Run().status, static_cast<int>(ExitStatus::Done));
    const WineResult restore = pkg.Run({"--restore", "--folder", WindowsPath(pkg.folders.target)});
    EXPECT_EQ(restore.status, static_cast<int>(ExitStatus::Done)) << restore.said;
    EXPECT_EQ(testsupport::ReadFile(pkg.Target("a.jpg")), pkg.old[0]);
    const WineResult help = pkg.Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.said.find("--folder"), std::string::npos) << help.said;
    EXPECT_EQ(pkg.Run({"--nonsense"}).status, static_cast<int>(ExitStatus::Usage));
}

// The usual words on Windows too: the usage with the program's own name,
// "-h", "--version", and a wrong word named.
TEST(WineApplier, HelpVersionAndUnknownOptions) {
    const WindowsPackage pkg;
    struct Case {
        const char *name;
        std::vector<std::string> args;
        int status;
        const char *said;
    };
    const Case cases[] = {
        {"help", {"--help"}, 0, "  fix.exe --restore --folder DIR"},
        {"short help", {"-h"}, 0, "  fix.exe --check --folder DIR"},
        {"version", {"--version"}, 0, "fix.exe (zelfin) "},
        {"unknown option", {"--nonsense"}, 64, "unknown option: --nonsense"},
        {"missing name", {WindowsPath(pkg.Target("none.jpg"))}, 64, "unexpected argument: "},
    };
    for (const Case &c : cases) {
        const WineResult result = pkg.Run(c.args);
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.said;
        EXPECT_NE(result.said.find(c.said), std::string::npos) << c.name << ": " << result.said;
        EXPECT_EQ(result.said.find("<program>"), std::string::npos) << c.name;
    }
}

bool StartsWith(const std::vector<uint8_t> &bytes, const char *magic, size_t at = 0) {
    const std::string m(magic);
    return bytes.size() >= at + m.size() && std::equal(m.begin(), m.end(), bytes.begin() + static_cast<long>(at));
}

// A PE file: "MZ" at the start and "PE\0\0" where its header points.
bool IsPortableExecutable(const std::vector<uint8_t> &bytes) {
    if (!StartsWith(bytes, "MZ") || bytes.size() < 0x40) return false;
    const size_t pe = bytes[0x3C] | bytes[0x3D] << 8 | bytes[0x3E] << 16 | static_cast<size_t>(bytes[0x3F]) << 24;
    return pe + 4 <= bytes.size() && bytes[pe] == 'P' && bytes[pe + 1] == 'E' && bytes[pe + 2] == 0 &&
           bytes[pe + 3] == 0;
}

// The authoring tool's finishing makes "fix.exe" from the tool folder's
// windows/ programs (scripts/build-windows.sh put them there), with the
// results worked out here and its seal filled; that package patches a copy
// of the old pictures under Wine, checking both, and the result is the one
// worked out here. With one bit of zelfin.ini changed it is refused unread.
TEST(WineRoundTrip, FixDotExePackageRunsOnWindows) {
    Folders folders;
    testsupport::TempDir copy;
    PackageBuilder builder("94", true);
    package::ContentList sums;
    WriteJpeg(folders.target + "a.jpg", testsupport::MakePhotoLike(64, 40, 7));
    const std::vector<uint8_t> old = testsupport::ReadFile(folders.target + "a.jpg");
    builder.AddEntry("a.jpg", folders.target + "a.jpg", 4, 4, testsupport::MakeSolid(16, 16, 0xFF0000));
    package::AddContentSum(sums, "a.jpg", *package::Sha256OfFile(folders.target + "a.jpg"));
    builder.Write(folders.package);

    zelforge::AuthoringVars vars;
    vars.PackageFolder = folders.package;
    vars.DistributionPath = folders.package + "fix.exe";
    vars.ControlList = builder.List();
    vars.ContentSums = sums;
    vars.OldFilePaths["a.jpg"] = folders.target + "a.jpg";
    // The data file as recording leaves it: open, every blob written.
    const std::vector<uint8_t> data = testsupport::ReadFile(folders.package + "zelfin.dat");
    vars.DataFile = std::make_unique<package::DataFileWriter>(folders.package + "zelfin.dat");
    ASSERT_TRUE(vars.DataFile->Append(data.data(), data.size()) == package::DataFileWriter::AppendResult::Appended);
    const std::string toolFolder = kWindowsToolFolder;
    Gra gra;
    ASSERT_TRUE(gra.LoadFrom(toolFolder));
    const zelfin::PredictionResult predicted = zelforge::PredictPackageResults(vars, gra);
    ASSERT_EQ(predicted.verdict, zelfin::PredictionVerdict::Predicted);
    const auto failed = zelforge::FinishPackage(vars, toolFolder, predicted.results);
    ASSERT_TRUE(failed.has_value());
    ASSERT_TRUE(failed->empty());

    const std::vector<uint8_t> program = testsupport::ReadFile(folders.package + "fix.exe");
    EXPECT_TRUE(IsPortableExecutable(program));
    EXPECT_TRUE(IsPortableExecutable(testsupport::ReadFile(folders.package + "NVIEWLIB.DLL")));
    // The template but for its seal, which holds the package's members.
    const std::optional<size_t> at = package::FindSealBlock(program);
    ASSERT_TRUE(at.has_value());
    package::Seal seal;
    EXPECT_EQ(package::ReadSeal(program.data() + *at, seal), package::SealState::Filled);
    EXPECT_EQ(Unsealed(program), testsupport::ReadFile(toolFolder + "windows/zelfin.exx"));

    testsupport::WriteFile(copy.path() + "/a.jpg", old);
    const WineResult result = RunUnderWine(folders.package + "fix.exe", {"--folder", WindowsPath(copy.path())},
                                           folders.temp.path() + "/wine.log");
    ASSERT_EQ(result.status, static_cast<int>(ExitStatus::Done)) << result.said;
    ExpectPatched(copy.path() + "/a.jpg", old, 0xFF0000);
    EXPECT_EQ(testsupport::ReadFile(copy.path() + "/a.jp~"), old);
    EXPECT_EQ(package::Sha256OfFile(copy.path() + "/a.jpg"), predicted.results.at(0).hash);

    std::vector<uint8_t> list = testsupport::ReadFile(folders.package + "zelfin.ini");
    list[list.size() / 2] ^= 1;
    testsupport::WriteFile(folders.package + "zelfin.ini", list);
    testsupport::WriteFile(copy.path() + "/a.jpg", old);
    const WineResult refused = RunUnderWine(folders.package + "fix.exe", {"--folder", WindowsPath(copy.path())},
                                            folders.temp.path() + "/wine.log");
    EXPECT_EQ(refused.status, static_cast<int>(ExitStatus::BadPackage)) << refused.said;
    EXPECT_NE(refused.said.find("zelfin.ini が壊れているか"), std::string::npos) << refused.said;
    EXPECT_EQ(testsupport::ReadFile(copy.path() + "/a.jpg"), old);
}

}  // namespace
}  // namespace zelfin_test
