#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imagelib/gra.h"
#include "zelfin/engine/applier_run.h"

namespace zelfin::web {

// The page's module works on files in its own memory: the page copies the
// chosen package members into kPackageFolder and the listed pictures (with
// any file already under a backup name) into kPictureFolder, runs the
// engine there exactly as the programs run it on disk, and writes back what
// changed.
inline constexpr const char *kPackageFolder = "/package/";
inline constexpr const char *kPictureFolder = "/pictures/";
// The page's own name, for a seal it carries that cannot be read.
inline constexpr const char *kPageName = "zelfin.html";

// The seal finishing wrote into the page (kSealBlockSize bytes), as the
// engine checks it: the page binds the library compiled into it, so the
// package's library file is not among the members it needs or checks. A
// block of another size is Malformed.
[[nodiscard]] SealSource PageSealSource(const uint8_t *block, size_t size);

// The package as the page opened it, kept from the summary to the run so
// that its members are read and checked once.
struct OpenedPackage {
    Gra gra;
    RunState state;
    bool open = false;
};

// What the page learns from the package before it reads any picture.
struct PackageSummary {
    // Failure::None when the package opened; otherwise what the window of
    // the programs would say (WindowText of it is the page's message).
    FailureReport report;
    // Header line 0 (the folder question), UTF-8 for display.
    std::string titleUtf8;
    // Every listed file once, in order of first appearance, UTF-8 without
    // folder; backupNames the names their old files are kept under (empty
    // with backups off or for a name that has none).
    std::vector<std::string> targetNames;
    std::vector<std::string> backupNames;
};

// Opens the package in kPackageFolder into package as the applier does
// (seal first, then the control list, the data file and the lists); open
// says whether it did. A control list whose entries cannot be planned still
// opens: the run reports that failure in the programs' words, with whatever
// names could be read listed. Throws the platform errors OpenPackage and the
// header lines throw.
[[nodiscard]] PackageSummary SummarisePackage(OpenedPackage &package, const SealSource &seal);

// The applier's run on kPictureFolder with the package SummarisePackage
// opened: verification, the application as one transaction, the result
// check. The report is what the programs' result window would show;
// filesChanged says whether anything in kPictureFolder may have changed
// (false for every failure, which leaves the folder as it was). Throws the
// platform errors RunApplier throws. The package must be open.
struct PageOutcome {
    FailureReport report;
    bool filesChanged = false;
};
[[nodiscard]] PageOutcome RunPageApplier(OpenedPackage &package, ApplyObserver *observer);

// The caption of the programs' result window for this report: "完了" for a
// success, "ｴﾗｰ" otherwise.
[[nodiscard]] const char *CaptionOf(const FailureReport &report);

}  // namespace zelfin::web
