#pragma once
#include <string>

namespace zelfin {

// What the application pass tells the front end while it works, and how it
// learns that the user wants to stop. The pass calls these from its worker
// threads, one call at a time (it serialises them); an observer that drives
// a window must hand the news over to that window's thread.
class ApplyObserver {
public:
    virtual ~ApplyObserver() = default;
    // A file is being started: number from 1 to total (distinct files, in
    // the order they are started), its name in UTF-8 without folder.
    virtual void FileStarted(int number, int total, const std::string &nameUtf8) {
        (void)number, (void)total, (void)nameUtf8;
    }
    // A file of a lossless package could not be patched that way (its kind
    // of JPEG, or a block that is not a whole picture) and is re-encoded
    // whole instead; reason is the image library's (English, may be empty).
    virtual void FileFellBack(const std::string &nameUtf8, const std::string &reason) {
        (void)nameUtf8, (void)reason;
    }
    // done files of total have their new picture written.
    virtual void FileWritten(int done, int total) { (void)done, (void)total; }
    // Polled between steps; true makes the pass stop, remove what it wrote
    // and return Cancelled. Not polled once the new pictures start to replace
    // the old ones (a few renames): from then on the run completes or rolls back.
    [[nodiscard]] virtual bool CancelRequested() { return false; }
};

}  // namespace zelfin
