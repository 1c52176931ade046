/*
 * Drives the engine for the page. PageSealSource turns the page's seal block into the SealSource
 * the engine checks. SummarisePackage opens the package into an OpenedPackage and lists its
 * targets and backups. RunPageApplier then runs the rest of the applier on that same RunState.
 * CaptionOf chooses the result caption for either report.
 */
#include "zelfin/web/page_run.h"

#include <algorithm>
#include <variant>

#include "package/package_files.h"
#include "package/seal.h"
#include "platform/cp932.h"
#include "zelfin/engine/apply_plan.h"
#include "zelfin/engine/result_view.h"

namespace zelfin::web {

SealSource PageSealSource(const uint8_t *block, size_t size) {
    SealSource source;
    // A null block, or any size other than kSealBlockSize, is marked Malformed without being read.
    if (block == nullptr || size != package::kSealBlockSize) {
        source.state = package::SealState::Malformed;
        return source;
    }
    source.state = package::ReadSeal(block, source.seal);
    // The image library's member is removed from the seal, so it is neither required nor checked.
    std::erase_if(source.seal, [](const package::SealedMember &member) {
        return member.name == package::kImageLibraryName;
    });
    return source;
}

PackageSummary SummarisePackage(OpenedPackage &opened, const SealSource &seal) {
    PackageSummary summary;
    // The open flag is cleared first, so a failed open never leaves an earlier package marked as
    // open.
    opened.open = false;
    if (seal.state == package::SealState::Malformed) {
        summary.report = FailureOf(Failure::BadPackage, kPageName);
        return summary;
    }
    RunState &state = opened.state;
    MissingMember member = MissingMember::None;
    std::string badMember;
    if (const Failure failure = OpenPackage(opened.gra, kPackageFolder, state, &member, &badMember, seal);
        failure != Failure::None) {
        // The report names the bad member and also records which member was missing.
        summary.report = FailureOf(failure, badMember);
        summary.report.detail.member = member;
        return summary;
    }
    summary.titleUtf8 = platform::Cp932ToUtf8ForDisplay(state.controlList[package::kPromptTitleLine]);
    const ApplySettings settings = ReadSettings(state.controlList, kPictureFolder);
    const std::variant<ApplyPlan, Failure> planned =
        MakeApplyPlan(state.controlList, state.dataFile->Size(), settings.backup);
    // When no plan can be made, both lists stay empty but the package still counts as open; the
    // failure is reported by the later run.
    if (const ApplyPlan *plan = std::get_if<ApplyPlan>(&planned)) {
        for (const FileJob &job : *plan) {
            summary.targetNames.push_back(job.name);
            if (!job.backupName.empty()) summary.backupNames.push_back(job.backupName);
        }
    }
    opened.open = true;
    return summary;
}

PageOutcome RunPageApplier(OpenedPackage &opened, ApplyObserver *observer) {
    PageOutcome result;
    // The question is ignored, and the answer is always kPictureFolder.
    const FolderPrompt prompt = [](const FolderQuestion &) { return std::string(kPictureFolder); };
    const PreparedRun prepared = PrepareOpenedRun(kPackageFolder, prompt, opened.state);
    if (!prepared.ready) {
        result.report = prepared.outcome.Report();
        return result;
    }
    const RunOutcome outcome = FinishRun(opened.gra, opened.state, prepared.settings, observer);
    result.report = outcome.Report();
    // filesChanged is true only for a run that ended without a failure.
    result.filesChanged = outcome.failure == Failure::None;
    return result;
}

const char *CaptionOf(const FailureReport &report) {
    return report.failure == Failure::None ? result_view::kDoneCaption : result_view::kErrorCaption;
}

}  // namespace zelfin::web
