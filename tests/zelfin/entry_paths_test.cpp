// Backup names: the last byte becomes '~', or the whole last character when
// its lead byte followed by '~' is no code page 932 character.
#include "zelfin/engine/entry_paths.h"

#include <gtest/gtest.h>

namespace {

struct BackupCase {
    const char *label;
    std::string name;    // code page 932
    std::string backup;  // code page 932; empty: none
};

void PrintTo(const BackupCase &c, std::ostream *os) { *os << c.label; }

class BackupNameRule : public ::testing::TestWithParam<BackupCase> {};

TEST_P(BackupNameRule, GivesTheNameOrNone) { EXPECT_EQ(zelfin::BackupName(GetParam().name), GetParam().backup); }

INSTANTIATE_TEST_SUITE_P(
    Rows, BackupNameRule,
    ::testing::Values(
        BackupCase{"Extension", "photo.jpg", "photo.jp~"},
        BackupCase{"EndsInTilde", "odd.jp~", ""},
        BackupCase{"Empty", "", ""},
        BackupCase{"HalfWidthKatakanaLast", "\xb1\xb2", "\xb1~"},
        // 表 = 95 5C: 95 7E is 敷, a character: only the last byte changes.
        BackupCase{"KanjiWhosePairWithTildeIsACharacter", "\x8e\xca\x90\x5e\x95\x5c", "\x8e\xca\x90\x5e\x95~"},
        // あ = 82 A0: 82 7E is no character: the whole of あ becomes '~'.
        BackupCase{"HiraganaLast", "\x8e\xca\x90\x5e\x82\xa0", "\x8e\xca\x90\x5e~"},
        // Ａ = 82 60, 亜 = 88 9F (first kanji row), 一 = 88 EA.
        BackupCase{"FullWidthLetterLast", "a\x82\x60", "a~"}, BackupCase{"FirstKanjiRowLast", "a\x88\x9f", "a~"},
        BackupCase{"LeadByteEF", "a\xef\x40", "a~"}, BackupCase{"LeadByteFC", "a\xfc\x40", "a~"},
        BackupCase{"LeadByteEB", "a\xeb\x40", "a~"}, BackupCase{"LeadByte98", "a\x98\x9f", "a~"},
        // A trail byte that looks like a lead byte: 82 82 is one character.
        BackupCase{"TrailByteInLeadRange", "\x82\x82", "~"},
        // 0x82 as the last, single byte (after a pair): not a pair, replaced alone.
        BackupCase{"LoneLastByte", "\x88\x9f\x82", "\x88\x9f~"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(EntryPaths, BackupPathFollowsTheRuleAsUtf8) {
    const auto paths = zelfin::MakeEntryPaths("/t/", "\x8e\xca\x90\x5e\x82\xa0");  // 写真あ
    ASSERT_TRUE(paths.has_value());
    EXPECT_EQ(paths->target, "/t/写真あ");
    EXPECT_EQ(paths->backup, "/t/写真~");
}

}  // namespace
