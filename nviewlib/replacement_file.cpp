#include "nviewlib/replacement_file.h"

#include <cstdio>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace nviewlib {

namespace {

std::string FolderOf(const std::string &path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A hidden name per process, so that two programs saving into one folder
// rarely compete for a name; exclusive creation settles it when they do.
// (snprintf, not std::to_string: the latter's digit table is a unique global
// that would join the library's exports.)
std::string TempStem() {
    char stem[32];
    std::snprintf(stem, sizeof stem, ".nvsave-%ld", static_cast<long>(getpid()));
    return stem;
}

}  // namespace

ReplacementFile::~ReplacementFile() {
    if (!committed_) Discard();
}

void ReplacementFile::Discard() {
    file_.Close();
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool ReplacementFile::Create(const std::string &target) {
    target_ = target;
    platform::FreshFile fresh = platform::CreateFreshFile(FolderOf(target), TempStem(), ".tmp", 0666);
    if (!fresh.file.IsOpen()) return false;
    file_ = std::move(fresh.file);
    temp_ = std::move(fresh.path);
    struct stat old;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(file_.Descriptor(), old.st_mode & 07777);
    return true;
}

bool ReplacementFile::Write(const void *data, size_t size) {
    return file_.IsOpen() && file_.WriteAll(data, size);
}

bool ReplacementFile::Commit(Flush flush) {
    if (!file_.IsOpen()) return false;
    const bool synced = flush == Flush::ByCaller || file_.Sync();
    const bool closed = file_.Close();
    if (!synced || !closed) return false;
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return false;
    committed_ = true;
    temp_.clear();
    return true;
}

}  // namespace nviewlib
