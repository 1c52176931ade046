/*
 * Decides between the window and the command line, then runs the command-line modes. DecideStart
 * picks the kind of start, and ParseCommandLine checks the options. RunCommandLine opens the
 * package and hands over to Check, Restore or Apply. Each mode writes its progress and results to
 * err, Japanese text first and then English, and returns an ExitStatus. Apply verifies before it
 * calls FinishRun, so a failed verification or a folder that is already updated returns before
 * anything is written. A PlatformError thrown while reading the package ends as BadPackage.
 */
#include "zelfin/engine/command_line.h"

#include <exception>
#include <optional>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/path.h"
#include "zelfin/engine/applier_run.h"
#include "zelfin/engine/restore.h"
#include "zelfin/engine/target_survey.h"

namespace zelfin {

namespace {

#ifndef ZEL_VERSION
#define ZEL_VERSION "unknown"
#endif

// UsageText puts two spaces and the program name before each line, so each line starts with the
// space that separates the name from its options.
constexpr const char *kUsageLines[] = {
    " --folder DIR            apply the package beside the program to DIR\n",
    " --check --folder DIR    verify only (sizes and content), change nothing\n",
    " --restore --folder DIR  put the backups of the listed files back\n",
    " DIR                     the window program on DIR, without the folder prompt\n",
    " -h, --help              this text\n",
    " --version               the program's version\n",
};
constexpr const char *kUsageTail =
    "Without options the program asks for the folder in a window.\n"
    "Exit status: 0 done, 1 verification failed (nothing changed), 2 application failed\n"
    "(nothing changed), 3 package or NVIEWLIB.DLL missing or unreadable, 64 usage error.\n";

// One line: the Japanese text, then the English one.
void Say(std::FILE *err, const std::string &japanese, const std::string &english) {
    // Both halves go on one line joined by " / ", the same joining ParseCommandLine uses for its
    // refusals.
    std::fprintf(err, "%s / %s\n", japanese.c_str(), english.c_str());
}

// Prints each file start and each lossless fallback to err, flushing at once so progress shows
// during a long run; FileWritten keeps the base class's empty body.
class PrintingObserver : public ApplyObserver {
public:
    PrintingObserver(std::FILE *err, const std::atomic<bool> *cancel) : err_(err), cancel_(cancel) {}
    void FileStarted(int number, int total, const std::string &nameUtf8) override {
        std::fprintf(err_, "[%d/%d] %s\n", number, total, nameUtf8.c_str());
        std::fflush(err_);
    }
    void FileFellBack(const std::string &nameUtf8, const std::string &reason) override {
        const std::string why = reason.empty() ? std::string() : " (" + reason + ")";
        std::fprintf(err_, "%s: 無劣化で更新できないため全体を再圧縮しました / cannot be patched losslessly, re-encoded whole%s\n",
                     nameUtf8.c_str(), why.c_str());
        std::fflush(err_);
    }
    // Reads the atomic flag given by the caller on every poll; with no flag the run is never
    // cancelled.
    bool CancelRequested() override { return cancel_ != nullptr && cancel_->load(); }

private:
    std::FILE *err_;
    const std::atomic<bool> *cancel_;
};

// Chooses the English sentence by failure kind. ContentMismatch builds both halves around the file
// name instead of using FailureText. Returns VerificationFailed for every kind.
int ReportVerification(const FailureReport &report, std::FILE *err) {
    switch (report.failure) {
    case Failure::FileMissing:
        Say(err, FailureText(report.failure), "a listed file is missing or cannot be read; nothing was changed");
        break;
    case Failure::SizeMismatch:
        Say(err, FailureText(report.failure),
            "a file's size differs from the one the package was made for; nothing was changed");
        break;
    case Failure::ContentMismatch:
        Say(err, report.fileName + " の内容がﾊﾟｯｹｰｼﾞの作成時と異なります",
            "the content of " + report.fileName +
                " differs from the file the package was made for; nothing was changed");
        break;
    default: Say(err, FailureText(report.failure), "verification failed; nothing was changed"); break;
    }
    // Which files, and the way out.
    const std::string detail = DetailLine(report);
    // The second line, naming the files, is printed only when DetailLine has something to say.
    if (!detail.empty()) Say(err, detail, DetailLineEnglish(report));
    return static_cast<int>(ExitStatus::VerificationFailed);
}

// BadPackage names the damaged member from badMember. Any other failure is reported as a missing
// member, and member selects the detail line. Both paths return ExitStatus::BadPackage.
int ReportBadPackage(Failure failure, MissingMember member, const std::string &badMember, std::FILE *err) {
    if (failure == Failure::BadPackage) {
        const FailureReport report = FailureOf(failure, badMember);
        Say(err, FailureText(failure), "the package is damaged");
        Say(err, BadPackageLine(report), BadPackageLineEnglish(report));
        return static_cast<int>(ExitStatus::BadPackage);
    }
    Say(err, FailureText(failure), "zelfin.ini, zelfin.dat or NVIEWLIB.DLL beside the program is missing");
    FailureReport report;
    report.failure = failure;
    report.detail.member = member;
    const std::string detail = DetailLine(report);
    if (!detail.empty()) Say(err, detail, DetailLineEnglish(report));
    return static_cast<int>(ExitStatus::BadPackage);
}

// Gives each state's words in both languages for the per-file listing; the empty string after the
// switch covers a value no case matches.
const char *StateWords(FileState state) {
    switch (state) {
    case FileState::Ok: return "一致 / ok";
    case FileState::Missing: return "ありません / missing";
    case FileState::SizeDiffers: return "大きさが違います / size differs";
    case FileState::ContentDiffers: return "内容が違います / content differs";
    case FileState::Updated: return "更新済み / updated";
    }
    return "";
}

// The window's lines as the command line's one line.
std::string OneLine(std::string text) {
    // Each search starts again from the front, which ends because every newline found is replaced:
    // "a\nb\nc" becomes "a b c".
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n')) text[at] = ' ';
    return text;
}

void SayEachFile(const std::vector<FileSurvey> &survey, std::FILE *err) {
    for (const FileSurvey &file : survey) std::fprintf(err, "%s: %s\n", file.name.c_str(), StateWords(file.state));
}

// ReadSettings runs before verification, so a missing header line or a quality line that is not an
// integer throws before any file is looked at; RunCommandLine catches the throw.
int Apply(const std::string &folder, Gra &gra, RunState &state, std::FILE *err, const std::atomic<bool> *cancel) {
    const ApplySettings settings = ReadSettings(state.controlList, folder);
    const FailureReport verified = VerifyTargets(state, folder);
    // A folder that already holds every result is a success with nothing written, and exits Done.
    if (verified.success == Success::AlreadyUpdated && verified.failure == Failure::None) {
        Say(err, "更新済みです。" + OneLine(SuccessLines(verified)), SuccessLineEnglish(verified));
        return static_cast<int>(ExitStatus::Done);
    }
    if (verified.failure != Failure::None) {
        // A folder updated in part: every file with its state.
        if (!verified.detail.updated.empty())
            SayEachFile(SurveyTargets(state.controlList, state.contentList, folder, state.resultList), err);
        // Any other failure stops here, before FinishRun, so no file is touched.
        return ReportVerification(verified, err);
    }
    PrintingObserver observer(err, cancel);
    // The only step that writes; the observer prints each file and is polled for cancellation
    // between steps.
    const RunOutcome outcome = FinishRun(gra, state, settings, &observer);
    switch (outcome.failure) {
    case Failure::None: {
        // One last line: what happened, where the old files are, how to undo.
        Say(err, "更新しました。" + OneLine(SuccessLines(outcome.Report())), SuccessLineEnglish(outcome.Report()));
        return static_cast<int>(ExitStatus::Done);
    }
    case Failure::Cancelled:
        Say(err, "中止しました。ﾌｧｲﾙは何も変更されていません", "cancelled; nothing was changed");
        break;
    case Failure::NotRolledBack:
        Say(err, "書き込めませんでした。元に戻せなかったﾌｧｲﾙがあります",
            "could not write, and could not put everything back: look for zelfin-old*.tmp in the folder");
        break;
    default:
        Say(err, "書き込めませんでした。ﾌｧｲﾙは何も変更されていません", "could not write; nothing was changed");
        break;
    }
    // Which file, and what the image library said about it.
    FailureReport report = outcome.Report();
    // The file's line is printed only when the report names a problem. reason is cleared after the
    // English line is built from it, so the image library's words appear only in the English half.
    if (report.problem != FileProblem::None) {
        const std::string english = ProblemLineEnglish(report);
        report.reason.clear();  // said once, in English
        Say(err, ProblemLine(report), english);
    }
    // Every failure from FinishRun, cancellation included, exits ApplicationFailed.
    return static_cast<int>(ExitStatus::ApplicationFailed);
}

// Every listed file with its state, then the summary; any file not ok makes
// the run a failed verification. The verification pass comes first, so a
// size line that is not an integer is the broken package it always was.
int Check(const std::string &folder, RunState &state, std::FILE *err) {
    // Both passes run. VerifyTargets decides the exit status and the already-updated case, and
    // SurveyTargets gives each file's state for the listing and the count below.
    const FailureReport verified = VerifyTargets(state, folder);
    const std::vector<FileSurvey> survey =
        SurveyTargets(state.controlList, state.contentList, folder, state.resultList);
    SayEachFile(survey, err);
    size_t bad = 0;
    // Counts every state except Ok, Updated included, so in a folder updated only in part the
    // updated files count as not matching.
    for (const FileSurvey &file : survey) bad += file.state == FileState::Ok ? 0 : 1;
    if (verified.success == Success::AlreadyUpdated && verified.failure == Failure::None) {
        Say(err, "更新済みです。" + OneLine(SuccessLines(verified)), SuccessLineEnglish(verified));
        return static_cast<int>(ExitStatus::Done);
    }
    if (verified.failure != Failure::None) {
        // Backups in the folder suggest an earlier update, so both halves point the user to
        // --restore.
        const bool backups = verified.detail.backupsFound;
        Say(err, "一致しないﾌｧｲﾙが " + std::to_string(bad) + " 件あります。ﾌｧｲﾙは何も変更していません" +
                     (backups ? "。既に更新されている可能性があります (元に戻すには --restore)" : ""),
            std::to_string(bad) + " of " + std::to_string(survey.size()) + " files do not match; nothing was changed" +
                (backups ? "; they may already be updated (to undo: --restore)" : ""));
        return static_cast<int>(ExitStatus::VerificationFailed);
    }
    // The English half says content was checked only when the package has a content list.
    Say(err, "確認しました。ﾌｧｲﾙは一致しています",
        state.contentList ? "checked: every file has its recorded size and content; nothing was changed"
                          : "checked: every file has its recorded size; nothing was changed");
    return static_cast<int>(ExitStatus::Done);
}

// Prints each file as RestoreBackups reaches it. The run counts as done only when notRestored is
// empty; any file left out gives VerificationFailed.
int Restore(const std::string &folder, RunState &state, std::FILE *err) {
    const RestoreResult result =
        RestoreBackups(state.controlList, state.contentList, folder, [err](int n, int total, const std::string &name) {
            std::fprintf(err, "[%d/%d] %s\n", n, total, name.c_str());
        });
    if (result.notRestored.empty()) {
        Say(err, "元に戻しました", "restored: every listed file is in its recorded state");
        return static_cast<int>(ExitStatus::Done);
    }
    std::string names;
    // Joins the names with commas: "a" then "b" gives "a, b".
    for (const std::string &name : result.notRestored) names += (names.empty() ? "" : ", ") + name;
    Say(err, "元に戻せませんでした: " + names, "not restored: " + names);
    return static_cast<int>(ExitStatus::VerificationFailed);
}

}  // namespace

// No arguments opens the window with its prompt. A single argument naming a folder, or a regular
// file whose folder is then used, opens the window on that folder without the prompt. Anything
// else goes to the command line.
ProgramStart DecideStart(const std::vector<std::string> &args) {
    if (args.empty()) return {StartKind::Window, {}};
    // Options keep the command line; so does a name that is nothing here,
    // which the command line then reports.
    if (args.size() != 1 || args[0].empty() || args[0][0] == '-') return {StartKind::CommandLine, {}};
    std::string folder = args[0];
    if (platform::IsRegularFile(folder)) {
        // A bare file name has an empty folder part, so "pic.jpg" gives "./", the current folder.
        folder = platform::ExtractFilePath(folder);
        if (folder.empty()) folder = "./";
    } else if (!platform::IsDirectory(folder)) {
        return {StartKind::CommandLine, {}};
    }
    // Ends the folder with exactly one separator: "photos" becomes "photos/" and "photos/" is kept
    // as it is.
    if (folder.back() != platform::kPathSeparator) folder += platform::kPathSeparator;
    return {StartKind::WindowOnFolder, folder};
}

// Collects the flags in one pass and refuses at the first unknown option, stray argument or second
// --folder. Help, then version, win over everything else parsed, so "--help --check" needs no
// folder. The problem text, when wanted, is Japanese then English.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string> &args, std::string *problem) {
    const auto refuse = [problem](const std::string &japanese, const std::string &english) {
        if (problem != nullptr) *problem = japanese + " / " + english;
        return std::nullopt;
    };
    CommandLine line;
    bool check = false, restore = false, help = false, version = false, haveFolder = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // Covers both "--folder DIR" and "--folder=DIR", so a repeat in either form is caught by
        // the test two branches below.
        const bool folderOption = arg == "--folder" || arg.rfind("--folder=", 0) == 0;
        if (arg == "--check") {
            check = true;
        } else if (arg == "--restore") {
            restore = true;
        } else if (arg == "--help" || arg == "-h") {
            help = true;
        } else if (arg == "--version") {
            version = true;
        } else if (folderOption && haveFolder) {
            return refuse("--folder が2回あります", "--folder is given twice");
        } else if (arg == "--folder") {
            if (i + 1 >= args.size()) return refuse("--folder の後にﾌｫﾙﾀﾞがありません", "--folder needs a folder");
            line.folder = args[++i];
            haveFolder = true;
        } else if (folderOption) {
            // Nine is the length of "--folder=": "--folder=/data" gives "/data", while "--folder="
            // gives an empty folder, refused further down.
            line.folder = arg.substr(9);
            haveFolder = true;
        } else if (!arg.empty() && arg[0] == '-') {
            return refuse("不明なｵﾌﾟｼｮﾝです: " + arg, "unknown option: " + arg);
        } else {
            return refuse("余分な引数です: " + arg, "unexpected argument: " + arg);
        }
    }
    if (help) {
        line.mode = CommandMode::Help;
        return line;
    }
    if (version) {
        line.mode = CommandMode::Version;
        return line;
    }
    if (check && restore) return refuse("--check と --restore は一緒に使えません", "--check and --restore exclude each other");
    // An empty folder is refused in the same way as a missing one.
    if (!haveFolder || line.folder.empty()) return refuse("--folder でﾌｫﾙﾀﾞを指定してください", "no --folder DIR given");
    // Neither --check nor --restore means apply.
    line.mode = check ? CommandMode::Check : restore ? CommandMode::Restore : CommandMode::Apply;
    return line;
}

