// The command line: its options, exit statuses and messages, "--check"
// changing nothing, "--restore" after a run with and without content list.
#include "zelfin/engine/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "package/content_sums.h"
#include "package/package_files.h"
#include "platform/file.h"
#include "tests/support/file_util.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support/library_path.h"
#include "tests/support/no_display_run.h"
#include "tests/zelfin/package_fixture.h"

namespace zelfin_test {
namespace {

using zelfin::ExitStatus;

// Captures one run of the command line: its exit status and everything it wrote to standard output
// and standard error. Status starts at -1, so a run that never sets it is not taken for a success.
struct Printed {
    int status = -1;
    std::string out, err;
};

// A package of two files beside a program folder, backups on.
struct CommandLineRun {
    // Each run gets its own package, target and temp folders; the snapshot checks below compare
    // the whole temp folder, which holds both the package and the target.
    Folders folders;
    // The target files' bytes before any run, kept so that restore tests can compare byte for
    // byte.
    std::vector<uint8_t> aOld, bOld;

    // With a content list, the package also records each target's SHA-256 and not only its size.
    // Tests that rewrite a target after construction pass false, because the recorded hash would
    // then no longer match.
    explicit CommandLineRun(bool withContentList = true) {
        // The library sits beside the program in the package folder, which is where the applier
        // looks for it (see the NoLibrary case).
        EXPECT_TRUE(platform::CopyFileOverwrite(testsupport::NViewLibPath(), folders.package + "NVIEWLIB.DLL"));
        WriteJpeg(Target("a.jpg"), testsupport::MakePhotoLike(40, 30, 1));
        WriteJpeg(Target("b.jpg"), testsupport::MakePhotoLike(56, 30, 2));
        aOld = testsupport::ReadFile(Target("a.jpg"));
        bOld = testsupport::ReadFile(Target("b.jpg"));
        // The second argument turns backups on; the lossless test passes false and its summary
        // then says no backups were kept.
        PackageBuilder builder("94", true);
        builder.AddEntry("a.jpg", Target("a.jpg"), 2, 2, testsupport::MakeSolid(8, 8, 0xFF0000));
        builder.AddEntry("b.jpg", Target("b.jpg"), 2, 2, testsupport::MakeSolid(8, 8, 0x0000FF));
        builder.Write(folders.package);
        if (withContentList) {
            package::ContentList sums;
            // The hashes are taken from the targets as they are now, so any later change to a
            // target's content fails verification.
            for (const char *name : {"a.jpg", "b.jpg"})
                package::AddContentSum(sums, name, *package::Sha256OfFile(Target(name)));
            testsupport::WriteFile(folders.package + package::kContentListName, package::FormatContentList(sums));
        }
    }
    std::string Target(const std::string &name) const { return folders.target + name; }

