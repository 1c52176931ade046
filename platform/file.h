#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

// A file reached through a POSIX descriptor (a Windows handle in the Windows
// build, where paths are UTF-8 and go through the wide-character API);
// closed on destruction.
// Open failures give an invalid File (IsOpen() false), never an exception.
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
    // Read and write, created new: fails when anything, even a dangling
    // symbolic link, already has the name (O_EXCL: for working files).
    [[nodiscard]] static File CreateNew(const std::string &path);

#if defined(_WIN32)
    [[nodiscard]] bool IsOpen() const { return handle_ != nullptr; }
    [[nodiscard]] void *Handle() const { return handle_; }  // a HANDLE
#else
    [[nodiscard]] bool IsOpen() const { return fd_ >= 0; }
    [[nodiscard]] int Descriptor() const { return fd_; }
#endif

    // Size in bytes, -1 on failure.
    [[nodiscard]] int64_t Size() const;
    // Reads up to n bytes, retrying short reads; returns bytes read or -1.
    [[nodiscard]] int64_t Read(void *buffer, size_t n);
    // True only when all n bytes were written. Writes that would take the file
    // past the process's file-size limit (RLIMIT_FSIZE) are refused before any
    // byte is written (errno EFBIG), instead of raising SIGXFSZ.
    [[nodiscard]] bool WriteAll(const void *buffer, size_t n);
    // Reads up to n bytes at offset, leaving the file position alone (safe
    // from several threads at once); bytes read, short only at the end of
    // the file, or -1.
    [[nodiscard]] int64_t ReadAt(int64_t offset, void *buffer, size_t n) const;
    // The permission bits (mode & 07777), -1 on failure. Windows files have
    // none: 0644 there, and setting them succeeds doing nothing.
    [[nodiscard]] int PermissionBits() const;
    [[nodiscard]] bool SetPermissionBits(int mode);
    [[nodiscard]] bool Truncate(int64_t size);
    [[nodiscard]] int64_t Seek(int64_t offset, int whence);
    [[nodiscard]] bool Sync();
    // True when the descriptor closed cleanly (or none was open).
    bool Close();

private:
    friend struct FreshFile CreateFreshFile(const std::string &, const std::string &, const std::string &,
                                            unsigned);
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
// (O_EXCL, so neither a file nor a symbolic link planted under the name is
// ever followed or emptied), the first free name that FreeFileName gives.
// Another program may take that name between the look and the create; the
// look is then repeated, a bounded number of times. mode is the permission
// bits before the umask.
[[nodiscard]] FreshFile CreateFreshFile(const std::string &folder, const std::string &stem,
                                        const std::string &extension, unsigned mode = 0644);

// A second name (a hard link) for the file at existing, a symbolic link
// there followed, made in folder under the first free name exactly as
// CreateFreshFile makes one; the path, or empty when the file system has no
// such names or the link cannot be made (the caller then copies instead).
// Both names are one file: the new name may be read and may be replaced by
// renaming another file over it, but never opened for writing, or the file
// under the old name changes too. On Windows always empty.
[[nodiscard]] std::string CreateFreshLink(const std::string &folder, const std::string &stem,
                                          const std::string &extension, const std::string &existing);

}  // namespace platform
