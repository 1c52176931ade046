/*
 * Reads and writes whole files over POSIX descriptors for tests, and turns each failure into
 * std::runtime_error. Both WriteFile overloads go through WriteAll, which loops until every byte
 * is written. ReadFile loops in 64 KiB chunks until end of file.
 */
#include "tests/support/file_util.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

namespace {

// The message ends with strerror(errno), for example "open /x: No such file or directory".
[[noreturn]] void Fail(const std::string &what, const std::string &path) {
    throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

void WriteAll(const std::string &path, const void *data, size_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) Fail("open", path);
    const auto *p = static_cast<const uint8_t *>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        // A short write moves the pointer on and tries again, so a write cut off by a size limit
        // fails on the next round. Zero counts as failure, which keeps the loop from spinning.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            Fail("write", path);
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    // close is checked as well, because a write error can first be reported there.
    if (::close(fd) != 0) Fail("close", path);
}

}  // namespace

std::vector<uint8_t> ReadFile(const std::string &path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) Fail("open", path);
    std::vector<uint8_t> bytes;
    // A 64 KiB stack buffer; the vector grows by whatever each read returns.
    uint8_t chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            Fail("read", path);
        }
        // End of file; an empty file gives an empty vector.
        if (n == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + n);
    }
    ::close(fd);
    return bytes;
}

std::string ReadFileString(const std::string &path) {
    const std::vector<uint8_t> bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

void WriteFile(const std::string &path, const std::vector<uint8_t> &bytes) {
    WriteAll(path, bytes.data(), bytes.size());
}

void WriteFile(const std::string &path, const std::string &bytes) {
    WriteAll(path, bytes.data(), bytes.size());
}

bool FileExists(const std::string &path) {
    struct stat st;
    // lstat does not follow symbolic links, so a dangling link still counts as existing.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string ReadAndClose(std::FILE *stream) {
    // Rewinds first because after writing, the position sits at the end. It reads until fread
    // returns 0 and always closes the stream, so the caller must not touch the stream afterwards.
    std::rewind(stream);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stream)) > 0) text.append(buffer, n);
    std::fclose(stream);
    return text;
}

}  // namespace testsupport
