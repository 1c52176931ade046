#pragma once
#include <optional>
#include <string>
#include <vector>

#include "package/content_sums.h"
#include "platform/string_list.h"
#include "zelfin/engine/failure.h"

namespace zelfin {

// The state of one listed file in the target folder.
enum class FileState {
    Ok,              // there, with its recorded size (and content, with a content list)
    Missing,         // cannot be opened, or its name is not a plain file name
    SizeDiffers,     // a size differs from a recorded one
    ContentDiffers,  // the recorded size, other bytes than the package was made for
    Updated,         // already holds the result the package writes
};

struct FileSurvey {
    std::string name;  // UTF-8 for display, no folder
    FileState state = FileState::Ok;
    // A file stands under the entry's backup name ("~"): the package may
    // have been applied here already.
    bool backupExists = false;
};

// Every distinct file the entries name, in order of first appearance, with
// its state in targetFolder (UTF-8, ending in '/'). Unlike the verification
// pass it never stops early and never throws: a size line that is not an
// integer counts as a differing size. The content is hashed only for a file
// of the right size that the content list names, and, with a result list,
// for a file that differs (Updated when it holds its result). Writes nothing.
[[nodiscard]] std::vector<FileSurvey> SurveyTargets(const platform::TStringList &list,
                                                    const std::optional<package::ContentList> &sums,
                                                    const std::string &targetFolder,
                                                    const std::optional<package::ContentList> &results = {});

// The files a failure line names: the missing ones, those whose size
// differs, and whether any of those has its backup beside it; when some but
// not all files are Updated, which are and which are not.
[[nodiscard]] VerifyDetail DetailOf(const std::vector<FileSurvey> &survey);

}  // namespace zelfin
