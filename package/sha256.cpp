/*
 * Writes two lower-case hex digits per byte, high nibble first: byte 0xa5 becomes "a5".
 */
#include "package/sha256.h"

namespace package {

std::string ToLowerHex(const unsigned char *bytes, size_t n) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * n);
    for (size_t i = 0; i < n; ++i) {
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 15];
    }
    return text;
}

}  // namespace package
