// The same bytes from every build, on real JPEG files from other encoders
// (scripts/fetch-corpus.sh; the folder is the first argument): for the
// default and the lossless route, with rectangles on MCU edges and across
// them, the authoring tool's prediction, the Linux applier program and, when
// the Windows build is there, the Windows applier under Wine write files of
// the same SHA-256; lossless packages with splice records, where the
// appliers splice instead of calling the library, give those bytes too.
// Files the library cannot patch are refused, named, and nothing changes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "package/content_sums.h"
#include "package/package_files.h"
#include "package/splice_list.h"
#include "platform/file.h"
#include "tests/support/file_util.h"
#include "tests/support/library_path.h"
#include "tests/support/no_display_run.h"
#include "tests/support/temp_dir.h"
#include "tests/zelfin/package_fixture.h"
#include "zelfin/engine/result_prediction.h"
#include "zelforge/core/splice_making.h"

namespace zelfin_test {
namespace {

std::string g_corpus;

struct CorpusFile {
    std::string name;  // a plain name in the target folder: c000.jpg, ...
    std::vector<uint8_t> bytes;
    int width = 0, height = 0;
};

// Every corpus file, with its picture's size when the library reads it.
std::vector<CorpusFile> ReadCorpus(std::vector<CorpusFile> &unreadable) {
    std::vector<std::filesystem::path> paths;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(g_corpus))
        if (entry.is_regular_file()) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<CorpusFile> files;
    testsupport::TempDir dir;
    for (size_t i = 0; i < paths.size(); ++i) {
        CorpusFile file;
        char name[32];
        std::snprintf(name, sizeof name, "c%03zu.jpg", i);
        file.name = name;
        file.bytes = testsupport::ReadFile(paths[i].string());
        testsupport::WriteFile(dir.File(name), file.bytes);
        const Picture picture = Decode(dir.File(name));
        file.width = picture.width;
        file.height = picture.height;
        (picture.width > 0 ? files : unreadable).push_back(std::move(file));
    }
    return files;
}

struct Route {
    const char *name;
    bool lossless;
    bool splices;  // the package carries the authoring tool's splice records
};
void PrintTo(const Route &route, std::ostream *os) { *os << route.name; }

// Two rectangles per file, where the picture has room: one on the MCU grid
// (16 x 16 at 16, 16) and one across it (29 x 11 at 13, 21).
struct Rect {
    int x, y, w, h;
};
constexpr Rect kRects[] = {{16, 16, 16, 16}, {13, 21, 29, 11}};

// The package over files, predicted; the prediction's hashes by name.
struct Made {
    Folders folders;
    package::ContentList results;
    size_t patched = 0;  // files with at least one rectangle
    size_t spliced = 0;               // files with a splice record
    std::string unspliced;            // the patched files without one
};

void MakePackage(Made &made, const std::vector<CorpusFile> &files, const Route &route) {
    const bool lossless = route.lossless;
    ASSERT_TRUE(platform::CopyFileOverwrite(testsupport::NViewLibPath(), made.folders.package + "NVIEWLIB.DLL"));
    PackageBuilder builder("94", false);
    if (lossless) builder.SetLine(package::kPatchModeLine, package::kLosslessPatchLine);
    package::ContentList sums;
    std::vector<zelfin::OldFileSource> sources;
    uint32_t seed = 1;
    for (const CorpusFile &file : files) {
        const std::string path = made.folders.target + file.name;
        testsupport::WriteFile(path, file.bytes);
        bool any = false;
        for (const Rect &r : kRects) {
            if (file.width < r.x + r.w || file.height < r.y + r.h) continue;
            builder.AddEntry(file.name, path, r.x, r.y, testsupport::MakePhotoLike(r.w, r.h, seed++));
            any = true;
        }
        if (!any) continue;
        ++made.patched;
        const std::string hash = *package::Sha256OfFile(path);
        package::AddContentSum(sums, file.name, hash);
        sources.push_back({file.name, path, hash});
    }
    builder.Write(made.folders.package);
    testsupport::WriteFile(made.folders.package + package::kContentListName, package::FormatContentList(sums));
    zelfin::PredictionRequest request{builder.List(), made.folders.package + package::kDataFileName, sources,
                                      made.folders.package};
    if (route.splices) request.makeSplice = zelforge::MakeSplice;
    const zelfin::PredictionResult predicted = zelfin::PredictResults(request, TestGra());
    ASSERT_EQ(predicted.verdict, zelfin::PredictionVerdict::Predicted)
        << predicted.file << ": " << predicted.report.reason;
    made.results = predicted.results;
    made.spliced = predicted.splices.size();
    for (const zelfin::OldFileSource &source : sources) {
        const bool recorded = std::any_of(predicted.splices.begin(), predicted.splices.end(),
                                          [&](const package::FileSplice &s) { return s.name == source.name; });
        if (!recorded) made.unspliced += " " + source.name;
    }
    if (!predicted.splices.empty())
        testsupport::WriteFile(made.folders.package + package::kSpliceListName,
                               package::FormatSpliceList(predicted.splices));
    testsupport::WriteFile(made.folders.package + package::kResultListName,
                           package::FormatContentList(made.results));
}

// A copy of the old files for one applier to work on.
std::string FreshTarget(const Made &made, const std::vector<CorpusFile> &files, const std::string &name) {
    const std::string folder = made.folders.temp.path() + "/" + name + "/";
    std::filesystem::create_directory(folder);
    for (const CorpusFile &file : files) testsupport::WriteFile(folder + file.name, file.bytes);
    return folder;
}

void ExpectResults(const Made &made, const std::string &folder, const std::string &who) {
    for (const package::ContentSum &result : made.results)
        EXPECT_EQ(package::Sha256OfFile(folder + result.name).value_or("unreadable"), result.hash)
            << who << ": " << result.name;
}

#if defined(ZEL_WINDOWS_DIST)
int RunUnderWine(const std::string &program, const std::string &folder, const std::string &log) {
    std::string windowsFolder = folder;
    std::replace(windowsFolder.begin(), windowsFolder.end(), '/', '\\');
    const std::string command = "'" + std::string(ZEL_WINE_RUN) + "' '" + program + "' --folder 'Z:" + windowsFolder +
                                "' >'" + log + "' 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}
#endif

class ThreeBuilds : public testing::TestWithParam<Route> {};

TEST_P(ThreeBuilds, WriteTheSameBytes) {
    if (g_corpus.empty()) GTEST_SKIP() << "no corpus folder given (scripts/fetch-corpus.sh makes one)";
    std::vector<CorpusFile> unreadable;
    const std::vector<CorpusFile> files = ReadCorpus(unreadable);
    ASSERT_GE(files.size(), 20u) << "readable corpus files";
    Made made;
    MakePackage(made, files, GetParam());
    ASSERT_EQ(made.results.size(), made.patched);
    ASSERT_GE(made.patched, 20u);
    // The baseline files whose own tables code the new blocks: 22 of the 25
    // files patched here. The arithmetic-coded one, and two camera files
    // whose optimised tables (41 AC symbols) lack what the rectangles need,
    // are patched by the library.
    if (GetParam().splices) {
        EXPECT_GE(made.spliced, made.patched - 3) << "without a record:" << made.unspliced;
    }

    // The Linux applier program, renamed, as recipients run it.
    ASSERT_TRUE(platform::CopyFileOverwrite(testsupport::DistDir() + "/zelfin.exx", made.folders.package + "fix"));
    const std::string linuxTarget = FreshTarget(made, files, "linux");
    const std::string log = made.folders.temp.path() + "/applier.log";
    EXPECT_EQ(testsupport::RunWithoutDisplay(made.folders.package + "fix", {"--folder", linuxTarget}, log), 0)
        << testsupport::ReadFileString(log);
    ExpectResults(made, linuxTarget, "Linux applier");

#if defined(ZEL_WINDOWS_DIST)
    // The same package for Windows recipients: its program and library.
    const std::string windowsPackage = made.folders.temp.path() + "/windows-package/";
    std::filesystem::create_directory(windowsPackage);
    for (const char *member : {"zelfin.ini", "zelfin.dat", "zelfin.sum", "zelfin.result", "zelfin.splice"})
        if (platform::FileExists(made.folders.package + member)) {
            ASSERT_TRUE(platform::CopyFileOverwrite(made.folders.package + member, windowsPackage + member));
        }
    ASSERT_TRUE(platform::CopyFileOverwrite(std::string(ZEL_WINDOWS_DIST) + "/zelfin.exe", windowsPackage + "fix.exe"));
    ASSERT_TRUE(platform::CopyFileOverwrite(std::string(ZEL_WINDOWS_DIST) + "/NVIEWLIB.DLL",
                                            windowsPackage + "NVIEWLIB.DLL"));
    const std::string windows = FreshTarget(made, files, "windows");
    EXPECT_EQ(RunUnderWine(windowsPackage + "fix.exe", windows, log), 0) << testsupport::ReadFileString(log);
    ExpectResults(made, windows, "Windows applier");
#endif
}

INSTANTIATE_TEST_SUITE_P(Routes, ThreeBuilds, testing::Values(Route{"Default", false, false}, Route{"Lossless", true, false},
                                         Route{"Spliced", true, true}),
                         [](const testing::TestParamInfo<Route> &info) { return std::string(info.param.name); });

// A file the library cannot read: finishing cannot work out its result and
// says which; the applier (and the Windows one under Wine) refuses it by
// name and changes nothing.
TEST(ThreeBuildsRefusal, UnreadableFileIsNamedAndNothingChanges) {
    if (g_corpus.empty()) GTEST_SKIP() << "no corpus folder given";
    std::vector<CorpusFile> unreadable;
    const std::vector<CorpusFile> files = ReadCorpus(unreadable);
    if (unreadable.empty()) GTEST_SKIP() << "every corpus file is readable";
    for (const CorpusFile &broken : unreadable) {
        SCOPED_TRACE(broken.name);
        Folders folders;
        ASSERT_TRUE(platform::CopyFileOverwrite(testsupport::NViewLibPath(), folders.package + "NVIEWLIB.DLL"));
        const std::string path = folders.target + broken.name;
        testsupport::WriteFile(path, broken.bytes);
        // Recorded on a picture of 64 pixels' width: the key does not matter here.
        PackageBuilder builder("94", false);
        builder.AddRawEntry(broken.name, std::to_string(broken.bytes.size()), "0", "0", "1", {0});
        builder.Write(folders.package);
        const std::string hash = *package::Sha256OfFile(path);
        const zelfin::PredictionResult predicted = zelfin::PredictResults(
            {builder.List(), folders.package + package::kDataFileName, {{broken.name, path, hash}}, folders.package},
            TestGra());
        EXPECT_EQ(predicted.verdict, zelfin::PredictionVerdict::Failed);
        EXPECT_EQ(predicted.file, broken.name);

        ASSERT_TRUE(platform::CopyFileOverwrite(testsupport::DistDir() + "/zelfin.exx", folders.package + "fix"));
        const std::string log = folders.temp.path() + "/applier.log";
        EXPECT_EQ(testsupport::RunWithoutDisplay(folders.package + "fix", {"--folder", folders.target}, log), 2);
        const std::string said = testsupport::ReadFileString(log);
        EXPECT_NE(said.find(broken.name), std::string::npos) << said;
        EXPECT_NE(said.find("ﾌｧｲﾙは何も変更されていません"), std::string::npos) << said;
        EXPECT_EQ(testsupport::ReadFile(path), broken.bytes);
        EXPECT_EQ(Names(folders.target), std::vector<std::string>{broken.name});
#if defined(ZEL_WINDOWS_DIST)
        // The Windows applier refuses it the same way.
        ASSERT_TRUE(platform::CopyFileOverwrite(std::string(ZEL_WINDOWS_DIST) + "/zelfin.exe",
                                                folders.package + "fix.exe"));
        ASSERT_TRUE(platform::CopyFileOverwrite(std::string(ZEL_WINDOWS_DIST) + "/NVIEWLIB.DLL",
                                                folders.package + "NVIEWLIB.DLL"));
        EXPECT_EQ(RunUnderWine(folders.package + "fix.exe", folders.target, log), 2);
        const std::string windowsSaid = testsupport::ReadFileString(log);
        EXPECT_NE(windowsSaid.find(broken.name), std::string::npos) << windowsSaid;
        EXPECT_EQ(testsupport::ReadFile(path), broken.bytes);
        EXPECT_EQ(Names(folders.target), std::vector<std::string>{broken.name});
#endif
    }
}

}  // namespace
}  // namespace zelfin_test

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc > 1) zelfin_test::g_corpus = argv[1];
    return RUN_ALL_TESTS();
}