    // Output goes to temporary files rather than the real streams, so exact messages can be
    // compared. A null cancel flag means the run is never interrupted.
    Printed Run(const std::vector<std::string> &args, const std::atomic<bool> *cancel = nullptr) const {
        std::FILE *out = std::tmpfile();
        std::FILE *err = std::tmpfile();
        Gra gra;
        Printed printed;
        // "fix.exe" is the name the program reports for itself; the help test checks that usage
        // lines print this name and not a placeholder.
        printed.status = zelfin::RunCommandLine(args, gra, folders.package, "fix.exe", out, err, cancel);
        printed.out = testsupport::ReadAndClose(out);
        printed.err = testsupport::ReadAndClose(err);
        return printed;
    }
    // The arguments of a plain apply: no mode option, only the target folder.
    std::vector<std::string> Apply() const { return {"--folder", folders.target}; }
};

// Returns the last non-empty line without its newline, or an empty string when the text is empty
// or only newlines. For "x\ny\n\n", end is 2 and start is 1, so it returns "y".
std::string LastLine(const std::string &text) {
    const size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return std::string();
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

TEST(CommandLine, AppliesWithOneLinePerFileAndASummary) {
    CommandLineRun run;
    const Printed printed = run.Run(run.Apply());
    EXPECT_EQ(printed.status, static_cast<int>(ExitStatus::Done));
    // The text before the first "更新" is the progress part: one "[i/n] name" line per file, in list
    // order, when backups are on.
    EXPECT_EQ(printed.err.substr(0, printed.err.find("更新")), "[1/2] a.jpg\n[2/2] b.jpg\n");
    EXPECT_EQ(LastLine(printed.err),
              "更新しました。2 個のﾌｧｲﾙを更新しました 元のﾌｧｲﾙは a.jp~ のように最後を ~ にした名前で同じﾌｫﾙﾀﾞに"
              "残しています。元に戻すには --restore --folder で実行してください / done: 2 files updated; the old "
              "files are kept beside them with a last \"~\" (a.jp~); to undo, run with --restore --folder");
    // The target has changed, and its backup holds exactly the old bytes.
    EXPECT_NE(testsupport::ReadFile(run.Target("a.jpg")), run.aOld);
    EXPECT_EQ(testsupport::ReadFile(run.Target("a.jp~")), run.aOld);
    // Nothing else is left in the folder: each file has gained only its "~" backup, which replaces
    // the last character of its name.
    EXPECT_EQ(Names(run.folders.target), (std::vector<std::string>{"a.jpg", "a.jp~", "b.jpg", "b.jp~"}));
}

// A lossless package: a file that cannot be patched so is named on a line
// of its own after its progress line, and is applied all the same.
TEST(CommandLine, LosslessFallBackIsSaidForItsFile) {
    // Without a content list, because b.jpg is rewritten just below and a recorded hash would make
    // verification fail.
    CommandLineRun run(false);
    testsupport::JpegWriteOptions cmyk;
    cmyk.colour = testsupport::JpegColour::kCmyk;
    cmyk.subsampling = testsupport::Subsampling::k444;
    // A 4:4:4 CMYK JPEG, which the library's reason below excludes from lossless patching.
    testsupport::WriteFile(run.Target("b.jpg"), testsupport::EncodeJpeg(testsupport::MakePhotoLike(56, 30, 2), cmyk));
    // The package is rebuilt over the new b.jpg, with backups off.
    PackageBuilder builder("94", false);
    builder.AddEntry("a.jpg", run.Target("a.jpg"), 2, 2, testsupport::MakeSolid(8, 8, 0xFF0000));
    builder.AddEntry("b.jpg", run.Target("b.jpg"), 2, 2, testsupport::MakeSolid(8, 8, 0x0000FF));
    // Switches the package to the lossless patch mode.
    builder.SetLine(package::kPatchModeLine, package::kLosslessPatchLine);
    builder.Write(run.folders.package);

    const Printed fallback = run.Run(run.Apply());
    EXPECT_EQ(fallback.status, static_cast<int>(ExitStatus::Done)) << fallback.err;
    // With two workers the other file's progress line may come in between.
    EXPECT_NE(fallback.err.find("[2/2] b.jpg\n"), std::string::npos) << fallback.err;
    // With the library's reason.
    EXPECT_NE(fallback.err.find("\nb.jpg: 無劣化で更新できないため全体を再圧縮しました / cannot be patched "
                                "losslessly, re-encoded whole (only Huffman-coded greyscale and YCbCr JPEG files "
                                "can be patched losslessly)\n"),
              std::string::npos)
        << fallback.err;
    // a.jpg is an ordinary file, so it gets no fall-back line of its own.
    EXPECT_EQ(fallback.err.find("a.jpg: "), std::string::npos) << fallback.err;
    // With backups off, the summary says that no backups were kept.
    EXPECT_EQ(LastLine(fallback.err),
              "更新しました。2 個のﾌｧｲﾙを更新しました (元のﾌｧｲﾙは残していません) / done: 2 files updated, no "
              "backups kept");
}

// Ctrl+C (the signal handler sets the flag) rolls the application back.
TEST(CommandLine, InterruptChangesNothing) {
    CommandLineRun run;
    const FolderSnapshot before = Snapshot(run.folders.temp.path());
    // The flag is already set when the run starts, so cancellation is seen before any file is
    // finished.
    const std::atomic<bool> interrupted{true};
    const Printed printed = run.Run(run.Apply(), &interrupted);
    // A cancelled run reports ApplicationFailed, not a status of its own.
    EXPECT_EQ(printed.status, static_cast<int>(ExitStatus::ApplicationFailed));
    EXPECT_EQ(LastLine(printed.err), "中止しました。ﾌｧｲﾙは何も変更されていません / cancelled; nothing was changed");
    // The snapshot covers the package folder too, so no work files or backups may be left behind.
    EXPECT_EQ(Snapshot(run.folders.temp.path()), before);
}

TEST(CommandLine, CheckChangesNothing) {
    // Runs once without and once with a content list. The report names which checks were made:
    // size only, or size and content.
    for (const bool sums : {false, true}) {
        SCOPED_TRACE(sums);
        CommandLineRun run(sums);
        const FolderSnapshot before = Snapshot(run.folders.temp.path());
        const Printed printed = run.Run({"--check", "--folder", run.folders.target});
        // A matching folder under --check exits 0, the same as Done.
        EXPECT_EQ(printed.status, 0);
        EXPECT_EQ(Snapshot(run.folders.temp.path()), before);
        EXPECT_NE(printed.err.find(sums ? "recorded size and content" : "recorded size;"), std::string::npos);
    }
}

// --check lists every file with its state and ends by the worst.
TEST(CommandLine, CheckListsEveryFileWithItsState) {
    struct Case {
        const char *name;
        void (*spoil)(CommandLineRun &);
        int status;
        std::string lines;  // the per-file lines
        const char *last;   // a part of the last line
    };
    // Each case changes the fixture, then expects a status (0 when all match, 1 otherwise), the
    // exact per-file lines, and a part of the summary.
    const Case cases[] = {
        {"all ok", [](CommandLineRun &) {}, 0, "a.jpg: 一致 / ok\nb.jpg: 一致 / ok\n", "確認しました"},
        {"missing and size differs",
         [](CommandLineRun &r) {
             platform::DeleteFile(r.Target("a.jpg"));
             testsupport::WriteFile(r.Target("b.jpg"), std::string("short"));
         },
         1, "a.jpg: ありません / missing\nb.jpg: 大きさが違います / size differs\n", "2 of 2 files do not match"},
        {"content differs",
         [](CommandLineRun &r) {
             auto bytes = testsupport::ReadFile(r.Target("b.jpg"));
             // Flipping one bit in the middle byte keeps the size, so only the content list's hash
             // can tell the files apart.
             bytes[bytes.size() / 2] ^= 0x10;
             testsupport::WriteFile(r.Target("b.jpg"), bytes);
         },
         1, "a.jpg: 一致 / ok\nb.jpg: 内容が違います / content differs\n", "1 of 2 files do not match"},
        {"already applied",
         [](CommandLineRun &r) { ASSERT_EQ(r.Run(r.Apply()).status, 0); },
         1, "a.jpg: 大きさが違います / size differs\nb.jpg: 大きさが違います / size differs\n",
         "they may already be updated (to undo: --restore)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CommandLineRun run;
        c.spoil(run);
        // The snapshot is taken after the spoiling, so only what --check itself does is compared.
        const FolderSnapshot before = Snapshot(run.folders.temp.path());
        const Printed printed = run.Run({"--check", "--folder", run.folders.target});
        EXPECT_EQ(printed.status, c.status);
        // The per-file lines must open standard error, one per listed file, in list order.
        EXPECT_EQ(printed.err.substr(0, c.lines.size()), c.lines) << printed.err;
        EXPECT_NE(LastLine(printed.err).find(c.last), std::string::npos) << printed.err;
        EXPECT_EQ(Snapshot(run.folders.temp.path()), before);
    }
}

// One failing apply: how the package or target is spoiled, the expected exit status, and a part of
// the last line.
struct StatusCase {
    const char *label;
    void (*spoil)(CommandLineRun &);
    ExitStatus status;
    const char *said;  // a part of the last line
};

// Makes gtest print the label instead of the struct's raw bytes when a case fails.
void PrintTo(const StatusCase &c, std::ostream *os) { *os << c.label; }

// Verification failures leave the target untouched before any writing. Package faults give
// BadPackage, and a data file that cannot be decoded gives ApplicationFailed.
const StatusCase kStatuses[] = {
    {"TargetMissing", [](CommandLineRun &r) { platform::DeleteFile(r.Target("b.jpg")); },
     ExitStatus::VerificationFailed,
     "b.jpg がありません。正しいﾌｫﾙﾀﾞを選ぶか、ﾌｧｲﾙを戻してください / missing: b.jpg; choose the right folder"},
    {"SizeDiffers", [](CommandLineRun &r) { testsupport::WriteFile(r.Target("b.jpg"), std::string("short")); },
     ExitStatus::VerificationFailed, "b.jpg の大きさがﾊﾟｯｹｰｼﾞの作成時と異なります"},
    {"SameSizeOtherContent",
     [](CommandLineRun &r) {
         auto bytes = testsupport::ReadFile(r.Target("b.jpg"));
         bytes[bytes.size() / 2] ^= 0x10;
         testsupport::WriteFile(r.Target("b.jpg"), bytes);
     },
     ExitStatus::VerificationFailed, "the content of b.jpg differs"},
    {"BlobDoesNotDecode",
     [](CommandLineRun &r) {
         auto data = testsupport::ReadFile(r.folders.package + "zelfin.dat");
         // Overwrites the second half of the data file with one repeated byte. The expected
         // message names b.jpg, the second entry.
         for (size_t i = data.size() / 2; i < data.size(); ++i) data[i] = 0x33;
         testsupport::WriteFile(r.folders.package + "zelfin.dat", data);
     },
     ExitStatus::ApplicationFailed, "a rectangle for b.jpg in zelfin.dat cannot be read: "},
    {"NoLibrary", [](CommandLineRun &r) { platform::DeleteFile(r.folders.package + "NVIEWLIB.DLL"); },
     ExitStatus::BadPackage, "NVIEWLIB.DLL is missing or cannot be loaded: put it beside the program"},
    {"NoControlList", [](CommandLineRun &r) { platform::DeleteFile(r.folders.package + "zelfin.ini"); },
     ExitStatus::BadPackage, "zelfin.ini がありません。"},
    {"NoDataFile", [](CommandLineRun &r) { platform::DeleteFile(r.folders.package + "zelfin.dat"); },
     ExitStatus::BadPackage, "zelfin.dat is missing: put all the package's files beside the program"},
    {"QualityNotAnInteger",
     [](CommandLineRun &r) {
         platform::TStringList list;
         list.LoadFromFile(r.folders.package + "zelfin.ini");
         platform::TStringList changed;
         // Copies the control list line by line, except the quality line, which becomes a value
         // that is not an integer.
         for (int i = 0; i < list.Count(); ++i) changed.Add(i == package::kQualityLine ? "9x" : list[i]);
         changed.SaveToFile(r.folders.package + "zelfin.ini");
     },
     ExitStatus::BadPackage, "'9x' は整数ではありません"},
    {"ContentListMalformed",
     [](CommandLineRun &r) { testsupport::WriteFile(r.folders.package + "zelfin.sum", std::string("junk\n")); },
     ExitStatus::BadPackage, "zelfin.sum"},
    {"ContentListNamesAnotherFile",
     [](CommandLineRun &r) {
         // A hash field of 64 hex digits, well formed, but for a name the package does not list.
         testsupport::WriteFile(r.folders.package + "zelfin.sum", std::string(64, 'a') + "  c.jpg\n");
     },
     ExitStatus::BadPackage, "zelfin.sum"},
    {"ContentListIsAFolder",
     [](CommandLineRun &r) {
         platform::DeleteFile(r.folders.package + "zelfin.sum");
         // A folder in the list file's place must be refused like a malformed list, not read as an
         // empty one.
         std::filesystem::create_directory(r.folders.package + "zelfin.sum");
     },
     ExitStatus::BadPackage, "zelfin.sum"},
};

class CommandLineStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(CommandLineStatus, FailureHasItsStatusAndChangesNothing) {
    const StatusCase &c = GetParam();
    CommandLineRun run;
    c.spoil(run);
    // Only the target folder is compared here, since several cases change the package folder
    // itself.
    const FolderSnapshot before = Snapshot(run.folders.target);
    const Printed printed = run.Run(run.Apply());
    EXPECT_EQ(printed.status, static_cast<int>(c.status));
    EXPECT_NE(LastLine(printed.err).find(c.said), std::string::npos) << printed.err;
    EXPECT_EQ(Snapshot(run.folders.target), before);
}

// Test names end in each case's label, e.g.
// Rows/CommandLineStatus.FailureHasItsStatusAndChangesNothing/TargetMissing.
INSTANTIATE_TEST_SUITE_P(Rows, CommandLineStatus, ::testing::ValuesIn(kStatuses),
                         [](const auto &info) { return std::string(info.param.label); });

TEST(CommandLine, ThreeLineListHasNoEntriesInEveryMode) {
    for (const char *mode : {"apply", "--check", "--restore"}) {
        SCOPED_TRACE(mode);
        CommandLineRun run(false);
        platform::TStringList list;
        // A control list of three lines and no entries.
        for (const char *line : {"t", "94", "1"}) list.Add(line);
        list.SaveToFile(run.folders.package + package::kControlListName);
        const FolderSnapshot before = Snapshot(run.folders.target);
        std::vector<std::string> args = run.Apply();
        // The mode option goes before --folder; "apply" stands for the plain arguments.
        if (std::string(mode) != "apply") args.insert(args.begin(), mode);
        const Printed printed = run.Run(args);
        EXPECT_EQ(printed.status, static_cast<int>(ExitStatus::Done)) << printed.err;
        // An empty list is not reported as a list problem in any mode; each mode finishes Done and
        // touches nothing.
        EXPECT_EQ(printed.err.find("ﾘｽﾄ"), std::string::npos) << printed.err;
        EXPECT_EQ(Snapshot(run.folders.target), before);
    }
}

// Each usage error says on its first line what is wrong, then the usage
// with the program's own name; nothing is touched.
TEST(CommandLine, UsageErrorsSayWhichAndChangeNothing) {
    CommandLineRun run;
    const FolderSnapshot before = Snapshot(run.folders.temp.path());
    struct Case {
        const char *name;
        std::vector<std::string> args;
        const char *said;
    };
    const std::string target = run.folders.target;
    const Case cases[] = {
        {"unknown long option", {"--bogus"}, "unknown option: --bogus"},
        {"unknown short option", {"-x", "--folder", target}, "unknown option: -x"},
        {"folder without value", {"--folder"}, "--folder needs a folder"},
        {"check without folder", {"--check"}, "no --folder DIR given"},
        {"check with restore", {"--check", "--restore", "--folder", "/tmp"}, "--check and --restore exclude"},
        {"extra word", {"--folder", target, "extra"}, "unexpected argument: extra"},
        {"folder twice", {"--folder", target, "--folder=" + target}, "--folder is given twice"},
        {"empty folder", {"--folder="}, "no --folder DIR given"},
        {"no such folder", {"--folder", target + "nowhere"}, "no such folder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Printed printed = run.Run(c.args);
        EXPECT_EQ(printed.status, static_cast<int>(ExitStatus::Usage));
        const std::string first = printed.err.substr(0, printed.err.find('\n'));
        EXPECT_NE(first.find(c.said), std::string::npos) << printed.err;
        // Usage errors write only to standard error.
        EXPECT_EQ(printed.out, "");
    }
    EXPECT_EQ(Snapshot(run.folders.temp.path()), before);
}

TEST(CommandLine, HelpAndVersionUseTheProgramsName) {
    CommandLineRun run;
    const FolderSnapshot before = Snapshot(run.folders.temp.path());
    // Help wins even when another option names a folder that does not exist.
    for (const std::vector<std::string> &args : {std::vector<std::string>{"--help"}, {"-h"}, {"--folder", "x", "-h"}}) {
        const Printed help = run.Run(args);
        EXPECT_EQ(help.status, 0) << args[0];
        EXPECT_NE(help.out.find("  fix.exe --restore --folder DIR"), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("-h, --help"), std::string::npos) << help.out;
        EXPECT_EQ(help.out.find("<program>"), std::string::npos) << help.out;
        EXPECT_EQ(help.err, "");
    }
    const Printed version = run.Run({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind at position 0 checks for a prefix: the version line starts with the program's own
    // name.
    EXPECT_EQ(version.out.rfind("fix.exe (zelfin) ", 0), 0u) << version.out;
    // Something, the version itself, must follow the prefix.
    EXPECT_GT(version.out.size(), std::string("fix.exe (zelfin) \n").size()) << version.out;
    EXPECT_EQ(Snapshot(run.folders.temp.path()), before);
}

// A lone existing folder or file is the window program's target (a drop
// onto the program); options, several words or a name that is nothing keep
// the command line.
TEST(CommandLine, StartIsDecidedByTheArguments) {
    Folders folders;
    testsupport::WriteFile(folders.target + "a.jpg", std::string("x"));
    // The target path without its trailing separator; the expected folder below still has one, so
    // both spellings give the same folder.
    const std::string bare = folders.target.substr(0, folders.target.size() - 1);
    struct Case {
        const char *name;
        std::vector<std::string> args;
        zelfin::StartKind kind;
        std::string folder;
    };
    const Case cases[] = {
        {"nothing", {}, zelfin::StartKind::Window, ""},
        {"folder with separator", {folders.target}, zelfin::StartKind::WindowOnFolder, folders.target},
        {"folder without separator", {bare}, zelfin::StartKind::WindowOnFolder, folders.target},
        {"file", {folders.target + "a.jpg"}, zelfin::StartKind::WindowOnFolder, folders.target},
        {"missing name", {folders.target + "none.jpg"}, zelfin::StartKind::CommandLine, ""},
        {"option", {"--help"}, zelfin::StartKind::CommandLine, ""},
        {"folder option", {"--folder", folders.target}, zelfin::StartKind::CommandLine, ""},
        {"two folders", {folders.target, folders.package}, zelfin::StartKind::CommandLine, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const zelfin::ProgramStart start = zelfin::DecideStart(c.args);
        EXPECT_EQ(start.kind, c.kind);
        EXPECT_EQ(start.folder, c.folder);
    }
}

// The built program with no display in its environment: the window program
// (no arguments, or a dropped folder) says in both languages that it needs
// a display or --folder, status 64, before Qt could abort; the command line
// needs no display at all.
TEST(CommandLine, ProgramWithoutDisplay) {
    Folders folders;
    // The built program, run directly rather than through RunCommandLine.
    const std::string program = testsupport::DistDir() + "/zelfin";
    const std::string errPath = folders.temp.File("err.txt"), outPath = folders.temp.File("out.txt");
    struct Case {
        const char *name;
        std::vector<std::string> args;
        int status;
        std::vector<std::string> said;  // on standard error, or on standard output for status 0
    };
    const Case cases[] = {
        {"window", {}, 64, {"画面を表示できません", "No display", "zelfin --folder DIR"}},
        {"dropped folder", {folders.target}, 64, {"画面を表示できません", "No display"}},
        {"help", {"--help"}, 0, {"  zelfin --check --folder DIR"}},
        {"short help", {"-h"}, 0, {"使い方"}},
        {"version", {"--version"}, 0, {"zelfin (zelfin) "}},
        {"unknown option", {"--bogus"}, 64, {"unknown option: --bogus"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(testsupport::RunWithoutDisplay(program, c.args, errPath, outPath), c.status);
        // Status 0 output is read from standard output, errors from standard error.
        const std::string said = testsupport::ReadFileString(c.status == 0 ? outPath : errPath);
        for (const std::string &part : c.said) EXPECT_NE(said.find(part), std::string::npos) << said;
    }
    // No case may create anything in the target folder.
    EXPECT_EQ(Names(folders.target), std::vector<std::string>{});
}

TEST(CommandLine, RestorePutsTheBackupsBack) {
    for (const bool sums : {false, true}) {
        SCOPED_TRACE(sums);
        CommandLineRun run(sums);
        // A restore only makes sense after an apply has made backups, so a failed apply stops this
        // case.
        ASSERT_EQ(run.Run(run.Apply()).status, 0);
        const Printed printed = run.Run({"--restore", "--folder", run.folders.target});
        EXPECT_EQ(printed.status, 0) << printed.err;
        EXPECT_EQ(testsupport::ReadFile(run.Target("a.jpg")), run.aOld);
        EXPECT_EQ(testsupport::ReadFile(run.Target("b.jpg")), run.bOld);
        EXPECT_EQ(LastLine(printed.err), "元に戻しました / restored: every listed file is in its recorded state");
        // The package applies again to the restored folder.
        EXPECT_EQ(run.Run({"--check", "--folder", run.folders.target}).status, 0);
    }
}

TEST(CommandLine, RestoreRefusesABackupOfOtherContentAndNamesTheFile) {
    CommandLineRun run(/*withContentList=*/true);
    ASSERT_EQ(run.Run(run.Apply()).status, 0);
    const auto patchedB = testsupport::ReadFile(run.Target("b.jpg"));
    auto otherBackup = testsupport::ReadFile(run.Target("b.jp~"));
    // The backup keeps its size but loses one bit, so only the content list can reject it.
    otherBackup[otherBackup.size() / 2] ^= 0x01;  // same size, other bytes
    testsupport::WriteFile(run.Target("b.jp~"), otherBackup);

    const Printed printed = run.Run({"--restore", "--folder", run.folders.target});
    EXPECT_EQ(printed.status, static_cast<int>(ExitStatus::VerificationFailed));
    EXPECT_NE(LastLine(printed.err).find("not restored: b.jpg"), std::string::npos) << printed.err;
    // a.jpg is restored even though b.jpg is refused, so restore works file by file and not all or
    // nothing.
    EXPECT_EQ(testsupport::ReadFile(run.Target("a.jpg")), run.aOld);
    // The refused file keeps its patched bytes; its backup does not overwrite it.
    EXPECT_EQ(testsupport::ReadFile(run.Target("b.jpg")), patchedB);
}

TEST(CommandLine, RestoreUsesTheDoubleByteBackupRule) {
    CommandLineRun run(false);
    // 写真あ (82 A0 last): its backup is 写真~.
    const std::string name = "写真あ", cp932 = "\x8e\xca\x90\x5e\x82\xa0";
    WriteJpeg(run.Target(name), testsupport::MakePhotoLike(32, 24, 7));
    const auto old = testsupport::ReadFile(run.Target(name));
    PackageBuilder builder("94", true);
    // The package lists the entry under the cp932 byte string while the file on disk has the UTF-8
    // name, and the apply below must still find it.
    builder.AddEntry(cp932, run.Target(name), 0, 0, testsupport::MakeSolid(8, 8, 0));
    builder.Write(run.folders.package);
    ASSERT_EQ(run.Run(run.Apply()).status, 0);
    EXPECT_EQ(testsupport::ReadFile(run.Target("写真~")), old);
    EXPECT_NE(testsupport::ReadFile(run.Target(name)), old);
    // Restore finds the backup by the same rule and puts the old bytes back.
    EXPECT_EQ(run.Run({"--restore", "--folder", run.folders.target}).status, 0);
    EXPECT_EQ(testsupport::ReadFile(run.Target(name)), old);
}

}  // namespace
}  // namespace zelfin_test
