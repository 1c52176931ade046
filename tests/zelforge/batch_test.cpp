// The batch command through its core entry (RunBatch / RunBatchCommand):
// exit statuses, what is left in the package folder on every outcome, the
// header lines, the same bytes for one worker and several, and the package
// applied by the applier reproducing every corrected picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "package/package_files.h"
#include "package/seal.h"
#include "platform/cp932.h"
#include "platform/file.h"
#include "platform/string_list.h"
#include "tests/support/file_util.h"
#include "tests/support/library_path.h"
#include "tests/support/no_display_run.h"
#include "tests/zelfin/package_fixture.h"
#include "tests/zelforge/applied_package_check.h"
#include "tests/zelforge/batch_folders.h"
#include "tests/zelforge/detection_pictures.h"
#include "zelforge/batch/batch_options.h"
#include "zelforge/batch/batch_run.h"
#include "zelforge/batch/review_page.h"

namespace {

using forge_test::BatchFolders;
using zelforge::BatchExit;

std::string ToolFolder() { return testsupport::DistDir() + "/"; }

// Output of a run, captured.
struct Captured {
    int status = -1;
    std::string out;
    std::string err;
};

Captured RunCommand(const std::vector<std::string> &args) {
    Captured c;
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    zelforge::BatchIo io;
    io.out = out;
    io.err = err;
    Gra gra;
    c.status = zelforge::RunBatchCommand(args, gra, ToolFolder(), io);
    c.out = testsupport::ReadAndClose(out);
    c.err = testsupport::ReadAndClose(err);
    return c;
}

std::vector<std::string> Args(const BatchFolders &f, std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"--auto", f.oldFolder, f.newFolder, f.package + "patch"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

std::vector<std::string> Names(const std::string &folder) { return zelfin_test::Names(folder); }

// A program started with no display of any kind in its environment: a
// window program would abort (Qt finds no platform); the command lines must
// decide before any Qt object exists.
using testsupport::RunWithoutDisplay;

int RunProgramWithoutDisplay(const std::vector<std::string> &args, const std::string &errPath) {
    return RunWithoutDisplay(testsupport::DistDir() + "/zelforge", args, errPath);
}

// The usual set is patched losslessly, and its files are baseline JPEGs:
// every one gets splice records.
const std::vector<std::string> kMembers{"NVIEWLIB.DLL",  "patch",      "zelfin.dat",    "zelfin.html",
                                        "zelfin.ini",    "zelfin.result", "zelfin.splice", "zelfin.sum"};

TEST(BatchCommand, MakesThePackageAndReportsWhatItSkipped) {
    BatchFolders f;
    (void)forge_test::FillUsualSet(f);
    const Captured c = RunCommand(Args(f));
    ASSERT_EQ(c.status, forge_test::kUsualSetStatus) << c.err;
    EXPECT_EQ(Names(f.package), kMembers);
    // Reported: the new file without an old one, the pair of different sizes.
    EXPECT_NE(c.err.find("orphan.png"), std::string::npos) << c.err;
    EXPECT_NE(c.err.find("f.jpg"), std::string::npos) << c.err;
    // Not reported: the old file without a new one.
    EXPECT_EQ(c.err.find("e.jpg"), std::string::npos) << c.err;
    // The last line names the package folder and the files to distribute.
    EXPECT_NE(c.err.find("ﾊﾟｯｹｰｼﾞを作成しました: " + f.package + " (patch, zelfin.dat, zelfin.ini, zelfin.sum, "
                         "zelfin.result, NVIEWLIB.DLL, zelfin.splice, zelfin.html)"),
              std::string::npos)
        << c.err;
    // Plain progress lines when standard error is not a terminal.
    EXPECT_NE(c.err.find("[1/5] a.jpg\n"), std::string::npos) << c.err;
    // The table: every compared picture, the totals last.
    for (const char *name : {"a.jpg", "b.jpg", "c.JPG", "d.jpg", "total"})
        EXPECT_NE(c.out.find(name), std::string::npos) << c.out;
    EXPECT_EQ(c.out.rfind("total"), c.out.rfind('\n', c.out.size() - 2) + 1) << c.out;

    platform::TStringList list;
    list.LoadFromFile(f.package + "zelfin.ini");
    // a: one, b: one, d: two (a white square and text strokes far apart).
    ASSERT_EQ(list.Count(), 6 * 5);
    EXPECT_EQ(list[6], "a.jpg");
    EXPECT_EQ(list[12], "b.jpg");
    EXPECT_EQ(list[18], "d.jpg");
    EXPECT_EQ(list[24], "d.jpg");
    EXPECT_EQ(std::to_string(testsupport::ReadFile(f.package + "zelfin.dat").size()),
              std::to_string(std::stoll(list[28]) + std::stoll(list[29])));
}

struct HeaderCase {
    const char *name;
    std::vector<std::string> options;
    std::vector<std::string> header;  // UTF-8 here; the title is converted to code page 932
};

const HeaderCase kHeaderCases[] = {
    {"Defaults", {}, {"更新するJPEGのフォルダを指定してください。", "94", "1", "lossless", "none", "none"}},
    {"Reencode", {"--reencode"}, {"更新するJPEGのフォルダを指定してください。", "94", "1", "none", "none", "none"}},
    {"AllOptions", {"--title", "Fix", "--quality", "80", "--no-backup", "--lossless", "--block-jpeg", "90"},
     {"Fix", "80", "0", "lossless", "none", "none"}},
};

class BatchHeader : public testing::TestWithParam<HeaderCase> {};

TEST_P(BatchHeader, LinesAsTheSettingsDialogWritesThem) {
    BatchFolders f;
    (void)forge_test::FillUsualSet(f);
    const Captured c = RunCommand(Args(f, GetParam().options));
    ASSERT_EQ(c.status, forge_test::kUsualSetStatus) << c.err;
    platform::TStringList list;
    list.LoadFromFile(f.package + "zelfin.ini");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(list[i], platform::Utf8ToCp932(GetParam().header[static_cast<size_t>(i)]).value()) << "line " << i;
}

INSTANTIATE_TEST_SUITE_P(Table, BatchHeader, testing::ValuesIn(kHeaderCases),
                         [](const testing::TestParamInfo<HeaderCase> &info) { return info.param.name; });

// Exit statuses and what each leaves in the package folder.
struct ExitCase {
    const char *name;
    void (*prepare)(BatchFolders &);
    std::vector<std::string> (*args)(const BatchFolders &);
    int status;
    bool packageFolderEmpty;
};

void Usual(BatchFolders &f) { (void)forge_test::FillUsualSet(f); }
void NothingChanged(BatchFolders &f) {
    const testsupport::Picture pic = f.AddOld("same.jpg", testsupport::MakePhotoLike(128, 96, 5));
    forge_test::SavePicture(pic, {false, 0, testsupport::Subsampling::k444}, f.newFolder + "/same.png");
}
void OneChange(BatchFolders &f) {
    testsupport::Picture pic = f.AddOld("one.jpg", testsupport::MakePhotoLike(128, 96, 6));
    forge_test::Paint(pic, {40, 30, 20, 20}, testsupport::Rgb(250, 20, 20));
    forge_test::SavePicture(pic, {false, 0, testsupport::Subsampling::k444}, f.newFolder + "/one.png");
}
// The only change lies in a pair of other sizes, which is skipped.
void NothingChangedButSkipped(BatchFolders &f) {
    NothingChanged(f);
    (void)f.AddOld("wide.jpg", testsupport::MakePhotoLike(64, 48, 7));
    forge_test::SavePicture(testsupport::MakePhotoLike(80, 48, 7), {false, 0, testsupport::Subsampling::k444},
                            f.newFolder + "/wide.png");
}

const ExitCase kExitCases[] = {
    {"PackageMade", OneChange, [](const BatchFolders &f) { return Args(f); }, 0, false},
    {"PackageMadeWithSkips", Usual, [](const BatchFolders &f) { return Args(f); }, 3, false},
    {"NothingChanged", NothingChanged, [](const BatchFolders &f) { return Args(f); }, 1, true},
    {"NothingChangedButSkipped", NothingChangedButSkipped, [](const BatchFolders &f) { return Args(f); }, 4, true},
    {"NoOldFolder", Usual,
     [](const BatchFolders &f) {
         return std::vector<std::string>{"--auto", f.oldFolder + "x", f.newFolder, f.package + "p"};
     },
     64, true},
    {"NoNewFolder", Usual,
     [](const BatchFolders &f) {
         return std::vector<std::string>{"--auto", f.oldFolder, f.newFolder + "x", f.package + "p"};
     },
     64, true},
    {"PackageFolderMissing", Usual,
     [](const BatchFolders &f) {
         return std::vector<std::string>{"--auto", f.oldFolder, f.newFolder, f.package + "no/p"};
     },
     2, true},
    {"NoArguments", Usual, [](const BatchFolders &) { return std::vector<std::string>{"--auto"}; }, 64, true},
    {"TwoFolders", Usual,
     [](const BatchFolders &f) { return std::vector<std::string>{"--auto", f.oldFolder, f.newFolder}; }, 64, true},
    {"UnknownOption", Usual, [](const BatchFolders &f) { return Args(f, {"--fast"}); }, 64, true},
    {"QualityNotANumber", Usual, [](const BatchFolders &f) { return Args(f, {"--quality", "high"}); }, 64, true},
    {"QualityTooHigh", Usual, [](const BatchFolders &f) { return Args(f, {"--quality", "101"}); }, 64, true},
    {"BlockQualityZero", Usual, [](const BatchFolders &f) { return Args(f, {"--block-jpeg", "0"}); }, 64, true},
    {"OptionWithoutValue", Usual, [](const BatchFolders &f) { return Args(f, {"--title"}); }, 64, true},
    {"OptionTwice", Usual, [](const BatchFolders &f) { return Args(f, {"--lossless", "--lossless"}); }, 64, true},
    {"LosslessAndReencode", Usual, [](const BatchFolders &f) { return Args(f, {"--lossless", "--reencode"}); }, 64,
     true},
};

class BatchExitStatus : public testing::TestWithParam<ExitCase> {};

TEST_P(BatchExitStatus, StatusAndPackageFolder) {
    BatchFolders f;
    GetParam().prepare(f);
    const Captured c = RunCommand(GetParam().args(f));
    EXPECT_EQ(c.status, GetParam().status) << c.err;
    if (GetParam().packageFolderEmpty)
        EXPECT_TRUE(Names(f.package).empty());
    else
        EXPECT_EQ(Names(f.package), kMembers);
}

INSTANTIATE_TEST_SUITE_P(Table, BatchExitStatus, testing::ValuesIn(kExitCases),
                         [](const testing::TestParamInfo<ExitCase> &info) { return info.param.name; });

// A failure after entries were recorded (here: the applier template missing
// from the tool folder) removes the data file and the control list again,
// and the copies it had made.
TEST(BatchCommand, FailureAtFinishingLeavesNothingBehind) {
    BatchFolders f;
    (void)forge_test::FillUsualSet(f);
    testsupport::TempDir tools;
    testsupport::WriteFile(tools.File("NVIEWLIB.DLL"), testsupport::ReadFile(testsupport::NViewLibPath()));
    const auto options = zelforge::ParseBatchOptions(Args(f));
    ASSERT_TRUE(options);
    Gra gra;
    ASSERT_TRUE(gra.LoadFrom(tools.path() + "/"));
    zelforge::BatchIo io;
    io.err = std::tmpfile();
    const BatchExit status = zelforge::RunBatch(*options, gra, tools.path() + "/", "/", 2, io);
    EXPECT_EQ(status, BatchExit::Failed) << testsupport::ReadAndClose(io.err);
    EXPECT_TRUE(Names(f.package).empty());
}

TEST(BatchCommand, SameBytesWithOneWorkerAndWithSeveral) {
    BatchFolders f;
    (void)forge_test::FillUsualSet(f);
    Gra gra;
    ASSERT_TRUE(gra.LoadFrom(ToolFolder()));
    std::vector<std::vector<uint8_t>> data, lists;
    for (int workers : {1, 3}) {
        const std::string folder = f.root.File("pkg" + std::to_string(workers));
        mkdir(folder.c_str(), 0755);
        auto options = zelforge::ParseBatchOptions(
            {"--auto", f.oldFolder, f.newFolder, folder + "/patch", "--block-jpeg", "90"});
        ASSERT_TRUE(options);
        zelforge::BatchIo io;
        io.out = std::tmpfile();
        io.err = std::tmpfile();
        ASSERT_EQ(zelforge::RunBatch(*options, gra, ToolFolder(), "/", workers, io), BatchExit::PackageMadeWithSkips);
        std::fclose(io.out);
        std::fclose(io.err);
        data.push_back(testsupport::ReadFile(folder + "/zelfin.dat"));
        lists.push_back(testsupport::ReadFile(folder + "/zelfin.ini"));
    }
    EXPECT_EQ(data[0], data[1]);
    EXPECT_EQ(lists[0], lists[1]);
}

// Applied by the applier, the package turns every old picture into its
// corrected version, everywhere, within what JPEG generations change. The
// designed re-encode: one generation at the applier's quality (the lossless
// patch's own fidelity is held to the old file's blocks in its own tests).
TEST(BatchCommand, AppliedPackageGivesEveryCorrectedPicture) {
    BatchFolders f;
    const forge_test::BatchSet set = forge_test::FillUsualSet(f);
    const Captured c = RunCommand(Args(f, {"--no-backup", "--reencode"}));
    ASSERT_EQ(c.status, forge_test::kUsualSetStatus) << c.err;

    // The distribution file is the applier: its command line applies the
    // package beside it to a copy of the old pictures.
    forge_test::ExpectAppliedPackageGivesCorrectedPictures(f.package + "patch", f, set);
}

// The package as recipients get it: its applier sealed over every other
// member, its result list what the applier writes.
struct AppliedCopy {
    testsupport::TempDir target;
    int status = -1;
    std::string err;
};

void ApplyToCopy(const BatchFolders &f, AppliedCopy &copy) {
    for (const std::string &name : Names(f.oldFolder))
        testsupport::WriteFile(copy.target.File(name), testsupport::ReadFile(f.oldFolder + "/" + name));
    const std::string errPath = f.root.File("applier.txt");
    copy.status = RunWithoutDisplay(f.package + "patch", {"--folder", copy.target.path()}, errPath);
    copy.err = testsupport::ReadFileString(errPath);
}

TEST(BatchCommand, SealedPackageWritesItsResultsAndRefusesAnyChangedMember) {
    BatchFolders f;
    (void)forge_test::FillUsualSet(f);
    const Captured c = RunCommand(Args(f));
    ASSERT_EQ(c.status, forge_test::kUsualSetStatus) << c.err;
    // The distribution file is the template but for its filled seal block.
    const std::vector<uint8_t> program = testsupport::ReadFile(f.package + "patch");
    const std::optional<size_t> at = package::FindSealBlock(program);
    ASSERT_TRUE(at.has_value());
    package::Seal seal;
    ASSERT_EQ(package::ReadSeal(program.data() + *at, seal), package::SealState::Filled);
    EXPECT_EQ(zelfin_test::Unsealed(program), testsupport::ReadFile(ToolFolder() + "zelfin.exx"));

    AppliedCopy applied;
    ApplyToCopy(f, applied);
    ASSERT_EQ(applied.status, 0) << applied.err;
    const std::string check = "cd '" + applied.target.path() + "' && sha256sum --quiet -c '" + f.package +
                              "zelfin.result' >/dev/null 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0);

    // Once more on the same folder: already updated, nothing written.
    const std::string errPath = f.root.File("again.txt");
    const std::vector<std::string> before = Names(applied.target.path());
    EXPECT_EQ(RunWithoutDisplay(f.package + "patch", {"--folder", applied.target.path()}, errPath), 0);
    EXPECT_NE(testsupport::ReadFileString(errPath).find("更新済みです。"), std::string::npos);
    EXPECT_EQ(Names(applied.target.path()), before);

    // One bit of the data file changed after finishing.
    std::vector<uint8_t> data = testsupport::ReadFile(f.package + "zelfin.dat");
    data[data.size() / 2] ^= 1;
    testsupport::WriteFile(f.package + "zelfin.dat", data);
    AppliedCopy refused;
    ApplyToCopy(f, refused);
    EXPECT_EQ(refused.status, 3) << refused.err;
    EXPECT_NE(refused.err.find("zelfin.dat が壊れているか、作成時のものと違います"), std::string::npos)
        << refused.err;
    for (const std::string &name : Names(f.oldFolder))
        EXPECT_EQ(testsupport::ReadFile(refused.target.File(name)), testsupport::ReadFile(f.oldFolder + "/" + name));
}

TEST(BatchProgram, RunsWithNoDisplayAtAll) {
    BatchFolders f;
    (void)forge_test::FillUsualSet(f);
    const std::string errPath = f.root.File("err.txt");
    EXPECT_EQ(RunProgramWithoutDisplay(Args(f), errPath), forge_test::kUsualSetStatus)
        << testsupport::ReadFile(errPath).size();
    EXPECT_EQ(Names(f.package), kMembers);
    const std::vector<uint8_t> err = testsupport::ReadFile(errPath);
    const std::string text(err.begin(), err.end());
    EXPECT_NE(text.find("[4/5] d.jpg\n"), std::string::npos) << text;

    EXPECT_EQ(RunProgramWithoutDisplay({"--auto", f.oldFolder}, errPath), 64);
}

// Every start that is not the batch command, with no display: help and
// version answer on standard output, a wrong word is named first, and the
// windows say they need a display; the usage carries the program's name.
// Nothing is written anywhere.
TEST(BatchProgram, OtherStartsWithNoDisplayAtAll) {
    BatchFolders f;
    (void)forge_test::FillUsualSet(f);
    const std::string errPath = f.root.File("err.txt"), outPath = f.root.File("out.txt");
    struct Case {
        const char *name;
        std::vector<std::string> args;
        int status;
        std::string firstLine;  // the first line said (out for 0, err otherwise) contains it
        const char *alsoSaid;
    };
    const Case cases[] = {
        {"help", {"--help"}, 0, "使い方 / Usage:", "  zelforge --auto OLD_DIR"},
        {"short help", {"-h"}, 0, "使い方 / Usage:", "  zelforge -h, --help"},
        {"help inside the batch words", {"--auto", "--help"}, 0, "使い方 / Usage:", "--lossless"},
        {"version", {"--version"}, 0, "zelforge (zelforge) ", ""},
        {"unknown option", {"--bogus"}, 64, "unknown option: --bogus", "  zelforge --auto"},
        {"a word", {"folder"}, 64, "unexpected argument: folder", "使い方"},
        {"unknown batch option", {"--auto", f.oldFolder, f.newFolder, f.package + "patch", "--fast"}, 64,
         "unknown option: --fast", "使い方"},
        {"batch option twice", {"--auto", f.oldFolder, f.newFolder, f.package + "patch", "--lossless", "--lossless"},
         64, "option given twice: --lossless", "使い方"},
        {"batch value missing", {"--auto", f.oldFolder, f.newFolder, f.package + "patch", "--quality"}, 64,
         "option needs a value: --quality", "使い方"},
        {"batch folder extra", {"--auto", f.oldFolder, f.newFolder, f.package + "patch", "x"}, 64,
         "unexpected argument: x", "使い方"},
        {"batch folder missing", {"--auto", f.oldFolder}, 64, "give exactly OLD_DIR NEW_DIR DIST_FILE", "使い方"},
        {"windows", {}, 64, "画面を表示できません", "zelforge --auto (see --help)"},
    };
    const auto before = zelfin_test::Snapshot(f.root.path());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunWithoutDisplay(testsupport::DistDir() + "/zelforge", c.args, errPath, outPath), c.status);
        std::string said = testsupport::ReadFileString(c.status == 0 ? outPath : errPath);
        EXPECT_NE(said.substr(0, said.find('\n')).find(c.firstLine), std::string::npos) << said;
        EXPECT_NE(said.find(c.alsoSaid), std::string::npos) << said;
        EXPECT_EQ(said.find("{program}"), std::string::npos) << said;
        // The files the runs write their words to are the only change.
        platform::DeleteFile(errPath);
        platform::DeleteFile(outPath);
    }
    EXPECT_EQ(zelfin_test::Snapshot(f.root.path()), before);
}

