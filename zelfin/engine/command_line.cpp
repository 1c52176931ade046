#include "zelfin/engine/command_line.h"

#include <exception>
#include <optional>

#include "platform/errors.h"
#include "platform/file.h"
#include "platform/path.h"
#include "zelfin/engine/applier_run.h"
#include "zelfin/engine/restore.h"

namespace zelfin {

namespace {

constexpr const char *kUsage =
    "使い方 / Usage:\n"
    "  <program> --folder DIR            apply the package beside the program to DIR\n"
    "  <program> --check --folder DIR    verify only (sizes and content), change nothing\n"
    "  <program> --restore --folder DIR  put the backups of the listed files back\n"
    "  <program> --help                  this text\n"
    "Without options the program asks for the folder in a window.\n"
    "Exit status: 0 done, 1 verification failed (nothing changed), 2 application failed\n"
    "(nothing changed), 3 package or NVIEWLIB.DLL missing or unreadable, 64 usage error.\n";

// One line: the Japanese text, then the English one.
void Say(std::FILE *err, const std::string &japanese, const std::string &english) {
    std::fprintf(err, "%s / %s\n", japanese.c_str(), english.c_str());
}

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
    bool CancelRequested() override { return cancel_ != nullptr && cancel_->load(); }

private:
    std::FILE *err_;
    const std::atomic<bool> *cancel_;
};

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
    return static_cast<int>(ExitStatus::VerificationFailed);
}

int ReportBadPackage(Failure failure, std::FILE *err) {
    if (failure == Failure::BadPackage) {
        Say(err, "zelfin.sum が正しくありません", "zelfin.sum beside the program is unreadable or does not fit the package");
    } else {
        Say(err, FailureText(failure), "zelfin.ini, zelfin.dat or NVIEWLIB.DLL beside the program is missing");
    }
    return static_cast<int>(ExitStatus::BadPackage);
}

int Apply(const std::string &folder, Gra &gra, RunState &state, std::FILE *err, const std::atomic<bool> *cancel) {
    const ApplySettings settings = ReadSettings(state.controlList, folder);
    const FailureReport verified = VerifyTargets(state, folder);
    if (verified.failure != Failure::None) return ReportVerification(verified, err);
    PrintingObserver observer(err, cancel);
    const RunOutcome outcome = FinishRun(gra, state, settings, &observer);
    switch (outcome.failure) {
    case Failure::None:
        Say(err, "更新しました。", "done: the package was applied");
        return static_cast<int>(ExitStatus::Done);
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
    if (report.problem != FileProblem::None) {
        const std::string english = ProblemLineEnglish(report);
        report.reason.clear();  // said once, in English
        Say(err, ProblemLine(report), english);
    }
    return static_cast<int>(ExitStatus::ApplicationFailed);
}

int Check(const std::string &folder, RunState &state, std::FILE *err) {
    const FailureReport verified = VerifyTargets(state, folder);
    if (verified.failure != Failure::None) return ReportVerification(verified, err);
    Say(err, "確認しました。ﾌｧｲﾙは一致しています",
        state.contentList ? "checked: every file has its recorded size and content; nothing was changed"
                          : "checked: every file has its recorded size; nothing was changed");
    return static_cast<int>(ExitStatus::Done);
}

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
    for (const std::string &name : result.notRestored) names += (names.empty() ? "" : ", ") + name;
    Say(err, "元に戻せませんでした: " + names, "not restored: " + names);
    return static_cast<int>(ExitStatus::VerificationFailed);
}

}  // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string> &args) {
    CommandLine line;
    bool check = false, restore = false, help = false, haveFolder = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--check") {
            check = true;
        } else if (arg == "--restore") {
            restore = true;
        } else if (arg == "--help") {
            help = true;
        } else if (arg == "--folder" && i + 1 < args.size() && !haveFolder) {
            line.folder = args[++i];
            haveFolder = true;
        } else if (arg.rfind("--folder=", 0) == 0 && !haveFolder) {
            line.folder = arg.substr(9);
            haveFolder = true;
        } else {
            return std::nullopt;
        }
    }
    if (help) {
        line.mode = CommandMode::Help;
        return line;
    }
    if (!haveFolder || line.folder.empty() || (check && restore)) return std::nullopt;
    line.mode = check ? CommandMode::Check : restore ? CommandMode::Restore : CommandMode::Apply;
    return line;
}

int RunCommandLine(const std::vector<std::string> &args, Gra &gra, const std::string &programFolder,
                   std::FILE *out, std::FILE *err, const std::atomic<bool> *cancel) {
    const std::optional<CommandLine> line = ParseCommandLine(args);
    if (!line) {
        std::fputs(kUsage, err);
        return static_cast<int>(ExitStatus::Usage);
    }
    if (line->mode == CommandMode::Help) {
        std::fputs(kUsage, out);
        return static_cast<int>(ExitStatus::Done);
    }
    std::string folder = line->folder;
    if (!platform::IsDirectory(folder)) {
        Say(err, "ﾌｫﾙﾀﾞがありません: " + folder, "no such folder: " + folder);
        return static_cast<int>(ExitStatus::Usage);
    }
    if (folder.back() != platform::kPathSeparator) folder += platform::kPathSeparator;

    RunState state;
    try {
        if (const Failure failure = OpenPackage(gra, programFolder, state); failure != Failure::None) {
            return ReportBadPackage(failure, err);
        }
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
        Say(err, "書き込めませんでした", std::string("failed: ") + e.what());
        return static_cast<int>(ExitStatus::ApplicationFailed);
    }
}

}  // namespace zelfin
