// Writes the code page 932 tables of the WebAssembly build, which has no
// converter of its own, as a C++ include file, by asking this machine's glibc
// "CP932" converter about every byte, byte pair and code point: the tables
// then give exactly what the native build's conversion gives.
//
// Usage: cp932_table_maker OUTPUT_FILE
// Built and run on the host (glibc), with the repository root on the include
// path; the file is generated, never committed.
#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/web/utf8_append.h"

namespace {

// What glibc makes of one byte on its own.
enum class ByteKind : uint8_t { Invalid = 0, Single = 1, Lead = 2 };

// Trail bytes of the pairs glibc maps all lie in this range; the maker checks
// it, so the pair rows need not hold the rest.
constexpr unsigned kFirstTrail = 0x40, kLastTrail = 0xFC;
// Marks "no code point" in the single-byte column; no byte maps to U+FFFF
// (checked below).
constexpr uint16_t kNone = 0xFFFF;

class Converter {
public:
    Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // The whole of input converted, or the errno that stopped it.
    int Convert(const std::string &input, std::string &out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char *in = const_cast<char *>(input.data());
        size_t inLeft = input.size();
        char buffer[64];
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t r = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
        out.assign(buffer, static_cast<size_t>(outPtr - buffer));
        if (r == static_cast<size_t>(-1)) return errno;
        return 0;
    }

private:
    iconv_t cd_;
};

std::string Utf8Of(uint32_t cp) {
    std::string s;
    platform::cp932_tables::AppendUtf8(cp, s);
    return s;
}

// The code point of a UTF-8 text holding exactly one character, as glibc
// wrote it; nothing otherwise.
std::optional<uint32_t> OneCodePoint(const std::string &utf8) {
    if (utf8.empty()) return std::nullopt;
    const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(utf8[i])); };
    uint32_t cp;
    size_t length;
    if (b(0) < 0x80) cp = b(0), length = 1;
    else if (b(0) >= 0xF0) cp = b(0) & 0x07, length = 4;
    else if (b(0) >= 0xE0) cp = b(0) & 0x0F, length = 3;
    else cp = b(0) & 0x1F, length = 2;
    if (utf8.size() != length) return std::nullopt;
    for (size_t i = 1; i < length; ++i) cp = (cp << 6) | (b(i) & 0x3F);
    return cp;
}

bool Fail(const char *what) {
    std::fprintf(stderr, "cp932_table_maker: %s\n", what);
    return false;
}

void WriteArray(std::ostringstream &out, const char *declaration, const std::vector<uint32_t> &values,
                int width) {
    out << declaration << " = {";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i % 12 == 0) out << "\n   ";
        char number[16];
        std::snprintf(number, sizeof number, " 0x%0*X,", width, static_cast<unsigned>(values[i]));
        out << number;
    }
    out << "\n};\n\n";
}

