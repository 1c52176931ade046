// The Windows side of replacement_file.h: folder names end at either
// separator, and Windows files carry no permission bits to hand on.
#include "nviewlib/replacement_file.h"

#include <windows.h>

#include <cstdio>

namespace nviewlib {

std::string ReplacementFile::FolderOf(const std::string &path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ReplacementFile::TempStem() {
    char stem[32];
    std::snprintf(stem, sizeof stem, "~nvsave-%lu", static_cast<unsigned long>(GetCurrentProcessId()));
    return stem;
}

void ReplacementFile::TakeTargetsPermissions() {}

}  // namespace nviewlib
