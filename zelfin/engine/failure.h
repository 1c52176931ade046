#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace zelfin {

// The outcomes the result window and the command line can report. The passes
// return which one; the front ends turn it into the user's text.
enum class Failure {
    None,
    FileMissing,      // a file is not there, or cannot be read
    SizeMismatch,     // a target's size differs from the recorded one
    ContentMismatch,  // a target's bytes differ from those the package was made for
    WriteFailed,      // writing the new pictures failed; nothing was changed
    Cancelled,        // the user cancelled; nothing was changed
    NotRolledBack,    // writing failed and not everything could be put back
    BadPackage,       // a package member differs from its seal, or a list is unreadable or does not fit
    NotRestored,      // putting the backups back left a file not in its recorded state
};

// What a run that changed nothing it should not have did.
enum class Success {
    Updated,         // the new pictures were written
    AlreadyUpdated,  // every listed file already held its result: nothing written
    Restored,        // the backups were put back
};

// What went wrong with one file when writing failed, for the line under the
// fixed text that names it.
enum class FileProblem {
    None,
    Unreadable,      // the image library cannot read the target as a picture
    NotWritten,      // the library could not write its new picture
    BlobUnreadable,  // a recorded rectangle in zelfin.dat does not decode
    ResultDiffers,   // the new picture is not the one the package says it must be
    SpliceUnusable,  // the file's splice record in zelfin.splice does not fit it
};

// Which package member beside the program a FileMissing concerns; None when
// it concerns the target folder.
enum class MissingMember { None, Library, ControlList, DataFile };

// What the line under a verification failure says: the files it concerns
// and the way out.
struct VerifyDetail {
    MissingMember member = MissingMember::None;
    std::vector<std::string> missing;    // listed files not in the folder (UTF-8), list order
    std::vector<std::string> differing;  // listed files whose size differs
    // A folder only partly updated: the files that already hold their
    // result, and the others, each in list order.
    std::vector<std::string> updated;
    std::vector<std::string> notUpdated;
    size_t listed = 0;                   // distinct files the package lists
    bool backupsFound = false;           // a differing or updated file has a backup ("~") beside it
};

// A failure and, where the text names one, the file it concerns (UTF-8, no
// folder); for a failed write, what happened to that file and the image
// library's own reason (English, may be empty); for a missing file or a
// size mismatch, which files and what to do.
struct FailureReport {
    Failure failure = Failure::None;
    std::string fileName;
    FileProblem problem = FileProblem::None;
    std::string reason;
    VerifyDetail detail;
    // For a success: the files written, and the backup name of the first
    // one (UTF-8, no folder), empty when the package keeps no backups.
    int filesUpdated = 0;
    std::string backupExample;
    Success success = Success::Updated;
    // NotRestored: the files not back in their recorded state.
    std::vector<std::string> notRestored;
};

// A report of failure about fileName (may be empty), with nothing else said.
[[nodiscard]] inline FailureReport FailureOf(Failure failure, std::string fileName = {}) {
    FailureReport report;
    report.failure = failure;
    report.fileName = std::move(fileName);
    return report;
}

// The fixed text of a failure, UTF-8; empty for None. For the failures the
// applier has always reported this is the whole text.
[[nodiscard]] const char *FailureText(Failure failure);

// The line naming the file and what happened to it, with the library's
// reason after a colon; empty when the report has no file problem. Japanese
// for the windows, English for the command line's second half.
[[nodiscard]] std::string ProblemLine(const FailureReport &report);
[[nodiscard]] std::string ProblemLineEnglish(const FailureReport &report);

// The line under "ﾌｧｲﾙがありません" or "ﾌｧｲﾙが一致しませんでした": the
// files concerned (the first three, then "他 n 件") and what to do. Empty
// when the detail names nothing. Japanese for the windows, English for the
// command line's second half.
[[nodiscard]] std::string DetailLine(const FailureReport &report);
[[nodiscard]] std::string DetailLineEnglish(const FailureReport &report);

// What a success says after "更新しました。": how many files were updated,
// where the old files are kept and how to undo; Japanese (one or two lines
// for the window) and English (one line for the command line).
[[nodiscard]] std::string SuccessLines(const FailureReport &report);
[[nodiscard]] std::string SuccessLineEnglish(const FailureReport &report);

// The line under "ﾊﾟｯｹｰｼﾞが壊れています": the member concerned and the way
// out. Japanese for the windows, English for the command line's second half.
[[nodiscard]] std::string BadPackageLine(const FailureReport &report);
[[nodiscard]] std::string BadPackageLineEnglish(const FailureReport &report);

// What the result window shows: for a success "更新しました。" and the
// success lines; otherwise the fixed text, then the file's problem
// where there is one, and for the failures that leave the folder as it was
// a last line saying so. A content mismatch names its file.
[[nodiscard]] std::string WindowText(const FailureReport &report);

}  // namespace zelfin
