#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace package {

// The seventh member, present only in lossless packages whose files allow
// it: for each such old file, how its bytes become the new picture's bytes
// without decoding it. A patch changes only the blocks its rectangles touch,
// and the file keeps its own Huffman tables, so the new entropy-coded data
// is the old one with a few bit spans replaced (the touched blocks of each
// MCU row and the block after them, whose DC prediction changed). An applier
// that does not know this member patches the files the other way and writes
// the same bytes.
inline constexpr const char *kSpliceListName = "zelfin.splice";

// Old bits [oldStart, oldEnd) of a restart interval's data (counted after
// removing the 0x00 that follows every 0xFF) give way to newBitCount bits,
// packed most significant bit first.
struct BitSpan {
    uint64_t oldStart = 0;
    uint64_t oldEnd = 0;
    uint64_t newBitCount = 0;
    std::vector<uint8_t> newBits;
};

// One restart interval that changes (a file without restart markers has one
// interval, index 0). oldDataBits is where its last MCU ends in the old file:
// after the spans, the old bits up to there follow, then 1-bits up to a whole
// byte.
struct IntervalSplice {
    uint32_t index = 0;
    uint64_t oldDataBits = 0;
    std::vector<BitSpan> spans;  // in order, none overlapping
};

// How one old file becomes its new picture. The new file is:
//   old[0, headerKept) + headerInsert + old[headerResume, scanStart)
//   the entropy-coded data old[scanStart, scanEnd), spliced
//   old[scanEnd, oldSize)  (the EOI and whatever follows it)
// and must be newSize bytes long.
struct FileSplice {
    std::string name;  // code page 932, as on the entries' name lines
    uint64_t oldSize = 0;
    uint64_t newSize = 0;
    uint64_t headerKept = 0;
    uint64_t headerResume = 0;
    std::vector<uint8_t> headerInsert;
    uint64_t scanStart = 0;
    uint64_t scanEnd = 0;
    std::vector<IntervalSplice> intervals;  // by index, ascending
};

// One record per old file that has one, in order of first appearance.
using SpliceList = std::vector<FileSplice>;

// The member's bytes: the magic "ZELSPL01", then the number of records and
// each record's fields in the order above; every number in as few bytes as
// it needs (seven bits a byte, low bits first, the top bit on every byte but
// the last), byte strings after their length, a span as its distance from
// the end of the one before, its old length, its new bit count and its bits.
[[nodiscard]] std::vector<uint8_t> FormatSpliceList(const SpliceList &list);

// Reads the member's bytes. nullopt for anything FormatSpliceList does not
// write: another magic, a count or length running past the end, bytes after
// the last record, offsets out of order or beyond the file they describe,
// spans that overlap, run backwards or past their interval's data, a name
// given twice.
[[nodiscard]] std::optional<SpliceList> ParseSpliceList(const uint8_t *bytes, size_t size);

// Reads the member file. A missing file is an empty list (the package has
// none); nullopt when it is there but cannot be read or parsed.
[[nodiscard]] std::optional<SpliceList> ReadSpliceListFile(const std::string &path);

}  // namespace package
