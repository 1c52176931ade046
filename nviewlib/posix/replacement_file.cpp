// The POSIX side of replacement_file.h: the new file takes the target's
// permission bits.
#include "nviewlib/replacement_file.h"

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace nviewlib {

std::string ReplacementFile::FolderOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A hidden name. (snprintf, not std::to_string: the latter's digit table is
// a unique global that would join the library's exports.)
std::string ReplacementFile::TempStem() {
    char stem[32];
    std::snprintf(stem, sizeof stem, ".nvsave-%ld", static_cast<long>(getpid()));
    return stem;
}

void ReplacementFile::TakeTargetsPermissions() {
    struct stat old;
    if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        (void)file_.SetPermissionBits(static_cast<int>(old.st_mode & 07777));
}

}  // namespace nviewlib
