// The target folder on Windows: names inside it through the platform's file
// primitives (the wide-character API); a rename replaces in one step.
#include "zelfin/engine/target_folder.h"

#include "platform/file.h"

namespace zelfin {

TargetFolder::TargetFolder(std::string path) : path_(std::move(path)) { open_ = platform::IsDirectory(path_); }

TargetFolder::~TargetFolder() = default;

bool TargetFolder::Rename(const std::string &from, const std::string &to) const {
    return open_ && platform::ReplaceByRename(path_ + from, path_ + to);
}

void TargetFolder::Remove(const std::string &name) const {
    if (open_) platform::DeleteFile(path_ + name);
}

bool TargetFolder::Has(const std::string &name) const {
    return open_ && platform::FileExists(path_ + name);
}

}  // namespace zelfin
