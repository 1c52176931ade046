#include "zelfin/engine/prompt_start.h"

#include <algorithm>
#include <vector>

#include "package/package_files.h"
#include "platform/file.h"
#include "platform/path.h"
#include "zelfin/engine/entry_paths.h"
#include "zelfin/engine/target_survey.h"

namespace zelfin {

namespace {

bool All(const std::vector<FileSurvey> &survey, bool updatedToo) {
    return !survey.empty() && std::all_of(survey.begin(), survey.end(), [updatedToo](const FileSurvey &f) {
        return f.state == FileState::Ok || (updatedToo && f.state == FileState::Updated);
    });
}

bool HoldsPictures(const platform::TStringList &list, const std::optional<package::ContentList> &sums,
                   const std::optional<package::ContentList> &results, const std::string &folder) {
    // Most folders hold none of the files: one look at the first listed
    // name ends there, before every name is opened.
    if (package::EntryCount(list) < 1) return false;
    const std::optional<EntryPaths> first =
        MakeEntryPaths(folder, list[package::EntryLine(1, package::EntryField::Name)]);
    if (!first || !platform::IsRegularFile(first->target)) return false;
    // Sizes alone rule out nearly every folder without reading a byte.
    const std::vector<FileSurvey> sizes = SurveyTargets(list, std::nullopt, folder);
    if (All(sizes, false)) return !sums || All(SurveyTargets(list, sums, folder), false);
    // Files already updated have other sizes: only where every name is
    // there are they hashed against the results.
    const bool allThere = std::none_of(sizes.begin(), sizes.end(),
                                       [](const FileSurvey &f) { return f.state == FileState::Missing; });
    return results && allThere && All(SurveyTargets(list, sums, folder, results), true);
}

// "/a/b/" -> "/a/"; a root stays itself.
std::string ParentFolder(const std::string &folder) {
    if (folder.size() <= 1) return folder;
    const std::string parent = platform::ExtractFilePath(folder.substr(0, folder.size() - 1));
    return parent.empty() ? folder : parent;
}

}  // namespace

PromptStart FindPromptStart(const platform::TStringList &list, const std::optional<package::ContentList> &sums,
                            const std::optional<package::ContentList> &results, const std::string &programFolder) {
    const std::string parent = ParentFolder(programFolder);
    std::vector<std::string> candidates{programFolder};
    if (parent != programFolder) {
        candidates.push_back(parent);
        std::vector<std::string> names = platform::SubFolderNames(parent, kMaxFoldersSearched);
        // The same answer on every system, whatever order the folder lists in.
        std::sort(names.begin(), names.end());
        for (const std::string &name : names) {
            const std::string folder = parent + name + platform::kPathSeparator;
            if (folder != programFolder) candidates.push_back(folder);
        }
    }
    for (const std::string &folder : candidates)
        if (HoldsPictures(list, sums, results, folder)) return {folder, true};
    return {parent, false};
}

}  // namespace zelfin
