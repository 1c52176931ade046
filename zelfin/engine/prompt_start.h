#pragma once
#include <optional>
#include <string>

#include "package/content_sums.h"
#include "platform/string_list.h"

namespace zelfin {

// Where the folder question opens.
struct PromptStart {
    std::string folder;  // ends in '/'
    // The folder holds every listed file as the package expects it: the
    // question opens with it chosen, so confirming is all that is left.
    // Otherwise it opens there with nothing chosen.
    bool holdsPictures = false;
};

// At most this many sub-folders of the program's parent are looked into:
// a parent such as a downloads folder may hold thousands.
inline constexpr size_t kMaxFoldersSearched = 256;

// Recipients put the package beside or inside their pictures' folder: looks
// for a folder that holds every file the entries name with its recorded size
// (and, where the content list has it, its recorded content), or with a
// result list each file either so or already holding its result, among
// programFolder ('/'-terminated), its parent and the parent's sub-folders,
// in that order; the first found is chosen. None found (or no entries): the
// parent, nothing chosen. Reads sizes first and hashes only in a folder
// where every size matches; writes nothing.
[[nodiscard]] PromptStart FindPromptStart(const platform::TStringList &list,
                                          const std::optional<package::ContentList> &sums,
                                          const std::optional<package::ContentList> &results,
                                          const std::string &programFolder);

}  // namespace zelfin
