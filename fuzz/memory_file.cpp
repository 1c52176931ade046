/*
 * Copies fuzz input into one anonymous in-memory file and returns its /proc/self/fd path, so
 * loaders that only take a path can read the bytes; each call truncates and rewrites that same
 * file.
 */
#include "fuzz/memory_file.h"

#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace zelfuzz {

const std::string &PutInMemoryFile(const uint8_t *data, size_t size) {
    static const int fd = memfd_create("nvfuzz", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0) std::abort();
    size_t done = 0;
    while (done < size) {
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        // A write that fails or makes no progress aborts instead of looping forever.
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
    return path;
}

}  // namespace zelfuzz
