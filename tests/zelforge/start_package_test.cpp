// Starting a package: the data file, the header, the counters, and where the
// package folder is.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "package/package_files.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"
#include "zelforge/core/start_package.h"

using namespace zelforge;

namespace {

// Keeps every line that StartPackage logs, in order, so a test can compare the whole sequence; an
// empty vector after a call means nothing was logged.
struct RecordingLog : AuthoringLog {
    std::vector<std::string> lines;
    void AddLogLine(const std::string &utf8) override { lines.push_back(utf8); }
};

// Gives settings that start a package next to the given distribution file, with backup on.
// Lossless and differenceQuality keep their CheckedSettings defaults, and the tests below change
// them one at a time.
CheckedSettings Settings(const std::string &exe) {
    CheckedSettings s;
    s.distributionFile = exe;
    s.promptCp932 = "\x95\x5C";  // 表
    // The leading space is kept: the header's quality line must hold this text exactly as given.
    s.qualityCp932 = " 094";
    s.backup = true;
    return s;
}

TEST(StartPackage, CreatesEmptyDataFileAndHeader) {
    testsupport::TempDir dir;
    RecordingLog log;
    AuthoringVars vars;
    // The counters and state are seeded with values other than the start values, so the checks
    // after the call show that StartPackage resets them.
    vars.EntryNumber = 7;
    vars.DataOffset = 99;
    vars.AuthoringState = AuthoringMode::Marking;
    // The distribution path is absolute, so the current folder "/elsewhere" plays no part in the
    // package folder.
    ASSERT_EQ(StartPackage(Settings(dir.File("patch.exe")), vars, log, "/elsewhere"), StartResult::Started);

    // The package folder is the distribution file's folder, ending in a separator.
    EXPECT_EQ(vars.PackageFolder, dir.path() + "/");
    EXPECT_EQ(vars.DistributionPath, dir.File("patch.exe"));
    ASSERT_TRUE(vars.DataFile);
    EXPECT_TRUE(vars.DataFile->IsOpen());
    // zelfin.dat starts empty; the open DataFile handle is what later writes go through.
    EXPECT_EQ(testsupport::ReadFile(dir.File("zelfin.dat")).size(), 0u);
    EXPECT_EQ(vars.EntryNumber, 1);
    EXPECT_EQ(vars.DataOffset, 0);
    EXPECT_EQ(vars.AuthoringState, AuthoringMode::Selecting);
    // Exactly one log line is written: the folder label followed by the package folder.
    ASSERT_EQ(log.lines, std::vector<std::string>{"ﾌｫﾙﾀﾞ:" + dir.path() + "/"});

    // The expected header, in order: the prompt bytes, the quality text, backup "1", and three
    // "none" lines. The first of the "none" lines is the patch-mode line tested below.
    const std::vector<std::string> header{"\x95\x5C", " 094", "1", "none", "none", "none"};
    ASSERT_EQ(vars.ControlList.Count(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(vars.ControlList[i], header[i]) << "line " << i;
}

// With backup off, the backup line holds "0" instead of "1".
TEST(StartPackage, BackupOffWritesZero) {
    testsupport::TempDir dir;
    RecordingLog log;
    AuthoringVars vars;
    CheckedSettings s = Settings(dir.File("a.exe"));
    s.backup = false;
    ASSERT_EQ(StartPackage(s, vars, log, "/"), StartResult::Started);
    EXPECT_EQ(vars.ControlList[package::kBackupLine], "0");
}

// Only the patch-mode line depends on lossless. The two lines after it stay "none" and the count
// stays six either way.
TEST(StartPackage, LosslessWritesItOnLineThree) {
    // A fresh folder, vars and log for each pass, so the two runs share no data file.
    for (const bool lossless : {false, true}) {
        testsupport::TempDir dir;
        RecordingLog log;
        AuthoringVars vars;
        CheckedSettings s = Settings(dir.File("a.exe"));
        s.lossless = lossless;
        ASSERT_EQ(StartPackage(s, vars, log, "/"), StartResult::Started);
        ASSERT_EQ(vars.ControlList.Count(), 6);
        EXPECT_EQ(vars.ControlList[package::kPatchModeLine], lossless ? "lossless" : "none");
        EXPECT_EQ(vars.ControlList[4], "none");
        EXPECT_EQ(vars.ControlList[5], "none");
    }
}

// A set differenceQuality is copied into Recording.jpegQuality, and an empty one clears it.
TEST(StartPackage, KeepsHowRectanglesAreRecorded) {
    testsupport::TempDir dir;
    RecordingLog log;
    AuthoringVars vars;
    CheckedSettings s = Settings(dir.File("a.exe"));
    s.differenceQuality = 63;
    ASSERT_EQ(StartPackage(s, vars, log, "/"), StartResult::Started);
    EXPECT_EQ(vars.Recording.jpegQuality, std::optional<int32_t>(63));

    // The second start reuses the same vars, so this shows that an earlier quality is cleared
    // rather than kept.
    s.differenceQuality.reset();
    ASSERT_EQ(StartPackage(s, vars, log, "/"), StartResult::Started);
    EXPECT_FALSE(vars.Recording.jpegQuality.has_value());
}

TEST(StartPackage, EmptiesAnOldDataFile) {
    testsupport::TempDir dir;
    // A 1000-byte leftover must be truncated to zero, not appended to.
    testsupport::WriteFile(dir.File("zelfin.dat"), std::string(1000, 'x'));
    RecordingLog log;
    AuthoringVars vars;
    ASSERT_EQ(StartPackage(Settings(dir.File("a.exe")), vars, log, "/"), StartResult::Started);
    EXPECT_EQ(testsupport::ReadFile(dir.File("zelfin.dat")).size(), 0u);
}

// If the distribution folder does not exist, the result is DataFileNotCreated. PackageFolder is
// still assigned, but the data file, counter, control list and log stay as they were, and no
// folder is created.
TEST(StartPackage, MissingFolderChangesNothingElse) {
    testsupport::TempDir dir;
    RecordingLog log;
    AuthoringVars vars;
    vars.EntryNumber = 5;
    vars.ControlList.Add("kept");
    const std::string exe = dir.File("no/such/a.exe");
    ASSERT_EQ(StartPackage(Settings(exe), vars, log, "/"), StartResult::DataFileNotCreated);
    EXPECT_EQ(vars.PackageFolder, dir.path() + "/no/such/");
    EXPECT_FALSE(vars.DataFile);
    EXPECT_EQ(vars.EntryNumber, 5);
    EXPECT_EQ(vars.ControlList.Count(), 1);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(testsupport::FileExists(dir.File("no")));
}

// A plain file standing where the package folder should be also gives DataFileNotCreated.
TEST(StartPackage, FileStandingWhereTheFolderShouldBe) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.File("plain"), std::string("x"));
    RecordingLog log;
    AuthoringVars vars;
    EXPECT_EQ(StartPackage(Settings(dir.File("plain/a.exe")), vars, log, "/"), StartResult::DataFileNotCreated);
}

// A name without a folder is pinned to the folder current when the package
// starts, so a later move of the file list cannot scatter the package.
TEST(StartPackage, BareNameIsPinnedToTheCurrentFolder) {
    testsupport::TempDir dir;
    RecordingLog log;
    AuthoringVars vars;
    // The bare name is resolved against the current folder passed in, which has no trailing
    // separator; the package folder gains one.
    ASSERT_EQ(StartPackage(Settings("patch.exe"), vars, log, dir.path()), StartResult::Started);
    EXPECT_EQ(vars.PackageFolder, dir.path() + "/");
    EXPECT_EQ(vars.DistributionPath, dir.File("patch.exe"));
    EXPECT_TRUE(testsupport::FileExists(dir.File("zelfin.dat")));
    EXPECT_EQ(log.lines.at(0), "ﾌｫﾙﾀﾞ:" + dir.path() + "/");
}

// One case: the distribution path, the current folder, and the package folder expected from them.
struct PinRow {
    const char *exe;
    const char *current;
    const char *folder;
};

TEST(PinnedPackageFolder, Table) {
    // Absolute paths ignore the current folder. Relative ones are joined to it with exactly one
    // separator, whether or not it ends in "/". A path ending in a separator is its own folder.
    const PinRow rows[] = {
        {"/abs/p.exe", "/cur", "/abs/"},
        {"/p.exe", "/cur", "/"},
        {"p.exe", "/cur", "/cur/"},
        {"p.exe", "/cur/", "/cur/"},
        {"p.exe", "/", "/"},
        {"sub/p.exe", "/cur", "/cur/sub/"},
        {"/abs/dir/", "/cur", "/abs/dir/"},
    };
    for (const PinRow &row : rows) {
        // Names the failing row by its distribution path.
        SCOPED_TRACE(row.exe);
        EXPECT_EQ(PinnedPackageFolder(row.exe, row.current), row.folder);
    }
}

}  // namespace
