#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/file.h"

namespace nviewlib {

// A picture file opened for reading (platform::File::OpenRead: regular
// files only, so that a FIFO or a device named by a hostile path can neither
// block nor stream forever), or bytes already in memory, read the same way.
// Reads return short only at the end of the file or on an error, which
// Failed() then reports.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    [[nodiscard]] bool Open(const char *path);
    // Reads size bytes at bytes, which must outlive the reading. False for
    // a null pointer or a negative size.
    [[nodiscard]] bool OpenMemory(const void *bytes, int64_t size);

    [[nodiscard]] int64_t Size() const { return size_; }
    [[nodiscard]] bool Failed() const { return failed_; }

    // Sequential reading from the current position (0 after Open).
    size_t Read(void *buffer, size_t count);
    // Moves the current position forward; past the end simply reads nothing.
    void Skip(uint64_t count);
    // Back to the start of the file.
    void Rewind() { position_ = 0; }
    // Positioned reading; leaves the current position alone.
    size_t ReadAt(int64_t offset, void *buffer, size_t count);

private:
    size_t ReadMemoryAt(int64_t offset, void *buffer, size_t count);

    platform::File file_;
    const unsigned char *memory_ = nullptr;
    int64_t size_ = 0;
    int64_t position_ = 0;
    bool failed_ = false;
};

}  // namespace nviewlib
