/*
 * Backs Sha256 with an OpenSSL EVP digest context held in State. If the context cannot be created
 * or started, state_ is dropped, which makes Failed() true and every later call fail.
 */
#include "package/sha256.h"

#include <openssl/evp.h>

namespace package {

struct Sha256::State {
    EVP_MD_CTX *context = nullptr;
    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    state_->context = EVP_MD_CTX_new();
    if (!state_->context || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) state_.reset();
}

Sha256::~Sha256() = default;

bool Sha256::Update(const void *bytes, size_t n) {
    return state_ && EVP_DigestUpdate(state_->context, bytes, n) == 1;
}

std::optional<std::string> Sha256::HexDigest() {
    if (!state_) return std::nullopt;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    const bool done = EVP_DigestFinal_ex(state_->context, digest, &length) == 1;
    // The context is freed before the result is checked, so HexDigest answers only once, whether
    // or not it succeeded.
    state_.reset();
    if (!done) return std::nullopt;
    return ToLowerHex(digest, length);
}

}  // namespace package
