#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace package {

// SHA-256 fed in pieces, computed by the system's own cryptography library
// (posix/ and win32/ pick it).
class Sha256 {
public:
    Sha256();  // Failed() is true when no hash could be started
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    [[nodiscard]] bool Failed() const { return !state_; }
    [[nodiscard]] bool Update(const void *bytes, size_t n);
    // 64 lower-case hex digits; nullopt on failure. Only once.
    [[nodiscard]] std::optional<std::string> HexDigest();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Lower-case hex of n bytes.
[[nodiscard]] std::string ToLowerHex(const unsigned char *bytes, size_t n);

}  // namespace package
