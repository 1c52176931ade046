#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "imagelib/gra.h"
#include "package/content_sums.h"
#include "package/data_file.h"
#include "package/seal.h"
#include "package/splice_list.h"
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

// What the run ends with: the report the window shows, or a quiet end.
struct RunOutcome : FailureReport {
    enum class Kind {
        Result,      // the window shows the report (Failure::None means success)
        EndQuietly,  // the prompt gave no folder: the program ends, nothing shown
    };
    Kind kind = Kind::Result;

    [[nodiscard]] const FailureReport &Report() const { return *this; }
    // A folder that already holds every result and keeps backups: the
    // window asks whether to put them back.
    [[nodiscard]] bool OffersRestore() const {
        return failure == Failure::None && success == Success::AlreadyUpdated && detail.backupsFound;
    }
};

// What the run keeps alive until the program ends: the data file stays open
// after a failure, as the run leaves it.
struct RunState {
    platform::TStringList controlList;
    std::unique_ptr<package::DataFileReader> dataFile;
    // The content list, when the package has one.
    std::optional<package::ContentList> contentList;
    // The result list, when the package has one.
    std::optional<package::ContentList> resultList;
    // The splice records of a lossless package; empty when it has none.
    package::SpliceList spliceList;
};

// Which seal the package is checked against before anything of it is read:
// the program's own block by default; tests give one of their own.
struct SealSource {
    package::SealState state = package::SealState::Empty;
    package::Seal seal;
};
[[nodiscard]] SealSource OwnSealSource();

// Binds the library and opens the package in programFolder ('/'-terminated):
// the library, "zelfin.ini" (a regular file, links followed: a folder or a
// dangling link counts as missing), "zelfin.dat", and "zelfin.sum" and
// "zelfin.result" when anything has those names. FileMissing for a missing
// member, BadPackage for a content or result list that cannot be read, is
// malformed or names a file that is no entry's (a result list must also
// name every entry's file). Throws FileOpenError when "zelfin.ini" exists but
// cannot be opened. member, when given, receives which member a FileMissing
// concerns.
//
// First of all, with a filled seal, every member is compared with it: a
// member that differs, is missing, or is there although it was absent at
// finishing is BadPackage with its name in badMember, before the library is
// loaded or a byte of the control list, the data file or the lists is
// parsed. A malformed seal is BadPackage naming the program itself
// (programName). An empty seal checks nothing.
[[nodiscard]] Failure OpenPackage(Gra &gra, const std::string &programFolder, RunState &state,
                                  MissingMember *member = nullptr, std::string *badMember = nullptr,
                                  const SealSource &seal = OwnSealSource());

// The header lines the passes need. Throws ListIndexError for a missing
// line 1 or 2 and ConvertError for a quality line that is not an integer;
// line 3 ("lossless") is read only where the list has it.
[[nodiscard]] ApplySettings ReadSettings(const platform::TStringList &list, const std::string &targetFolder);

// Sizes, then content when the package has a content list. Writes nothing.
// On a failure the report's detail names every missing file and every file
// of another size (SurveyTargets), whatever the first failure was. With a
// result list, a folder whose every listed file already holds its result is
// no failure but Success::AlreadyUpdated (detail.updated names them all,
// detail.backupsFound says whether there are backups to put back); a folder
// where only some do keeps its failure, with detail.updated and
// detail.notUpdated naming the files.
[[nodiscard]] FailureReport VerifyTargets(const RunState &state, const std::string &targetFolder);

// Puts the backups back (RestoreBackups) for a window's run: Success::Restored
// with the files counted, or NotRestored naming those not back in their
// recorded state.
[[nodiscard]] RunOutcome RestoreRun(const RunState &state, const std::string &targetFolder);

// The applier's run up to the application: bind the library, find the
// package, prompt for the target folder (opening where the pictures are), read
// the quality and backup lines, verify. ready is true when the application is
// all that is left; a folder already updated is an outcome of its own
// (Success::AlreadyUpdated).
struct PreparedRun {
    RunOutcome outcome;
    bool ready = false;
    ApplySettings settings;
};
[[nodiscard]] PreparedRun PrepareRun(Gra &gra, const std::string &programFolder, const FolderPrompt &prompt,
                                     RunState &state);

// PrepareRun's steps after OpenPackage, for a front end that opened the
// package itself (against a seal of its own) and keeps state between the
// two: the prompt, the header lines, verification.
[[nodiscard]] PreparedRun PrepareOpenedRun(const std::string &programFolder, const FolderPrompt &prompt,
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
