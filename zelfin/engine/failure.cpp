/*
 * Turns a FailureReport into the user's text: Japanese lines for the result window and English
 * lines for the command line, one builder per part of the message. WindowText puts the window's
 * text together: a success gets a heading and SuccessLines; a failure gets FailureText, then
 * ProblemLine where the report names a file problem, then a last line chosen by the failure kind.
 * DetailLine and DetailLineEnglish try their cases in one order: a partly updated folder, a
 * missing package member, missing target files, then size differences. Name lists go through
 * Names, which shows at most three names. The functions only read the report and share no state.
 */
#include "zelfin/engine/failure.h"

#include <algorithm>

namespace zelfin {

namespace {

// The closing line for the failures that leave the folder as it was; WindowText adds it after
// WriteFailed and Cancelled.
constexpr const char *kNothingChanged = "ﾌｧｲﾙは何も変更されていません";

// An empty reason leaves the line as it is, so no bare ": " ends it.
std::string WithReason(std::string line, const std::string &reason) {
    if (!reason.empty()) line += ": " + reason;
    return line;
}

// At most this many names on the line; the rest are counted.
constexpr size_t kNamesShown = 3;

// Joins up to kNamesShown names with separator and appends more only when names were left out. For
// example, five names in NamesJa give "a、b、c 他 2 件"; an empty list gives an empty string.
std::string Names(const std::vector<std::string> &names, const char *separator, const std::string &more) {
    std::string text;
    for (size_t i = 0; i < names.size() && i < kNamesShown; ++i) text += (i == 0 ? "" : separator) + names[i];
    if (names.size() > kNamesShown) text += more;
    return text;
}

std::string NamesJa(const std::vector<std::string> &names) {
    // Subtracting min(size, 3) instead of 3 keeps the unsigned count from wrapping when there are
    // fewer than three names. The suffix is built even then, but Names drops it.
    return Names(names, "、", " 他 " + std::to_string(names.size() - std::min(names.size(), kNamesShown)) + " 件");
}

std::string NamesEn(const std::vector<std::string> &names) {
    return Names(names, ", ", " and " + std::to_string(names.size() - std::min(names.size(), kNamesShown)) + " more");
}

// Returns the package member's file name. It is empty for None, which DetailLine rules out before
// it calls this.
const char *MemberName(MissingMember member) {
    switch (member) {
    case MissingMember::Library: return "NVIEWLIB.DLL";
    case MissingMember::ControlList: return "zelfin.ini";
    case MissingMember::DataFile: return "zelfin.dat";
    case MissingMember::None: break;
    }
    return "";
}

}  // namespace

// A partly updated folder is checked first and wins over any failure kind, because its way out is
// a restore. The library gets its own text because it can be present yet fail to load. An empty
// result tells callers to add no line.
std::string DetailLine(const FailureReport &report) {
    const VerifyDetail &d = report.detail;
    if (!d.updated.empty() && !d.notUpdated.empty())
        return "一部のﾌｧｲﾙだけが更新済みです。更新済み: " + NamesJa(d.updated) + " / 未更新: " + NamesJa(d.notUpdated) +
               "。ﾌｧｲﾙは何も変更していません。元に戻すには --restore --folder で実行してください";
    if (report.failure == Failure::FileMissing) {
        if (d.member == MissingMember::Library)
            return "NVIEWLIB.DLL がないか読み込めません。このﾌﾟﾛｸﾞﾗﾑと同じﾌｫﾙﾀﾞに NVIEWLIB.DLL を置いてください";
        if (d.member != MissingMember::None)
            return std::string(MemberName(d.member)) +
                   " がありません。ﾊﾟｯｹｰｼﾞのﾌｧｲﾙをすべてこのﾌﾟﾛｸﾞﾗﾑと同じﾌｫﾙﾀﾞに置いてください";
        if (d.missing.empty()) return {};
        // When every listed file is missing (listed 4, missing 4), the whole folder is taken as
        // the wrong one rather than naming four files.
        if (d.missing.size() == d.listed)
            return "このﾌｫﾙﾀﾞには対象のﾌｧｲﾙがありません。JPEGのあるﾌｫﾙﾀﾞを選んでください";
        return NamesJa(d.missing) + " がありません。正しいﾌｫﾙﾀﾞを選ぶか、ﾌｧｲﾙを戻してください";
    }
    if (report.failure == Failure::SizeMismatch && !d.differing.empty()) {
        // A backup beside a file whose size differs suggests an earlier run already wrote it, so
        // the way out is --restore rather than a folder check.
        if (d.backupsFound)
            return NamesJa(d.differing) +
                   " は既に更新されている可能性があります。元に戻すには --restore --folder で実行してください";
        return NamesJa(d.differing) + " の大きさがﾊﾟｯｹｰｼﾞの作成時と異なります。対象のﾌｫﾙﾀﾞか確かめてください";
    }
    return {};
}

// Follows DetailLine case for case, with English text for the command line.
std::string DetailLineEnglish(const FailureReport &report) {
    const VerifyDetail &d = report.detail;
    if (!d.updated.empty() && !d.notUpdated.empty())
        return "only some files are updated already: updated " + NamesEn(d.updated) + "; not updated " +
               NamesEn(d.notUpdated) + "; nothing was changed; to undo, run with --restore --folder";
    if (report.failure == Failure::FileMissing) {
        if (d.member == MissingMember::Library)
            return "NVIEWLIB.DLL is missing or cannot be loaded: put it beside the program";
        if (d.member != MissingMember::None)
            return std::string(MemberName(d.member)) + " is missing: put all the package's files beside the program";
        if (d.missing.empty()) return {};
        if (d.missing.size() == d.listed)
            return "this folder holds none of the listed files: choose the folder of the JPEG files";
        return "missing: " + NamesEn(d.missing) + "; choose the right folder or put the files back";
    }
    if (report.failure == Failure::SizeMismatch && !d.differing.empty()) {
        if (d.backupsFound)
            return NamesEn(d.differing) + " may already be updated; to undo, run with --restore --folder";
        return "size differs: " + NamesEn(d.differing) + "; check that this is the right folder";
    }
    return {};
}

// AlreadyUpdated counts detail.updated, not filesUpdated, since nothing was written. Restored
// reuses filesUpdated as the count put back. An empty backupExample means the package keeps no
// backups, so no undo is offered.
std::string SuccessLines(const FailureReport &report) {
    if (report.success == Success::AlreadyUpdated) {
        const std::string text = std::to_string(report.detail.updated.size()) +
                                 " 個のﾌｧｲﾙはこのﾊﾟｯｹｰｼﾞで既に更新されています。ﾌｧｲﾙは何も変更していません";
        return report.detail.backupsFound ? text + "\n元に戻すには --restore --folder で実行してください" : text;
    }
    if (report.success == Success::Restored)
        return std::to_string(report.filesUpdated) + " 個のﾌｧｲﾙを更新前に戻しました";
    if (report.filesUpdated == 0) return "更新するﾌｧｲﾙはありませんでした。ﾌｧｲﾙは何も変更されていません";
    std::string text = std::to_string(report.filesUpdated) + " 個のﾌｧｲﾙを更新しました";
    if (report.backupExample.empty()) return text + " (元のﾌｧｲﾙは残していません)";
    return text + "\n元のﾌｧｲﾙは " + report.backupExample +
           " のように最後を ~ にした名前で同じﾌｫﾙﾀﾞに残しています。元に戻すには --restore --folder で実行してください";
}

std::string SuccessLineEnglish(const FailureReport &report) {
    if (report.success == Success::AlreadyUpdated)
        return "already updated: " + std::to_string(report.detail.updated.size()) +
               " files already hold what this package writes; nothing was changed" +
               (report.detail.backupsFound ? "; to undo, run with --restore --folder" : "");
    if (report.success == Success::Restored)
        return "restored: " + std::to_string(report.filesUpdated) + " files are back as before the update";
    // Zero files written is reported as a success that changed nothing, before any count or backup
    // text.
    if (report.filesUpdated == 0) return "done: no file to update, nothing was changed";
    // Only this English line chooses between singular and plural; the Japanese count needs no such
    // choice.
    std::string text = "done: " + std::to_string(report.filesUpdated) +
                       (report.filesUpdated == 1 ? " file updated" : " files updated");
    if (report.backupExample.empty()) return text + ", no backups kept";
    return text + "; the old files are kept beside them with a last \"~\" (" + report.backupExample +
           "); to undo, run with --restore --folder";
}

// Returns the fixed first line of the window. None, and any value not listed, gives an empty
// string, which callers check for.
const char *FailureText(Failure failure) {
    switch (failure) {
    case Failure::FileMissing: return "ﾌｧｲﾙがありません";
    case Failure::SizeMismatch: return "ﾌｧｲﾙが一致しませんでした";
    case Failure::ContentMismatch: return "ﾌｧｲﾙの内容が一致しませんでした";
    case Failure::WriteFailed: return "書き込めませんでした";
    case Failure::Cancelled: return "中止しました";
    case Failure::NotRolledBack: return "書き込めませんでした";
    case Failure::BadPackage: return "ﾊﾟｯｹｰｼﾞが壊れています";
    case Failure::NotRestored: return "元に戻せませんでした";
    case Failure::None: break;
    }
    return "";
}

// Only the problems that come from the image library carry its reason; ResultDiffers and
// SpliceUnusable are complete without one.
std::string ProblemLine(const FailureReport &report) {
    const std::string &name = report.fileName;
    switch (report.problem) {
    case FileProblem::Unreadable: return WithReason(name + " を画像として読み込めません", report.reason);
    case FileProblem::NotWritten: return WithReason(name + " の新しいﾌｧｲﾙを書き込めません", report.reason);
    case FileProblem::BlobUnreadable: return WithReason(name + " に貼る画像 (zelfin.dat) を読み込めません", report.reason);
    case FileProblem::ResultDiffers: return name + " の新しい画像がﾊﾟｯｹｰｼﾞの作成時に求めた結果 (zelfin.result) と違います";
    case FileProblem::SpliceUnusable:
        return name + " の差分 (zelfin.splice) がﾌｧｲﾙに合いません。ﾊﾟｯｹｰｼﾞを入手し直してください";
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
    case FileProblem::ResultDiffers:
        return "the new " + name + " differs from the result the package was made to write (zelfin.result)";
    case FileProblem::SpliceUnusable:
        return "the splice record for " + name + " in zelfin.splice does not fit the file; get the package again";
    case FileProblem::None: break;
    }
    return std::string();
}

std::string BadPackageLine(const FailureReport &report) {
    // When the report names no member, the line names zelfin.sum.
    const std::string member = report.fileName.empty() ? "zelfin.sum" : report.fileName;
    return member + " が壊れているか、作成時のものと違います。ﾊﾟｯｹｰｼﾞを入手し直してください";
}

std::string BadPackageLineEnglish(const FailureReport &report) {
    const std::string member = report.fileName.empty() ? "zelfin.sum" : report.fileName;
    return member + " beside the program is damaged or not the one the package was made with; "
                    "get the package again. Nothing was read or changed";
}

// A success picks its heading from report.success, with Updated as the default, and then adds
// SuccessLines.
std::string WindowText(const FailureReport &report) {
    if (report.failure == Failure::None) {
        switch (report.success) {
        case Success::AlreadyUpdated: return "更新済みです。\n" + SuccessLines(report);
        case Success::Restored: return "元に戻しました。\n" + SuccessLines(report);
        case Success::Updated: break;
        }
        return "更新しました。\n" + SuccessLines(report);
    }
    std::string text = FailureText(report.failure);
    // With a partial update, the detail line is the whole rest of the text, and the problem line
    // and the last line for the failure kind are skipped.
    if (!report.detail.updated.empty()) return text + "\n" + DetailLine(report);
    const std::string problem = ProblemLine(report);
    if (!problem.empty()) text += "\n" + problem;
    switch (report.failure) {
    case Failure::WriteFailed:
    case Failure::Cancelled: return text + "\n" + kNothingChanged;
    case Failure::NotRolledBack: return text + "\n" + "元に戻せなかったﾌｧｲﾙがあります";
    case Failure::ContentMismatch:
        // This text starts with the file name, not with the fixed text or problem line built
        // above.
        return report.fileName + "\n" + "の内容がﾊﾟｯｹｰｼﾞの作成時と異なります";
    case Failure::BadPackage: return text + "\n" + BadPackageLine(report);
    // Lists the files not restored: the first three, then a count of the rest.
    case Failure::NotRestored: return text + "\n" + NamesJa(report.notRestored);
    case Failure::FileMissing:
    case Failure::SizeMismatch: {
        // FileMissing and SizeMismatch add the detail line only when it names something, so the
        // text never ends in an empty line.
        const std::string detail = DetailLine(report);
        return detail.empty() ? text : text + "\n" + detail;
    }
    default: return text;
    }
}

}  // namespace zelfin
