// The splice record list as bytes: it reads back what it was written as,
// and refuses whatever a damaged or hostile member holds before anything is
// spliced.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "package/splice_list.h"

namespace {

using Bytes = std::vector<uint8_t>;

package::SpliceList SomeList() {
    package::FileSplice a;
    a.name = "\x83\x65\x83\x58\x83\x67.jpg";  // code page 932 bytes, as on the name lines
    a.oldSize = 300000;
    a.newSize = 300021;
    a.headerKept = 20;
    // The values sit just inside the bounds that the hostile rows cross: resume 24 is not below
    // kept 20 and not past scanStart 620, and scanEnd 299998 lies within oldSize 300000.
    a.headerResume = 24;
    a.headerInsert = {1, 2, 3, 4, 5, 6};
    a.scanStart = 620;
    a.scanEnd = 299998;
    // Interval 0 has 40000 bits of old data and two spans: old bits 100 to 200 with 150 new bits
    // in 19 bytes, and an empty old range at 300 with 7 new bits in one byte. Interval 5's span
    // ends exactly at its 2000000 bits, with 1003 bits in 126 bytes. Each byte count is its bit
    // count rounded up to whole bytes.
    a.intervals = {{0, 40000, {{100, 200, 150, Bytes(19, 0xAB)}, {300, 300, 7, Bytes(1, 0xFE)}}},
                   {5, 2000000, {{1999000, 2000000, 1003, Bytes(126, 0x11)}}}};
    package::FileSplice b;
    b.name = "b.jpg";
    b.oldSize = 1000;
    b.newSize = 1000;
    // A record with no header bytes inserted and no intervals, whose old and new sizes are equal.
    b.headerKept = b.headerResume = 10;
    b.scanStart = 600;
    b.scanEnd = 998;
    // The smallest a record can be: every number in one byte.
    package::FileSplice c;
    c.name = "c";
    c.oldSize = 13;
    // newSize, headerInsert and intervals stay as a default-made FileSplice holds them.
    c.headerKept = c.headerResume = c.scanStart = 1;
    c.scanEnd = 13;
    return {a, b, c};
}

// Compares field by field down to each span's new bits, so lists must agree in length and in
// record order.
bool SameList(const package::SpliceList &x, const package::SpliceList &y) {
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i) {
        const package::FileSplice &a = x[i], &b = y[i];
        if (a.name != b.name || a.oldSize != b.oldSize || a.newSize != b.newSize || a.headerKept != b.headerKept ||
            a.headerResume != b.headerResume || a.headerInsert != b.headerInsert || a.scanStart != b.scanStart ||
            a.scanEnd != b.scanEnd || a.intervals.size() != b.intervals.size())
            return false;
        for (size_t k = 0; k < a.intervals.size(); ++k) {
            const package::IntervalSplice &p = a.intervals[k], &q = b.intervals[k];
            if (p.index != q.index || p.oldDataBits != q.oldDataBits || p.spans.size() != q.spans.size()) return false;
            for (size_t s = 0; s < p.spans.size(); ++s)
                if (p.spans[s].oldStart != q.spans[s].oldStart || p.spans[s].oldEnd != q.spans[s].oldEnd ||
                    p.spans[s].newBitCount != q.spans[s].newBitCount || p.spans[s].newBits != q.spans[s].newBits)
                    return false;
        }
    }
    return true;
}

std::optional<package::SpliceList> Parse(const Bytes &bytes) {
    return package::ParseSpliceList(bytes.data(), bytes.size());
}

TEST(SpliceList, ReadsBackWhatItWrites) {
    const Bytes bytes = package::FormatSpliceList(SomeList());
    const std::optional<package::SpliceList> read = Parse(bytes);
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(SameList(*read, SomeList()));
    // A list with no records also formats to bytes the reader accepts.
    EXPECT_TRUE(Parse(package::FormatSpliceList({})).has_value());
    // The smallest record alone: the reader's bound on the record count
    // must allow it.
    const package::SpliceList smallest{SomeList().back()};
    const std::optional<package::SpliceList> alone = Parse(package::FormatSpliceList(smallest));
    ASSERT_TRUE(alone.has_value());
    EXPECT_TRUE(SameList(*alone, smallest));
}

