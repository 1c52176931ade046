// The Windows side of replacement_file.h: the finished file is moved over the
// target with MoveFileExW (replace existing, write through). Windows files
// carry no permission bits to hand on.
#include "nviewlib/replacement_file.h"

#include <windows.h>

#include <cstdio>

#include "platform/win32/replace_file.h"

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

bool ReplacementFile::MoveOverTarget() { return platform::win32::ReplaceFile(temp_, target_); }

}  // namespace nviewlib
