// The settings dialog's check of the folder-prompt text: only what would
// break the control list's line is refused (CR, LF, the zero byte), and text
// with no code page 932 form; a tab and other control bytes are carried as
// they are.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "zelforge/core/settings_check.h"

using zelforge::CheckSettings;
using zelforge::SettingsInput;
using zelforge::SettingsVerdict;

namespace {

struct PromptRow {
    const char *name;
    std::string prompt;  // UTF-8, as typed
    bool accepted;
    std::string cp932;   // header line 0 when accepted
};

const PromptRow kPromptRows[] = {
    {"Tab", "ﾌｫﾙﾀﾞ\tを選ぶ", true, "\xCC\xAB\xD9\xC0\xDE\t\x82\xF0\x91\x49\x82\xD4"},
    {"TabAlone", "\t", true, "\t"},
    {"Byte01", std::string("a\x01" "b"), true, std::string("a\x01" "b")},
    {"Escape1B", "a\x1B" "b", true, "a\x1B" "b"},
    {"Byte1F", "a\x1F", true, "a\x1F"},
    {"Delete7F", "a\x7F", true, "a\x7F"},
    {"VerticalTabAndFormFeed", "a\v\fb", true, "a\v\fb"},
    {"LineFeed", "a\nb", false, ""},
    {"CarriageReturn", "a\rb", false, ""},
    {"CrLfAtEnd", "a\r\n", false, ""},
    {"ZeroByte", std::string("a\0b", 3), false, ""},
    {"ZeroByteAlone", std::string(1, '\0'), false, ""},
    {"NoCp932Form", "emoji 😀", false, ""},
    {"TrailByte5C", "表", true, "\x95\x5C"},
};

// Test names show the row's name, not its bytes.
void PrintTo(const PromptRow &row, std::ostream *os) { *os << row.name; }

class PromptLine : public testing::TestWithParam<PromptRow> {};

TEST_P(PromptLine, Verdict) {
    const PromptRow &row = GetParam();
    SettingsInput input;
    input.quality = "94";
    input.quality2 = "94";
    input.distributionFile = "/p/a.exe";
    input.prompt = row.prompt;
    const auto check = CheckSettings(input);
    if (row.accepted) {
        ASSERT_EQ(check.verdict, SettingsVerdict::Accepted);
        EXPECT_EQ(check.settings.promptCp932, row.cp932);
    } else {
        EXPECT_EQ(check.verdict, SettingsVerdict::PromptNotRecordable);
    }
}

INSTANTIATE_TEST_SUITE_P(Bytes, PromptLine, testing::ValuesIn(kPromptRows),
                         [](const testing::TestParamInfo<PromptRow> &info) { return std::string(info.param.name); });

}  // namespace
