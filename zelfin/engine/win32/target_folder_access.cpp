// The target folder on Windows: names inside it through the wide-character
// API; a rename replaces in one step (MoveFileExW, write-through).
#include "zelfin/engine/target_folder.h"

#include <windows.h>

#include "platform/win32/replace_file.h"
#include "platform/win32/wide_path.h"

namespace zelfin {

TargetFolder::TargetFolder(std::string path) : path_(std::move(path)) {
    const std::wstring wide = platform::win32::WidePath(path_);
    const DWORD a = wide.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide.c_str());
    open_ = a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

TargetFolder::~TargetFolder() = default;

bool TargetFolder::Rename(const std::string &from, const std::string &to) const {
    return open_ && platform::win32::ReplaceFile(path_ + from, path_ + to);
}

void TargetFolder::Remove(const std::string &name) const {
    if (!open_) return;
    const std::wstring wide = platform::win32::WidePath(path_ + name);
    if (!wide.empty()) DeleteFileW(wide.c_str());
}

bool TargetFolder::Has(const std::string &name) const {
    const std::wstring wide = platform::win32::WidePath(path_ + name);
    return open_ && !wide.empty() && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace zelfin
