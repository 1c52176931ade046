// The SHA-256 written out in full (the WebAssembly build's): the published
// test messages, and the same digests as the system's library for lengths
// around the block and padding edges, fed whole and in uneven pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "package/portable/sha256_blocks.h"
#include "package/sha256.h"

namespace {

std::string PortableHex(const std::string &message) {
    package::PortableSha256 hash;
    hash.Update(message.data(), message.size());
    const auto digest = hash.Digest();
    return package::ToLowerHex(digest.data(), digest.size());
}

struct KnownDigest {
    const char *name;
    std::string piece;
    size_t repeat;  // the message is piece written this many times
    const char *hex;
};

void PrintTo(const KnownDigest &c, std::ostream *os) { *os << c.name; }

// The test messages published with the algorithm and their digests.
const KnownDigest kKnownDigests[] = {
    {"Empty", "", 1, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"Abc", "abc", 1, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"TwoBlocks448Bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1,
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"Message896Bits",
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     1, "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {"MillionA", "a", 1000000, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
};

class PortableSha256Known : public ::testing::TestWithParam<KnownDigest> {};

TEST_P(PortableSha256Known, GivesThePublishedDigest) {
    std::string message;
    for (size_t i = 0; i < GetParam().repeat; ++i) message += GetParam().piece;
    EXPECT_EQ(PortableHex(message), GetParam().hex);
}

INSTANTIATE_TEST_SUITE_P(Table, PortableSha256Known, ::testing::ValuesIn(kKnownDigests),
                         [](const auto &info) { return std::string(info.param.name); });

struct Length {
    const char *name;
    size_t size;
};

void PrintTo(const Length &c, std::ostream *os) { *os << c.name; }

// 55 is the longest message whose padding fits its last block, 56 the
// shortest that needs another; 64 and 128 fill blocks exactly.
const Length kLengths[] = {
    {"Zero", 0},           {"One", 1},
    {"LongestOneBlockPad", 55}, {"ShortestTwoBlockPad", 56},
    {"Fiftyseven", 57},    {"OneShortOfBlock", 63},
    {"OneBlock", 64},      {"OneBlockAndOne", 65},
    {"OneShortOfTwo", 127}, {"TwoBlocks", 128},
    {"Thousand", 1000},    {"MebibyteAndThree", (size_t{1} << 20) + 3},
};

std::vector<unsigned char> SomeBytes(size_t n, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> bytes(n);
    for (auto &b : bytes) b = static_cast<unsigned char>(random());
    return bytes;
}

std::string SystemHex(const std::vector<unsigned char> &bytes) {
    package::Sha256 hash;
    EXPECT_FALSE(hash.Failed());
    EXPECT_TRUE(hash.Update(bytes.data(), bytes.size()));
    return hash.HexDigest().value_or("failed");
}

class PortableSha256Lengths : public ::testing::TestWithParam<Length> {};

TEST_P(PortableSha256Lengths, MatchesTheSystemLibraryFedWhole) {
    const auto bytes = SomeBytes(GetParam().size, 1);
    package::PortableSha256 hash;
    hash.Update(bytes.data(), bytes.size());
    const auto digest = hash.Digest();
    EXPECT_EQ(package::ToLowerHex(digest.data(), digest.size()), SystemHex(bytes));
}

TEST_P(PortableSha256Lengths, MatchesTheSystemLibraryFedInUnevenPieces) {
    const auto bytes = SomeBytes(GetParam().size, 2);
    const std::string want = SystemHex(bytes);
    // Several cuttings, each with empty pieces, pieces inside one block and
    // pieces spanning several, so partial blocks meet at every offset.
    for (uint32_t seed = 0; seed < 8; ++seed) {
        std::mt19937 random(seed);
        std::uniform_int_distribution<size_t> pieceSize(0, seed % 2 ? 70 : 300);
        package::PortableSha256 hash;
        for (size_t at = 0; at < bytes.size();) {
            const size_t n = std::min(pieceSize(random), bytes.size() - at);
            hash.Update(bytes.data() + at, n);
            at += n;
        }
        const auto digest = hash.Digest();
        EXPECT_EQ(package::ToLowerHex(digest.data(), digest.size()), want) << "cutting " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PortableSha256Lengths, ::testing::ValuesIn(kLengths),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PortableSha256, ResetStartsOver) {
    package::PortableSha256 hash;
    hash.Update("junk", 4);
    (void)hash.Digest();
    hash.Reset();
    hash.Update("abc", 3);
    const auto digest = hash.Digest();
    EXPECT_EQ(package::ToLowerHex(digest.data(), digest.size()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
