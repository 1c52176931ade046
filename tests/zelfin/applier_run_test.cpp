// The applier's run from a program folder: finding the package, the prompt,
// the header lines and the platform failures it lets through.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "package/content_sums.h"
#include "package/package_files.h"
#include "platform/errors.h"
#include "platform/file.h"
#include "platform/path.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support/library_path.h"
#include "tests/zelfin/package_fixture.h"
#include "zelfin/engine/applier_run.h"

namespace zelfin_test {
namespace {

using testsupport::MakeSolid;
using zelfin::Failure;
using zelfin::RunOutcome;

struct Program {
    Folders folders;
    zelfin::RunState state;
    Gra gra;
    std::vector<std::string> promptTitles;
    std::vector<zelfin::PromptStart> promptStarts;
    std::string answer;

    Program() {
        EXPECT_TRUE(platform::CopyFileOverwrite(testsupport::NViewLibPath(), folders.package + "NVIEWLIB.DLL"));
        answer = folders.target;
    }
    RunOutcome Run() {
        const zelfin::FolderPrompt prompt = [this](const zelfin::FolderQuestion &question) {
            promptTitles.push_back(question.titleUtf8);
            promptStarts.push_back(question.start);
            return answer;
        };
        return zelfin::RunApplier(gra, folders.package, prompt, state);
    }
    std::string Target(const std::string &name) const { return folders.target + name; }
    void WriteList(const std::vector<std::string> &lines) {
        platform::TStringList list;
        for (const auto &line : lines) list.Add(line);
        list.SaveToFile(folders.package + package::kControlListName);
        testsupport::WriteFile(folders.package + package::kDataFileName, std::string());
    }
};

bool IsResult(const RunOutcome &outcome, Failure failure) {
    return outcome.kind == RunOutcome::Kind::Result && outcome.failure == failure;
}

TEST(ApplierRun, MissingPackageMembersAreReportedBeforeAnyPrompt) {
    enum class Missing { Library, ControlList, DataFile };
    for (const Missing missing : {Missing::Library, Missing::ControlList, Missing::DataFile}) {
        Program program;
        program.WriteList({"t", "94", "0", "none", "none", "none"});
        const char *name = missing == Missing::Library       ? "NVIEWLIB.DLL"
                           : missing == Missing::ControlList ? "zelfin.ini"
                                                             : "zelfin.dat";
        ASSERT_TRUE(platform::DeleteFile(program.folders.package + name));
        EXPECT_TRUE(IsResult(program.Run(), Failure::FileMissing)) << name;
        EXPECT_TRUE(program.promptTitles.empty()) << name;
    }
}

TEST(ApplierRun, NotALibraryCountsAsMissing) {
    Program program;
    program.WriteList({"t", "94", "0", "none", "none", "none"});
    testsupport::WriteFile(program.folders.package + "NVIEWLIB.DLL", std::string("MZ not an ELF object"));
    EXPECT_TRUE(IsResult(program.Run(), Failure::FileMissing));
}

// A control list that is there but cannot be opened. Tests run as root, so
// permission bits stop nothing: the open is made to fail by a process that
// has used up its file descriptors (EMFILE), in a child. The library is
// loaded beforehand and held, so that binding it again needs no open.
TEST(ApplierRun, ControlListThatCannotBeOpenedRaisesTheOpenFailure) {
    Program program;
    program.WriteList({"t", "94", "0", "none", "none", "none"});
    const std::string expected = "ﾌｧｲﾙ " + program.folders.package + "zelfin.ini は開けません";
    constexpr int kOpenFailure = 10, kOtherOutcome = 11;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        void *held = dlopen((program.folders.package + "NVIEWLIB.DLL").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (held == nullptr) _exit(kOtherOutcome);
        rlimit few{};
        getrlimit(RLIMIT_NOFILE, &few);
        few.rlim_cur = std::min<rlim_t>(few.rlim_cur, 256);
        if (setrlimit(RLIMIT_NOFILE, &few) != 0) _exit(kOtherOutcome);
        std::vector<int> used;
        for (int fd = dup(0); fd >= 0; fd = dup(0)) used.push_back(fd);
        // Given back before anything else looks at the outcome: a sanitizer's
        // own checks may need to open files too.
        const auto giveBack = [&used] {
            for (const int fd : used) close(fd);
        };
        int code = kOtherOutcome;
        try {
            (void)program.Run();
            giveBack();
        } catch (const platform::FileOpenError &e) {
            giveBack();
            if (e.what() == expected) code = kOpenFailure;
        } catch (...) {
            giveBack();
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kOpenFailure);
}

// What stands under the name must be a file (links followed): a folder or
// a dangling link is no control list, and the window says the file is missing.
TEST(ApplierRun, ControlListThatIsNoFileCountsAsMissing) {
    enum class Planted { Folder, DanglingLink, LinkToFolder };
    for (const Planted planted : {Planted::Folder, Planted::DanglingLink, Planted::LinkToFolder}) {
        SCOPED_TRACE(static_cast<int>(planted));
        Program program;
        program.WriteList({"t", "94", "0", "none", "none", "none"});
        const std::string list = program.folders.package + "zelfin.ini";
        ASSERT_TRUE(platform::DeleteFile(list));
        if (planted == Planted::Folder) {
            ASSERT_EQ(mkdir(list.c_str(), 0755), 0);
        }
        if (planted == Planted::DanglingLink) {
            ASSERT_EQ(symlink("gone.ini", list.c_str()), 0);
        }
        if (planted == Planted::LinkToFolder) {
            ASSERT_EQ(symlink(program.folders.target.c_str(), list.c_str()), 0);
        }
        EXPECT_TRUE(IsResult(program.Run(), Failure::FileMissing));
        EXPECT_TRUE(program.promptTitles.empty());
    }
}

TEST(ApplierRun, MissingHeaderLinesRaiseTheListIndexFailure) {
    struct Case {
        std::vector<std::string> lines;
        bool prompted;
    };
    for (const Case &c : {Case{{}, false}, Case{{"t"}, true}, Case{{"t", "94"}, true}}) {
        Program program;
        program.WriteList(c.lines);
        EXPECT_THROW((void)program.Run(), platform::ListIndexError);
        EXPECT_EQ(program.promptTitles.size(), c.prompted ? 1u : 0u);
    }
}

// Only lines 0 to 2 of the header are the applier's to read; line 3 and the
// unused lines 4 and 5 may be missing from a list without entries.
TEST(ApplierRun, ShortHeaderWithoutEntriesSucceedsWithNothingChanged) {
    struct Case {
        const char *name;
        std::vector<std::string> lines;
        bool answerFolder;
        RunOutcome::Kind kind;
    };
    const Case cases[] = {
        {"three lines", {"t", "94", "1"}, true, RunOutcome::Kind::Result},
        {"four lines", {"t", "94", "1", "lossless"}, true, RunOutcome::Kind::Result},
        {"five lines", {"t", "94", "0", "none", "none"}, true, RunOutcome::Kind::Result},
        {"three lines, prompt cancelled", {"t", "94", "1"}, false, RunOutcome::Kind::EndQuietly},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        program.WriteList(c.lines);
        testsupport::WriteFile(program.Target("keep.jpg"), std::string("x"));
        if (!c.answerFolder) program.answer.clear();
        const FolderSnapshot before = Snapshot(program.folders.target);
        RunOutcome outcome;
        EXPECT_NO_THROW(outcome = program.Run());
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.failure, Failure::None);
        EXPECT_EQ(program.promptTitles.size(), 1u);
        EXPECT_EQ(Snapshot(program.folders.target), before);
    }
}

// The window's text on a failed verification: the designed text first, then
// a line naming the files (three, then "他 n 件") and the way out. Five
// entries (one file named twice) of one byte each; present lists the files
// put into the target folder with their size.
TEST(ApplierRun, VerificationFailureNamesTheFilesAndTheWayOut) {
    struct Case {
        const char *name;
        std::vector<std::pair<std::string, std::string>> present;  // name, content
        std::vector<std::string> backups;                          // "~" names present
        Failure failure;
        std::string text;
    };
    const std::string missing = "ﾌｧｲﾙがありません\n";
    const std::string differs = "ﾌｧｲﾙが一致しませんでした\n";
    const Case cases[] = {
        {"no listed file", {}, {}, Failure::FileMissing,
         missing + "このﾌｫﾙﾀﾞには対象のﾌｧｲﾙがありません。JPEGのあるﾌｫﾙﾀﾞを選んでください"},
        {"one missing", {{"a.jpg", "a"}, {"b.jpg", "b"}, {"c.jpg", "c"}, {"e.jpg", "e"}}, {}, Failure::FileMissing,
         missing + "d.jpg がありません。正しいﾌｫﾙﾀﾞを選ぶか、ﾌｧｲﾙを戻してください"},
        {"three missing", {{"b.jpg", "b"}, {"e.jpg", "e"}}, {}, Failure::FileMissing,
         missing + "a.jpg、c.jpg、d.jpg がありません。正しいﾌｫﾙﾀﾞを選ぶか、ﾌｧｲﾙを戻してください"},
        {"four missing of five", {{"e.jpg", "e"}}, {"a.jp~"}, Failure::FileMissing,
         missing + "a.jpg、b.jpg、c.jpg 他 1 件 がありません。正しいﾌｫﾙﾀﾞを選ぶか、ﾌｧｲﾙを戻してください"},
        {"sizes differ, no backups", {{"a.jpg", "aa"}, {"b.jpg", "b"}, {"c.jpg", "cc"}, {"d.jpg", "d"}, {"e.jpg", "e"}},
         {}, Failure::SizeMismatch,
         differs + "a.jpg、c.jpg の大きさがﾊﾟｯｹｰｼﾞの作成時と異なります。対象のﾌｫﾙﾀﾞか確かめてください"},
        {"sizes differ beside backups", {{"a.jpg", "aa"}, {"b.jpg", "b"}, {"c.jpg", "c"}, {"d.jpg", "d"}, {"e.jpg", "e"}},
         {"a.jp~"}, Failure::SizeMismatch,
         differs + "a.jpg は既に更新されている可能性があります。元に戻すには --restore --folder で実行してください"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        PackageBuilder builder;
        for (const char *name : {"a.jpg", "b.jpg", "c.jpg", "a.jpg", "d.jpg", "e.jpg"})
            builder.AddRawEntry(name, "1", "0", "0", "1", {0});
        builder.Write(program.folders.package);
        for (const auto &[name, content] : c.present) testsupport::WriteFile(program.Target(name), content);
        for (const std::string &name : c.backups) testsupport::WriteFile(program.Target(name), std::string("old"));
        const FolderSnapshot before = Snapshot(program.folders.target);
        const RunOutcome outcome = program.Run();
        EXPECT_TRUE(IsResult(outcome, c.failure));
        EXPECT_EQ(zelfin::WindowText(outcome.Report()), c.text);
        EXPECT_EQ(Snapshot(program.folders.target), before);
    }
}

// The same package run twice on one folder, backups on: the second run says
// the files may already be updated and how to undo.
TEST(ApplierRun, SecondRunSaysTheFilesMayAlreadyBeUpdated) {
    Program program;
    WriteJpeg(program.Target("a.jpg"), testsupport::MakePhotoLike(40, 30, 3));
    PackageBuilder builder("94", true);
    builder.AddEntry("a.jpg", program.Target("a.jpg"), 2, 2, MakeSolid(8, 8, 0xFF0000));
    builder.Write(program.folders.package);
    ASSERT_TRUE(IsResult(program.Run(), Failure::None));
    zelfin::RunState again;
    Gra gra;
    const RunOutcome second = zelfin::RunApplier(
        gra, program.folders.package, [&](const zelfin::FolderQuestion &) { return program.folders.target; }, again);
    ASSERT_TRUE(IsResult(second, Failure::SizeMismatch));
    EXPECT_EQ(zelfin::WindowText(second.Report()),
              "ﾌｧｲﾙが一致しませんでした\na.jpg は既に更新されている可能性があります。"
              "元に戻すには --restore --folder で実行してください");
}

TEST(ApplierRun, QualityLineIsReadEvenAfterACancelledPrompt) {
    Program program;
    program.WriteList({"t", "94 ", "0", "none", "none", "none"});
    program.answer.clear();
    try {
        (void)program.Run();
        FAIL() << "no exception";
    } catch (const platform::ConvertError &e) {
        EXPECT_EQ(std::string(e.what()), "'94 ' は整数ではありません");
    }
}

TEST(ApplierRun, CancelledPromptEndsQuietlyWithNothingChanged) {
    Program program;
    const Picture picture = MakeSolid(16, 16, 0x808080);
    WriteJpeg(program.Target("a.jpg"), picture);
    PackageBuilder builder;
    builder.AddEntry("a.jpg", program.Target("a.jpg"), 0, 0, MakeSolid(4, 4, 0));
    builder.Write(program.folders.package);
    program.answer.clear();
    const FolderSnapshot before = Snapshot(program.folders.temp.path());

    EXPECT_EQ(program.Run().kind, RunOutcome::Kind::EndQuietly);
    EXPECT_EQ(Snapshot(program.folders.temp.path()), before);
}

TEST(ApplierRun, PromptIsTitledWithHeaderLineZeroInUnicode) {
    Program program;
    // "更新" in code page 932.
    program.WriteList({"\x8d\x58\x90\x56", "94", "0", "none", "none", "none"});
    EXPECT_TRUE(IsResult(program.Run(), Failure::None));
    EXPECT_EQ(program.promptTitles, std::vector<std::string>{"更新"});
}

TEST(ApplierRun, BackupsOnExactlyForTheSingleCharacterOne) {
    for (const char *line : {"1", "0", "01", " 1", "1 ", ""}) {
        SCOPED_TRACE(std::string("line 2 = '") + line + "'");
        Program program;
        WriteJpeg(program.Target("a.jpg"), testsupport::MakePhotoLike(16, 16, 1));
        PackageBuilder builder;
        builder.AddEntry("a.jpg", program.Target("a.jpg"), 0, 0, MakeSolid(4, 4, 0));
        builder.SetLine(package::kBackupLine, line);
        builder.Write(program.folders.package);

        EXPECT_TRUE(IsResult(program.Run(), Failure::None));
        EXPECT_EQ(testsupport::FileExists(program.Target("a.jp~")), std::string(line) == "1");
    }
}

// Header line 3 "lossless" is read: the run patches in the DCT domain, so
// the blocks far from the rectangle keep their coefficients; any other text
// re-encodes the whole picture.
TEST(ApplierRun, LosslessLineChoosesTheLosslessPatch) {
    for (const char *line : {"none", "lossless", "Lossless"}) {
        SCOPED_TRACE(std::string("line 3 = '") + line + "'");
        Program program;
        WriteJpeg(program.Target("a.jpg"), testsupport::MakePhotoLike(64, 48, 1));
        const std::vector<uint8_t> old = testsupport::ReadFile(program.Target("a.jpg"));
        PackageBuilder builder;
        builder.AddEntry("a.jpg", program.Target("a.jpg"), 16, 8, MakeSolid(16, 8, 0x3060C0));
        builder.SetLine(package::kPatchModeLine, line);
        builder.Write(program.folders.package);

        EXPECT_TRUE(IsResult(program.Run(), Failure::None));
        const Picture after = Decode(program.Target("a.jpg"));
        ASSERT_EQ(after.width, 64);
        EXPECT_LT(RegionDiff(after, MakeSolid(64, 48, 0x3060C0), 18, 10, 12, 4), 3.0);
        // The last luma block, far from the rectangle's box.
        const auto before = testsupport::ReadCoefficients(old).components[0];
        const auto now = testsupport::ReadCoefficients(testsupport::ReadFile(program.Target("a.jpg"))).components[0];
        EXPECT_EQ(now.at(7, 5) == before.at(7, 5), std::string(line) == "lossless");
    }
}

TEST(ApplierRun, FolderGetsItsSeparatorOnce) {
    for (const bool withSeparator : {false, true}) {
        Program program;
        WriteJpeg(program.Target("a.jpg"), testsupport::MakePhotoLike(16, 16, 1));
        PackageBuilder builder;
        builder.AddEntry("a.jpg", program.Target("a.jpg"), 0, 0, MakeSolid(4, 4, 0));
        builder.Write(program.folders.package);
        program.answer = program.folders.target;
        if (!withSeparator) program.answer.pop_back();
        EXPECT_TRUE(IsResult(program.Run(), Failure::None));
    }
}

TEST(ApplierRun, FolderNameEndingInTheSeparatorValueAsTrailByteIsFound) {
    // 表 ends in the byte of '\' in code page 932; here folders end in '/',
    // and the name must still be found inside.
    Program program;
    const std::string folder = program.folders.temp.File("表");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    WriteJpeg(folder + "/a.jpg", testsupport::MakePhotoLike(16, 16, 1));
    PackageBuilder builder;
    builder.AddEntry("a.jpg", folder + "/a.jpg", 0, 0, MakeSolid(4, 4, 0));
    builder.Write(program.folders.package);
    program.answer = folder;
    EXPECT_TRUE(IsResult(program.Run(), Failure::None));
}

TEST(ApplierRun, EmptyPackageSucceedsWithoutTouchingTheFolder) {
    Program program;
    program.WriteList({"t", "94", "1", "none", "none", "none"});
    testsupport::WriteFile(program.Target("keep.jpg"), std::string("x"));
    const FolderSnapshot before = Snapshot(program.folders.target);
    EXPECT_TRUE(IsResult(program.Run(), Failure::None));
    EXPECT_EQ(Snapshot(program.folders.target), before);
}

// The question opens where the pictures are: the first of the program's
// folder, its parent and the parent's sub-folders (by name) that holds every
// listed file with its recorded size and content; otherwise the parent, with
// nothing chosen. Files are given as "folder/name=content", folders relative
// to the temporary folder that holds "package" and "target".
TEST(ApplierRun, FolderQuestionOpensWhereThePicturesAre) {
    struct Case {
        const char *name;
        std::vector<std::string> files;
        bool contentList;  // "a.jpg" recorded with content "a", "b.jpg" with "b"
        std::string start;  // relative, "" for the temporary folder itself
        bool chosen;
        bool resultList = false;  // the results: "a.jpg" becomes "AA", "b.jpg" "BB"
    };
    const Case cases[] = {
        {"in the sibling folder", {"target/a.jpg=a", "target/b.jpg=b"}, true, "target/", true},
        {"beside the program", {"package/a.jpg=a", "package/b.jpg=b", "target/a.jpg=a", "target/b.jpg=b"}, true,
         "package/", true},
        {"in the parent", {"a.jpg=a", "b.jpg=b"}, false, "", true},
        {"first sibling of the right sizes",
         {"aa/a.jpg=aa", "aa/b.jpg=b", "target/a.jpg=a", "target/b.jpg=b", "zz/a.jpg=a", "zz/b.jpg=b"}, false,
         "target/", true},
        {"one file missing", {"target/a.jpg=a"}, false, "", false},
        {"other content of the same size", {"target/a.jpg=a", "target/b.jpg=x"}, true, "", false},
        {"other content, no content list", {"target/a.jpg=a", "target/b.jpg=x"}, false, "target/", true},
        {"nothing anywhere", {}, true, "", false},
        {"already updated beside", {"target/a.jpg=AA", "target/b.jpg=BB"}, true, "target/", true, true},
        {"partly updated beside", {"target/a.jpg=AA", "target/b.jpg=b"}, true, "target/", true, true},
        {"updated, one missing", {"target/a.jpg=AA"}, true, "", false, true},
        {"other content, results", {"target/a.jpg=XX", "target/b.jpg=BB"}, true, "", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Program program;
        PackageBuilder builder;
        builder.AddRawEntry("a.jpg", "1", "0", "0", "1", {0});
        builder.AddRawEntry("b.jpg", "1", "0", "0", "1", {0});
        builder.Write(program.folders.package);
        if (c.contentList) {
            package::ContentList sums;
            package::AddContentSum(sums, "a.jpg", package::Sha256OfBytes("a", 1));
            package::AddContentSum(sums, "b.jpg", package::Sha256OfBytes("b", 1));
            testsupport::WriteFile(program.folders.package + package::kContentListName,
                                   package::FormatContentList(sums));
        }
        if (c.resultList) {
            package::ContentList results;
            package::AddContentSum(results, "a.jpg", package::Sha256OfBytes("AA", 2));
            package::AddContentSum(results, "b.jpg", package::Sha256OfBytes("BB", 2));
            testsupport::WriteFile(program.folders.package + package::kResultListName,
                                   package::FormatContentList(results));
        }
        const std::string root = program.folders.temp.path() + "/";
        for (const std::string &file : c.files) {
            const size_t equals = file.find('=');
            const std::string path = root + file.substr(0, equals);
            (void)mkdir(platform::ExtractFilePath(path).c_str(), 0755);
            testsupport::WriteFile(path, file.substr(equals + 1));
        }
        program.answer.clear();
        ASSERT_EQ(program.Run().kind, RunOutcome::Kind::EndQuietly);
        ASSERT_EQ(program.promptStarts.size(), 1u);
        EXPECT_EQ(program.promptStarts[0].folder, root + c.start);
        EXPECT_EQ(program.promptStarts[0].holdsPictures, c.chosen);
    }
}

}  // namespace
}  // namespace zelfin_test
