#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "imagelib/gra.h"
#include "package/content_sums.h"
#include "package/data_file.h"
#include "platform/string_list.h"
#include "zelfin/engine/apply_progress.h"
#include "zelfin/engine/entry_passes.h"
#include "zelfin/engine/failure.h"
#include "zelfin/engine/prompt_start.h"

namespace zelfin {

// What the folder question shows: header line 0 as UTF-8 for its title, and
// where it opens (FindPromptStart).
struct FolderQuestion {
    std::string titleUtf8;
    PromptStart start;
};

// Asks the user for the target folder. Returns the chosen folder as a
// file-system path, empty when none was given.
using FolderPrompt = std::function<std::string(const FolderQuestion &question)>;

struct RunOutcome {
    enum class Kind {
        Result,      // the window shows failure (Failure::None means success)
        EndQuietly,  // the prompt gave no folder: the program ends, nothing shown
    };
    Kind kind = Kind::Result;
    Failure failure = Failure::None;
    std::string fileName;  // the file a content mismatch or a failed write concerns (UTF-8)
    // For a failed write: what happened to that file, and the image library's reason.
    FileProblem problem = FileProblem::None;
    std::string reason;
    // For a missing file or a size mismatch: which files, for the line under the text.
    VerifyDetail detail;
    // For a success: files written, and the first one's backup name (empty without backups).
    int filesUpdated = 0;
    std::string backupExample;

    [[nodiscard]] FailureReport Report() const {
        return {failure, fileName, problem, reason, detail, filesUpdated, backupExample};
    }
};

// What the run keeps alive until the program ends: the data file stays open
// after a failure, as the run leaves it.
struct RunState {
    platform::TStringList controlList;
    std::unique_ptr<package::DataFileReader> dataFile;
    // The content list, when the package has one.
    std::optional<package::ContentList> contentList;
};

// Binds the library and opens the package in programFolder ('/'-terminated):
// the library, "zelfin.ini" (a regular file, links followed: a folder or a
// dangling link counts as missing), "zelfin.dat", and "zelfin.sum" when
// anything has that name. FileMissing for a missing member, BadPackage for
// a content list that cannot be read, is malformed or names a file that is
// no entry's. Throws FileOpenError when "zelfin.ini" exists but cannot be
// opened. member, when given, receives which member a FileMissing concerns.
[[nodiscard]] Failure OpenPackage(Gra &gra, const std::string &programFolder, RunState &state,
                                  MissingMember *member = nullptr);

// The header lines the passes need. Throws ListIndexError for a missing
// line 1 or 2 and ConvertError for a quality line that is not an integer;
// line 3 ("lossless") is read only where the list has it.
[[nodiscard]] ApplySettings ReadSettings(const platform::TStringList &list, const std::string &targetFolder);

// Sizes, then content when the package has a content list. Writes nothing.
// On a failure the report's detail names every missing file and every file
// of another size (SurveyTargets), whatever the first failure was.
[[nodiscard]] FailureReport VerifyTargets(const RunState &state, const std::string &targetFolder);

// The applier's run up to the application: bind the library, find the
// package, prompt for the target folder (opening where the pictures are), read the quality and backup lines,
// verify. ready is true when the application is all that is left.
struct PreparedRun {
    RunOutcome outcome;
    bool ready = false;
    ApplySettings settings;
};
[[nodiscard]] PreparedRun PrepareRun(Gra &gra, const std::string &programFolder, const FolderPrompt &prompt,
                                     RunState &state);

// The application of a prepared run; closes the data file after success,
// and then says how many files were written and, with backups, the first
// one's backup name.
[[nodiscard]] RunOutcome FinishRun(const Gra &gra, RunState &state, const ApplySettings &settings,
                                   ApplyObserver *observer = nullptr);

// PrepareRun then FinishRun, on the calling thread. Platform failures (an
// unreadable control list, a missing header line, a line that is not an
// integer) are thrown for the program's top-level report.
[[nodiscard]] RunOutcome RunApplier(Gra &gra, const std::string &programFolder, const FolderPrompt &prompt,
                                    RunState &state, ApplyObserver *observer = nullptr);

}  // namespace zelfin
