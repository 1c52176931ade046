/*
 * Surveys the target folder in three passes over one list of distinct files, keyed by each entry's
 * code page 932 name. The first pass opens each new name once, records its size and whether its
 * backup exists, then checks every entry naming it against that size. The second hashes only files
 * still Ok that the content list names. The third, given a result list, hashes files whose size or
 * content differs and marks them Updated on a match. DetailOf then folds the states into the lists
 * a failure line reports.
 */
#include "zelfin/engine/target_survey.h"

#include <map>

#include "package/package_files.h"
#include "platform/cp932.h"
#include "platform/file.h"
#include "platform/int_text.h"
#include "zelfin/engine/entry_paths.h"

namespace zelfin {

std::vector<FileSurvey> SurveyTargets(const platform::TStringList &list,
                                      const std::optional<package::ContentList> &sums,
                                      const std::string &targetFolder,
                                      const std::optional<package::ContentList> &results) {
    std::vector<FileSurvey> survey;
    std::map<std::string, size_t> byName;  // code page 932 name -> index in survey
    std::vector<std::optional<EntryPaths>> paths;
    std::vector<int64_t> sizes;  // the file's size, -1 when it cannot be opened
    const int count = package::EntryCount(list);
    for (int k = 1; k <= count; ++k) {
        const std::string &name = list[package::EntryLine(k, package::EntryField::Name)];
        // A name repeated over several entries keeps its first index, so survey, paths and sizes
        // stay parallel by that index.
        auto [at, added] = byName.emplace(name, survey.size());
        if (added) {
            FileSurvey file;
            file.name = platform::Cp932ToUtf8ForDisplay(name);
            paths.push_back(MakeEntryPaths(targetFolder, name));
            // Stays -1 when the name gives no entry paths or the file will not open; the file is
            // then Missing, and later entries naming it skip the size check.
            int64_t size = -1;
            if (paths.back()) {
                platform::File opened = platform::File::OpenRead(paths.back()->target);
                if (opened.IsOpen()) size = opened.Size();
                file.backupExists =
                    !paths.back()->backup.empty() && platform::IsRegularFile(paths.back()->backup);
            }
            if (size < 0) file.state = FileState::Missing;
            sizes.push_back(size);
            survey.push_back(file);
        }
        FileSurvey &file = survey[at->second];
        if (file.state != FileState::Ok) continue;
        const std::optional<int32_t> recorded =
            platform::TryStrToInt(list[package::EntryLine(k, package::EntryField::Size)]);
        // Every entry naming the file is checked: with sizes 100 and 120 recorded and a 100-byte
        // file, the second entry makes it SizeDiffers.
        if (!recorded || *recorded != sizes[at->second]) file.state = FileState::SizeDiffers;
    }
    if (sums) {
        for (const package::ContentSum &sum : *sums) {
            const auto at = byName.find(sum.name);
            if (at == byName.end() || survey[at->second].state != FileState::Ok) continue;
            // A state still Ok means the file opened, which needs its paths, so the dereference
            // has a value.
            const std::optional<std::string> hash = package::Sha256OfFile(paths[at->second]->target);
            if (!hash) {
                survey[at->second].state = FileState::Missing;
            } else if (*hash != sum.hash) {
                survey[at->second].state = FileState::ContentDiffers;
            }
        }
    }
    if (!results) return survey;
    for (const package::ContentSum &result : *results) {
        const auto at = byName.find(result.name);
        if (at == byName.end()) continue;
        FileSurvey &file = survey[at->second];
        // Only a differing file can already hold the result; Ok and Missing ones stay as they are.
        if (file.state != FileState::SizeDiffers && file.state != FileState::ContentDiffers) continue;
        const std::optional<std::string> hash = package::Sha256OfFile(paths[at->second]->target);
        if (hash && *hash == result.hash) file.state = FileState::Updated;
    }
    return survey;
}

VerifyDetail DetailOf(const std::vector<FileSurvey> &survey) {
    VerifyDetail detail;
    detail.listed = survey.size();
    for (const FileSurvey &file : survey) {
        if (file.state == FileState::Missing) detail.missing.push_back(file.name);
        if (file.state == FileState::SizeDiffers) detail.differing.push_back(file.name);
        if (file.state == FileState::Updated) {
            detail.updated.push_back(file.name);
        } else {
            detail.notUpdated.push_back(file.name);
        }
        // A backup counts only beside a file whose size differs or that already holds its result.
        if (file.state == FileState::SizeDiffers || file.state == FileState::Updated)
            detail.backupsFound = detail.backupsFound || file.backupExists;
    }
    // Named only for a folder partly updated.
    if (detail.updated.empty()) detail.notUpdated.clear();
    return detail;
}

}  // namespace zelfin
