// package::Sha256 over the portable hash, as the WebAssembly build links it:
// the contract the system-backed versions keep (never failing to start,
// lower-case hex, one digest only). Built as its own program because the
// native package library carries the system-backed Sha256.
#include <gtest/gtest.h>

#include "package/sha256.h"

namespace {

TEST(Sha256Portable, HexDigestIsLowerCaseAndOnlyOnce) {
    package::Sha256 hash;
    ASSERT_FALSE(hash.Failed());
    EXPECT_TRUE(hash.Update("ab", 2));
    EXPECT_TRUE(hash.Update("c", 1));
    EXPECT_EQ(hash.HexDigest(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_TRUE(hash.Failed());
    EXPECT_FALSE(hash.Update("abc", 3));
    EXPECT_EQ(hash.HexDigest(), std::nullopt);
}

TEST(Sha256Portable, EmptyMessage) {
    package::Sha256 hash;
    EXPECT_TRUE(hash.Update(nullptr, 0));
    EXPECT_EQ(hash.HexDigest(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

}  // namespace
