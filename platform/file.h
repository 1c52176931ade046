#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// An open file, closed on destruction. Paths are UTF-8 on every system.
// Open failures give an invalid File (IsOpen() false), never an exception.
// Others may read, rename and delete a file while it is open here; a file
// opened for reading lets another program go on writing it.
class File {
public:
    File() = default;
    ~File();
    File(File &&other) noexcept;
    File &operator=(File &&other) noexcept;
    File(const File &) = delete;
    File &operator=(const File &) = delete;

    // Read only. Anything but a regular file (a folder, a FIFO, a device)
    // counts as a failure.
    [[nodiscard]] static File OpenRead(const std::string &path);
    // Read and write, created or emptied.
    [[nodiscard]] static File Create(const std::string &path);
    // Read and write, created new with the permission bits mode (before the
    // umask; Windows files have none): fails when anything, even a dangling
    // symbolic link, already has the name, which is never followed. On a
    // failure nameTaken (when not null) tells whether that was the reason.
    [[nodiscard]] static File CreateNew(const std::string &path, unsigned mode = 0644, bool *nameTaken = nullptr);

#if defined(_WIN32)
    [[nodiscard]] bool IsOpen() const { return handle_ != nullptr; }
    [[nodiscard]] void *Handle() const { return handle_; }  // a HANDLE
#else
    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
    [[nodiscard]] int Descriptor() const { return fd_; }
#endif

    // Size in bytes, -1 on failure.
    [[nodiscard]] int64_t Size() const;
    // Reads up to n bytes, retrying short reads; returns bytes read (short
    // only at the end of the file) or -1.
    [[nodiscard]] int64_t Read(void *buffer, size_t n);
    // True only when all n bytes were written. Writes that would take the file
    // past a file-size limit the system sets the process are refused before
    // any byte is written, as on a full disk, instead of ending the process.
    [[nodiscard]] bool WriteAll(const void *buffer, size_t n);
    // Reads up to n bytes at offset, leaving the file position alone (safe
    // from several threads at once); bytes read, short only at the end of
    // the file, or -1.
    [[nodiscard]] int64_t ReadAt(int64_t offset, void *buffer, size_t n) const;
    // The permission bits (mode & 07777), -1 on failure. Where files have
    // none (Windows) they read as 0644 and setting them succeeds doing
    // nothing.
    [[nodiscard]] int PermissionBits() const;
    [[nodiscard]] bool SetPermissionBits(int mode);
    [[nodiscard]] bool Truncate(int64_t size);
    [[nodiscard]] int64_t Seek(int64_t offset, int whence);
    [[nodiscard]] bool Sync();
    // True when the file closed cleanly (or none was open).
    bool Close();

private:
    // The system's side, one call each (interrupted calls repeated): bytes
    // moved, 0 at the end of the file, -1 on failure. The loops over them
    // are the same on every system.
    int64_t ReadOnce(void *buffer, size_t n);
    int64_t ReadOnceAt(int64_t offset, void *buffer, size_t n) const;
    int64_t WriteOnce(const void *buffer, size_t n);
    // Whether n more bytes at the position stay within the process's
    // file-size limit, where the system has one.
    [[nodiscard]] bool FitsSizeLimit(size_t n) const;

#if defined(_WIN32)
    explicit File(void *handle) : handle_(handle) {}
    void *handle_ = nullptr;
#else
    explicit File(int fd) : fd_(fd) {}
    int fd_ = -1;
#endif
};

[[nodiscard]] bool FileExists(const std::string &path);      // anything, a dangling link included
[[nodiscard]] bool IsRegularFile(const std::string &path);
[[nodiscard]] bool IsDirectory(const std::string &path);
bool DeleteFile(const std::string &path);                     // true when removed

// The names of the folders directly inside folder (ending in '/' or not), in
// the order the system lists them, without "." and ".."; a link to a folder
// counts as one. Empty when folder cannot be listed. At most limit names: a
// caller looking around must not stall on a folder with thousands.
[[nodiscard]] std::vector<std::string> SubFolderNames(const std::string &folder, size_t limit);

// Renames from over to in one step: to is its old file or the new one,
// never missing, whatever happens meanwhile. Written through to the disk
// where the system can be asked to.
[[nodiscard]] bool ReplaceByRename(const std::string &from, const std::string &to);

// A second name (a hard link) path for the file at existing, a symbolic
// link there followed; fails when anything already has the name, which is
// never followed or replaced. On a failure nameTaken (when not null) tells
// whether that was the reason. Always fails where the system has no such
// names (Windows).
[[nodiscard]] bool LinkNew(const std::string &existing, const std::string &path, bool *nameTaken = nullptr);

// Every byte of the regular file at path; nullopt when it cannot be opened
// or read to its end.
[[nodiscard]] std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string &path);

// Creates path (replacing any file there) and writes all n bytes. On a failed
// or short write the partial file is removed: it would pass for a whole one.
[[nodiscard]] bool WriteWholeFile(const std::string &path, const void *bytes, size_t n);

// Copies src over dst: the new content is written beside dst and renamed into
// place, so dst is either its old bytes or a complete copy. Keeps src's
// permission bits (an executable stays executable). False on any failure.
[[nodiscard]] bool CopyFileOverwrite(const std::string &src, const std::string &dst);

// folder + stem + extension, or folder + stem + "-N" + extension for the first
// N >= 1 that names nothing (a dangling symbolic link counts as a name),
// so a working file never replaces one of the user's.
[[nodiscard]] std::string FreeFileName(const std::string &folder, const std::string &stem,
                                       const std::string &extension);

struct FreshFile {
    File file;         // not open when no name could be created
    std::string path;  // the name the file was created under
};

// The one way to make a working or temporary file: creates, exclusively
// (CreateNew, so neither a file nor a symbolic link planted under the name is
// ever followed or emptied), the first free name that FreeFileName gives.
// Another program may take that name between the look and the create; the
// look is then repeated, a bounded number of times. mode is the permission
// bits before the umask.
[[nodiscard]] FreshFile CreateFreshFile(const std::string &folder, const std::string &stem,
                                        const std::string &extension, unsigned mode = 0644);

// A second name (LinkNew) for the file at existing, made in folder under the
// first free name exactly as CreateFreshFile makes one; the path, or empty
// when the file system has no such names or the link cannot be made (the
// caller then copies instead).
// Both names are one file: the new name may be read and may be replaced by
// renaming another file over it, but never opened for writing, or the file
// under the old name changes too.
[[nodiscard]] std::string CreateFreshLink(const std::string &folder, const std::string &stem,
                                          const std::string &extension, const std::string &existing);

}  // namespace platform
