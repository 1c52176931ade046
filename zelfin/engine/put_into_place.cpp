#include "zelfin/engine/put_into_place.h"

#include "platform/file.h"
#include "platform/path.h"

namespace zelfin {

namespace {

struct Move {
    std::string from;
    std::string to;
};

class RenameLog {
public:
    explicit RenameLog(TargetFolder &folder) : folder_(folder) {}

    bool Rename(const std::string &from, const std::string &to) {
        if (!folder_.Rename(from, to)) return false;
        done_.push_back({from, to});
        return true;
    }

    // A fresh, empty file for an old one to wait under: renaming onto it
    // replaces it, and no name of anyone else's is taken.
    bool FreshAside(std::string &name) {
        platform::FreshFile aside = platform::CreateFreshFile(folder_.Path(), "zelfin-old", ".tmp");
        if (!aside.file.IsOpen()) return false;
        name = platform::ExtractFileName(aside.path);
        asides_.push_back(name);
        return true;
    }

    bool Undo() {
        bool whole = true;
        for (auto it = done_.rbegin(); it != done_.rend(); ++it) {
            if (!folder_.Rename(it->to, it->from)) whole = false;
        }
        done_.clear();
        // Set-aside names now hold nothing of the user's, or were moved
        // back; with a failed undo they may hold an old file: keep them.
        if (whole) RemoveAsides();
        return whole;
    }

    void RemoveAsides() {
        for (const std::string &name : asides_) folder_.Remove(name);
        asides_.clear();
    }

private:
    TargetFolder &folder_;
    std::vector<Move> done_;
    std::vector<std::string> asides_;
};

}  // namespace

Failure PutIntoPlace(TargetFolder &folder, const std::vector<Replacement> &replacements) {
    RenameLog log(folder);
    const auto fail = [&log] { return log.Undo() ? Failure::WriteFailed : Failure::NotRolledBack; };
    for (const Replacement &r : replacements) {
        std::string aside;
        if (!r.backup.empty()) {
            if (folder.Has(r.backup) && !(log.FreshAside(aside) && log.Rename(r.backup, aside))) return fail();
            if (!log.Rename(r.backupCopy, r.backup)) return fail();
        }
        if (!log.FreshAside(aside) || !log.Rename(r.target, aside)) return fail();
        if (!log.Rename(r.newPicture, r.target)) return fail();
    }
    log.RemoveAsides();
    return Failure::None;
}

}  // namespace zelfin
