/*
 * Writes UTF-8 text as JSON string literals, and as arrays of them, one byte at a time, so
 * multi-byte sequences pass through unchanged.
 */
#include "zelfin/web/json_text.h"

#include <cstdio>

namespace zelfin::web {

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string JsonStrings(const std::vector<std::string> &texts) {
    std::string out = "[";
    for (size_t i = 0; i < texts.size(); ++i) {
        // A comma goes before every element but the first, and an empty vector gives [].
        if (i > 0) out += ',';
        out += JsonString(texts[i]);
    }
    out += ']';
    return out;
}

}  // namespace zelfin::web
