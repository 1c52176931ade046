// The content list: SHA-256 through libcrypto, the sha256sum line layout,
// and what the applier accepts as a list.
#include "package/content_sums.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "package/package_files.h"

namespace {

TEST(Sha256, KnownDigests) {
    // FIPS 180-2 examples.
    EXPECT_EQ(package::Sha256OfBytes("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Zero length is accepted and gives the digest of no bytes.
    EXPECT_EQ(package::Sha256OfBytes("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Sha256, OfAFileEqualsOfItsBytesAndRefusesWhatIsNoFile) {
    // mkstemp rewrites the X's in place with a unique name, so path must be a writable array.
    char path[] = "/tmp/zelsumXXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string bytes(200000, 'x');  // more than one read buffer
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    EXPECT_EQ(package::Sha256OfFile(path), package::Sha256OfBytes(bytes.data(), bytes.size()));
    std::remove(path);
    // After the file is removed, and below for a folder, the result is nullopt rather than a
    // digest.
    EXPECT_EQ(package::Sha256OfFile(path), std::nullopt);
    EXPECT_EQ(package::Sha256OfFile("/tmp"), std::nullopt);
}

// Both are 64 lowercase hex digits, the only hash shape the parser accepts.
const std::string kHashA(64, 'a');
const std::string kHashB = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Adding b.jpg again with kHashA is ignored: the list keeps the first hash and the order of first
// appearance. Each line is hash, two blanks, name and a line feed.
TEST(ContentList, FirstHashOfANameIsKeptAndLinesAreInThatOrder) {
    package::ContentList list;
    package::AddContentSum(list, "b.jpg", kHashB);
    package::AddContentSum(list, "\x8e\xca\x90\x5e.jpg", kHashA);
    package::AddContentSum(list, "b.jpg", kHashA);
    EXPECT_EQ(package::FormatContentList(list), kHashB + "  b.jpg\n" + kHashA + "  \x8e\xca\x90\x5e.jpg\n");
    const auto parsed = package::ParseContentList(package::FormatContentList(list));
    ASSERT_TRUE(parsed.has_value());
    // Two entries: the repeated name was never added.
    ASSERT_EQ(parsed->size(), 2u);
    EXPECT_EQ((*parsed)[1].name, "\x8e\xca\x90\x5e.jpg");
    EXPECT_EQ((*parsed)[1].hash, kHashA);
}

struct ParseCase {
    const char *label;
    std::string bytes;
    bool accepted;
};

class ContentListParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ContentListParse, AcceptsOnlyTheSha256sumLayout) {
    EXPECT_EQ(package::ParseContentList(GetParam().bytes).has_value(), GetParam().accepted);
}

// A list is accepted when each line has 64 lowercase hex digits, two blanks and a non-empty name,
// ends in a line feed, and repeats no name. An empty list is accepted. A carriage return before
// the line feed stays part of the name.
INSTANTIATE_TEST_SUITE_P(
    Rows, ContentListParse,
    ::testing::Values(ParseCase{"Empty", "", true}, ParseCase{"OneLine", kHashA + "  a.jpg\n", true},
                      ParseCase{"NameWithBlanks", kHashA + "  a b.jpg\n", true},
                      ParseCase{"NoLineFeedAtEnd", kHashA + "  a.jpg", false},
                      ParseCase{"UpperCaseHex", std::string(64, 'A') + "  a.jpg\n", false},
                      ParseCase{"ShortHash", std::string(63, 'a') + "  a.jpg\n", false},
                      ParseCase{"OneBlank", kHashA + " a.jpg\n", false},
                      ParseCase{"BinaryMarker", kHashA + " *a.jpg\n", false},
                      ParseCase{"EmptyName", kHashA + "  \n", false},
                      ParseCase{"NameTwice", kHashA + "  a.jpg\n" + kHashB + "  a.jpg\n", false},
                      ParseCase{"CarriageReturnEndsNoLine", kHashA + "  a.jpg\r\n", true}),
    [](const auto &info) { return std::string(info.param.label); });

// Every name in the content list must match an entry of the control list, and an empty content
// list passes.
TEST(ContentList, EveryNameMustBeAnEntrysName) {
    platform::TStringList list;
    package::AppendHeader(list, "t", "94", false);
    package::AppendEntry(list, {"a.jpg", 10, 0, 0, 0, 58});
    EXPECT_TRUE(package::NamesAreEntries({{kHashA, "a.jpg"}}, list));
    EXPECT_TRUE(package::NamesAreEntries({}, list));
    EXPECT_FALSE(package::NamesAreEntries({{kHashA, "a.jpg"}, {kHashB, "b.jpg"}}, list));
    // A carriage return kept in a name matches no entry.
    EXPECT_FALSE(package::NamesAreEntries({{kHashA, "a.jpg\r"}}, list));
}

}  // namespace
