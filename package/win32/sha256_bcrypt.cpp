#include "package/sha256.h"

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

namespace package {

struct Sha256::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    ~State() {
        if (hash) BCryptDestroyHash(hash);
        if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    // A provider of its own per hash: the built-in pseudo-handles need
    // Windows 10, and a hash object may not be shared between threads anyway.
    if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
        !BCRYPT_SUCCESS(BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0)))
        state_.reset();
}

Sha256::~Sha256() = default;

bool Sha256::Update(const void *bytes, size_t n) {
    const auto *in = static_cast<const unsigned char *>(bytes);
    while (state_ && n > 0) {
        const ULONG chunk = n > (1u << 30) ? (1u << 30) : static_cast<ULONG>(n);
        if (!BCRYPT_SUCCESS(BCryptHashData(state_->hash, const_cast<PUCHAR>(in), chunk, 0))) return false;
        in += chunk;
        n -= chunk;
    }
    return static_cast<bool>(state_);
}

std::optional<std::string> Sha256::HexDigest() {
    if (!state_) return std::nullopt;
    unsigned char digest[32];
    const bool done = BCRYPT_SUCCESS(BCryptFinishHash(state_->hash, digest, sizeof digest, 0));
    state_.reset();
    if (!done) return std::nullopt;
    return ToLowerHex(digest, sizeof digest);
}

}  // namespace package
