#pragma once
#include <string>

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
    BadPackage,       // the content list is unreadable or does not fit the package
};

// A failure and, where the text names one, the file it concerns (UTF-8, no
// folder).
struct FailureReport {
    Failure failure = Failure::None;
    std::string fileName;
};

// The fixed text of a failure, UTF-8; empty for None. For the failures the
// applier has always reported this is the whole text.
[[nodiscard]] const char *FailureText(Failure failure);

// What the result window shows: the fixed text, and for the failures that
// leave the folder as it was, a second line saying so. A content mismatch
// names its file.
[[nodiscard]] std::string WindowText(const FailureReport &report);

}  // namespace zelfin
