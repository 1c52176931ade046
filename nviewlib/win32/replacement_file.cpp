// The Windows side of replacement_file.h: the finished file is moved over the
// target with MoveFileExW (replace existing, write through). Windows files
// carry no permission bits to hand on.
#include "nviewlib/replacement_file.h"

#include <windows.h>
#undef DeleteFile  // windows.h maps it to DeleteFileA/W; ours is platform::DeleteFile

#include <cstdio>
#include <utility>

#include "platform/win32/replace_file.h"

namespace nviewlib {

namespace {

std::string FolderOf(const std::string &path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name per process, so that two programs saving into one folder rarely
// compete for a name; exclusive creation settles it when they do.
std::string TempStem() {
    char stem[32];
    std::snprintf(stem, sizeof stem, "~nvsave-%lu", static_cast<unsigned long>(GetCurrentProcessId()));
    return stem;
}

}  // namespace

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
    platform::FreshFile fresh = platform::CreateFreshFile(FolderOf(target), TempStem(), ".tmp");
    if (!fresh.file.IsOpen()) return false;
    file_ = std::move(fresh.file);
    temp_ = std::move(fresh.path);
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
    if (!platform::win32::ReplaceFile(temp_, target_)) return false;
    committed_ = true;
    temp_.clear();
    return true;
}

}  // namespace nviewlib
