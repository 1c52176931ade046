// The POSIX primitives of file.h: descriptors, one system call each; the
// loops over them are in file_common.cpp.
#include "platform/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace platform {

File::~File() { Close(); }

File::File(File &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File &File::operator=(File &&other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

File File::OpenRead(const std::string &path) {
    // O_NONBLOCK so that a FIFO planted under an expected name cannot hang us
    // in open(); only regular files are accepted: a folder, FIFO or device
    // would read as nothing or as an endless stream.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return File();
    File file(fd);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return File();
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return File();
    return file;
}

File File::Create(const std::string &path) {
    return File(open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
}

File File::CreateNew(const std::string &path, unsigned mode, bool *nameTaken) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (nameTaken != nullptr) *nameTaken = fd < 0 && errno == EEXIST;
    return File(fd);
}

int64_t File::Size() const {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

int64_t File::ReadOnce(void *buffer, size_t n) {
    while (true) {
        const ssize_t r = read(fd_, buffer, n);
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

int64_t File::ReadOnceAt(int64_t offset, void *buffer, size_t n) const {
    while (true) {
        const ssize_t r = pread(fd_, buffer, n, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

int64_t File::WriteOnce(const void *buffer, size_t n) {
    while (true) {
        const ssize_t w = write(fd_, buffer, n);
        if (w < 0 && errno == EINTR) continue;
        return w;
    }
}

bool File::FitsSizeLimit(size_t n) const {
    // A write that starts at the process's file-size limit raises SIGXFSZ,
    // and its default action ends the process: the applier would die
    // part-way with its working file left in the user's folder. Refused up
    // front, the write fails as on a full disk instead.
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    const off_t position = lseek(fd_, 0, SEEK_CUR);
    if (position < 0) return true;  // not seekable: no file size to exceed
    if (static_cast<uint64_t>(position) + n <= static_cast<uint64_t>(limit.rlim_cur)) return true;
    errno = EFBIG;
    return false;
}

int File::PermissionBits() const {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

bool File::SetPermissionBits(int mode) { return fd_ >= 0 && fchmod(fd_, static_cast<mode_t>(mode & 07777)) == 0; }

bool File::Truncate(int64_t size) { return fd_ >= 0 && ftruncate(fd_, size) == 0; }

int64_t File::Seek(int64_t offset, int whence) {
    if (fd_ < 0) return -1;
    return lseek(fd_, offset, whence);
}

bool File::Sync() { return fd_ >= 0 && fsync(fd_) == 0; }

bool File::Close() {
    if (fd_ < 0) return true;
    // Linux releases the descriptor even when close() fails, EINTR included:
    // retrying could close a descriptor another part of the program just got.
    const int r = close(std::exchange(fd_, -1));
    return r == 0;
}

bool FileExists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFile(const std::string &path) { return unlink(path.c_str()) == 0; }

std::vector<std::string> SubFolderNames(const std::string &folder, size_t limit) {
    std::vector<std::string> names;
    DIR *dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return names;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + '/';
    while (names.size() < limit) {
        const dirent *entry = readdir(dir);
        if (entry == nullptr) break;
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // d_type is not filled on every file system, and a link must be
        // followed anyway: ask about what the name leads to.
        if (IsDirectory(prefix + name)) names.push_back(name);
    }
    closedir(dir);
    return names;
}

bool ReplaceByRename(const std::string &from, const std::string &to) {
    return rename(from.c_str(), to.c_str()) == 0;
}

bool LinkNew(const std::string &existing, const std::string &path, bool *nameTaken) {
    // Like O_EXCL: link never replaces or follows what holds the new name.
    const bool made = linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (nameTaken != nullptr) *nameTaken = !made && errno == EEXIST;
    return made;
}

}  // namespace platform
