// The in-memory side of InputFile, the same on every system.
#include <algorithm>
#include <cstring>

#include "nviewlib/input_file.h"

namespace nviewlib {

// Keeps a pointer to the caller's bytes without copying them.
bool InputFile::OpenMemory(const void *bytes, int64_t size) {
    if (bytes == nullptr || size < 0) return false;
    memory_ = static_cast<const unsigned char *>(bytes);
    size_ = size;
    return true;
}

size_t InputFile::ReadMemoryAt(int64_t offset, void *buffer, size_t count) {
    if (offset < 0) {
        failed_ = true;
        return 0;
    }
    // Reading at or past the end returns 0 without marking failure, as at a file's end; only a
    // negative offset is an error.
    if (offset >= size_) return 0;
    const size_t n = std::min(count, static_cast<size_t>(size_ - offset));
    std::memcpy(buffer, memory_ + offset, n);
    return n;
}

}  // namespace nviewlib
