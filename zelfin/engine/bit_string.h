#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace zelfin {

// Bit strings as JPEG entropy-coded data holds them: most significant bit
// of each byte first. Every source handed to these has at least eight
// readable bytes past the bits asked for, so that each step is one 64-bit
// load.

// Bits appended to a buffer sized for them beforehand.
class BitWriter {
public:
    explicit BitWriter(uint64_t bits) : BitWriter(bits, {}) {}
    // Writes into storage, whose memory a caller keeps from file to file:
    // a buffer of a few megabytes touched afresh for each costs more than
    // the copying itself.
    BitWriter(uint64_t bits, std::vector<uint8_t> storage) : bytes_(std::move(storage)) {
        bytes_.resize((bits + 7) / 8 + 8);
    }

    // Bits [from, to) of source.
    void CopyBits(const uint8_t *source, uint64_t from, uint64_t to);
    // Ends with 1-bits up to a whole byte, as an encoder pads before a
    // marker; the bytes written.
    size_t Finish();
    [[nodiscard]] const uint8_t *Data() const { return bytes_.data(); }
    // The buffer, Finish()ed, as packed bytes.
    [[nodiscard]] std::vector<uint8_t> Take();
    // The storage back, for the next writer.
    [[nodiscard]] std::vector<uint8_t> Release() { return std::move(bytes_); }

private:
    void Put(uint64_t value, int count);

    std::vector<uint8_t> bytes_;
    size_t size_ = 0;
    uint64_t accumulator_ = 0;
    int pending_ = 0;
};

// Whether bits [aFrom, aFrom + count) of a equal bits [bFrom, bFrom + count) of b.
[[nodiscard]] bool SameBits(const uint8_t *a, uint64_t aFrom, const uint8_t *b, uint64_t bFrom, uint64_t count);

// Bits [from, to) of source, packed from the first bit of the first byte
// (the last byte's unused bits are 1).
[[nodiscard]] std::vector<uint8_t> PackedBits(const uint8_t *source, uint64_t from, uint64_t to);

}  // namespace zelfin
