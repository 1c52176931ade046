#include "zelfin/engine/applier_run.h"

#include <set>

#include "package/package_files.h"
#include "platform/cp932.h"
#include "platform/file.h"
#include "platform/int_text.h"
#include "platform/path.h"
#include "zelfin/engine/entry_paths.h"
#include "zelfin/engine/own_seal.h"
#include "zelfin/engine/restore.h"
#include "zelfin/engine/target_survey.h"

namespace zelfin {

namespace {

// Far above any real list (80 bytes per file): refuses to allocate for a
// planted huge file.
constexpr int64_t kMaxContentListSize = int64_t{64} << 20;

// needsEveryEntry: the list must also give every entry's file a line (the
// result list: a file it does not name could not be checked).
Failure OpenContentList(const std::string &path, const platform::TStringList &controlList,
                        std::optional<package::ContentList> &out, bool needsEveryEntry) {
    out.reset();
    if (!platform::FileExists(path)) return Failure::None;
    platform::File file = platform::File::OpenRead(path);
    if (!file.IsOpen()) return Failure::BadPackage;
    const int64_t size = file.Size();
    if (size < 0 || size > kMaxContentListSize) return Failure::BadPackage;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (file.Read(bytes.data(), bytes.size()) != size) return Failure::BadPackage;
    std::optional<package::ContentList> list = package::ParseContentList(bytes);
    if (!list || !package::NamesAreEntries(*list, controlList)) return Failure::BadPackage;
    if (needsEveryEntry && !package::CoversEveryEntry(*list, controlList)) return Failure::BadPackage;
    out = std::move(list);
    return Failure::None;
}

// A result the window shows, carrying everything the report says.
RunOutcome OutcomeOf(const FailureReport &report) {
    RunOutcome outcome;
    static_cast<FailureReport &>(outcome) = report;
    return outcome;
}

}  // namespace

SealSource OwnSealSource() {
    SealSource source;
    source.state = ReadOwnSeal(source.seal);
    return source;
}

Failure OpenPackage(Gra &gra, const std::string &programFolder, RunState &state, MissingMember *member,
                    std::string *badMember, const SealSource &seal) {
    const auto missing = [member](MissingMember which) {
        if (member != nullptr) *member = which;
        return Failure::FileMissing;
    };
    const auto bad = [badMember](const std::string &name) {
        if (badMember != nullptr) *badMember = name;
        return Failure::BadPackage;
    };
    if (member != nullptr) *member = MissingMember::None;
    if (badMember != nullptr) badMember->clear();
    // Before anything of the package is parsed or loaded: a member changed
    // after finishing is not read at all.
    if (seal.state == package::SealState::Malformed) return bad(platform::ExtractFileName(platform::ExecutablePath()));
    if (seal.state == package::SealState::Filled) {
        const package::SealCheck check = package::CheckSeal(seal.seal, programFolder);
        if (check.verdict != package::SealVerdict::Intact) return bad(check.member);
    }
    if (!gra.LoadFrom(programFolder)) return missing(MissingMember::Library);

    // A file, not just a name: a folder or a dangling link is no control list.
    const std::string listPath = programFolder + package::kControlListName;
    if (!platform::IsRegularFile(listPath)) return missing(MissingMember::ControlList);
    state.controlList.LoadFromFile(listPath);

    state.dataFile = std::make_unique<package::DataFileReader>(programFolder + package::kDataFileName);
    if (!state.dataFile->IsOpen()) return missing(MissingMember::DataFile);

    if (const Failure failure = OpenContentList(programFolder + package::kContentListName, state.controlList,
                                                state.contentList, false);
        failure != Failure::None)
        return bad(package::kContentListName);
    if (const Failure failure = OpenContentList(programFolder + package::kResultListName, state.controlList,
                                                state.resultList, true);
        failure != Failure::None)
        return bad(package::kResultListName);
    std::optional<package::SpliceList> splices = package::ReadSpliceListFile(programFolder + package::kSpliceListName);
    if (!splices) return bad(package::kSpliceListName);
    state.spliceList = std::move(*splices);
    return Failure::None;
}

ApplySettings ReadSettings(const platform::TStringList &list, const std::string &targetFolder) {
    ApplySettings settings;
    settings.targetFolder = targetFolder;
    settings.quality = platform::StrToInt(list[package::kQualityLine]);
    settings.backup = package::BackupLineMeansOn(list[package::kBackupLine]);
    // Line 3 is our extension: a list of only the three designed header
    // lines the applier reads is a complete package without entries.
    settings.lossless =
        list.Count() > package::kPatchModeLine && package::PatchModeLineMeansLossless(list[package::kPatchModeLine]);
    return settings;
}

FailureReport VerifyTargets(const RunState &state, const std::string &targetFolder) {
    FailureReport report;
    if (const Failure failure = VerifyEntries(state.controlList, targetFolder); failure != Failure::None) {
        report.failure = failure;
    } else if (state.contentList) {
        report = VerifyContent(*state.contentList, targetFolder);
    }
    if (report.failure == Failure::None) return report;
    // The designed pass stops at the first problem; the user is told all of
    // them, and whether the files already hold what the package writes.
    const std::vector<FileSurvey> survey =
        SurveyTargets(state.controlList, state.contentList, targetFolder, state.resultList);
    report.detail = DetailOf(survey);
    if (!survey.empty() && report.detail.updated.size() == survey.size()) {
        FailureReport updated;
        updated.success = Success::AlreadyUpdated;
        updated.detail = report.detail;
        return updated;
    }
    return report;
}

RunOutcome RestoreRun(const RunState &state, const std::string &targetFolder) {
    const RestoreResult result = RestoreBackups(state.controlList, state.contentList, targetFolder);
    FailureReport report;
    if (result.notRestored.empty()) {
        report.success = Success::Restored;
        report.filesUpdated = result.files;
    } else {
        report.failure = Failure::NotRestored;
        report.notRestored = result.notRestored;
    }
    return OutcomeOf(report);
}

PreparedRun PrepareRun(Gra &gra, const std::string &programFolder, const FolderPrompt &prompt, RunState &state) {
    MissingMember member = MissingMember::None;
    std::string badMember;
    if (const Failure failure = OpenPackage(gra, programFolder, state, &member, &badMember);
        failure != Failure::None) {
        PreparedRun run;
        run.outcome = OutcomeOf(FailureOf(failure, badMember));
        run.outcome.detail.member = member;
        return run;
    }
    return PrepareOpenedRun(programFolder, prompt, state);
}

PreparedRun PrepareOpenedRun(const std::string &programFolder, const FolderPrompt &prompt, RunState &state) {
    PreparedRun run;
    const platform::TStringList &list = state.controlList;
    FolderQuestion question;
    question.titleUtf8 = platform::Cp932ToUtf8ForDisplay(list[package::kPromptTitleLine]);
    question.start = FindPromptStart(list, state.contentList, state.resultList, programFolder);
    std::string folder = prompt(question);

    // Read even when no folder was chosen, so a broken quality line is
    // reported rather than passed over in silence.
    run.settings = ReadSettings(list, std::string());

    // Every folder here is at least "/"; an empty answer means none was chosen.
    if (folder.empty()) {
        run.outcome = RunOutcome{};
        run.outcome.kind = RunOutcome::Kind::EndQuietly;
        return run;
    }
    if (folder.back() != platform::kPathSeparator) folder += platform::kPathSeparator;
    run.settings.targetFolder = folder;

    const FailureReport verified = VerifyTargets(state, folder);
    if (verified.failure != Failure::None || verified.success == Success::AlreadyUpdated) {
        run.outcome = OutcomeOf(verified);
        return run;
    }
    run.ready = true;
    return run;
}

RunOutcome FinishRun(const Gra &gra, RunState &state, const ApplySettings &given, ApplyObserver *observer) {
    ApplySettings settings = given;
    if (state.resultList) settings.results = state.resultList;
    settings.splices = state.spliceList;
    FailureReport report;
    const Failure failure = ApplyEntries(state.controlList, *state.dataFile, settings, gra, observer, &report);
    report.failure = failure;
    RunOutcome outcome = OutcomeOf(report);
    if (failure != Failure::None) return outcome;
    state.dataFile->Close();
    // One file per distinct name, as the application groups them.
    std::set<std::string> names;
    const int count = package::EntryCount(state.controlList);
    for (int k = 1; k <= count; ++k)
        names.insert(state.controlList[package::EntryLine(k, package::EntryField::Name)]);
    outcome.filesUpdated = static_cast<int>(names.size());
    if (settings.backup && count > 0) {
        const std::string first = state.controlList[package::EntryLine(1, package::EntryField::Name)];
        outcome.backupExample = platform::Cp932ToUtf8ForDisplay(BackupName(first));
    }
    return outcome;
}

RunOutcome RunApplier(Gra &gra, const std::string &programFolder, const FolderPrompt &prompt, RunState &state,
                      ApplyObserver *observer) {
    PreparedRun prepared = PrepareRun(gra, programFolder, prompt, state);
    if (!prepared.ready) return prepared.outcome;
    return FinishRun(gra, state, prepared.settings, observer);
}

}  // namespace zelfin
