#include "zelfin/engine/failure.h"

namespace zelfin {

namespace {

constexpr const char *kNothingChanged = "ﾌｧｲﾙは何も変更されていません";

std::string WithReason(std::string line, const std::string &reason) {
    if (!reason.empty()) line += ": " + reason;
    return line;
}

}  // namespace

const char *FailureText(Failure failure) {
    switch (failure) {
    case Failure::FileMissing: return "ﾌｧｲﾙがありません";
    case Failure::SizeMismatch: return "ﾌｧｲﾙが一致しませんでした";
    case Failure::ContentMismatch: return "ﾌｧｲﾙの内容が一致しませんでした";
    case Failure::WriteFailed: return "書き込めませんでした";
    case Failure::Cancelled: return "中止しました";
    case Failure::NotRolledBack: return "書き込めませんでした";
    case Failure::BadPackage: return "ﾊﾟｯｹｰｼﾞが壊れています";
    case Failure::None: break;
    }
    return "";
}

std::string ProblemLine(const FailureReport &report) {
    const std::string &name = report.fileName;
    switch (report.problem) {
    case FileProblem::Unreadable: return WithReason(name + " を画像として読み込めません", report.reason);
    case FileProblem::NotWritten: return WithReason(name + " の新しいﾌｧｲﾙを書き込めません", report.reason);
    case FileProblem::BlobUnreadable: return WithReason(name + " に貼る画像 (zelfin.dat) を読み込めません", report.reason);
    case FileProblem::None: break;
    }
    return std::string();
}

std::string ProblemLineEnglish(const FailureReport &report) {
    const std::string &name = report.fileName;
    switch (report.problem) {
    case FileProblem::Unreadable: return WithReason(name + " cannot be read as a picture", report.reason);
    case FileProblem::NotWritten: return WithReason("the new " + name + " could not be written", report.reason);
    case FileProblem::BlobUnreadable:
        return WithReason("a rectangle for " + name + " in zelfin.dat cannot be read", report.reason);
    case FileProblem::None: break;
    }
    return std::string();
}

std::string WindowText(const FailureReport &report) {
    std::string text = FailureText(report.failure);
    const std::string problem = ProblemLine(report);
    if (!problem.empty()) text += "\n" + problem;
    switch (report.failure) {
    case Failure::WriteFailed:
    case Failure::Cancelled: return text + "\n" + kNothingChanged;
    case Failure::NotRolledBack: return text + "\n" + "元に戻せなかったﾌｧｲﾙがあります";
    case Failure::ContentMismatch:
        return report.fileName + "\n" + "の内容がﾊﾟｯｹｰｼﾞの作成時と異なります";
    case Failure::BadPackage: return text + "\n(zelfin.sum)";
    default: return text;
    }
}

}  // namespace zelfin