bool Make(const char *outputPath) {
    Converter decoder("UTF-8", "CP932");
    Converter encoder("CP932", "UTF-8");
    if (!decoder.ok() || !encoder.ok()) return Fail("this system's iconv has no CP932");

    std::vector<uint32_t> kinds(256), singles(256, kNone), leadRows(256, 0);
    std::vector<uint32_t> pairs;  // a row of trail bytes per lead byte
    unsigned leadCount = 0;
    std::string out;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const int error = decoder.Convert(std::string(1, static_cast<char>(byte)), out);
        if (error == 0) {
            const auto cp = OneCodePoint(out);
            if (!cp || *cp >= kNone) return Fail("a single byte decodes to something unexpected");
            kinds[byte] = static_cast<uint32_t>(ByteKind::Single);
            singles[byte] = *cp;
            continue;
        }
        if (error == EILSEQ) continue;
        if (error != EINVAL) return Fail("iconv failed on a single byte");
        kinds[byte] = static_cast<uint32_t>(ByteKind::Lead);
        leadRows[byte] = leadCount++;
        for (unsigned trail = 0; trail < 256; ++trail) {
            std::string pair{static_cast<char>(byte), static_cast<char>(trail)};
            uint32_t value = 0;  // 0: no character (no pair decodes to U+0000)
            if (decoder.Convert(pair, out) == 0) {
                const auto cp = OneCodePoint(out);
                if (!cp || *cp == 0 || *cp > 0xFFFF) return Fail("a byte pair decodes to something unexpected");
                if (trail < kFirstTrail || trail > kLastTrail) return Fail("a mapped trail byte lies outside 0x40-0xFC");
                value = *cp;
            }
            if (trail >= kFirstTrail && trail <= kLastTrail) pairs.push_back(value);
        }
    }

    // Every code point on its own through the encoder, so that characters with
    // two byte forms come out in the one glibc writes.
    std::vector<uint32_t> encodeFrom, encodeTo;
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // not scalar values: no UTF-8 form
        if (encoder.Convert(Utf8Of(cp), out) != 0) continue;
        // glibc writes nothing for the language tags U+E0000-U+E007F and
        // calls it success. A character that vanishes has no counterpart: the
        // tables refuse it, as the conversion's contract says.
        if (out.empty()) continue;
        if (cp > 0xFFFF) return Fail("a code point above U+FFFF encodes");
        if (out.size() == 1) {
            encodeTo.push_back(static_cast<unsigned char>(out[0]));
        } else if (out.size() == 2) {
            encodeTo.push_back((uint32_t{static_cast<unsigned char>(out[0])} << 8) |
                               static_cast<unsigned char>(out[1]));
        } else {
            return Fail("a code point encodes to neither one byte nor two");
        }
        encodeFrom.push_back(cp);
    }

    std::ostringstream text;
    text << "// Generated by platform/web/cp932_table_maker from glibc's CP932 converter.\n"
            "// Do not edit; included by platform/web/cp932_tables.cpp alone.\n\n";
    text << "constexpr unsigned kFirstTrail = 0x" << std::hex << kFirstTrail << ", kLastTrail = 0x" << kLastTrail
         << std::dec << ";\n";
    text << "constexpr unsigned kTrailCount = kLastTrail - kFirstTrail + 1;\n";
    text << "constexpr unsigned kLeadCount = " << leadCount << ";\n";
    text << "constexpr unsigned kEncodeCount = " << encodeFrom.size() << ";\n\n";
    text << "// Per byte: 0 no character, 1 a character on its own (kSingle), 2 the\n"
            "// first of a pair (row kLeadRow in kPairs).\n";
    WriteArray(text, "constexpr uint8_t kByteKind[256]", kinds, 1);
    text << "// The code point of each single byte; 0xFFFF where there is none.\n";
    WriteArray(text, "constexpr uint16_t kSingle[256]", singles, 4);
    WriteArray(text, "constexpr uint8_t kLeadRow[256]", leadRows, 2);
    text << "// Per lead byte, the code point of each trail byte from kFirstTrail;\n"
            "// 0 where the pair has none.\n";
    WriteArray(text, "constexpr uint16_t kPairs[kLeadCount * kTrailCount]", pairs, 4);
    text << "// Code points the encoder accepts, ascending, and the bytes it writes for\n"
            "// each: one byte as it is, a pair as lead * 256 + trail.\n";
    WriteArray(text, "constexpr uint16_t kEncodeFrom[kEncodeCount]", encodeFrom, 4);
    WriteArray(text, "constexpr uint16_t kEncodeTo[kEncodeCount]", encodeTo, 4);

    std::ofstream file(outputPath, std::ios::binary | std::ios::trunc);
    file << text.str();
    file.close();
    if (!file) return Fail("could not write the output file");
    return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cp932_table_maker OUTPUT_FILE\n");
        return 2;
    }
    return Make(argv[1]) ? 0 : 1;
}
