#pragma once
#include <string>
#include <vector>

#include "zelfin/engine/failure.h"
#include "zelfin/engine/target_folder.h"

namespace zelfin {

// One file's finished work, all names inside the target folder.
struct Replacement {
    std::string target;       // the old picture, replaced by newPicture
    std::string newPicture;   // written complete beside it
    std::string backup;       // the backup name; empty with backups off
    std::string backupCopy;   // the old file's bytes, to become the backup
    // The new picture's SHA-256 where it was written from memory and hashed
    // there; empty when it must be read back to be checked.
    std::string newPictureHash;
};

// Renames every replacement into place, in order: an existing backup aside,
// the copy to the backup name, the old picture aside, the new picture to
// the target name. The old files wait under fresh names and are removed only
// after the last rename; any rename that fails undoes every one before it,
// in reverse. None, WriteFailed (everything as before: the new pictures and
// copies back under their own names for the caller's clean-up) or
// NotRolledBack (an undo failed; files set aside stay where they are).
[[nodiscard]] Failure PutIntoPlace(TargetFolder &folder, const std::vector<Replacement> &replacements);

}  // namespace zelfin
