/*
 * Computes SHA-256 over input fed in pieces of any size. Update keeps a partial block in pending_,
 * sends whole 64-byte blocks to CompressBlocks and counts totalBytes_. Digest builds the padding
 * and feeds it through Update, so the last one or two blocks are compressed the same way as the
 * rest, then writes state_ out big-endian. Reset restores state_, pending_ and totalBytes_, so
 * after Digest the object must be Reset before it is fed again.
 */
#include "package/portable/sha256_blocks.h"

#include <algorithm>
#include <cstring>

namespace package {

namespace {

// The first 32 bits of the fractional parts of the cube roots of the first 64
// primes (the round constants), and of the square roots of the first eight
// (the starting state).
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// Reset copies these words into state_, so every hash begins from them.
constexpr uint32_t kStart[8] = {
    0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19,
};

// The size of one compression input; between calls pending_ always holds fewer bytes than this.
constexpr size_t kBlock = 64;

// Called only with n from 2 to 25, so 32 - n never reaches 32 and neither shift is undefined.
inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Message words are big-endian whatever the machine (WebAssembly is little).
inline uint32_t LoadBig(const unsigned char *p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The inverse of LoadBig, most significant byte first: 0x6a09e667 becomes 6a 09 e6 67.
inline void StoreBig(uint32_t v, unsigned char *p) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

}  // namespace

PortableSha256::PortableSha256() { Reset(); }

void PortableSha256::Reset() {
    std::memcpy(state_.data(), kStart, sizeof kStart);
    pendingSize_ = 0;
    totalBytes_ = 0;
}

// Works on local copies of the eight words and writes state_ back once, after all count blocks; a
// count of 0 leaves state_ unchanged.
void PortableSha256::CompressBlocks(const unsigned char *blocks, size_t count) {
    uint32_t h0 = state_[0], h1 = state_[1], h2 = state_[2], h3 = state_[3];
    uint32_t h4 = state_[4], h5 = state_[5], h6 = state_[6], h7 = state_[7];
    for (; count > 0; --count, blocks += kBlock) {
        uint32_t w[64];
        // Expands the 16 loaded words to 64. Every addition wraps modulo 2^32, as uint32_t
        // arithmetic does.
        for (int t = 0; t < 16; ++t) w[t] = LoadBig(blocks + 4 * t);
        for (int t = 16; t < 64; ++t) {
            const uint32_t s0 = Rotr(w[t - 15], 7) ^ Rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
            const uint32_t s1 = Rotr(w[t - 2], 17) ^ Rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
            w[t] = w[t - 16] + s0 + w[t - 7] + s1;
        }
        // Each block runs its rounds from the running hash and adds its result back into it
        // afterwards.
        uint32_t a = h0, b = h1, c = h2, d = h3, e = h4, f = h5, g = h6, h = h7;
        for (int t = 0; t < 64; ++t) {
            const uint32_t sum1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
            const uint32_t choose = (e & f) ^ (~e & g);
            const uint32_t t1 = h + sum1 + choose + kRound[t] + w[t];
            const uint32_t sum0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
            const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
            const uint32_t t2 = sum0 + majority;
            h = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        h0 += a, h1 += b, h2 += c, h3 += d, h4 += e, h5 += f, h6 += g, h7 += h;
    }
    state_ = {h0, h1, h2, h3, h4, h5, h6, h7};
}

void PortableSha256::Update(const void *bytes, size_t n) {
    if (n == 0) return;
    auto in = static_cast<const unsigned char *>(bytes);
    totalBytes_ += n;
    // Tops up the buffered partial block first. If the input still does not fill it, everything is
    // buffered and nothing is compressed.
    if (pendingSize_ > 0) {
        const size_t take = std::min(n, kBlock - pendingSize_);
        std::memcpy(pending_.data() + pendingSize_, in, take);
        pendingSize_ += take;
        in += take;
        n -= take;
        if (pendingSize_ < kBlock) return;
        CompressBlocks(pending_.data(), 1);
        pendingSize_ = 0;
    }
    // pending_ is now empty, so whole blocks are compressed straight from the input and only the
    // remainder, under 64 bytes, is copied.
    const size_t whole = n / kBlock;
    CompressBlocks(in, whole);
    in += whole * kBlock;
    n -= whole * kBlock;
    std::memcpy(pending_.data(), in, n);
    pendingSize_ = n;
}

std::array<unsigned char, PortableSha256::kDigestSize> PortableSha256::Digest() {
    // The padding: one 1 bit, zeros up to 56 bytes into a block, then the
    // message length in bits as a 64-bit big-endian number.
    const uint64_t totalBits = totalBytes_ * 8;
    // The brace initialiser sets tail[0] to 0x80 and zeroes every other byte.
    unsigned char tail[2 * kBlock] = {0x80};
    // Leaves room for the 8 length bytes. With 10 bytes pending, tailSize is 54 and the total is
    // 64. With 60 pending (not below 56), tailSize is 68, so the padding spills into a second
    // block and ends at 128.
    const size_t tailSize = (pendingSize_ < kBlock - 8 ? kBlock : 2 * kBlock) - pendingSize_;
    // Writes the bit count from the last byte backwards, so its least significant byte ends the
    // tail.
    for (int i = 0; i < 8; ++i) tail[tailSize - 1 - i] = static_cast<unsigned char>(totalBits >> (8 * i));
    // Update also adds the tail to totalBytes_; this is harmless only because totalBits was taken
    // before. Afterwards pendingSize_ is 0 and state_ holds the final hash.
    Update(tail, tailSize);
    std::array<unsigned char, kDigestSize> digest;
    for (size_t i = 0; i < state_.size(); ++i) StoreBig(state_[i], digest.data() + 4 * i);
    return digest;
}

}  // namespace package
