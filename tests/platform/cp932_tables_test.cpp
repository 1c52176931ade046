// The code page 932 tables of the WebAssembly build against the native
// conversion through glibc's iconv, which they were generated from: every
// byte, every pair after a high byte, every Unicode scalar value, broken
// UTF-8, mixed texts, and what the display conversion makes of broken bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/cp932.h"
#include "platform/web/cp932_tables.h"
#include "platform/web/utf8_append.h"

namespace {

std::string Utf8Of(uint32_t cp) {
    std::string s;
    platform::cp932_tables::AppendUtf8(cp, s);
    return s;
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
        text += ' ';
    }
    return text;
}

// Both decoders, strict and for display, on the same bytes.
void ExpectSameDecoding(std::string_view bytes) {
    EXPECT_EQ(platform::cp932_tables::ToUtf8(bytes), platform::Cp932ToUtf8(bytes)) << Hex(bytes);
    EXPECT_EQ(platform::cp932_tables::ToUtf8ForDisplay(bytes), platform::Cp932ToUtf8ForDisplay(bytes)) << Hex(bytes);
}

// The encoders on the same UTF-8, except where glibc "succeeds" by writing
// nothing for something (the language tags U+E0000-U+E007F): that is a
// character dropped, which the contract refuses.
void ExpectSameEncoding(std::string_view utf8) {
    const auto fromIconv = platform::Utf8ToCp932(utf8);
    const auto fromTables = platform::cp932_tables::FromUtf8(utf8);
    if (fromIconv && fromIconv->empty() && !utf8.empty())
        EXPECT_EQ(fromTables, std::nullopt) << Hex(utf8);
    else
        EXPECT_EQ(fromTables, fromIconv) << Hex(utf8);
}

TEST(Cp932Tables, EverySingleByteDecodesAsIconvDoes) {
    for (unsigned byte = 0; byte < 256; ++byte) ExpectSameDecoding(std::string(1, static_cast<char>(byte)));
}

TEST(Cp932Tables, EveryPairAfterAHighByteDecodesAsIconvDoes) {
    for (unsigned lead = 0x80; lead < 0x100; ++lead)
        for (unsigned trail = 0; trail < 0x100; ++trail)
            ExpectSameDecoding(std::string{static_cast<char>(lead), static_cast<char>(trail)});
}

TEST(Cp932Tables, EveryScalarValueEncodesAsIconvDoes) {
    size_t encoded = 0;
    for (uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        if (cp == 0xD800) cp = 0xE000;  // surrogates have no UTF-8 form; broken UTF-8 is tested below
        const std::string utf8 = Utf8Of(cp);
        ExpectSameEncoding(utf8);
        if (platform::cp932_tables::FromUtf8(utf8)) ++encoded;
    }
    // Guards the loop itself: code page 932 holds several thousand characters.
    EXPECT_GT(encoded, 7000u);
}

TEST(Cp932Tables, LanguageTagsAreRefusedNotDropped) {
    for (uint32_t cp : {0xE0001u, 0xE0041u, 0xE007Fu})
        EXPECT_EQ(platform::cp932_tables::FromUtf8("a" + Utf8Of(cp)), std::nullopt) << std::hex << cp;
}

struct BrokenUtf8 {
    const char *name;
    std::string_view utf8;
};

void PrintTo(const BrokenUtf8 &c, std::ostream *os) { *os << c.name; }

const BrokenUtf8 kBrokenUtf8[] = {
    {"OverlongNul", "\xC0\x80"},
    {"OverlongSlash", "\xC1\xAF"},
    {"OverlongThreeBytes", "\xE0\x80\xAF"},
    {"OverlongFourBytes", "\xF0\x80\x80\xAF"},
    {"HighSurrogate", "\xED\xA0\x80"},
    {"LowSurrogate", "\xED\xBF\xBF"},
    {"SurrogatePairAsTwoCharacters", "\xED\xA0\xBD\xED\xB8\x80"},
    {"AboveUnicode", "\xF4\x90\x80\x80"},
    {"LeadF5", "\xF5\x80\x80\x80"},
    {"FiveByteForm", "\xF8\x88\x80\x80\x80"},
    {"SixByteForm", "\xFC\x84\x80\x80\x80\x80"},
    {"ByteFE", "a\xFE"},
    {"ByteFF", "\xFF" "a"},
    {"TruncatedTwoByte", "a\xC3"},
    {"TruncatedThreeByte", "\xE8\xA1"},
    {"TruncatedFourByte", "\xF0\x9F\x98"},
    {"StrayContinuation", "\x80"},
    {"ContinuationMissingMidway", "\xE8\x41\xA8"},
    {"BrokenAfterGoodKanji", "\xE8\xA1\xA8\xE8"},
};

class Cp932TablesBrokenUtf8 : public ::testing::TestWithParam<BrokenUtf8> {};

