/*
 * Tests TStringList's splitting of a byte buffer into lines, its CR LF joining, bounds checks on
 * indexed access, and SaveToFile and LoadFromFile against real files. The split table fixes which
 * byte sequences end a line and that a zero byte ends the text. The file tests check that a save
 * replaces older, longer contents, that a load reads the same lines back, and the exception type
 * and message on each failure. Lists are compared as vectors built by LinesOf through Count and
 * operator[], so gtest can print the differing lines.
 */
#include "platform/string_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "platform/errors.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/file_util.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::string_view_literals;
using platform::TStringList;
using Lines = std::vector<std::string>;

Lines LinesOf(const TStringList &list) {
    Lines lines;
    for (int i = 0; i < list.Count(); ++i) lines.push_back(list[i]);
    return lines;
}

struct SplitCase {
    const char *name;
    std::string_view bytes;
    Lines lines;
};

// Rows are named in test output by their name alone.
void PrintTo(const SplitCase &c, std::ostream *os) { *os << c.name; }

// The sv literals keep embedded zero bytes, which a plain char pointer would cut off. CR LF, LF
// and lone CR each end a line, while LF followed by CR ends two, as "a\n\rb" gives "a", "", "b". A
// final line ending adds no empty line, and a zero byte ends the text.
const SplitCase kSplitCases[] = {
    {"Empty", ""sv, {}},
    {"CrLf", "a\r\nb\r\n"sv, {"a", "b"}},
    {"LfOnly", "a\nb\n"sv, {"a", "b"}},
    {"CrOnly", "a\rb\r"sv, {"a", "b"}},
    {"LfCrEndsTwo", "a\n\rb"sv, {"a", "", "b"}},
    {"CrCrLf", "a\r\r\n"sv, {"a", ""}},
    {"TwoCr", "\r\r"sv, {"", ""}},
    {"LoneLf", "\n"sv, {""}},
    {"LastLineWithoutEnd", "a\r\nb"sv, {"a", "b"}},
    {"ExtraEmptyLineAtEnd", "a\r\n\r\n"sv, {"a", ""}},
    {"ZeroByteEndsText", "a\0b"sv, {"a"}},
    {"ZeroByteAfterLineEnd", "a\r\n\0b\r\n"sv, {"a"}},
    {"ZeroByteFirst", "\0a"sv, {}},
    {"BlanksKept", " a \r\n"sv, {" a "}},
    // 0x5C is a trail byte here (表), and 0x0D/0x0A never are.
    {"Cp932BytesUntouched", "\x95\x5C\xB4\r\n"sv, {"\x95\x5C\xB4"}},
};

class ListSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ListSplit, SplitsAsTheLoaderDoes) {
    TStringList list;
    // The leftover line shows SetText replaces the list; the "Empty" row expects no lines at all.
    list.Add("left over");
    list.SetText(GetParam().bytes);
    EXPECT_EQ(LinesOf(list), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Table, ListSplit, ::testing::ValuesIn(kSplitCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StringList, TextEndsEveryLineWithCrLf) {
    TStringList list;
    EXPECT_EQ(list.Text(), "");
    list.Add("a");
    list.Add("");
    list.Add("\x95\x5C");
    // Every line, the last and empty ones included, gets CR LF, and an empty list gives an empty
    // string.
    EXPECT_EQ(list.Text(), "a\r\n\r\n\x95\x5C\r\n");
}

TEST(StringList, IndexOutsideTheListThrows) {
    TStringList list;
    list.Add("only");
    EXPECT_EQ(list.Strings(0), "only");
    // 1 equals Count, so the valid range is exactly 0; INT32_MIN checks that no arithmetic on the
    // index wraps into range.
    for (int index : {-1, 1, 2, INT32_MIN}) {
        EXPECT_THROW((void)list.Strings(index), platform::ListIndexError) << index;
        EXPECT_THROW((void)list[index], platform::ListIndexError) << index;
    }
}

TEST(StringListFile, SaveWritesTextAndLoadReadsItBack) {
    testsupport::TempDir folder;
    const std::string path = folder.File("zelfin.ini");
    // A 500-byte older file must be replaced whole, so contents equal to Text prove nothing of it
    // remains.
    testsupport::WriteFile(path, std::string(500, 'x'));  // longer than what replaces it

    TStringList list;
    // The first line is empty, so a round trip must keep a leading empty line.
    for (const char *line : {"", "94", "1", "none", "\x95\x5C.jpg", "-5"}) list.Add(line);
    list.SaveToFile(path);
    EXPECT_EQ(testsupport::ReadFileString(path), list.Text());

    TStringList loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(LinesOf(loaded), LinesOf(list));
}

// prepare sets up whatever sits at the path before the load; for "Missing" it does nothing.
struct LoadFailure {
    const char *name;
    void (*prepare)(const std::string &path);
};

void PrintTo(const LoadFailure &c, std::ostream *os) { *os << c.name; }

const LoadFailure kLoadFailures[] = {
    {"Missing", [](const std::string &) {}},
    {"Folder", [](const std::string &p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); }},
    // A FIFO would block a plain open() until some writer came along.
    {"Fifo", [](const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }},
};

class ListLoadFailure : public ::testing::TestWithParam<LoadFailure> {};

TEST_P(ListLoadFailure, ThrowsFileOpenErrorAndKeepsTheList) {
    testsupport::TempDir folder;
    const std::string path = folder.File("zelfin.ini");
    GetParam().prepare(path);
    TStringList list;
    list.Add("kept");
    // FAIL returns from the test at once if no exception came, and any other exception type fails
    // the test.
    try {
        list.LoadFromFile(path);
        FAIL() << "no exception";
    } catch (const platform::FileOpenError &e) {
        EXPECT_EQ(std::string(e.what()), "ﾌｧｲﾙ " + path + " は開けません");
    }
    // The list still holds "kept", so a failed load leaves the list unchanged.
    EXPECT_EQ(LinesOf(list), Lines{"kept"});
}

INSTANTIATE_TEST_SUITE_P(Table, ListLoadFailure, ::testing::ValuesIn(kLoadFailures),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(StringListFile, SaveIntoMissingFolderThrowsFileCreateError) {
    testsupport::TempDir folder;
    testsupport::WriteFile(folder.File("plain"), "a file, not a folder");
    TStringList list;
    list.Add("x");
    // Both a missing folder and a path that runs through a regular file must fail with
    // FileCreateError.
    const std::string paths[] = {folder.File("missing/zelfin.ini"), folder.File("plain/zelfin.ini")};
    for (const std::string &path : paths) {
        try {
            list.SaveToFile(path);
            ADD_FAILURE() << "no exception for " << path;
        } catch (const platform::FileCreateError &e) {
            EXPECT_EQ(std::string(e.what()), "ﾌｧｲﾙ " + path + " を作成できません");
        }
    }
}

TEST(StringListFile, SaveCutShortThrowsAndLeavesNoPartialFile) {
    testsupport::TempDir folder;
    const std::string path = folder.File("zelfin.ini");
    TStringList list;
    // Each line is 24 bytes plus CR LF, so 100 lines make 2600 bytes, far past the 64-byte limit.
    for (int i = 0; i < 100; ++i) list.Add("line of the control list");
    {
        testsupport::FileSizeLimit limit(64);
        EXPECT_THROW(list.SaveToFile(path), platform::FileCreateError);
    }
    // Not even a partial file may remain under the name.
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