// RFC 4648's test vectors.
TEST(ReviewPage, Base64OfTheStandardVectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"}};
    for (const auto &[plain, encoded] : cases)
        EXPECT_EQ(zelforge::Base64(std::vector<uint8_t>(plain.begin(), plain.end())), encoded) << plain;
}

// A file name is text on the page, never markup or script.
TEST(ReviewPage, NamesAreTextNotMarkup) {
    zelforge::ReviewedPair pair;
    pair.name = "<img src=x onerror=alert(1)>&\"'.jpg";
    pair.width = 64;
    pair.height = 48;
    pair.rectangles = {{8, 8, 16, 16}};
    zelforge::ReviewSummary summary;
    summary.skipped.push_back("<b>.jpg を読めません");
    const std::string html = zelforge::ReviewPageHtml(summary, {pair});
    EXPECT_EQ(html.find("<img src=x"), std::string::npos);
    EXPECT_EQ(html.find("<b>.jpg"), std::string::npos);
    EXPECT_NE(html.find("&lt;img src=x onerror=alert(1)&gt;&amp;&quot;&#39;.jpg"), std::string::npos);
    EXPECT_NE(html.find("&lt;b&gt;.jpg を読めません"), std::string::npos);
}

// --report: the page is written with the package (and without one when
// nothing changed); a folder for it that does not exist is a usage error
// found before anything is done; a page that cannot be written fails the
// run and takes the package away again.
TEST(BatchCommand, ReviewPageWithThePackage) {
    struct Case {
        const char *name;
        bool changes;
        std::string report;  // relative to the temporary folder
        int status;
        bool pageWritten;
        bool packageLeft;
    };
    const Case cases[] = {
        {"package made", true, "review.html", forge_test::kUsualSetStatus, true, true},
        {"nothing changed", false, "review.html", 1, true, false},
        {"folder missing", true, "none/review.html", 64, false, false},
        {"not an HTML name", true, "old/a.jpg", 64, false, false},
        {"HTML in capitals", true, "REVIEW.HTM", forge_test::kUsualSetStatus, true, true},
        {"a folder under the name", true, "taken.html", 2, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BatchFolders f;
        if (c.changes) {
            (void)forge_test::FillUsualSet(f);
        } else {
            NothingChanged(f);
        }
        mkdir(f.root.File("taken.html").c_str(), 0755);
        const std::string page = f.root.File(c.report);
        const bool there = platform::IsRegularFile(page);
        const std::vector<uint8_t> before = there ? testsupport::ReadFile(page) : std::vector<uint8_t>();
        const Captured run = RunCommand(Args(f, {"--report", page}));
        EXPECT_EQ(run.status, c.status) << run.err;
        // Not written: what had the name (an old picture, say) is untouched.
        if (c.pageWritten) {
            EXPECT_TRUE(platform::IsRegularFile(page));
        } else if (there) {
            EXPECT_EQ(testsupport::ReadFile(page), before);
        } else if (!platform::IsDirectory(page)) {
            EXPECT_FALSE(platform::FileExists(page));
        }
        EXPECT_EQ(!Names(f.package).empty(), c.packageLeft);
        if (!c.pageWritten) continue;
        const std::string html = testsupport::ReadFileString(page);
        EXPECT_EQ(html.find("http:"), std::string::npos);
        EXPECT_EQ(html.find("https:"), std::string::npos);
        if (!c.changes) {
            EXPECT_NE(html.find("作成していません"), std::string::npos);
            continue;
        }
        // The changed pairs with their pictures, the skipped ones by name.
        for (const char *name : {"a.jpg", "b.jpg", "d.jpg", "f.jpg", "orphan.png"})
            EXPECT_NE(html.find(name), std::string::npos) << name;
        EXPECT_EQ(html.find("<section class=\"pair\" id=\"pair-4\">"), std::string::npos);
        EXPECT_NE(html.find("<section class=\"pair\" id=\"pair-3\">"), std::string::npos);
        EXPECT_NE(html.find("data:image/jpeg;base64,/9j/"), std::string::npos);
    }
}

}  // namespace
