// SHA-256 for builds with no system cryptography library (the WebAssembly
// applier): the same contract as the system-backed versions, over the
// portable implementation.
#include "package/sha256.h"

#include "package/portable/sha256_blocks.h"

namespace package {

struct Sha256::State {
    PortableSha256 hash;
};

// Nothing here can fail to start: Failed() is false until HexDigest().
Sha256::Sha256() : state_(std::make_unique<State>()) {}

Sha256::~Sha256() = default;

bool Sha256::Update(const void *bytes, size_t n) {
    if (!state_) return false;
    state_->hash.Update(bytes, n);
    return true;
}

std::optional<std::string> Sha256::HexDigest() {
    if (!state_) return std::nullopt;
    const auto digest = state_->hash.Digest();
    state_.reset();
    return ToLowerHex(digest.data(), digest.size());
}

}  // namespace package
