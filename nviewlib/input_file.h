#pragma once
#include <cstddef>
#include <cstdint>

namespace nviewlib {

// A picture file opened for reading: regular files only, so that a FIFO or a
// device named by a hostile path can neither block nor stream forever. Or
// bytes already in memory, read the same way.
// Reads retry on EINTR and return short only at the end of the file or on an
// error, which Failed() then reports.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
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

#if defined(_WIN32)
    void *handle_ = nullptr;  // a HANDLE
#else
    int fd_ = -1;
#endif
    const unsigned char *memory_ = nullptr;
    int64_t size_ = 0;
    int64_t position_ = 0;
    bool failed_ = false;
};

}  // namespace nviewlib
