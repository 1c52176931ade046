#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file.h"

namespace nviewlib {

// A new file written beside the one it is to replace, under a name nothing
// holds, and renamed over it only once complete and flushed to disk: a reader
// of the target sees either the whole old file or the whole new one, and a
// failure at any point leaves the old file as it was and no stray file.
class ReplacementFile {
public:
    ReplacementFile() = default;
    ~ReplacementFile();  // removes the temporary file unless committed
    ReplacementFile(const ReplacementFile &) = delete;
    ReplacementFile &operator=(const ReplacementFile &) = delete;

    // Creates the temporary file in the folder of target (the current folder
    // when target names no folder), exclusively: a file or symbolic link
    // already under the chosen name is skipped, never followed or emptied.
    // It takes the permission bits of an existing target, or 0666 less the
    // umask.
    [[nodiscard]] bool Create(const std::string &target);

    // Appends bytes; false on any error. A write that would cross a
    // file-size limit the system sets the process fails like a full disk
    // instead of ending the caller.
    [[nodiscard]] bool Write(const void *data, size_t size);
    // Bytes appended so far.
    [[nodiscard]] int64_t Written() const { return written_; }
    // Writes over bytes already appended (offset + size <= Written()); later
    // Writes still append.
    [[nodiscard]] bool Overwrite(int64_t offset, const void *data, size_t size);

    // Whether Commit waits for the disk.
    enum class Flush {
        Now,       // flushed before the rename, so the new file is on disk when it replaces the old
        ByCaller,  // renamed at once; the caller flushes it before relying on it
    };

    // fsync (unless flush says otherwise), close (both checked), then rename
    // over the target.
    [[nodiscard]] bool Commit(Flush flush = Flush::Now);

private:
    void Discard();

    // The system's side (posix/ and win32/replacement_file.cpp).
    static std::string FolderOf(const std::string &path);
    // A stem of the process's own, so that two programs saving into one
    // folder rarely compete for a name; exclusive creation settles it.
    static std::string TempStem();
    // The new file takes the permission bits of an existing target.
    void TakeTargetsPermissions();

    std::string target_;
    std::string temp_;
    platform::File file_;
    bool committed_ = false;
    int64_t written_ = 0;
};

}  // namespace nviewlib
