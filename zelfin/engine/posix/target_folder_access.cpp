// The target folder reached through an open descriptor of it.
#include "zelfin/engine/target_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelfin {

// The folder is opened once here. If the path cannot be opened as a directory, fd_ stays negative
// and every operation below fails or does nothing.
TargetFolder::TargetFolder(std::string path) : path_(std::move(path)) {
    fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

TargetFolder::~TargetFolder() {
    if (fd_ >= 0) close(fd_);
}

// Both names are resolved against the same descriptor, so the rename stays inside the folder that
// was opened.
bool TargetFolder::Rename(const std::string &from, const std::string &to) const {
    return fd_ >= 0 && renameat(fd_, from.c_str(), fd_, to.c_str()) == 0;
}

void TargetFolder::Remove(const std::string &name) const {
    if (fd_ >= 0) (void)unlinkat(fd_, name.c_str(), 0);
}

bool TargetFolder::Has(const std::string &name) const {
    struct stat st;
    // With AT_SYMLINK_NOFOLLOW, a symbolic link counts as present even when it points nowhere.
    return fd_ >= 0 && fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace zelfin