TEST_P(Cp932TablesBrokenUtf8, IsRefusedLikeIconv) {
    EXPECT_EQ(platform::cp932_tables::FromUtf8(GetParam().utf8), std::nullopt);
    EXPECT_EQ(platform::Utf8ToCp932(GetParam().utf8), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Table, Cp932TablesBrokenUtf8, ::testing::ValuesIn(kBrokenUtf8),
                         [](const auto &info) { return std::string(info.param.name); });

struct Mixed {
    const char *name;
    std::string_view utf8;
    std::optional<std::string_view> cp932;  // nullopt: no code page 932 form
};

void PrintTo(const Mixed &c, std::ostream *os) { *os << c.name; }

const Mixed kMixed[] = {
    {"Empty", "", ""},
    {"AsciiWithNul", std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
    {"KanjiWith5CTrailAndExtension", "表.jpg", "\x95\x5C.jpg"},
    {"HalfWidthKatakana", "ｴﾗｰ", "\xB4\xD7\xB0"},
    {"NecCircledNumbers", "①②", "\x87\x40\x87\x41"},
    // Characters with more than one byte form: glibc's choice, not the last
    // pair in the decode table that gives them.
    {"BecauseHasThreeForms", "∵", "\x81\xE6"},
    {"NotSignHasThreeForms", "￢", "\x81\xCA"},
    {"RomanNumeralHasTwoForms", "Ⅰ", "\x87\x54"},
    {"SmallRomanNumeral", "ⅰ", "\xFA\x40"},
    // Taken in one direction only: ¥ is written as the backslash byte.
    {"YenSignIsBackslashByte", "a¥", "a\x5C"},
    {"PrivateUseArea", "\xEE\x80\x80", "\xF0\x40"},
    {"AccentInTheMiddle", "表é表", std::nullopt},
    {"EmojiAtTheEnd", "表\xF0\x9F\x98\x80", std::nullopt},
};

class Cp932TablesMixed : public ::testing::TestWithParam<Mixed> {};

TEST_P(Cp932TablesMixed, EncodesAndDecodesLikeIconv) {
    const auto want = GetParam().cp932 ? std::optional<std::string>(*GetParam().cp932) : std::nullopt;
    EXPECT_EQ(platform::cp932_tables::FromUtf8(GetParam().utf8), want);
    ExpectSameEncoding(GetParam().utf8);
    if (want) ExpectSameDecoding(*want);
}

INSTANTIATE_TEST_SUITE_P(Table, Cp932TablesMixed, ::testing::ValuesIn(kMixed),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Cp932Tables, RandomTextsOfManyCharactersEncodeAsIconvDoes) {
    // Characters from every part of the range one after another, so that a
    // refusal or a wrong length in the middle of a text shows.
    std::mt19937 random(932);
    std::uniform_int_distribution<uint32_t> ascii(0x20, 0x7E), bmp(0x80, 0xFFFF);
    for (int text = 0; text < 2000; ++text) {
        std::string utf8;
        for (int i = 0; i < 12; ++i) {
            uint32_t cp = i % 3 == 0 ? ascii(random) : bmp(random);
            if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0x3042;
            // Mostly encodable ones: a refused character would end the
            // comparison's interest in the rest of the text.
            if (i % 3 == 1 && !platform::cp932_tables::FromUtf8(Utf8Of(cp))) cp = 0x4E00 + (cp % 0x5000);
            utf8 += Utf8Of(cp);
        }
        ExpectSameEncoding(utf8);
        if (const auto bytes = platform::Utf8ToCp932(utf8)) ExpectSameDecoding(*bytes);
    }
}

TEST(Cp932Tables, RandomBytesDecodeAsIconvDoes) {
    // High bytes weighted up, so that leads, bad trails and a lead at the end
    // meet often and the display conversion's resynchronising is exercised.
    std::mt19937 random(1932);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 9), high(0x80, 0xFF);
    for (int text = 0; text < 20000; ++text) {
        std::string bytes;
        const int n = length(random);
        for (int i = 0; i < n; ++i) bytes += static_cast<char>(i % 2 ? byte(random) : high(random));
        ExpectSameDecoding(bytes);
    }
}

struct Display {
    const char *name;
    std::string_view cp932;
    std::string_view utf8;
};

void PrintTo(const Display &c, std::ostream *os) { *os << c.name; }

const Display kDisplay[] = {
    {"Empty", "", ""},
    {"ByteWithoutCharacterInTheMiddle", "a\x80" "b", "a\uFFFDb"},
    {"ByteA0", "\xA0", "\uFFFD"},
    {"BytesFDToFF", "\xFD\xFE\xFF", "\uFFFD\uFFFD\uFFFD"},
    {"LeadAtTheEnd", "\x95\x5C\x81", "表\uFFFD"},
    {"LeadWithTrailBelowRangeKeepsTheTrail", "\x81\x30", "\uFFFD" "0"},
    {"LeadWithTrail7FKeepsTheTrail", "\x81\x7F", "\uFFFD\x7F"},
    {"UnassignedPairKeepsTheTrail", "\x85\x40", "\uFFFD@"},
    // The second byte of a bad pair is read again as a lead of its own.
    {"BadPairThenTrailStartsAPair", "\x85\x95\x5C", "\uFFFD表"},
    {"ByteWithoutCharacterThenLeadAtEnd", "\xFD\x81", "\uFFFD\uFFFD"},
    {"TwoLeadsAtTheEnd", "\x81\x81", "＝"},
};

class Cp932TablesDisplay : public ::testing::TestWithParam<Display> {};

TEST_P(Cp932TablesDisplay, ReplacesLikeIconv) {
    EXPECT_EQ(platform::cp932_tables::ToUtf8ForDisplay(GetParam().cp932), GetParam().utf8);
    EXPECT_EQ(platform::Cp932ToUtf8ForDisplay(GetParam().cp932), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(Table, Cp932TablesDisplay, ::testing::ValuesIn(kDisplay),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
