// The OK checks of the settings dialog, one row per case, in the order the
// author meets them.
#include <gtest/gtest.h>

#include "zelforge/core/settings_check.h"
#include "zelforge/core/texts.h"

using zelforge::CheckSettings;
using zelforge::SettingsInput;
using zelforge::SettingsVerdict;

namespace {

// One case of the OK check: the four typed inputs, and the verdict they must produce. name becomes
// the instance's suffix through the instantiation below.
struct Row {
    const char *name;
    const char *quality;
    // The difference quality; whether it is range-checked depends on jpegSave, as the paired
    // Diff500Unchecked and Diff101Checked rows show.
    const char *quality2;
    bool jpegSave;
    const char *exe;
    SettingsVerdict verdict;
};

// The rows fix the conversion rules: " 94", "094" and "0x5E" are accepted, but "94 " is not
// numeric. Leading blanks and a hex prefix are therefore allowed, while anything trailing is
// refused.
const Row kRows[] = {
    {"Zero", "0", "94", false, "/p/a.exe", SettingsVerdict::QualityOutOfRange},
    {"OneHundredOne", "101", "94", false, "/p/a.exe", SettingsVerdict::QualityOutOfRange},
    {"MinusFive", "-5", "94", false, "/p/a.exe", SettingsVerdict::QualityOutOfRange},
    {"One", "1", "94", false, "/p/a.exe", SettingsVerdict::Accepted},
    {"OneHundred", "100", "94", false, "/p/a.exe", SettingsVerdict::Accepted},
    {"Empty", "", "94", false, "/p/a.exe", SettingsVerdict::QualityNotNumeric},
    {"Letters", "abc", "94", false, "/p/a.exe", SettingsVerdict::QualityNotNumeric},
    {"LeadingBlank", " 94", "94", false, "/p/a.exe", SettingsVerdict::Accepted},
    {"LeadingZero", "094", "94", false, "/p/a.exe", SettingsVerdict::Accepted},
    {"TrailingBlank", "94 ", "94", false, "/p/a.exe", SettingsVerdict::QualityNotNumeric},
    {"Hex", "0x5E", "94", false, "/p/a.exe", SettingsVerdict::Accepted},
    // The difference quality is always converted, range-checked only when used.
    {"DiffLettersUnchecked", "94", "abc", false, "/p/a.exe", SettingsVerdict::QualityNotNumeric},
    {"DiffEmptyUnchecked", "94", "", false, "/p/a.exe", SettingsVerdict::QualityNotNumeric},
    {"DiffZeroUnchecked", "94", "0", false, "/p/a.exe", SettingsVerdict::Accepted},
    {"Diff500Unchecked", "94", "500", false, "/p/a.exe", SettingsVerdict::Accepted},
    {"DiffZeroChecked", "94", "0", true, "/p/a.exe", SettingsVerdict::QualityOutOfRange},
    {"Diff101Checked", "94", "101", true, "/p/a.exe", SettingsVerdict::QualityOutOfRange},
    {"DiffOneChecked", "94", "1", true, "/p/a.exe", SettingsVerdict::Accepted},
    {"NoExe", "94", "94", false, "", SettingsVerdict::NoDistributionFile},
    // Earlier checks win over later ones.
    {"NumericBeforeRange", "101", "x", false, "/p/a.exe", SettingsVerdict::QualityNotNumeric},
    {"RangeBeforeName", "0", "94", false, "", SettingsVerdict::QualityOutOfRange},
};

// Value-parameterised fixture; each instance receives one Row through GetParam.
class SettingsRows : public testing::TestWithParam<Row> {};

// Builds a SettingsInput from the row. The prompt is fixed to a Japanese text that every accepted
// row must also find recordable.
TEST_P(SettingsRows, Verdict) {
    const Row &row = GetParam();
    SettingsInput input;
    input.quality = row.quality;
    input.quality2 = row.quality2;
    input.jpegSave = row.jpegSave;
    input.distributionFile = row.exe;
    input.prompt = "更新するJPEGのフォルダを指定してください。";
    const auto check = CheckSettings(input);
    EXPECT_EQ(check.verdict, row.verdict);
    // Only accepted results carry settings worth inspecting. qualityCp932 is compared with the raw
    // typed string, so " 94" must keep its blank and "0x5E" its prefix.
    if (row.verdict == SettingsVerdict::Accepted) {
        // Header line 1 keeps the text exactly as typed.
        EXPECT_EQ(check.settings.qualityCp932, row.quality);
        EXPECT_EQ(check.settings.distributionFile, row.exe);
    }
}

// The lambda names each instance after row.name. Gtest requires these names to be unique in the
// suite and to hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Quality, SettingsRows, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });

// A baseline that passes every check, so each test varies a single field. backup, lossless and
// jpegSave keep SettingsInput's own defaults.
SettingsInput Valid(const std::string &prompt) {
    SettingsInput input;
    input.quality = "94";
    input.quality2 = "94";
    input.distributionFile = "/p/a.exe";
    input.prompt = prompt;
    return input;
}

TEST(SettingsPrompt, StoredAsCodePage932) {
    const auto check = CheckSettings(Valid("表①"));
    ASSERT_EQ(check.verdict, SettingsVerdict::Accepted);
    // 表 is 0x95 0x5C, ① (an NEC character) 0x87 0x40.
    EXPECT_EQ(check.settings.promptCp932, std::string("\x95\x5C\x87\x40"));
}

// The two boxes are carried over as they stand, each independent of the other.
TEST(SettingsBoxes, BackupAndLosslessCarriedOver) {
    // All four combinations are run, so swapped fields, or one box copied into the other, fail in
    // at least one pass.
    for (const bool backup : {false, true})
        for (const bool lossless : {false, true}) {
            SettingsInput input = Valid("t");
            input.backup = backup;
            input.lossless = lossless;
            const auto check = CheckSettings(input);
            ASSERT_EQ(check.verdict, SettingsVerdict::Accepted);
            EXPECT_EQ(check.settings.backup, backup);
            EXPECT_EQ(check.settings.lossless, lossless);
        }
}

TEST(SettingsPrompt, EmptyIsAllowed) {
    // An empty prompt is still a valid header line, so OK accepts it.
    EXPECT_EQ(CheckSettings(Valid("")).verdict, SettingsVerdict::Accepted);
}

TEST(SettingsPrompt, RefusedWhenItWouldBreakOrMangleTheLine) {
    // The first two would split the stored line. The last two contain characters the check refuses
    // as not storable in code page 932.
    for (const char *prompt : {"two\nlines", "cr\rhere", "emoji 😀", "ハングル 한"}) {
        // SCOPED_TRACE puts the offending prompt in the failure report, since every case shares
        // one test.
        SCOPED_TRACE(prompt);
        EXPECT_EQ(CheckSettings(Valid(prompt)).verdict, SettingsVerdict::PromptNotRecordable);
    }
}

}  // namespace
