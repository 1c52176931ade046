// Format by content, and what must come back as NULL: empty, cut short,
// malformed or oversized files of every format, and things that are not
// files at all. None of them may crash, hang or allocate without bound.
#include <functional>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/nviewlib/library_test.h"
#include "tests/support/bmp_bytes.h"
#include "tests/support/jpeg_codec.h"
#include "tests/support/png_gif_files.h"

namespace nvtest {
namespace {

using testsupport::BmpLayout;
using testsupport::GifFrameSpec;
using testsupport::MakeBmp;
using testsupport::MakeGif;

using Bytes = std::vector<uint8_t>;
using testsupport::Picture;

// Every sample below shares this picture, so a successful decode of any format gives 48 by 32,
// which ByContent checks.
Picture Sample() { return testsupport::MakePhotoLike(48, 32, 21); }

Bytes SampleJpeg(bool progressive = false) {
    testsupport::JpegWriteOptions options;
    options.progressive = progressive;
    return testsupport::EncodeJpeg(Sample(), options);
}

Bytes SampleBmp() { return MakeBmp(Sample(), BmpLayout{}); }

Bytes SamplePng() { return testsupport::MakeRgbPng(Sample()); }

const std::vector<uint32_t> kPalette = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00};

// Indices cycle 0, 1, 2, 3 so that each one is valid for the four-colour kPalette.
GifFrameSpec GifFrame(int width, int height) {
    GifFrameSpec f;
    f.width = width;
    f.height = height;
    for (int i = 0; i < width * height; ++i) f.indices.push_back(static_cast<uint8_t>(i % 4));
    return f;
}

// giflib will not write a frame without any colour map: drop the global one
// (flag in the screen descriptor's packed byte, table right after it).
Bytes WithoutGlobalColourMap(Bytes b) {
    // The low three bits of the packed byte at offset 10 give the table size: the table holds 3 <<
    // (size + 1) bytes. For four colours the size field is 1, so the table is 3 << 2 = 12 bytes,
    // matching the 13 + 12 cut used below.
    const size_t table = size_t{3} << ((b.at(10) & 7) + 1);
    // Clearing the top bit says no global table follows. The 12 table bytes start at 13, after the
    // 6-byte header and the 7-byte screen descriptor.
    b.at(10) &= 0x7F;
    b.erase(b.begin() + 13, b.begin() + 13 + static_cast<ptrdiff_t>(table));
    return b;
}

Bytes SampleGif() { return MakeGif(48, 32, kPalette, {GifFrame(48, 32)}); }

// Offset of the n-th (0-based) or, for n < 0, the last marker of this code.
size_t FindMarker(const Bytes &b, uint8_t code, int n = 0) {
    // found starts at b.size() to mean no match; a later check on that value decides whether to
    // throw.
    size_t found = b.size();
    int seen = 0;
    for (size_t i = 0; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == code) {
            found = i;
            // A non-negative n returns at the n-th match. A negative n keeps overwriting found, so
            // the last match survives the loop.
            if (n >= 0 && seen++ == n) return i;
        }
    // Throws when no match exists, or when fewer than n + 1 markers exist for a non-negative n.
    if (n >= 0 || found == b.size()) throw std::logic_error("marker not found");
    return found;
}

void SetJpegSize(Bytes &b, uint16_t width, uint16_t height) {
    // SOF0 is tried first and then SOF2, so both baseline and progressive samples are handled. If
    // neither is found, sof stays b.size() and the at() calls below throw.
    size_t sof = b.size();
    for (uint8_t code : {0xC0, 0xC2}) {
        try {
            sof = FindMarker(b, code);
            break;
        } catch (const std::logic_error &) {
        }
    }
    // Past the marker come two length bytes and one precision byte, so height is at sof + 5 and
    // width at sof + 7, both big-endian.
    b.at(sof + 5) = static_cast<uint8_t>(height >> 8);
    b.at(sof + 6) = static_cast<uint8_t>(height);
    b.at(sof + 7) = static_cast<uint8_t>(width >> 8);
    b.at(sof + 8) = static_cast<uint8_t>(width);
}

uint32_t Crc32(const uint8_t *data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Bitwise reflected CRC-32 as PNG chunks use it. 0u - (crc & 1) is all ones when the low
        // bit is set and zero otherwise, so the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void PutBigEndian32(Bytes &b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b.at(at + k) = static_cast<uint8_t>(v >> (24 - 8 * k));
}

// Rewrites IHDR's size and its CRC, so only the claim changes.
void SetPngSize(Bytes &b, uint32_t width, uint32_t height) {
    // After the 8-byte signature come IHDR's length (offset 8) and type (offset 12), so width is
    // at 16 and height at 20.
    PutBigEndian32(b, 16, width);
    PutBigEndian32(b, 20, height);
    // The CRC covers the 4-byte type and the 13 data bytes, 17 bytes from offset 12, and is stored
    // right after them at 29. A reader therefore sees a well-formed header whose only change is
    // the size.
    PutBigEndian32(b, 29, Crc32(b.data() + 12, 17));
}

Bytes Cut(Bytes b, size_t keep) {
    // Clamping to size() lets a keep larger than the input return it whole instead of growing it.
    b.resize(std::min(keep, b.size()));
    return b;
}

Bytes Garbage(size_t size, uint32_t seed, const Bytes &prefix = {}) {
    Bytes b = prefix;
    uint32_t s = seed;
    // A fixed seed gives the same bytes on every run. Each byte is bits 16 to 23 of the linear
    // congruential state, appended after the prefix until size is reached.
    while (b.size() < size) {
        s = s * 1103515245u + 12345u;
        b.push_back(static_cast<uint8_t>(s >> 16));
    }
    return b;
}

struct BadFileCase {
    const char *name;
    std::function<Bytes()> make;
};

void PrintTo(const BadFileCase &c, std::ostream *os) { *os << c.name; }

// The HugeClaimSmallData rows set 16000 by 16000 = 256,000,000 pixels, just under 2^28 =
// 268,435,456. Any limit on pixel count lets them pass, so only the shortage of data can stop
// them. The AboveTwoTo28 rows, 65500 squared and 20000 squared, exceed it.
std::vector<BadFileCase> BadFileCases() {
    return {
        {"Empty", [] { return Bytes{}; }},
        {"OneByte", [] { return Bytes{0xFF}; }},
        {"JpegMagicOnly", [] { return Bytes{0xFF, 0xD8, 0xFF}; }},
        {"BmPrefixOnly", [] { return Bytes{'B', 'M'}; }},
        {"Text", [] { return Bytes{'h', 'e', 'l', 'l', 'o', '\n'}; }},
        {"Garbage", [] { return Garbage(4096, 1); }},
        {"GarbageAfterJpegMagic", [] { return Garbage(4096, 2, {0xFF, 0xD8, 0xFF, 0xE0}); }},
        {"GarbageAfterPngSignature", [] { return Garbage(4096, 3, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}); }},
        {"GarbageAfterGifHeader", [] { return Garbage(4096, 4, {'G', 'I', 'F', '8', '9', 'a'}); }},
        {"GarbageAfterBm", [] { return Garbage(4096, 5, {'B', 'M'}); }},
        // JPEG cut short anywhere: in the headers, in the entropy data, just
        // before the end of the data.
        {"JpegCutInHeaders", [] { return Cut(SampleJpeg(), 100); }},
        {"JpegCutAtHalf", [] { const Bytes b = SampleJpeg(); return Cut(b, b.size() / 2); }},
        {"JpegCutNearEnd", [] { const Bytes b = SampleJpeg(); return Cut(b, b.size() - 40); }},
        {"JpegCutAtHalfWithEoi", [] { Bytes b = SampleJpeg(); b = Cut(b, b.size() / 2); b.push_back(0xFF); b.push_back(0xD9); return b; }},
        {"ProgressiveCutAtHalf", [] { const Bytes b = SampleJpeg(true); return Cut(b, b.size() / 2); }},
        {"ProgressiveCutBeforeLastScan", [] { const Bytes b = SampleJpeg(true); return Cut(b, FindMarker(b, 0xDA, -1)); }},
        {"ProgressiveMissingEoi", [] { const Bytes b = SampleJpeg(true); return Cut(b, b.size() - 2); }},
        {"JpegAboveTwoTo28Pixels", [] { Bytes b = SampleJpeg(); SetJpegSize(b, 65500, 65500); return b; }},
        {"JpegZeroHeight", [] { Bytes b = SampleJpeg(); SetJpegSize(b, 48, 0); return b; }},
        {"JpegHugeClaimSmallData", [] { Bytes b = SampleJpeg(); SetJpegSize(b, 16000, 16000); return b; }},
        {"ProgressiveHugeClaimSmallData", [] { Bytes b = SampleJpeg(true); SetJpegSize(b, 16000, 16000); return b; }},
        {"BmpCutAtHalf", [] { const Bytes b = SampleBmp(); return Cut(b, b.size() / 2); }},
        {"PngCutInHeader", [] { return Cut(SamplePng(), 20); }},
        {"PngCutAtHalf", [] { const Bytes b = SamplePng(); return Cut(b, b.size() / 2); }},
        {"PngBadHeaderCrc", [] { Bytes b = SamplePng(); b.at(29) ^= 0x55; return b; }},
        {"PngWidth70000", [] { Bytes b = SamplePng(); SetPngSize(b, 70000, 1); return b; }},
        {"PngAboveTwoTo28Pixels", [] { Bytes b = SamplePng(); SetPngSize(b, 20000, 20000); return b; }},
        {"PngHugeClaimSmallData", [] { Bytes b = SamplePng(); SetPngSize(b, 16000, 16000); return b; }},
        {"GifCutAtHalf", [] { const Bytes b = SampleGif(); return Cut(b, b.size() / 2); }},
        {"GifCutAfterScreen", [] { return Cut(SampleGif(), 13 + 12); }},
        {"GifWithoutFrames", [] { return MakeGif(8, 8, kPalette, {}); }},
        {"GifWithoutColourMap", [] { return WithoutGlobalColourMap(MakeGif(8, 8, kPalette, {GifFrame(8, 8)})); }},
        {"GifScreenAboveTwoTo28Pixels", [] { return MakeGif(65535, 65535, kPalette, {GifFrame(1, 1)}); }},
    };
}

