/*
 * Tests the control list, a list of text lines made of a six-line header followed by six lines per
 * entry: name, size, x, y, offset and length. The header holds the prompt, the quality text, the
 * backup flag, the patch-mode line and two lines that read none. AppendHeader and AppendEntry
 * write the list, and EntryCount counts the whole entries after the header. The backup and
 * patch-mode lines turn a setting on only with one exact text. The layout is checked line by line
 * and again after a save to a file and a load back. Entry names are judged against a table of byte
 * strings.
 */
#include "package/package_files.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/int_text.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::TStringList;

TStringList ListOf(int lines) {
    TStringList list;
    for (int i = 0; i < lines; ++i) list.Add("line");
    return list;
}

// Entries are whole groups of six after the six header lines. 11 lines leave 5 after the header,
// so no entry; 17 leave 11, so one; 24 leave 18, so three.
TEST(EntryCount, WholeGroupsOfSixAfterTheHeader) {
    const std::pair<int, int> cases[] = {
        {0, 0}, {1, 0}, {5, 0}, {6, 0}, {7, 0}, {11, 0}, {12, 1}, {13, 1}, {17, 1}, {18, 2}, {23, 2}, {24, 3},
    };
    for (auto [lines, entries] : cases) EXPECT_EQ(package::EntryCount(ListOf(lines)), entries) << lines;
}

// Only the exact text "1" turns backups on; blanks, a leading zero and repeats do not.
TEST(BackupLine, OnlyTheSingleCharacterOneMeansOn) {
    const std::pair<const char *, bool> cases[] = {
        {"1", true}, {"0", false}, {"01", false}, {" 1", false}, {"1 ", false}, {"", false}, {"11", false}, {"x1", false},
    };
    for (auto [line, on] : cases) EXPECT_EQ(package::BackupLineMeansOn(line), on) << '"' << line << '"';
}

// "更新するJPEGのフォルダを指定してください。" in code page 932.
const std::string kDefaultPrompt =
    "\x8D\x58\x90\x56\x82\xB7\x82\xE9JPEG\x82\xCC\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xF0"
    "\x8E\x77\x92\xE8\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81\x42";

// Only the exact word asks for lossless patching; anything else, "none"
// included, means the default re-encode.
TEST(PatchModeLine, OnlyTheExactWordMeansLossless) {
    const std::pair<const char *, bool> cases[] = {
        {"lossless", true},   {"none", false},      {"Lossless", false}, {"LOSSLESS", false},
        {" lossless", false}, {"lossless ", false}, {"", false},         {"lossles", false},
    };
    for (auto [line, on] : cases) EXPECT_EQ(package::PatchModeLineMeansLossless(line), on) << '"' << line << '"';
}

