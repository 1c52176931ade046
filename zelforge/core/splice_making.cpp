#include "zelforge/core/splice_making.h"

#include <algorithm>
#include <cstring>

#include "zelfin/engine/bit_string.h"
#include "zelfin/engine/scan_splicing.h"
#include "zelforge/core/jpeg_scan_walk.h"

namespace zelforge {

namespace {

// Spans closer than this (in old bits) are joined: a span's own offsets
// cost 192 bits.
constexpr uint64_t kJoinGap = 192;

// Bits both strings share from their ends back (the strings' last bits
// aligned), up to limit.
uint64_t CommonSuffixBits(const zelfin::ByteBuffer &a, uint64_t aBits, const zelfin::ByteBuffer &b,
                          uint64_t bBits, uint64_t limit) {
    uint64_t same = 0;
    while (same < limit) {
        const uint64_t step = std::min<uint64_t>(56, limit - same);
        if (zelfin::SameBits(a.data(), aBits - same - step, b.data(), bBits - same - step, step)) {
            same += step;
            continue;
        }
        // Bit by bit within the last step.
        while (same < limit &&
               zelfin::SameBits(a.data(), aBits - same - 1, b.data(), bBits - same - 1, 1))
            ++same;
        break;
    }
    return same;
}

uint64_t CommonPrefixBits(const zelfin::ByteBuffer &a, uint64_t aBits, const zelfin::ByteBuffer &b,
                          uint64_t bBits) {
    const uint64_t limit = std::min(aBits, bBits);
    uint64_t bytes = 0;
    while (bytes * 8 < limit && a[bytes] == b[bytes]) ++bytes;
    uint64_t same = std::min(limit, bytes * 8);
    while (same < limit && zelfin::SameBits(a.data(), same, b.data(), same, 1)) ++same;
    return same;
}

// The spans of one interval that differs. False when an MCU does not decode.
bool SpliceInterval(const ScanLayout &oldLayout, const ScanLayout &newLayout, uint64_t mcus,
                    const zelfin::ByteBuffer &old, const zelfin::ByteBuffer &now,
                    package::IntervalSplice &interval) {
    const uint64_t oldBits = (old.size() - 8) * 8, newBits = (now.size() - 8) * 8;
    const uint64_t prefix = CommonPrefixBits(old, oldBits, now, newBits);
    const uint64_t suffix = CommonSuffixBits(old, oldBits, now, newBits, std::min(oldBits, newBits) - prefix);
    McuWalker oldWalk(oldLayout, old.data(), oldBits), newWalk(newLayout, now.data(), newBits);

    bool open = false;
    uint64_t spanOld = 0, spanNew = 0, changedOld = 0, changedNew = 0;
    const auto close = [&] {
        if (!open) return;
        interval.spans.push_back(
            {spanOld, changedOld, changedNew - spanNew, zelfin::PackedBits(now.data(), spanNew, changedNew)});
        open = false;
    };
    interval.oldDataBits = 0;
    for (uint64_t m = 0; m < mcus; ++m) {
        const uint64_t oldStart = oldWalk.Position(), newStart = newWalk.Position();
        // From here on both are the same bits, padding included.
        if (oldBits - oldStart == newBits - newStart && oldBits - oldStart <= suffix) {
            interval.oldDataBits = oldBits;
            break;
        }
        if (!oldWalk.Step()) return false;
        if (oldWalk.Position() <= prefix && oldStart == newStart) {
            // Still in the bits both share: the same MCU in both (where the
            // tables differ, the check of the whole record finds it).
            newWalk.MoveTo(oldWalk.Position());
            continue;
        }
        if (!newWalk.Step()) return false;
        const uint64_t oldLength = oldWalk.Position() - oldStart, newLength = newWalk.Position() - newStart;
        const bool same =
            oldLength == newLength && zelfin::SameBits(old.data(), oldStart, now.data(), newStart, oldLength);
        if (same) continue;
        if (open && oldStart - changedOld > kJoinGap) close();
        if (!open) {
            open = true;
            spanOld = oldStart;
            spanNew = newStart;
        }
        changedOld = oldWalk.Position();
        changedNew = newWalk.Position();
    }
    close();
    if (interval.oldDataBits == 0) interval.oldDataBits = oldWalk.Position();
    return true;
}

bool SameCodes(const HuffmanDecoder &a, const HuffmanDecoder &b) {
    return a.maxCode == b.maxCode && a.offset == b.offset && a.symbols == b.symbols;
}

// Both scans code the same blocks with the same codes: a file patched with
// tables made for it differs everywhere and is better patched the other way.
bool SameCoding(const ScanLayout &a, const ScanLayout &b) {
    if (a.mcuBlocks.size() != b.mcuBlocks.size()) return false;
    for (size_t i = 0; i < a.mcuBlocks.size(); ++i) {
        const ScanLayout::Block &x = a.mcuBlocks[i], &y = b.mcuBlocks[i];
        if (!SameCodes(a.dcTables[x.dc], b.dcTables[y.dc]) || !SameCodes(a.acTables[x.ac], b.acTables[y.ac]))
            return false;
    }
    return true;
}

}  // namespace

std::optional<package::FileSplice> MakeSplice(const std::string &cp932Name, const std::vector<uint8_t> &old,
                                              const std::vector<uint8_t> &now) {
    const std::optional<ScanLayout> oldLayout = ReadScanLayout(old.data(), old.size());
    const std::optional<ScanLayout> newLayout = ReadScanLayout(now.data(), now.size());
    if (!oldLayout || !newLayout || oldLayout->intervals.size() != newLayout->intervals.size() ||
        oldLayout->mcuCount != newLayout->mcuCount || oldLayout->restartInterval != newLayout->restartInterval ||
        !SameCoding(*oldLayout, *newLayout))
        return std::nullopt;
    // The EOI and whatever follows it stay as they are.
    const size_t oldTail = old.size() - oldLayout->scanEnd, newTail = now.size() - newLayout->scanEnd;
    if (oldTail != newTail ||
        std::memcmp(old.data() + oldLayout->scanEnd, now.data() + newLayout->scanEnd, oldTail) != 0)
        return std::nullopt;

    package::FileSplice splice;
    splice.name = cp932Name;
    splice.oldSize = old.size();
    splice.newSize = now.size();
    splice.scanStart = oldLayout->scanStart;
    splice.scanEnd = oldLayout->scanEnd;
    // The header: what both share at its start and at its end stays.
    const size_t oldHeader = oldLayout->scanStart, newHeader = newLayout->scanStart;
    size_t kept = 0;
    while (kept < oldHeader && kept < newHeader && old[kept] == now[kept]) ++kept;
    size_t shared = 0;
    while (shared < oldHeader - kept && shared < newHeader - kept &&
           old[oldHeader - 1 - shared] == now[newHeader - 1 - shared])
        ++shared;
    splice.headerKept = kept;
    splice.headerResume = oldHeader - shared;
    splice.headerInsert.assign(now.begin() + static_cast<std::ptrdiff_t>(kept),
                               now.begin() + static_cast<std::ptrdiff_t>(newHeader - shared));

    zelfin::ByteBuffer oldData, newData;
    for (size_t i = 0; i < oldLayout->intervals.size(); ++i) {
        const auto [oldFrom, oldTo] = oldLayout->intervals[i];
        const auto [newFrom, newTo] = newLayout->intervals[i];
        const size_t length = oldTo - oldFrom;
        if (length == newTo - newFrom && std::memcmp(old.data() + oldFrom, now.data() + newFrom, length) == 0)
            continue;
        package::IntervalSplice interval;
        interval.index = static_cast<uint32_t>(i);
        if (!zelfin::UnstuffInto(old.data() + oldFrom, old.data() + oldTo, oldData) ||
            !zelfin::UnstuffInto(now.data() + newFrom, now.data() + newTo, newData) ||
            !SpliceInterval(*oldLayout, *newLayout, newLayout->McusIn(i), oldData, newData, interval))
            return std::nullopt;
        splice.intervals.push_back(std::move(interval));
    }
    // Only a record that gives back the new file exactly is kept.
    const std::optional<std::vector<uint8_t>> made = zelfin::SpliceFile(old.data(), old.size(), splice);
    if (!made || *made != now) return std::nullopt;
    return splice;
}

}  // namespace zelforge
