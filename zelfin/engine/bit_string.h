#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace zelfin {

// An allocator whose vectors leave the bytes a resize adds as they find
// them: the buffers below are written in full before they are read, and
// zeroing a few megabytes for every file costs as much as splicing it.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <typename U>
    explicit UninitialisedAllocator(const UninitialisedAllocator<U> &) {}
    template <typename U>
    void construct(U *p) noexcept {
        ::new (static_cast<void *>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U *p, Args &&...args) {
        ::new (static_cast<void *>(p)) U(std::forward<Args>(args)...);
    }
};

using ByteBuffer = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

// Bit strings as JPEG entropy-coded data holds them: most significant bit
// of each byte first. Every source handed to these has at least eight
// readable bytes past the bits asked for, so that each step is one 64-bit
// load.

// Bits appended to the end of a byte buffer, which is grown for them
// beforehand (a caller that keeps the buffer from file to file touches no
// fresh memory).
class BitWriter {
public:
    BitWriter(ByteBuffer &target, uint64_t bits);

    // Bits [from, to) of source.
    void CopyBits(const uint8_t *source, uint64_t from, uint64_t to);
    // Ends with 1-bits up to a whole byte, as an encoder pads before a
    // marker, and cuts the buffer after the last byte written.
    void Finish();

private:
    void Put(uint64_t value, int count);

    ByteBuffer &target_;
    size_t size_;
    uint64_t accumulator_ = 0;
    int pending_ = 0;
};

// Whether bits [aFrom, aFrom + count) of a equal bits [bFrom, bFrom + count) of b.
[[nodiscard]] bool SameBits(const uint8_t *a, uint64_t aFrom, const uint8_t *b, uint64_t bFrom, uint64_t count);

// Bits [from, to) of source, packed from the first bit of the first byte
// (the last byte's unused bits are 1).
[[nodiscard]] std::vector<uint8_t> PackedBits(const uint8_t *source, uint64_t from, uint64_t to);

}  // namespace zelfin