class BadFile : public LibraryTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadFile, GivesNull) {
    // Every case is saved as bad.jpg whatever its content, so the name gives no hint of the
    // format.
    const std::string path = Put("bad.jpg", GetParam().make());
    // Each case goes through the general loader with both second-argument values and through both
    // single-format loaders, and all four must come back empty.
    EXPECT_FALSE(lib.Load(path, 0));
    EXPECT_FALSE(lib.Load(path, 1));
    EXPECT_FALSE(lib.LoadJpg(path));
    EXPECT_FALSE(lib.LoadGif(path));
}

INSTANTIATE_TEST_SUITE_P(Files, BadFile, ::testing::ValuesIn(BadFileCases()),
                         [](const auto &info) { return std::string(info.param.name); });

// Tolerated on purpose: every pixel is present.
TEST_F(LibraryTest, JpegWithoutEoiOrWithTrailingJunkStillDecodes) {
    const Bytes full = SampleJpeg();
    const Picture expected = testsupport::DecodeJpeg(full);
    Bytes junk = full;
    // Bytes appended after the EOI marker, ending in a stray 0xFF pair, must be ignored.
    junk.insert(junk.end(), {0x00, 0x12, 0xFF, 0xFF, 0x34});
    // One input drops the final two bytes, the EOI marker; the other keeps EOI and adds junk. Both
    // hold every scan, so each must match the reference decode within a tolerance of 1.
    for (const Bytes &bytes : {Cut(full, full.size() - 2), junk}) {
        const auto decoded = Decode(Put("picture.jpg", bytes));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_TRUE(SamePicture(expected, *decoded, 1));
    }
}

