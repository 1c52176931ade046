// The part of replacement_file.h that both systems share; what differs
// (folder names, the temporary stem, permission bits) is on each system's
// side.
#include "nviewlib/replacement_file.h"

#include <cstdio>
#include <utility>

#include "nviewlib/last_error.h"

namespace nviewlib {

// An uncommitted file, including one whose Commit failed, is closed and deleted here, so no
// temporary file stays behind.
ReplacementFile::~ReplacementFile() {
    if (!committed_) Discard();
}

void ReplacementFile::Discard() {
    file_.Close();
    // temp_ is empty until Create succeeds, and then nothing is deleted.
    if (!temp_.empty()) platform::DeleteFile(temp_);
    temp_.clear();
}

bool ReplacementFile::Create(const std::string &target) {
    target_ = target;
    platform::FreshFile fresh = platform::CreateFreshFile(FolderOf(target), TempStem(), ".tmp", 0666);
    if (!fresh.file.IsOpen()) {
        Fail(ErrorKind::WriteFailed, "cannot create a new file in the picture's folder (missing, read-only or full)");
        return false;
    }
    file_ = std::move(fresh.file);
    temp_ = std::move(fresh.path);
    // Runs only once the file is open; on Windows it does nothing.
    TakeTargetsPermissions();
    return true;
}

bool ReplacementFile::Write(const void *data, size_t size) {
    if (!file_.IsOpen() || !file_.WriteAll(data, size)) {
        Fail(ErrorKind::WriteFailed, "cannot write the new file (the disk is full or a file-size limit was reached)");
        return false;
    }
    // written_ counts only successful appends, and Overwrite treats it as the end of the file.
    written_ += static_cast<int64_t>(size);
    return true;
}

bool ReplacementFile::Overwrite(int64_t offset, const void *data, size_t size) {
    // The range must lie within bytes already appended, and afterwards the position goes back to
    // the end so a later Write still appends. Example: with written_ 100, offset 90 and size 10
    // pass, but size 11 fails.
    if (offset < 0 || offset + static_cast<int64_t>(size) > written_ || !file_.IsOpen() ||
        file_.Seek(offset, SEEK_SET) != offset || !file_.WriteAll(data, size) || file_.Seek(0, SEEK_END) != written_) {
        Fail(ErrorKind::WriteFailed, "cannot write the new file");
        return false;
    }
    return true;
}

bool ReplacementFile::Commit(Flush flush) {
    if (!file_.IsOpen()) return false;
    // With ByCaller the sync is skipped and counts as done; the close is still checked.
    const bool synced = flush == Flush::ByCaller || file_.Sync();
    const bool closed = file_.Close();
    if (!synced || !closed) {
        Fail(ErrorKind::WriteFailed, "cannot write the new file to the disk");
        return false;
    }
    if (!platform::ReplaceByRename(temp_, target_)) {
        Fail(ErrorKind::WriteFailed, "cannot put the new file in place of the old one");
        return false;
    }
    // committed_ keeps the destructor from deleting the name, which is now the target.
    committed_ = true;
    temp_.clear();
    return true;
}

}  // namespace nviewlib
