#include "zelfin/engine/failure.h"

namespace zelfin {

namespace {

constexpr const char *kNothingChanged = "ﾌｧｲﾙは何も変更されていません";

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

std::string WindowText(const FailureReport &report) {
    std::string text = FailureText(report.failure);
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
