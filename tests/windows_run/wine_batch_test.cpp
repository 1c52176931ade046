// The Windows authoring tool's batch command (zelforge.exe --auto, from the
// MinGW build) under Wine against this system's, on the same folders: the
// same package bytes, and a package that its own Windows applier applies as
// this system's applier applies this system's package.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/file.h"
#include "tests/support/file_util.h"
#include "tests/support/library_path.h"
#include "tests/support/temp_dir.h"
#include "tests/zelfin/package_fixture.h"
#include "tests/zelforge/batch_folders.h"

namespace {

std::string Quoted(const std::string &s) { return "'" + s + "'"; }

const std::string kWindowsDist = ZEL_WINDOWS_DIST;  // zelforge.exe, zelfin.exx, NVIEWLIB.DLL
const std::string kWineRun = ZEL_WINE_RUN;
const std::string kWindowsZip = ZEL_WINDOWS_ZIP;  // scripts/build-windows.sh makes it

bool MakeDirectory(const std::string &path) { return std::system(("mkdir -p " + Quoted(path)).c_str()) == 0; }

// Wine's drive Z: is "/".
std::string WindowsPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return "Z:" + path;
}

struct CommandRun {
    int status = -1;
    std::string said;
};

CommandRun RunCommand(const std::vector<std::string> &words, const std::string &logPath) {
    std::string command;
    for (const std::string &w : words) command += Quoted(w) + " ";
    command += ">" + Quoted(logPath) + " 2>&1";
    const int raw = std::system(command.c_str());
    CommandRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.said = testsupport::ReadFileString(logPath);
    return run;
}

// One batch over the usual set, made by both systems with the same options:
// pkg-linux/patch, a package this system runs, and pkg-windows/fix.exe.
struct BothPackages {
    forge_test::BatchFolders folders;
    std::string linuxPackage = folders.root.path() + "/pkg-linux/";
    std::string windowsPackage = folders.root.path() + "/pkg-windows/";
    CommandRun linuxRun, windowsRun;

    explicit BothPackages(const std::vector<std::string> &options) {
        (void)forge_test::FillUsualSet(folders);
        EXPECT_TRUE(MakeDirectory(linuxPackage));
        EXPECT_TRUE(MakeDirectory(windowsPackage));
        std::vector<std::string> linuxWords{testsupport::DistDir() + "/zelforge", "--auto", folders.oldFolder,
                                            folders.newFolder, linuxPackage + "patch"};
        std::vector<std::string> windowsWords{kWineRun,
                                              kWindowsDist + "/zelforge.exe",
                                              "--auto",
                                              WindowsPath(folders.oldFolder),
                                              WindowsPath(folders.newFolder),
                                              WindowsPath(windowsPackage + "fix.exe")};
        for (const std::string &o : options) {
            linuxWords.push_back(o);
            windowsWords.push_back(o);
        }
        linuxRun = RunCommand(linuxWords, folders.root.path() + "/linux.log");
        windowsRun = RunCommand(windowsWords, folders.root.path() + "/windows.log");
    }
};

struct OptionRow {
    const char *name;
    std::vector<std::string> options;
};

class WineBatch : public ::testing::TestWithParam<OptionRow> {};

const OptionRow kOptionRows[] = {
    {"Defaults", {}},
    {"JpegBlocksLosslessNoBackupTitle",
     {"--quality", "88", "--block-jpeg", "80", "--lossless", "--no-backup", "--title", "直した画像のﾌｫﾙﾀﾞを選んでください"}},
};

TEST_P(WineBatch, MakesThePackageOfThisSystemByteForByte) {
    BothPackages both(GetParam().options);
    ASSERT_EQ(both.linuxRun.status, forge_test::kUsualSetStatus) << both.linuxRun.said;
    ASSERT_EQ(both.windowsRun.status, forge_test::kUsualSetStatus) << both.windowsRun.said;
    // zelfin.result: the Windows tool's library worked out the same results.
    for (const char *member : {"zelfin.ini", "zelfin.sum", "zelfin.dat", "zelfin.result"}) {
        SCOPED_TRACE(member);
        const std::vector<uint8_t> linux = testsupport::ReadFile(both.linuxPackage + member);
        EXPECT_FALSE(linux.empty());
        EXPECT_EQ(testsupport::ReadFile(both.windowsPackage + member), linux);
    }
    // The package made on Windows carries the Windows programs, sealed.
    EXPECT_EQ(zelfin_test::Unsealed(testsupport::ReadFile(both.windowsPackage + "fix.exe")),
              testsupport::ReadFile(kWindowsDist + "/zelfin.exx"));
    EXPECT_EQ(testsupport::ReadFile(both.windowsPackage + "NVIEWLIB.DLL"),
              testsupport::ReadFile(kWindowsDist + "/NVIEWLIB.DLL"));
}

