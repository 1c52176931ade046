#include "platform/web/cp932_tables.h"

#include <algorithm>
#include <cstdint>

#include "platform/web/utf8_append.h"

namespace platform::cp932_tables {

namespace {

// The generated tables: kByteKind, kSingle, kLeadRow, kPairs, kEncodeFrom,
// kEncodeTo and their sizes (see cp932_table_maker.cpp for their layout).
#include "platform/web/cp932_table.inc"

enum class Kind : uint8_t { Invalid = 0, Single = 1, Lead = 2 };

enum class Step { Char, Invalid, Truncated };

struct Decoded {
    Step step;
    uint32_t codePoint = 0;
    size_t length = 1;
};

Decoded DecodeAt(std::string_view cp932, size_t at) {
    const auto byte = static_cast<unsigned char>(cp932[at]);
    switch (static_cast<Kind>(kByteKind[byte])) {
    case Kind::Single:
        return {Step::Char, kSingle[byte], 1};
    case Kind::Lead: {
        if (at + 1 == cp932.size()) return {Step::Truncated};
        const auto trail = static_cast<unsigned char>(cp932[at + 1]);
        if (trail < kFirstTrail || trail > kLastTrail) return {Step::Invalid};
        const uint16_t codePoint = kPairs[kLeadRow[byte] * kTrailCount + (trail - kFirstTrail)];
        if (codePoint == 0) return {Step::Invalid};
        return {Step::Char, codePoint, 2};
    }
    case Kind::Invalid:
        break;
    }
    return {Step::Invalid};
}

constexpr uint32_t kReplacement = 0xFFFD;

// One UTF-8 character at utf8[at], advancing at past it; nullopt when the
// bytes there are no well-formed character.
std::optional<uint32_t> NextCodePoint(std::string_view utf8, size_t &at) {
    const auto lead = static_cast<unsigned char>(utf8[at]);
    uint32_t cp;
    size_t length;
    uint32_t smallest;  // below this the form is overlong
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        cp = lead & 0x1F, length = 2, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        cp = lead & 0x0F, length = 3, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        cp = lead & 0x07, length = 4, smallest = 0x10000;
    } else {
        return std::nullopt;  // a stray continuation byte, C0/C1, or F5 and above
    }
    if (utf8.size() - at < length) return std::nullopt;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(utf8[at + i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < smallest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    at += length;
    return cp;
}

}  // namespace

std::optional<std::string> ToUtf8(std::string_view cp932) {
    std::string out;
    out.reserve(cp932.size() * 2);
    for (size_t at = 0; at < cp932.size();) {
        const Decoded d = DecodeAt(cp932, at);
        if (d.step != Step::Char) return std::nullopt;
        AppendUtf8(d.codePoint, out);
        at += d.length;
    }
    return out;
}

std::optional<std::string> FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        const auto cp = NextCodePoint(utf8, at);
        if (!cp) return std::nullopt;
        const auto end = kEncodeFrom + kEncodeCount;
        const auto found = std::lower_bound(kEncodeFrom, end, *cp);
        if (found == end || *found != *cp) return std::nullopt;
        const uint16_t bytes = kEncodeTo[found - kEncodeFrom];
        // A pair is stored as lead * 256 + trail; every lead byte is 0x81 or
        // more, so a value below 256 is one byte (U+0000 included).
        if (bytes > 0xFF) out += static_cast<char>(bytes >> 8);
        out += static_cast<char>(bytes & 0xFF);
    }
    return out;
}

std::string ToUtf8ForDisplay(std::string_view cp932) {
    std::string out;
    out.reserve(cp932.size() * 2);
    for (size_t at = 0; at < cp932.size();) {
        const Decoded d = DecodeAt(cp932, at);
        if (d.step == Step::Char) {
            AppendUtf8(d.codePoint, out);
            at += d.length;
            continue;
        }
        AppendUtf8(kReplacement, out);
        if (d.step == Step::Truncated) break;
        ++at;
    }
    return out;
}

}  // namespace platform::cp932_tables