TEST_F(LibraryTest, NonFilesGiveNull) {
    // The raw entry points get a null path directly, bypassing the wrapper.
    EXPECT_FALSE(lib.Raw().NViewLibLoad(nullptr, 0));
    EXPECT_FALSE(lib.Raw().Load_JPG(nullptr));
    EXPECT_FALSE(lib.Raw().Load_GIF(nullptr));
    EXPECT_FALSE(lib.Load(""));
    EXPECT_FALSE(lib.Load(dir.File("missing.jpg")));
    // A directory path exists but is not a regular file.
    EXPECT_FALSE(lib.Load(dir.path()));
    // A FIFO without a writer: opening it the usual way would wait forever.
    const std::string fifo = dir.File("fifo.bmp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Must return without blocking, which shows the library does not simply open the FIFO for
    // reading.
    EXPECT_FALSE(lib.Load(fifo));
}

struct ContentCase {
    const char *name;
    const char *fileName;
    std::function<Bytes()> make;
    bool isJpeg;
    bool isGif;
};

void PrintTo(const ContentCase &c, std::ostream *os) { *os << c.name; }

// The extension never matches the content, and one name has none. The flags are the expected
// results of LoadJpg and LoadGif.
const ContentCase kContentCases[] = {
    {"JpegNamedBmp", "tmp.bmp", [] { return SampleJpeg(); }, true, false},
    {"BmpWithoutExtension", "temp", SampleBmp, false, false},
    {"PngNamedJpg", "picture.jpg", SamplePng, false, false},
    {"GifNamedPng", "picture.png", SampleGif, false, true},
    {"JpegNamedGif", "picture.gif", [] { return SampleJpeg(true); }, true, false},
};

class ByContent : public LibraryTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(ByContent, FormatComesFromTheBytesNotTheName) {
    const ContentCase &c = GetParam();
    const std::string path = Put(c.fileName, c.make());
    const auto decoded = Decode(path);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 48);
    EXPECT_EQ(decoded->height, 32);
    // The single-format entry points take their own format only.
    EXPECT_EQ(static_cast<bool>(lib.LoadJpg(path)), c.isJpeg);
    EXPECT_EQ(static_cast<bool>(lib.LoadGif(path)), c.isGif);
}

INSTANTIATE_TEST_SUITE_P(Files, ByContent, ::testing::ValuesIn(kContentCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nvtest