// One line per option, each led by two spaces and programName, then the shared tail with the exit
// statuses.
std::string UsageText(const std::string &programName) {
    std::string text = "使い方 / Usage:\n";
    for (const char *line : kUsageLines) text += "  " + programName + line;
    return text + kUsageTail;
}

std::string NoDisplayText(const std::string &programName) {
    return "画面を表示できません。ﾃﾞｨｽﾌﾟﾚｲのある環境で実行するか、" + programName +
           " --folder DIR で実行してください\n"
           "No display to show the window on: run it on a desktop, or run " + programName +
           " --folder DIR (see --help)\n";
}

// The version comes from ZEL_VERSION, which is "unknown" when the build does not define it.
std::string VersionText(const std::string &programName) {
    return programName + " (zelfin) " + ZEL_VERSION + "\n";
}

// Usage problems go to err together with the usage text, while help and version go to out. Only a
// parsed line naming an existing folder gets as far as opening the package.
int RunCommandLine(const std::vector<std::string> &args, Gra &gra, const std::string &programFolder,
                   const std::string &programName, std::FILE *out, std::FILE *err,
                   const std::atomic<bool> *cancel) {
    std::string problem;
    const std::optional<CommandLine> line = ParseCommandLine(args, &problem);
    if (!line) {
        // What is wrong first, where a reader's eye lands.
        std::fprintf(err, "%s\n", problem.c_str());
        std::fputs(UsageText(programName).c_str(), err);
        return static_cast<int>(ExitStatus::Usage);
    }
    if (line->mode == CommandMode::Help) {
        std::fputs(UsageText(programName).c_str(), out);
        return static_cast<int>(ExitStatus::Done);
    }
    if (line->mode == CommandMode::Version) {
        std::fputs(VersionText(programName).c_str(), out);
        return static_cast<int>(ExitStatus::Done);
    }
    std::string folder = line->folder;
    // The folder is checked before the package is opened, so a mistyped folder is a usage error,
    // not a package one.
    if (!platform::IsDirectory(folder)) {
        Say(err, "ﾌｫﾙﾀﾞがありません: " + folder, "no such folder: " + folder);
        return static_cast<int>(ExitStatus::Usage);
    }
    if (folder.back() != platform::kPathSeparator) folder += platform::kPathSeparator;

    // state outlives every mode below, so the data file stays open as OpenPackage and FinishRun
    // leave it until this function returns.
    RunState state;
    try {
        MissingMember member = MissingMember::None;
        std::string badMember;
        if (const Failure failure = OpenPackage(gra, programFolder, state, &member, &badMember);
            failure != Failure::None) {
            return ReportBadPackage(failure, member, badMember, err);
        }
        // Apply is the default: it is the only mode left once help, version, check and restore are
        // handled.
        switch (line->mode) {
        case CommandMode::Check: return Check(folder, state, err);
        case CommandMode::Restore: return Restore(folder, state, err);
        default: return Apply(folder, gra, state, err, cancel);
        }
    } catch (const platform::PlatformError &e) {
        // An unreadable control list, a missing header line, a line that is
        // not an integer: the package is broken, and nothing was changed.
        Say(err, e.what(), "the package is unreadable; nothing was changed");
        return static_cast<int>(ExitStatus::BadPackage);
    } catch (const std::exception &e) {
        // Any other exception, allocation failure included, is reported as a failed application
        // with its message in the English half.
        Say(err, "書き込めませんでした", std::string("failed: ") + e.what());
        return static_cast<int>(ExitStatus::ApplicationFailed);
    }
}

}  // namespace zelfin
