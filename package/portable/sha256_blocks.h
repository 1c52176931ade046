#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace package {

// SHA-256 written out in full, for builds with no system cryptography library
// to call (the WebAssembly applier). Fed in pieces of any size; the digest is
// the same whatever the pieces were.
class PortableSha256 {
public:
    static constexpr size_t kDigestSize = 32;

    PortableSha256();

    // Adds n bytes (bytes may be null when n is 0). Whole 64-byte blocks are
    // compressed straight from the caller's memory; only a partial block at
    // either end is copied.
    void Update(const void *bytes, size_t n);

    // The 32 raw digest bytes of everything fed so far. Leaves the object
    // finished: feed nothing more and do not ask again (Reset() starts over).
    [[nodiscard]] std::array<unsigned char, kDigestSize> Digest();

    void Reset();

private:
    void CompressBlocks(const unsigned char *blocks, size_t count);

    std::array<uint32_t, 8> state_{};
    std::array<unsigned char, 64> pending_{};  // a partial block waiting for more input
    size_t pendingSize_ = 0;
    uint64_t totalBytes_ = 0;
};

}  // namespace package
