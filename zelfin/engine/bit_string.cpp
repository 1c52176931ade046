#include "zelfin/engine/bit_string.h"

namespace zelfin {

namespace {

uint64_t LoadBigEndian(const uint8_t *p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return v;
}

// Up to 56 bits from bit from on, right-aligned.
uint64_t BitsAt(const uint8_t *source, uint64_t from, int count) {
    return (LoadBigEndian(source + from / 8) << (from % 8)) >> (64 - count);
}

}  // namespace

void BitWriter::CopyBits(const uint8_t *source, uint64_t from, uint64_t to) {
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
        bytes_[size_++] = static_cast<uint8_t>(accumulator_ >> pending_);
    }
}

size_t BitWriter::Finish() {
    if (pending_ > 0) Put((uint64_t{1} << (8 - pending_)) - 1, 8 - pending_);
    return size_;
}

std::vector<uint8_t> BitWriter::Take() {
    bytes_.resize(Finish());
    return std::move(bytes_);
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
    BitWriter writer(to - from);
    writer.CopyBits(source, from, to);
    return writer.Take();
}

}  // namespace zelfin