TEST(SpliceList, RefusesEveryCutAndAnythingAfterTheEnd) {
    const Bytes bytes = package::FormatSpliceList(SomeList());
    // Every strict prefix must be refused, the empty one included, wherever the cut falls.
    for (size_t n = 0; n < bytes.size(); ++n)
        EXPECT_FALSE(Parse(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n))).has_value()) << n;
    Bytes longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(Parse(longer).has_value());
    Bytes otherMagic = bytes;
    // Byte 7 of good bytes, changed to '2', must also be refused.
    otherMagic[7] = '2';
    EXPECT_FALSE(Parse(otherMagic).has_value());
}

struct Spoil {
    const char *name;
    void (*apply)(package::SpliceList &);
};
void PrintTo(const Spoil &spoil, std::ostream *os) { *os << spoil.name; }

class HostileRecord : public testing::TestWithParam<Spoil> {};

// Each row spoils one field of SomeList's good list. The writer must still format it, so the
// refusal comes from the reader.
TEST_P(HostileRecord, IsRefused) {
    package::SpliceList list = SomeList();
    GetParam().apply(list);
    EXPECT_FALSE(Parse(package::FormatSpliceList(list)).has_value());
}

// Most rows go one step past a bound that the good list touches. Span 1 starting at 150 lies
// inside span 0's 100 to 200, and oldEnd 40001 passes interval 0's 40000 bits. A bit count of 2^64
// - 4 leaves no room to round up to bytes, and 161 bits need 21 bytes where the span carries 19.
INSTANTIATE_TEST_SUITE_P(
    Rows, HostileRecord,
    testing::Values(
        Spoil{"SpansOverlapping", [](package::SpliceList &l) { l[0].intervals[0].spans[1].oldStart = 150; }},
        Spoil{"SpanRunningBackwards",
              [](package::SpliceList &l) {
                  // 400 is still past span 0's end at 200, so only the backwards order is wrong.
                  l[0].intervals[0].spans[1].oldStart = 400;
                  l[0].intervals[0].spans[1].oldEnd = 350;
              }},
        Spoil{"SpanPastTheIntervalsData", [](package::SpliceList &l) { l[0].intervals[0].spans[1].oldEnd = 40001; }},
        Spoil{"IntervalDataPastTheScan", [](package::SpliceList &l) { l[0].intervals[1].oldDataBits = 3000000; }},
        Spoil{"IntervalsOutOfOrder", [](package::SpliceList &l) { l[0].intervals[1].index = 0; }},
        Spoil{"NewBitsOverflowingTheirLength",
              [](package::SpliceList &l) { l[0].intervals[0].spans[0].newBitCount = ~uint64_t{0} - 3; }},
        Spoil{"NewBitsLongerThanWhatFollows",
              [](package::SpliceList &l) { l[0].intervals[0].spans[0].newBitCount = 8 * 20 + 1; }},
        Spoil{"HeaderResumingBeforeItKeeps", [](package::SpliceList &l) { l[0].headerResume = 19; }},
        Spoil{"HeaderPastTheScansStart", [](package::SpliceList &l) { l[0].headerResume = 621; }},
        Spoil{"ScanPastTheFile", [](package::SpliceList &l) { l[1].scanEnd = 1001; }},
        Spoil{"FileOfATerabyte", [](package::SpliceList &l) { l[1].oldSize = uint64_t{1} << 41; }},
        Spoil{"NoName", [](package::SpliceList &l) { l[1].name.clear(); }},
        Spoil{"OneNameTwice", [](package::SpliceList &l) { l[1].name = l[0].name; }}),
    [](const testing::TestParamInfo<Spoil> &info) { return std::string(info.param.name); });

// A number has one spelling: the same list in longer bytes is not read.
TEST(SpliceList, RefusesANumberInMoreBytesThanItNeeds) {
    Bytes bytes = package::FormatSpliceList({});
    ASSERT_EQ(bytes.back(), 0);  // the record count, zero
    // Zero spelled again in two bytes: 0x80 marks that another byte follows, and 0x00 adds
    // nothing.
    bytes.back() = 0x80;
    bytes.push_back(0x00);
    EXPECT_FALSE(Parse(bytes).has_value());
}

}  // namespace
