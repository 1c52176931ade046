/*
 * Copies and compares bit ranges that are stored most significant bit first. Each step loads eight
 * bytes as one big-endian word and shifts off the bits before the start. BitWriter grows its
 * buffer once, then moves 32-bit words and tails of up to 56 bits through an accumulator that Put
 * drains byte by byte. Finish pads with 1-bits and trims the buffer.
 */
#include "zelfin/engine/bit_string.h"

#include <cstring>

namespace zelfin {

namespace {

uint64_t LoadBigEndian(const uint8_t *p) {
    uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

// Up to 56 bits from bit from on, right-aligned.
uint64_t BitsAt(const uint8_t *source, uint64_t from, int count) {
    // Example: from 13 with count 5 loads bytes 1 to 8, shifts left by 5 to drop bits 8 to 12,
    // then shifts right by 59 to keep bits 13 to 17.
    return (LoadBigEndian(source + from / 8) << (from % 8)) >> (64 - count);
}

}  // namespace

BitWriter::BitWriter(ByteBuffer &target, uint64_t bits) : target_(target), size_(target.size()) {
    // Room for one byte per started 8 bits plus 8 spare, because each 32-bit step stores four
    // bytes at once; existing bytes stay ahead of size_.
    target_.resize(size_ + (bits + 7) / 8 + 8);
}

void BitWriter::CopyBits(const uint8_t *source, uint64_t from, uint64_t to) {
    // Whole 32-bit words while there are: fewer than 8 bits wait between
    // steps, so the word and they fit the accumulator.
    while (to - from >= 32) {
        accumulator_ = (accumulator_ << 32) | BitsAt(source, from, 32);
        // The pending bits sit above the new 32, so shifting by pending_ takes the oldest 32 bits
        // and leaves the same number pending; with 3 pending, the word is bits 34 to 3.
        const uint32_t word = static_cast<uint32_t>(accumulator_ >> pending_);
        const uint8_t out[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                                static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
        std::memcpy(target_.data() + size_, out, 4);
        size_ += 4;
        from += 32;
    }
    while (from < to) {
        const int count = static_cast<int>(to - from < 56 ? to - from : 56);
        Put(BitsAt(source, from, count), count);
        from += static_cast<uint64_t>(count);
    }
}

void BitWriter::Put(uint64_t value, int count) {
    accumulator_ = (accumulator_ << count) | value;
    pending_ += count;
    while (pending_ >= 8) {
        pending_ -= 8;
        target_[size_++] = static_cast<uint8_t>(accumulator_ >> pending_);
    }
}

void BitWriter::Finish() {
    // Example: 3 bits pending take 5 one-bits (value 31) to complete the byte.
    if (pending_ > 0) Put((uint64_t{1} << (8 - pending_)) - 1, 8 - pending_);
    target_.resize(size_);
}

bool SameBits(const uint8_t *a, uint64_t aFrom, const uint8_t *b, uint64_t bFrom, uint64_t count) {
    while (count > 0) {
        const int step = static_cast<int>(count < 56 ? count : 56);
        if (BitsAt(a, aFrom, step) != BitsAt(b, bFrom, step)) return false;
        aFrom += static_cast<uint64_t>(step);
        bFrom += static_cast<uint64_t>(step);
        count -= static_cast<uint64_t>(step);
    }
    return true;
}

std::vector<uint8_t> PackedBits(const uint8_t *source, uint64_t from, uint64_t to) {
    ByteBuffer packed;
    BitWriter writer(packed, to - from);
    writer.CopyBits(source, from, to);
    writer.Finish();
    return std::vector<uint8_t>(packed.begin(), packed.end());
}

}  // namespace zelfin
