/*
 * Implements InputFile over a platform file or a caller's buffer; a non-null memory_ selects the
 * buffer, and Read advances position_ by what ReadAt returned.
 */
#include "nviewlib/input_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace nviewlib {

bool InputFile::Open(const char *path) {
    if (path == nullptr) return false;
    file_ = platform::File::OpenRead(path);
    if (!file_.IsOpen()) return false;
    size_ = file_.Size();
    // A negative size from the platform counts as an open failure.
    return size_ >= 0;
}

size_t InputFile::ReadAt(int64_t offset, void *buffer, size_t count) {
    if (memory_ != nullptr) return ReadMemoryAt(offset, buffer, count);
    const int64_t got = file_.IsOpen() ? file_.ReadAt(offset, buffer, count) : -1;
    // An error or an unopened file reads as zero bytes and sets failed_, so callers see an end and
    // can check Failed().
    if (got < 0) {
        failed_ = true;
        return 0;
    }
    return static_cast<size_t>(got);
}

size_t InputFile::Read(void *buffer, size_t count) {
    const size_t n = ReadAt(position_, buffer, count);
    position_ += static_cast<int64_t>(n);
    return n;
}

void InputFile::Skip(uint64_t count) {
    // Clamped so position_ stops at INT64_MAX instead of overflowing.
    const uint64_t room = static_cast<uint64_t>(INT64_MAX - position_);
    position_ += static_cast<int64_t>(count < room ? count : room);
}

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
    if (offset >= size_) return 0;
    const size_t n = std::min(count, static_cast<size_t>(size_ - offset));
    std::memcpy(buffer, memory_ + offset, n);
    return n;
}

}  // namespace nviewlib
