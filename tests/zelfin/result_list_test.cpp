// The result list: what the authoring tool works out the applier will write,
// checked by the applier before anything replaces an old file; a folder that
// already holds the results, and one that holds only some of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "package/content_sums.h"
#include "package/package_files.h"
#include "platform/file.h"
#include "tests/support/file_util.h"
#include "tests/support/library_path.h"
#include "tests/zelfin/package_fixture.h"
#include "zelfin/engine/applier_run.h"
#include "zelfin/engine/command_line.h"
#include "zelfin/engine/result_prediction.h"

namespace zelfin_test {
namespace {

using testsupport::MakePhotoLike;
using testsupport::MakeSolid;
using zelfin::Failure;
using zelfin::RunOutcome;

// One square block: its top-left corner, its side length in pixels, and its colour.
struct Block {
    std::string name;
    int32_t x, y;
    int size;
    uint32_t colour;
};

// A package over files in the target folder, with both lists as finishing
// writes them: zelfin.sum from the old files, zelfin.result predicted.
struct ListedPackage {
    Folders folders;
    std::vector<std::string> names;
    FolderSnapshot before;

    ListedPackage(const std::vector<Block> &blocks, bool lossless, bool backup = false) {
        // The built library is copied into the package folder, so the applier runs with a library
        // of the package's own.
        EXPECT_TRUE(platform::CopyFileOverwrite(testsupport::NViewLibPath(), folders.package + "NVIEWLIB.DLL"));
        PackageBuilder builder("94", backup);
        if (lossless) builder.SetLine(package::kPatchModeLine, package::kLosslessPatchLine);
        int seed = 1;
        for (const Block &block : blocks) {
            // A file is written only the first time its name appears, so names lists each file
            // once, in first-seen order. Seeds 1 and 2 give 103 x 71 and 106 x 72 pictures.
            if (!testsupport::FileExists(Target(block.name))) {
                // Widths that are no multiple of 8 or 16: partial MCUs at the edges.
                WriteJpeg(Target(block.name), MakePhotoLike(100 + 3 * seed, 70 + seed, seed));
                names.push_back(block.name);
                ++seed;
            }
            // Every block becomes an entry, even when its file already has one.
            builder.AddEntry(block.name, Target(block.name), block.x, block.y,
                             MakeSolid(block.size, block.size, block.colour));
        }
        builder.Write(folders.package);
        package::ContentList sums;
        std::vector<zelfin::OldFileSource> sources;
        for (const std::string &name : names) {
            // Sha256OfFile gives an optional, dereferenced here, since the file has just been
            // written.
            const std::string hash = *package::Sha256OfFile(Target(name));
            package::AddContentSum(sums, name, hash);
            sources.push_back({name, Target(name), hash});
        }
        testsupport::WriteFile(folders.package + package::kContentListName, package::FormatContentList(sums));
        // The prediction is made from the package as written, with the old files as its sources;
        // any verdict other than Predicted fails the test.
        const zelfin::PredictionResult predicted = zelfin::PredictResults(
            {builder.List(), folders.package + package::kDataFileName, sources, folders.package}, TestGra());
        EXPECT_EQ(predicted.verdict, zelfin::PredictionVerdict::Predicted);
        testsupport::WriteFile(folders.package + package::kResultListName,
                               package::FormatContentList(predicted.results));
        // Taken once the package is made and before any run, for checks that nothing changed.
        before = Snapshot(folders.target);
    }
    std::string Target(const std::string &name) const { return folders.target + name; }
    // Each call builds its own RunState and Gra, and the folder question is always answered with
    // the target folder.
    RunOutcome Run() const {
        zelfin::RunState state;
        Gra gra;
        return zelfin::RunApplier(
            gra, folders.package, [this](const zelfin::FolderQuestion &) { return folders.target; }, state);
    }
    int RunCommandLine(const std::vector<std::string> &args, std::string *err = nullptr) const {
        // Standard output is thrown away; only the error stream is read back into err.
        std::FILE *out = std::tmpfile();
        std::FILE *errFile = std::tmpfile();
        Gra gra;
        const int status = zelfin::RunCommandLine(args, gra, folders.package, "fix", out, errFile);
        std::fclose(out);
        const std::string said = testsupport::ReadAndClose(errFile);
        if (err != nullptr) *err = said;
        return status;
    }
};

// sha256sum itself, run in folder: the lists are in its format.
int Sha256sumCheck(const std::string &folder, const std::string &list) {
    // sha256sum --quiet -c exits with 0 only when every listed file matches; the lists hold
    // relative names, hence the cd into folder.
    const std::string command = "cd '" + folder + "' && sha256sum --quiet -c '" + list + "' >/dev/null 2>&1";
    return std::system(command.c_str());
}

struct PredictionRow {
    const char *name;
    bool lossless;
    std::vector<Block> blocks;
};
void PrintTo(const PredictionRow &row, std::ostream *os) { *os << row.name; }

class PredictionIsWhatTheApplierWrites : public testing::TestWithParam<PredictionRow> {};

TEST_P(PredictionIsWhatTheApplierWrites, AndSha256sumChecksBothLists) {
    const PredictionRow &row = GetParam();
    const ListedPackage made(row.blocks, row.lossless);
    // The old files as they were, for sha256sum on the content list.
    const std::string pristine = made.folders.temp.path() + "/pristine/";
    std::filesystem::create_directory(pristine);
    for (const std::string &name : made.names)
        ASSERT_TRUE(platform::CopyFileOverwrite(made.Target(name), pristine + name));
    EXPECT_EQ(Sha256sumCheck(pristine, made.folders.package + "zelfin.sum"), 0);

    const RunOutcome outcome = made.Run();
    ASSERT_EQ(outcome.failure, Failure::None) << zelfin::WindowText(outcome.Report());
    // The run must change the target, match the result list there, and not match it on the old
    // copies.
    EXPECT_NE(Snapshot(made.folders.target), made.before);
    EXPECT_EQ(Sha256sumCheck(made.folders.target, made.folders.package + "zelfin.result"), 0);
    EXPECT_NE(Sha256sumCheck(pristine, made.folders.package + "zelfin.result"), 0);
}

// LosslessOnMcuEdges covers exactly one 16 x 16 MCU; in the edge row, 90 + 20 passes the 103 x 71
// picture on both axes; TwoEntriesOnOneFile has squares 1..9 and 5..13 that overlap.
INSTANTIATE_TEST_SUITE_P(
    Rows, PredictionIsWhatTheApplierWrites,
    testing::Values(PredictionRow{"Default", false, {{"a.jpg", 5, 3, 12, 0xFF0000}}},
                    PredictionRow{"Lossless", true, {{"a.jpg", 5, 3, 12, 0xFF0000}}},
                    PredictionRow{"LosslessOnMcuEdges", true, {{"a.jpg", 16, 16, 16, 0x00FF00}}},
                    PredictionRow{"LosslessAtTheRightAndBottomEdge", true, {{"a.jpg", 90, 60, 20, 0x0000FF}}},
                    PredictionRow{"TwoEntriesOnOneFile",
                                  false,
                                  {{"a.jpg", 1, 1, 9, 0xFF0000}, {"a.jpg", 5, 5, 9, 0x00FF00}}},
                    PredictionRow{"TwoFilesLossless",
                                  true,
                                  {{"a.jpg", 7, 9, 17, 0xFF0000}, {"b.jpg", 31, 15, 2, 0x00FFFF}}}),
    [](const testing::TestParamInfo<PredictionRow> &info) { return std::string(info.param.name); });

// A library planted beside the applier that writes other bytes than the
// package's own: the applier notices before anything is replaced.
TEST(ResultList, PictureOtherThanTheResultRollsEverythingBack) {
    const ListedPackage made({{"a.jpg", 2, 2, 8, 0xFF0000}, {"b.jpg", 4, 4, 8, 0x0000FF}}, false, true);
    // The package's own library moves to real/, where the planted one looks for it, and the
    // planted library takes its place.
    std::filesystem::create_directory(made.folders.package + "real");
    ASSERT_TRUE(platform::CopyFileOverwrite(made.folders.package + "NVIEWLIB.DLL",
                                            made.folders.package + "real/NVIEWLIB.DLL"));
    ASSERT_TRUE(platform::CopyFileOverwrite(ZEL_PLANTED_LIBRARY, made.folders.package + "NVIEWLIB.DLL"));

    const RunOutcome outcome = made.Run();
    EXPECT_EQ(outcome.failure, Failure::WriteFailed);
    EXPECT_EQ(outcome.problem, zelfin::FileProblem::ResultDiffers);
    // Either file may be the one found first, but the whole target must come back as it was.
    EXPECT_TRUE(outcome.fileName == "a.jpg" || outcome.fileName == "b.jpg") << outcome.fileName;
    EXPECT_EQ(Snapshot(made.folders.target), made.before);

    std::string err;
    // The command line must reach the same verdict, with its own exit status and message.
    EXPECT_EQ(made.RunCommandLine({"--folder", made.folders.target}, &err),
              static_cast<int>(zelfin::ExitStatus::ApplicationFailed));
    EXPECT_NE(err.find("の新しい画像がﾊﾟｯｹｰｼﾞの作成時に求めた結果 (zelfin.result) と違います"), std::string::npos)
        << err;
    EXPECT_EQ(Snapshot(made.folders.target), made.before);
}

TEST(ResultList, FolderAlreadyUpdatedChangesNothingAndOffersTheBackups) {
    // Lossless with backups: the backups left by the first run are what the restore offer is based
    // on.
    const ListedPackage made({{"a.jpg", 2, 2, 8, 0xFF0000}, {"b.jpg", 4, 4, 8, 0x0000FF}}, true, true);
    ASSERT_EQ(made.Run().failure, Failure::None);
    const FolderSnapshot updated = Snapshot(made.folders.target);

    // The second run finds each file already equal to its result and writes nothing.
    const RunOutcome again = made.Run();
    EXPECT_EQ(again.failure, Failure::None);
    EXPECT_EQ(again.success, zelfin::Success::AlreadyUpdated);
    EXPECT_TRUE(again.OffersRestore());
    EXPECT_EQ(zelfin::WindowText(again.Report()),
              "更新済みです。\n2 個のﾌｧｲﾙはこのﾊﾟｯｹｰｼﾞで既に更新されています。ﾌｧｲﾙは何も変更していません\n"
              "元に戻すには --restore --folder で実行してください");
    EXPECT_EQ(Snapshot(made.folders.target), updated);

    std::string err;
    // An already updated folder gives exit status 0; --check then names each file as updated.
    EXPECT_EQ(made.RunCommandLine({"--folder", made.folders.target}, &err), 0);
    EXPECT_NE(err.find("更新済みです。"), std::string::npos) << err;
    EXPECT_EQ(made.RunCommandLine({"--check", "--folder", made.folders.target}, &err), 0);
    EXPECT_NE(err.find("a.jpg: 更新済み / updated\nb.jpg: 更新済み / updated\n"), std::string::npos) << err;
    EXPECT_EQ(Snapshot(made.folders.target), updated);

    // はい in the window: the backups go back.
    zelfin::RunState state;
    // OpenPackage then RestoreRun, the steps the window takes on the answer "yes"; each file must
    // come back byte for byte as before.
    Gra gra;
    ASSERT_EQ(zelfin::OpenPackage(gra, made.folders.package, state), Failure::None);
    const RunOutcome restored = zelfin::RestoreRun(state, made.folders.target);
    EXPECT_EQ(restored.failure, Failure::None);
    EXPECT_EQ(restored.success, zelfin::Success::Restored);
    for (const std::string &name : made.names)
        EXPECT_EQ(testsupport::ReadFile(made.Target(name)), made.before.at(name)) << name;
}

TEST(ResultList, FolderAlreadyUpdatedWithoutBackupsAsksNothing) {
    // Without backups there is nothing to restore, so the report has no restore line.
    const ListedPackage made({{"a.jpg", 2, 2, 8, 0xFF0000}}, false, false);
    ASSERT_EQ(made.Run().failure, Failure::None);
    const RunOutcome again = made.Run();
    EXPECT_EQ(again.success, zelfin::Success::AlreadyUpdated);
    EXPECT_FALSE(again.OffersRestore());
    EXPECT_EQ(zelfin::WindowText(again.Report()),
              "更新済みです。\n1 個のﾌｧｲﾙはこのﾊﾟｯｹｰｼﾞで既に更新されています。ﾌｧｲﾙは何も変更していません");
}

TEST(ResultList, FolderUpdatedInPartIsNamedFileByFileAndLeftAlone) {
    const ListedPackage made(
        {{"a.jpg", 2, 2, 8, 0xFF0000}, {"b.jpg", 4, 4, 8, 0x0000FF}, {"c.jpg", 1, 1, 8, 0x00FF00}}, false, false);
    ASSERT_EQ(made.Run().failure, Failure::None);
    // b.jpg back to its old bytes, as a copy from elsewhere would bring it.
    testsupport::WriteFile(made.Target("b.jpg"), made.before.at("b.jpg"));
    const FolderSnapshot mixed = Snapshot(made.folders.target);

    const RunOutcome outcome = made.Run();
    EXPECT_NE(outcome.failure, Failure::None);
    // Both name lists come in name order, and only b.jpg counts as not updated.
    EXPECT_EQ(outcome.detail.updated, (std::vector<std::string>{"a.jpg", "c.jpg"}));
    EXPECT_EQ(outcome.detail.notUpdated, (std::vector<std::string>{"b.jpg"}));
    EXPECT_EQ(zelfin::WindowText(outcome.Report()),
              std::string(zelfin::FailureText(outcome.failure)) +
                  "\n一部のﾌｧｲﾙだけが更新済みです。更新済み: a.jpg、c.jpg / 未更新: b.jpg。"
                  "ﾌｧｲﾙは何も変更していません。元に戻すには --restore --folder で実行してください");

    std::string err;
    // b.jpg shows as ok, matching the content list, while the others show as updated; the folder
    // stays as it is.
    EXPECT_EQ(made.RunCommandLine({"--folder", made.folders.target}, &err),
              static_cast<int>(zelfin::ExitStatus::VerificationFailed));
    EXPECT_NE(err.find("a.jpg: 更新済み / updated\nb.jpg: 一致 / ok\nc.jpg: 更新済み / updated\n"), std::string::npos)
        << err;
    EXPECT_EQ(Snapshot(made.folders.target), mixed);
}

// A result list that leaves out a file, or names one no entry has, makes a
// package whose results cannot all be checked: a broken one.
TEST(ResultList, ThatDoesNotFitThePackageIsABrokenPackage) {
    const ListedPackage made({{"a.jpg", 2, 2, 8, 0xFF0000}, {"b.jpg", 4, 4, 8, 0x0000FF}}, false);
    const std::string path = made.folders.package + package::kResultListName;
    const std::string full = testsupport::ReadFileString(path);
    // Three broken lists: only the first line, leaving out b.jpg; an extra line for c.jpg, a name
    // no entry has; and the whole list less its last character. Each must be a broken package,
    // with nothing in the target changed.
    for (const std::string &list : {full.substr(0, full.find('\n') + 1), full + std::string(64, '0') + "  c.jpg\n",
                                    full.substr(0, full.size() - 1)}) {
        testsupport::WriteFile(path, list);
        const RunOutcome outcome = made.Run();
        EXPECT_EQ(outcome.failure, Failure::BadPackage);
        EXPECT_EQ(outcome.fileName, "zelfin.result");
        EXPECT_EQ(Snapshot(made.folders.target), made.before);
    }
}

}  // namespace
}  // namespace zelfin_test