INSTANTIATE_TEST_SUITE_P(Options, WineBatch, ::testing::ValuesIn(kOptionRows),
                         [](const ::testing::TestParamInfo<OptionRow> &row) { return std::string(row.param.name); });

// Each package applied by its own system's applier to a copy of the old
// pictures: the same files come out.
TEST(WineBatchPackage, AppliesUnderWineAsThisSystemsPackageAppliesHere) {
    BothPackages both({});
    ASSERT_EQ(both.windowsRun.status, forge_test::kUsualSetStatus) << both.windowsRun.said;
    ASSERT_EQ(both.linuxRun.status, forge_test::kUsualSetStatus) << both.linuxRun.said;
    const std::string linuxCopy = both.folders.root.path() + "/apply-linux/";
    const std::string windowsCopy = both.folders.root.path() + "/apply-windows/";
    const std::vector<std::string> names = zelfin_test::Names(both.folders.oldFolder);
    ASSERT_FALSE(names.empty());
    for (const std::string &copy : {linuxCopy, windowsCopy}) {
        ASSERT_TRUE(MakeDirectory(copy));
        for (const std::string &name : names)
            ASSERT_TRUE(platform::CopyFileOverwrite(both.folders.oldFolder + "/" + name, copy + name));
    }
    const CommandRun linuxApply = RunCommand({both.linuxPackage + "patch", "--folder", linuxCopy},
                                      both.folders.root.path() + "/apply-linux.log");
    ASSERT_EQ(linuxApply.status, 0) << linuxApply.said;
    // The Windows applier runs its workers (one a core, up to four), whose
    // threads end with every run: several runs in a row, each on fresh
    // copies, must end well and give this system's bytes.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        for (const std::string &name : names)
            ASSERT_TRUE(platform::CopyFileOverwrite(both.folders.oldFolder + "/" + name, windowsCopy + name));
        const CommandRun windowsApply =
            RunCommand({kWineRun, both.windowsPackage + "fix.exe", "--folder", WindowsPath(windowsCopy)},
                       both.folders.root.path() + "/apply-windows.log");
        ASSERT_EQ(windowsApply.status, 0) << windowsApply.said;
        int changed = 0;
        for (const std::string &name : names) {
            SCOPED_TRACE(name);
            const std::vector<uint8_t> here = testsupport::ReadFile(linuxCopy + name);
            EXPECT_EQ(testsupport::ReadFile(windowsCopy + name), here);
            if (here != testsupport::ReadFile(both.folders.oldFolder + "/" + name)) ++changed;
        }
        EXPECT_GT(changed, 0);
    }
}

}  // namespace

namespace {

// What a Windows author downloads: the zip unpacked anywhere is the whole
// tool; its batch command makes a package with the zip's own applier.
TEST(WindowsToolZip, UnpackedRunsAndMakesPackagesWithItsOwnPrograms) {
    forge_test::BatchFolders folders;
    (void)forge_test::FillUsualSet(folders);
    const std::string unpacked = folders.root.path() + "/unpacked";
    ASSERT_TRUE(MakeDirectory(unpacked));
    const CommandRun unzip = RunCommand({"cmake", "-E", "chdir", unpacked, "cmake", "-E", "tar", "xf", kWindowsZip},
                                        folders.root.path() + "/unzip.log");
    ASSERT_EQ(unzip.status, 0) << unzip.said;
    const std::string tool = unpacked + "/zelforge-windows/";
    for (const char *member : {"zelforge.exe", "zelfin.exx", "NVIEWLIB.DLL", "README-ja.txt"})
        EXPECT_TRUE(testsupport::FileExists(tool + member)) << member;

    const CommandRun run = RunCommand({kWineRun, tool + "zelforge.exe", "--auto", WindowsPath(folders.oldFolder),
                                       WindowsPath(folders.newFolder), WindowsPath(folders.package + "fix.exe")},
                                      folders.root.path() + "/run.log");
    ASSERT_EQ(run.status, forge_test::kUsualSetStatus) << run.said;
    EXPECT_EQ(zelfin_test::Unsealed(testsupport::ReadFile(folders.package + "fix.exe")),
              testsupport::ReadFile(tool + "zelfin.exx"));
    EXPECT_EQ(testsupport::ReadFile(folders.package + "NVIEWLIB.DLL"), testsupport::ReadFile(tool + "NVIEWLIB.DLL"));
    EXPECT_FALSE(testsupport::ReadFile(folders.package + "zelfin.dat").empty());
}

}  // namespace
