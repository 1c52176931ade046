// The part of replacement_file.h that both systems share; what differs
// (folder names, the temporary stem, permission bits) is on each system's
// side.
#include "nviewlib/replacement_file.h"

#include <utility>

namespace nviewlib {

ReplacementFile::~ReplacementFile() {
    if (!committed_) Discard();
}

void ReplacementFile::Discard() {
    file_.Close();
    if (!temp_.empty()) platform::DeleteFile(temp_);
    temp_.clear();
}

bool ReplacementFile::Create(const std::string &target) {
    target_ = target;
    platform::FreshFile fresh = platform::CreateFreshFile(FolderOf(target), TempStem(), ".tmp", 0666);
    if (!fresh.file.IsOpen()) return false;
    file_ = std::move(fresh.file);
    temp_ = std::move(fresh.path);
    TakeTargetsPermissions();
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
    if (!platform::ReplaceByRename(temp_, target_)) return false;
    committed_ = true;
    temp_.clear();
    return true;
}

}  // namespace nviewlib