// The extra true argument only sets the patch-mode line to lossless, and the other five lines
// match. Without it that line reads none.
TEST(ControlList, HeaderWithLosslessOnlyChangesLineThree) {
    TStringList plain, lossless;
    package::AppendHeader(plain, "t", "94", true);
    package::AppendHeader(lossless, "t", "94", true, true);
    ASSERT_EQ(plain.Count(), 6);
    ASSERT_EQ(lossless.Count(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(lossless[i], i == package::kPatchModeLine ? "lossless" : plain[i]) << "line " << i;
    }
    EXPECT_EQ(plain[package::kPatchModeLine], "none");
}

TEST(ControlList, HeaderAndEntryLines) {
    TStringList list;
    package::AppendHeader(list, kDefaultPrompt, "94", true);
    package::AppendEntry(list, {"\x95\x5C.jpg", 123456, 0, -1, 58, INT32_MIN});
    TStringList off;
    package::AppendHeader(off, "", " 94", false);

    // Lines are joined with CR LF, a final CR LF included. The quality text is written as given,
    // so " 94" keeps its blank, and INT32_MIN is written in full.
    EXPECT_EQ(list.Text(), kDefaultPrompt + "\r\n94\r\n1\r\nnone\r\nnone\r\nnone\r\n"
                                            "\x95\x5C.jpg\r\n123456\r\n0\r\n-1\r\n58\r\n-2147483648\r\n");
    EXPECT_EQ(off.Text(), "\r\n 94\r\n0\r\nnone\r\nnone\r\nnone\r\n");
    EXPECT_EQ(package::EntryCount(list), 1);
    // This list has only the header, so it counts no entry.
    EXPECT_EQ(package::EntryCount(off), 0);
}

TEST(ControlList, SavedListReadsBackEntryByEntry) {
    testsupport::TempDir folder;
    const std::string path = folder.File(package::kControlListName);
    TStringList written;
    package::AppendHeader(written, kDefaultPrompt, "0x5E", false);
    const package::EntryRecord entries[] = {
        {"a.jpg", 1000, 10, 20, 0, 58},
        {"\x95\x5C.jpg", 2000, 0, 0, 58, 70},
    };
    for (const auto &e : entries) package::AppendEntry(written, e);
    written.SaveToFile(path);

    TStringList read;
    read.LoadFromFile(path);
    ASSERT_EQ(package::EntryCount(read), 2);
    EXPECT_EQ(platform::StrToInt(read[package::kQualityLine]), 94);
    EXPECT_FALSE(package::BackupLineMeansOn(read[package::kBackupLine]));
    // EntryLine numbers entries from 1.
    for (int k = 1; k <= 2; ++k) {
        const package::EntryRecord &e = entries[k - 1];
        using package::EntryField;
        using package::EntryLine;
        EXPECT_EQ(read[EntryLine(k, EntryField::Name)], e.name);
        EXPECT_EQ(platform::StrToInt(read[EntryLine(k, EntryField::Size)]), e.size);
        EXPECT_EQ(platform::StrToInt(read[EntryLine(k, EntryField::X)]), e.x);
        EXPECT_EQ(platform::StrToInt(read[EntryLine(k, EntryField::Y)]), e.y);
        EXPECT_EQ(platform::StrToInt(read[EntryLine(k, EntryField::Offset)]), e.offset);
        EXPECT_EQ(platform::StrToInt(read[EntryLine(k, EntryField::Length)]), e.length);
    }
}

// entryName is a string_view, so a row can hold a zero byte by giving an explicit length.
struct NameCase {
    const char *name;
    std::string_view entryName;
    bool safe;
};

// Rows are named in test output by their name alone.
void PrintTo(const NameCase &c, std::ostream *os) { *os << c.name; }

// A 0x5C byte that trails a lead byte belongs to that character and is allowed. One standing
// alone, as after a complete character, is a separator and refused. Also refused: a lead byte with
// nothing after it, byte 0x80, control bytes, tab, DEL, a zero byte, slashes, an empty name, "."
// and "..". Inner dots and a leading blank are allowed.
const NameCase kNameCases[] = {
    {"Plain", "a.jpg", true},
    {"KanjiWith5CTrail", "\x95\x5C.jpg", true},
    {"HalfWidthKatakana", "\xB4\xD7\xB0.jpg", true},
    {"DotsInside", "a..b.jpg", true},
    {"LeadingBlank", " a.jpg", true},
    {"Empty", "", false},
    {"Dot", ".", false},
    {"DotDot", "..", false},
    {"Slash", "a/b", false},
    {"LeadingSlash", "/etc", false},
    {"Backslash", "a\\b", false},
    {"BackslashAfterKanji", "\x95\x5C\\x", false},
    {"ControlByte", "\x01x", false},
    {"Delete", "a\x7F", false},
    {"Tab", "a\tb", false},
    {"ZeroByte", std::string_view("a\0b", 3), false},
    {"LoneLeadByte", "\x81", false},
    {"LeadByteBeforeEnd", "a.jpg\x95", false},
    {"UnmappedByte", "a\x80.jpg", false},
};

class SafeEntryName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeEntryName, Verdict) {
    // The conversion keeps the view's length, so the ZeroByte row passes its zero byte on.
    EXPECT_EQ(package::IsSafeEntryName(std::string(GetParam().entryName)), GetParam().safe);
}

// Each row is named by its label in test output.
INSTANTIATE_TEST_SUITE_P(Table, SafeEntryName, ::testing::ValuesIn(kNameCases),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
