#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "package/content_sums.h"
#include "platform/string_list.h"

namespace zelfin {

struct RestoreResult {
    int files = 0;                         // distinct files of the list
    std::vector<std::string> notRestored;  // UTF-8 names not back to their recorded state
};

// Puts the backups of the listed files back: for every distinct file of the
// control list, in order of first appearance, whose backup (the name the
// application pass gives it) is a regular file, the backup's bytes replace
// the file (written beside it and renamed: the file is either as it was or
// the whole backup). With a content list only a backup whose SHA-256 is the
// recorded one is used; without one only a backup of the recorded size.
// A file counts as restored when afterwards its hash (with a content list)
// or its size (without) is the recorded one, whether or not a backup was
// needed. each(number, total, name) is told of every file before it is
// looked at. Throws ConvertError for a size line that is not an integer.
[[nodiscard]] RestoreResult RestoreBackups(
    const platform::TStringList &list, const std::optional<package::ContentList> &sums,
    const std::string &targetFolder,
    const std::function<void(int number, int total, const std::string &nameUtf8)> &each = {});

}  // namespace zelfin
