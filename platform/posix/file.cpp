#include "platform/file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "platform/path.h"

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
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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

File File::CreateNew(const std::string &path) {
    return File(open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
}

int64_t File::Size() const {
    struct stat st;
    if (fd_ < 0 || fstat(fd_, &st) != 0) return -1;
    return st.st_size;
}

int64_t File::Read(void *buffer, size_t n) {
    if (fd_ < 0) return -1;
    auto *out = static_cast<char *>(buffer);
    size_t done = 0;
    while (done < n) {
        const ssize_t r = read(fd_, out + done, n - done);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) break;  // end of file
        done += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(done);
}

namespace {

// Whether n more bytes at the descriptor's position stay within the
// process's file-size limit. A write that starts at the limit raises SIGXFSZ,
// and its default action ends the process: the applier would die part-way
// with its working file left in the user's folder. Refused up front, the
// write fails as on a full disk instead.
bool FitsFileSizeLimit(int fd, size_t n) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    const off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0) return true;  // not seekable: no file size to exceed
    return static_cast<uint64_t>(position) + n <= static_cast<uint64_t>(limit.rlim_cur);
}

}  // namespace

bool File::WriteAll(const void *buffer, size_t n) {
    if (fd_ < 0) return false;
    if (!FitsFileSizeLimit(fd_, n)) {
        errno = EFBIG;
        return false;
    }
    const auto *in = static_cast<const char *>(buffer);
    size_t done = 0;
    while (done < n) {
        const ssize_t w = write(fd_, in + done, n - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

int64_t File::ReadAt(int64_t offset, void *buffer, size_t n) const {
    if (fd_ < 0 || offset < 0) return -1;
    auto *out = static_cast<char *>(buffer);
    size_t done = 0;
    while (done < n) {
        const ssize_t r = pread(fd_, out + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        done += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(done);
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

namespace {

bool CopyContents(File &from, File &to) {
    std::vector<char> buffer(1 << 16);
    while (true) {
        const int64_t n = from.Read(buffer.data(), buffer.size());
        if (n < 0) return false;
        if (n == 0) return true;
        if (!to.WriteAll(buffer.data(), static_cast<size_t>(n))) return false;
    }
}

}  // namespace

bool CopyFileOverwrite(const std::string &src, const std::string &dst) {
    File from = File::OpenRead(src);
    if (!from.IsOpen()) return false;
    struct stat st;
    if (fstat(from.Descriptor(), &st) != 0) return false;

    FreshFile fresh = CreateFreshFile(ExtractFilePath(dst), ExtractFileName(dst), ".part");
    File &to = fresh.file;
    const std::string &tempPath = fresh.path;
    if (!to.IsOpen()) return false;
    const bool written = CopyContents(from, to) &&
                         fchmod(to.Descriptor(), st.st_mode & 07777) == 0 &&
                         to.Sync() && to.Close();
    if (!written || rename(tempPath.c_str(), dst.c_str()) != 0) {
        to.Close();
        DeleteFile(tempPath);
        return false;
    }
    return true;
}

FreshFile CreateFreshFile(const std::string &folder, const std::string &stem,
                          const std::string &extension, unsigned mode) {
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string path = FreeFileName(folder, stem, extension);
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0) return {File(fd), std::move(path)};
        if (errno != EEXIST) break;
    }
    return {File(), std::string()};
}

std::string CreateFreshLink(const std::string &folder, const std::string &stem, const std::string &extension,
                            const std::string &existing) {
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string path = FreeFileName(folder, stem, extension);
        // Like O_EXCL: link never replaces or follows what holds the new name.
        if (linkat(AT_FDCWD, existing.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return path;
        if (errno != EEXIST) break;
    }
    return std::string();
}

}  // namespace platform
